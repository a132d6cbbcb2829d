// Fonts on the graphics layer's recording back end: a 640 × 480 screen, the
// 2D layer started afresh, the font module started with room for 2,048
// characters and no default font.  Fonts are written to the test's disc
// (".fnt" and its package of pages) and loaded through the engine.
//
//   class MyTest : public FontTest {};
//   TEST_F(MyTest, Plots) {
//     msfont* pFont = Load("fonts/f", TestFont_Fixed(7, 14));
//     qffontstyle Style;
//     Style.pFont = pFont;
//     QFFont_Plot(&Style, 400.0f, 0.0f, 0.0f, "abc", false, nullptr);
//     EXPECT_EQ(Items(0), 3);
//   }
//
// Fonts loaded here, the default font set by a test and the image packages
// go at the end of the test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GXHost.h"
#include "QFFont/QFFont.h"
#include "Support/GXTestSupport.h"
#include "Support/TestFonts.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"


class FontTest : public PackageTest {
 protected:
  FontTest() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override;
  void TearDown() override;

  // Writes Name.fnt and the package Name.ast.
  void Write(const std::string& Name, const TestFontDesc& Desc);
  // Writes and loads the font (a failure of the test when it does not load).
  msfont* Load(const std::string& Name, const TestFontDesc& Desc);
  // Loads a package of I8 images of those names and sizes as the group
  // "//<Package>"; each image is then "//<Package>/<name>".
  void Images(const std::string& Package, const std::vector<std::pair<std::string, std::pair<int, int>>>& Sizes);

  // The laid-out lines and items of the last plot.
  static const msfont_line& Line(int32_t i) { return gMSFont.m_pLines[i]; }
  static int32_t Items(int32_t i) { return static_cast<int32_t>(Line(i).m_EndChar - Line(i).m_pFirstChar); }
  static float Pos(int32_t Line_, int32_t Item) { return Line(Line_).m_pFirstChar[Item].Position; }
  HostGXRecording& Rec() { return m_GX.Recording(); }
  // The colour of a recorded vertex (0xRRGGBBAA).
  static uint32_t Colour(const HostGXRecordedVertex& v);

  ScopedGX m_GX{HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf};
  ScopedTestScreen m_Screen;

 private:
  std::vector<msfont*> m_Fonts;
  std::vector<void*> m_Blocks;
};
