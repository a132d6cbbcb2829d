/*
 * Gives a benchmark a running graphics layer and a font to draw with. The layer has to be started
 * first, since loading the font begins 2D drawing. The font's files are written before the disc
 * folder is mounted and the file and font systems start, and only then is it loaded by name.
 */
#include "Support/BenchGraphics.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "Support/TempFolder.h"
#include "Support/TestFonts.h"
#include "Support/TestScreen.h"

std::unique_ptr<ScopedGX> BenchGraphics_Start(int argc, char** argv, bool* pbGL) {
  const bool bNull = argc > 1 && std::string(argv[1]) == "--null";
  auto pGX = std::make_unique<ScopedGX>(bNull ? HostGXBackendKind::Null : HostGXBackendKind::OpenGLHeadless,
                                        &GXEurgb60Hz480IntDf);
  const bool bGL = !bNull && pGX->Started();
  if (!bGL) {
    // The first layer is destroyed before its replacement is built; assignment alone would
    // construct the second while the first still existed.
    pGX.reset();
    pGX = std::make_unique<ScopedGX>(HostGXBackendKind::Null, &GXEurgb60Hz480IntDf);
  }
  if (pbGL) *pbGL = bGL;
  return pGX;
}

msfont* BenchGraphics_LoadFont(TempFolder& Disc, int32_t NumChars) {
  TestScreen_Start2D();
  const TestFontDesc Desc = TestFont_Kerned(7, 14, 8);
  const std::vector<uint8_t> Fnt = TestFont_Bytes(Desc), Pages = TestFont_Pages(Desc);
  Disc.WriteBytes("bench.fnt", Fnt.data(), Fnt.size());
  Disc.WriteBytes("bench.ast", Pages.data(), Pages.size());
  HostDVDSetFolders(Disc.Path(), Disc.Path());
  QFFile_Initialise();
  tWIIBitmap::GetAssetType();
  QFFont_Initialise(NumChars);
  msfont* pFont = QFFont_LoadFont("bench");
  if (!pFont) std::fprintf(stderr, "the benchmark's font did not load\n");
  return pFont;
}
