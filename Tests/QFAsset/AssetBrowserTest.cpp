// The asset browser's texts: sizes, type codes and string values.
#include <gtest/gtest.h>

#include <string>

#include "QFAsset/QFAssetDebug.h"

TEST(AssetBrowser, SizesCodesAndStringValues) {
  char Text[64];
  struct SizeCase {
    int32_t m_Bytes;
    const char* m_pText;
  };
  for (const SizeCase& k : {SizeCase{0, "0 B"}, SizeCase{3583, "3583 B"}, SizeCase{3584, "3.50 KB"},
                            SizeCase{524287, "512.00 KB"}, SizeCase{524288, "0.50 MB"}}) {
    tQFAssetDebug::FormatSize(Text, sizeof Text, k.m_Bytes);
    EXPECT_STREQ(Text, k.m_pText) << k.m_Bytes;
  }
  struct CodeCase {
    uint32_t m_Code;
    const char* m_pText;
  };
  for (const CodeCase& k : {CodeCase{0x4D4F444C, "MODL"}, CodeCase{0x42495420, "42495420"},
                            CodeCase{0x42490054, "42490054"}, CodeCase{0x7F414141, "7f414141"}}) {
    tQFAssetDebug::FormatCode(Text, sizeof Text, k.m_Code);
    EXPECT_STREQ(Text, k.m_pText);
  }
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, "0123456789");
  EXPECT_STREQ(Text, "0123456789");
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, "0123456789A");
  EXPECT_STREQ(Text, "01234567...");
  tQFAssetDebug::FormatStringValue(Text, sizeof Text, nullptr);
  EXPECT_STREQ(Text, "");
}
