// What the layout and text-rendering suites share: styles with the fixture
// font (7 units a glyph with spacing 1, 14 high, texel size 1) in slot 0 of
// the font table, controls with declared sizes, and the 2D drawing of the
// recording back end.
//
//   class MyTest : public LayoutFixture {};
//   TEST_F(MyTest, Packs) {
//     tMLStyle* pStyle = TextStyle("s");                   // the fixture font, no padding
//     tMLBaseControl* pRow = Box("row", nullptr, pStyle, 250, 40);
//     tMLBaseControl* pA = Box("a", pRow, pStyle, 100, 20);
//     pRow->CalcPositions();
//   }
#pragma once

#include <cstdint>
#include <string>

#include "MenuLibTestSupport.h"
#include "QFFont/QFFont.h"
#include "StyleTestSupport.h"
#include "Support/TempFolder.h"

class LayoutFixture : public StyleFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A style in the test's group whose every state takes the font of slot 0,
  // with no minimum size.
  tMLStyle* TextStyle(const std::string& Name);
  // A control with declared width and height (and break OPTIONALBREAK),
  // appended inside pParent when given.
  tMLBaseControl* Box(const std::string& Name, tMLBaseControl* pParent, tMLStyle* pStyle, int16_t Width,
                      int16_t Height);
  // The style's font record for NORMAL, copied.
  static qffontstyle FontOf(tMLStyle* pStyle, tMLState State = NORMAL);

  // The disc folder (its fonts; tests may add files and then call
  // HostDVDSetFolders again).
  TempFolder m_Disc{"orbian-mllayout"};

 private:
  float m_SavedTexel = 1.0f;
};

// Keeps the scroll-bar styles' sizes for one test: the styles are shared by
// the whole run, so a test that changes them puts them back.
class ScopedScrollBarStyles {
 public:
  // The up and down arrows Arrow high, the track Track wide.
  ScopedScrollBarStyles(int16_t Arrow, int16_t Track);
  ~ScopedScrollBarStyles();

 private:
  int16_t m_Saved[4][2];
};
