// What the style suites share: styles made in the test's group on real menu
// bitmaps (pictures made in the test's group), drawing on the graphics
// layer's recording back end, all released at the end of the test.
//
//   class MyTest : public StyleFixture {};
//   TEST_F(MyTest, Draws) {
//     Picture("bg_over", 8, 8);                             // a picture of the OVER state
//     tMLBitmap* pMain = Bitmap("bg", 8, 8);                // the record of "bg" (after its pictures)
//     tMLStyle* p = MakeStyle("s", "bg");                   // main image "bg"
//     p->Draw(0, 0, 100, 40, OVER, 0, 0.0f, 0xFFFFFFFF, false);
//     EXPECT_EQ(Draws()[0].m_Name, "bg_over");
//   }
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLStyle.h"
#include "MenuLibTestSupport.h"
#include "StyleLog.h"

class tWIIBitmap;

// One recorded draw: the picture drawn (its asset name, "" for none), the
// box its points span and the colour of its first point.
struct tStyleDraw {
  std::string m_Name;
  float m_L, m_T, m_R, m_B;
  uint32_t m_Colour;
  // The asset names of every texture the draw used, map by map.
  std::vector<std::string> m_Textures;
};

class StyleFixture : public ControlFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A registered style whose main image is pBitmapName.
  tMLStyle* MakeStyle(const std::string& Name, const char* pBitmapName = "");
  // A picture (bitmap asset) of the test's group whose sprite is Width x
  // Height (8 x 8 texels when either is 0).
  tWIIBitmap* Picture(const std::string& Name, int32_t Width, int32_t Height);
  // The picture Name and its menu bitmap record (1 frame at 60 a second),
  // which the fixture holds one usage of until the end of the test.
  tMLBitmap* Bitmap(const std::string& Name, float Width, float Height);
  // The name a record was made for: its NORMAL picture's, or the text it
  // keeps without pictures.
  static std::string BitmapName(const tMLBitmap* pMap);
  // The draws recorded since the last ClearDraws.
  std::vector<tStyleDraw> Draws();
  void ClearDraws();
  // The recording the draws come from.
  HostGXRecording& Recording();

 private:
  std::vector<tMLStyle*> m_Styles;
  std::vector<tMLBitmap*> m_Bitmaps;
  std::map<const void*, std::string> m_Images;
  std::unique_ptr<MenuLibDrawing> m_pDrawing;
};
