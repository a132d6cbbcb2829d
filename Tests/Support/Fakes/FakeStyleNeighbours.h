// Recording fakes of what styles call of modules that are not built yet:
// the menu bitmaps.  Links in place of MLBitmapPlaceholder.
//
//   FakeStyle_Reset();
//   tMLBitmap* pMap = tMLBitmap::MakeOrFind("btn", 1, 60);   // one record per name, frames and rate
//   FakeStyle_SetSize(pMap, 20.0f, 10.0f);
//   pStyle->Draw(0, 0, 100, 40, NORMAL, 0, 0.0f, 0xFFFFFFFF, false);
//   EXPECT_EQ(FakeStyle_Draws()[0].m_Colour, 0xFFFFFFFFu);
//
// A bitmap record has no pictures and is 0 wide and high until a test gives
// it a size or per-state pictures.  Every draw is recorded with its box
// (Draw records the point and the box of the record's size), state, colour
// and the 2D module's textured material at that moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLStyle.h"

class tQFBitmap;
class tWIIMaterial;

struct tFakeStyleDraw {
  std::string m_Name;  // the record's name
  bool m_Scaled;       // DrawScaled (else Draw)
  float m_L, m_T, m_R, m_B;
  tMLState m_State;
  uint32_t m_Colour;
  tWIIMaterial* m_pMaterial;  // QF2D_GetTexturedMaterial when drawn
};

// Forgets the draws and the log (records stay with their holders).
void FakeStyle_Reset();
void FakeStyle_SetSize(tMLBitmap* pMap, float Width, float Height);
// The picture GetQFBitmap answers for that state (null: none).
void FakeStyle_SetQFBitmap(tMLBitmap* pMap, tMLState State, tQFBitmap* pBitmap);
// The name a record was made for.
std::string FakeStyle_Name(const tMLBitmap* pMap);
const std::vector<tFakeStyleDraw>& FakeStyle_Draws();
// Lines of the test's own FakeStyle_Record calls, in order.
void FakeStyle_Record(const std::string& Text);
const std::vector<std::string>& FakeStyle_Log();
