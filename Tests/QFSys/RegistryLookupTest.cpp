// Registry look-ups over a table, language and locality, byte order.
#include <gtest/gtest.h>

#include "QFSys/QFSys.h"

namespace {
// Installs a table in the system record for one test.
class RegistryLookup : public ::testing::Test {
 protected:
  // The record points straight into the fixture's own array, so TearDown only puts the record back
  // and releases nothing. NumRegs must match the length of m_Table.
  void SetUp() override {
    m_Saved = g_MSSystem;
    g_MSSystem.pRegistry = m_Table;
    g_MSSystem.NumRegs = 4;
  }
  void TearDown() override { g_MSSystem = m_Saved; }

  tQFSys_Registry m_Table[4] = {
      {"User", "ui", 0},
      {"ambient", nullptr, 0x80808000u},
      {"user", "second", 0},  // a later entry of the same name in other case
      {"Blob", "\x01\x02", 0},
  };
  tMSSystem m_Saved;
};
}  // namespace

TEST_F(RegistryLookup, FirstEntryWithoutRegardToCase) {
  EXPECT_STREQ(QFSys_GetRegString("USER", "none"), "ui");
  // The top bit is set, so the value comes back as a negative int32_t with the same bits.
  EXPECT_EQ(QFSys_GetRegInt("AMBIENT", 0), static_cast<int32_t>(0x80808000u));
  EXPECT_STREQ(QFSys_GetRegString("missing", "dflt"), "dflt");
  EXPECT_EQ(QFSys_GetRegInt("missing", -1), -1);
}

TEST_F(RegistryLookup, KindsDoNotFallBackToTheDefault) {
  EXPECT_EQ(QFSys_GetRegInt("User", 5), 0) << "a string key read as an integer";
  EXPECT_EQ(QFSys_GetRegString("ambient", "dflt"), nullptr) << "an integer key read as a string";
  EXPECT_EQ(QFSys_SetRegInt("ambient", 3), 0);
  EXPECT_EQ(QFSys_GetRegInt("ambient", 0), static_cast<int32_t>(0x80808000u)) << "the setter keeps nothing";
}

TEST_F(RegistryLookup, NoTableGivesDefaults) {
  g_MSSystem.pRegistry = nullptr;
  g_MSSystem.NumRegs = 0;
  EXPECT_STREQ(QFSys_GetRegString("User", ""), "");
  EXPECT_EQ(QFSys_GetRegInt("mcardiconspeed", 2), 2);
}

TEST(SystemRecord, LanguageLocalityAndByteOrder) {
  // This test has no fixture, so it saves the record itself and puts it back by hand.
  const tMSSystem saved = g_MSSystem;
  EXPECT_TRUE(QFSys_SetLanguage(QFSYS_DUTCH));
  EXPECT_EQ(QFSys_GetLanguage(), QFSYS_DUTCH);
  QFSys_SetLocality(QFSYS_CA);
  EXPECT_EQ(QFSys_GetLocality(), QFSYS_CA);
  g_MSSystem = saved;

  uint8_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Both counts are in units, not bytes. Two 32-bit reversals give 4 3 2 1 8 7 6 5; one 16-bit
  // reversal then swaps only the leading 4 3 to 3 4.
  QFSys_Reverse32(words, 2);
  EXPECT_EQ(words[0], 4);
  EXPECT_EQ(words[7], 5);
  QFSys_Reverse16(words, 1);
  EXPECT_EQ(words[0], 3);
  EXPECT_EQ(words[1], 4);
}
