// What the font fuzz targets share: the file layer, the recording back end,
// a 640 × 480 screen, the 2D layer and the font module, with the package of
// a one-page fixture font written to the disc as "fuzzfont".
//
//   static FuzzFonts s_Fonts;
//   msfont* pFont = s_Fonts.Attach(QFFont_ParseFont(pBytes, Size, "fuzz.fnt"));  // with the fixed pages
//   FuzzFonts::Exercise(pFont, "some {//fuzz/icon#} text");
//   QFFont_ReleaseFont(pFont);
#pragma once

#include <cstdint>

#include "QFFont/QFFont.h"
#include "Support/TempFolder.h"

class ScopedTestScreen;

class FuzzFonts {
 public:
  FuzzFonts();
  // Gives a parsed font the fixed package's pages (null stays null).
  msfont* Attach(msfont* pFont);
  // The fixture font itself (made with TestFont_Fixed, one page).
  msfont* Fixture() const { return m_pFixture; }
  // Measures and plots the text in every alignment, rotation, spreading and
  // ellipsis flag, with and without a link array of the measured size, then
  // draws each link highlighted; the recording is emptied after.
  static void Exercise(msfont* pFont, const char* pText);

 private:
  TempFolder m_Root{"orbian-fuzz-font"};
  ScopedTestScreen* m_pScreen = nullptr;
  msfont* m_pFixture = nullptr;
};
