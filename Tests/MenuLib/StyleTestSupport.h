// What the style suites share: styles made in the test's group on the
// recording menu bitmaps, released at the end of the test.
//
//   class MyTest : public StyleFixture {};
//   TEST_F(MyTest, Draws) {
//     tMLStyle* p = MakeStyle("s", "bg");                 // main image "bg"
//     tMLBitmap* pLeft = Bitmap("left", 20.0f, 10.0f);     // the record SetGraphic("left", ...) finds
//   }
#pragma once

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLStyle.h"
#include "Support/Fakes/FakeStyleNeighbours.h"

class StyleFixture : public ControlFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A registered style whose main image is pBitmapName.
  tMLStyle* MakeStyle(const std::string& Name, const char* pBitmapName = "");
  // The bitmap record of that name (1 frame at 60 a second) with that size;
  // the fixture holds one usage until the end of the test.
  tMLBitmap* Bitmap(const std::string& Name, float Width, float Height);

 private:
  std::vector<tMLStyle*> m_Styles;
  std::vector<tMLBitmap*> m_Bitmaps;
};
