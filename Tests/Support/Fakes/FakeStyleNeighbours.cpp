// Recording menu bitmaps for the style suites.
#include "Support/Fakes/FakeStyleNeighbours.h"

#include <strings.h>

#include <map>

#include "MenuLib/MLBaseControl.h"
#include "QF2D/QF2D.h"

namespace {

// What the fake knows of a bitmap, kept outside the tMLBitmap object and found by its address.
struct tRecord {
  std::string m_Name;
  int32_t m_Frames = 0;
  int32_t m_FPS = 0;
  float m_Width = 0.0f;
  float m_Height = 0.0f;
  tQFBitmap* m_pPictures[MAXSTATES] = {};
};

std::map<const tMLBitmap*, tRecord>& Records() {
  static std::map<const tMLBitmap*, tRecord> s_Records;
  return s_Records;
}
std::vector<tFakeStyleDraw>& Draws() {
  static std::vector<tFakeStyleDraw> s_Draws;
  return s_Draws;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

// The name and the material pointer are taken at the moment of the draw, so a bitmap released
// later still has its name in the entry.
void Record(const tMLBitmap* pMap, bool Scaled, float L, float T, float R, float B, tMLState State, uint32_t Colour) {
  Draws().push_back({FakeStyle_Name(pMap), Scaled, L, T, R, B, State, Colour, QF2D_GetTexturedMaterial()});
}

}  // namespace

void FakeStyle_Reset() {
  Draws().clear();
  Log().clear();
}

// A pointer without a record gets one here, with an empty name.
void FakeStyle_SetSize(tMLBitmap* pMap, float Width, float Height) {
  Records()[pMap].m_Width = Width;
  Records()[pMap].m_Height = Height;
}

// State indexes the array directly, so it must be below MAXSTATES.
void FakeStyle_SetQFBitmap(tMLBitmap* pMap, tMLState State, tQFBitmap* pBitmap) {
  Records()[pMap].m_pPictures[State] = pBitmap;
}

std::string FakeStyle_Name(const tMLBitmap* pMap) {
  auto It = Records().find(pMap);
  return It == Records().end() ? std::string() : It->second.m_Name;
}

const std::vector<tFakeStyleDraw>& FakeStyle_Draws() { return Draws(); }

void FakeStyle_Record(const std::string& Text) { Log().push_back(Text); }

const std::vector<std::string>& FakeStyle_Log() { return Log(); }

// ---------------------------------------------------------------------------
// tMLBitmap
// ---------------------------------------------------------------------------
tMLBitmap* tMLBitmap::MakeOrFind(const char* pBitmapName, int32_t Frames, int32_t FPS) {
  const char* pName = pBitmapName ? pBitmapName : "";
  for (auto& rEntry : Records()) {
    const tRecord& r = rEntry.second;
    // All three must match, the name whatever its case: "BTN", 1, 60 finds "btn", 1, 60, while a
    // rate of 30 makes a separate bitmap.
    if (r.m_Frames == Frames && r.m_FPS == FPS && strcasecmp(r.m_Name.c_str(), pName) == 0) {
      tMLBitmap* pMap = const_cast<tMLBitmap*>(rEntry.first);
      // Each find adds a reference, which the caller gives back through DecRef.
      ++pMap->m_UsageCount;
      return pMap;
    }
  }
  tMLBitmap* pMap = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBitmap;
  tRecord& r = Records()[pMap];
  r.m_Name = pName;
  r.m_Frames = Frames;
  r.m_FPS = FPS;
  return pMap;
}

void tMLBitmap::DecRef() {
  // With two references the first DecRef stops here at 1; the second reaches 0 and goes on to
  // delete.
  if (--m_UsageCount > 0) return;
  // Erased before the object is freed: a later bitmap at the same address would otherwise inherit
  // the old name, size and pictures.
  Records().erase(this);
  QFDelete(this);
}

float tMLBitmap::GetWidth() const {
  auto It = Records().find(this);
  return It == Records().end() ? 0.0f : It->second.m_Width;
}

float tMLBitmap::GetHeight() const {
  auto It = Records().find(this);
  return It == Records().end() ? 0.0f : It->second.m_Height;
}

tQFBitmap* tMLBitmap::GetQFBitmap(tMLState State) const {
  auto It = Records().find(this);
  return (It == Records().end() || State >= MAXSTATES) ? nullptr : It->second.m_pPictures[State];
}

// With a size of 20 by 10, a draw at 5, 5 records the box 5, 5, 25, 15.
void tMLBitmap::Draw(float X, float Y, tMLState State, uint32_t Colour) const {
  Record(this, false, X, Y, X + GetWidth(), Y + GetHeight(), State, Colour);
}

void tMLBitmap::DrawScaled(float L, float T, float R, float B, tMLState State, uint32_t Colour) const {
  Record(this, true, L, T, R, B, State, Colour);
}
