// Menu bitmaps: the shared image record behind every picture a style or a
// slider draws, one engine bitmap per control state, reference counted by
// its holders.
//
//   tMLBitmap* pMap = tMLBitmap::MakeOrFind("Screens/Main/button", 1, 60);  // one usage
//   const float Width = pMap->GetWidth();                                     // menu units
//   pMap->DecRef();                                                           // the usage back
#pragma once

#include <cstdint>

enum tMLState : uint8_t;
class tQFBitmap;

class tMLBitmap {
 public:
  // The record of that name (made when there is none); the caller holds one
  // usage and gives it back with DecRef.
  static tMLBitmap* MakeOrFind(const char* pBitmapName, int32_t Frames, int32_t FPS);
  // One usage less; at 0 the record is destroyed.
  void DecRef();
  // Frame 0's NORMAL picture's size in menu units; 0 without a picture.
  float GetWidth() const;
  float GetHeight() const;
  // The picture to show now for that state; null when the record has none.
  tQFBitmap* GetQFBitmap(tMLState State) const;
  // Draws the state's picture unscaled at (X, Y), or scaled into the box
  // (L, T)-(R, B), in Colour (red in the top byte, alpha lowest).
  void Draw(float X, float Y, tMLState State, uint32_t Colour) const;
  void DrawScaled(float L, float T, float R, float B, tMLState State, uint32_t Colour) const;

  int16_t m_UsageCount = 1;
};
