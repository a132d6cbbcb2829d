// Menu bitmaps: the shared image record behind every picture a style or a
// slider draws, one engine bitmap per control state, reference counted by
// its holders.
//
//   tMLBitmap* pMap = tMLBitmap::MakeOrFind("Screens/Main/button", 1, 60);  // one usage
//   const float Width = pMap->GetWidth();                                     // menu units
//   pMap->DecRef();                                                           // the usage back
//
// A record finds its pictures once, when it is made, as bitmap assets of the
// current asset group: for a base name btn, "btn" (NORMAL), "btn_over",
// "btn_clicked", "btn_disabled", "btn_checked", "btn_overc", "btn_clickedc"
// and "btn_disabledc", with "_2", "_3" ... before the state's part for the
// further animation frames ("btn_2_over").  A state without a picture shows
// the picture of its fall-back state (OVER and DISABLED fall back to NORMAL,
// CLICKED to OVER, the checked states to their unchecked or NORMALC forms);
// a later frame without one repeats the frame before.  Without a NORMAL
// picture the record has none at all and keeps the name it was asked for.
// Animated records show frame (milliseconds & 0xFFFF) x rate / 1000 modulo
// the frame count, so every copy of one animation is in step.  The list of
// records and their usage counts change under the menu lock.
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

  // The record itself: its pictures or its name, its counts and the list.
  // A record of one usage for that name, frame count (1-127) and rate
  // (0-127 a second), linked at the head of the list; ExpectBitmap reports a
  // name with no NORMAL picture in the development build.
  tMLBitmap(const char* pName, int32_t Frames, int32_t FramesPerSecond, bool ExpectBitmap);
  // Out of the list; gives back the pictures found under their own names.
  ~tMLBitmap();
  tMLBitmap(const tMLBitmap&) = delete;
  tMLBitmap& operator=(const tMLBitmap&) = delete;
  // The next record after pMap (from the head when null) for that name, with
  // one usage more; null when there is none.
  static tMLBitmap* Find(const char* pName, tMLBitmap* pMap);
  int32_t GetFrames() const { return m_Frames; }
  int32_t GetFPS() const { return m_FramesPerSecond; }
  // Bit s: frame 0's picture of state s was found under its own name.
  uint16_t GetFindFlags() const { return static_cast<uint16_t>(m_Flags >> FINDFLAGS_SHIFT); }
  bool GetHasBitmap() const { return (m_Flags & HASBITMAP_BIT) != 0; }

  enum : uint16_t { HASBITMAP_BIT = 0x1, FINDFLAGS_SHIFT = 1 };
  // The find flags in the upper 15 bits, has-bitmap in the lowest.
  uint16_t m_Flags = 0;
  int8_t m_Frames = 1;
  int8_t m_FramesPerSecond = 0;
  tMLBitmap* m_pNext = nullptr;
  // With pictures: m_Frames x 8 bitmaps, entry (frame x 8 + state);
  // without: the name asked for.
  void* m_pBitmap = nullptr;
  static tMLBitmap* m_pMLBitmaps;

 private:
  tQFBitmap** Pictures() const { return static_cast<tQFBitmap**>(m_pBitmap); }
  void FindBitmaps(const char* pName);
  // Gives back every picture found under its own name.
  void ReleasePictures();
};
