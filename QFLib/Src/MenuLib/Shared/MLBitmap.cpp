// Menu bitmaps: per-state pictures found by name, shared and counted.
#include "MenuLib/MLBitmap.h"

#include <cstdio>
#include <cstring>

#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {

// A state's asset name from the frame's name (the base name and the frame
// suffix: "btn", "btn_2") and nothing more: "btn_2_over".
const char* const s_Patterns[MAXSTATES] = {"%s%s",          "%s_over%s",     "%s_clicked%s",  "%s_disabled%s",
                                           "%s_checked%s",  "%s_overc%s",    "%s_clickedc%s", "%s_disabledc%s"};
// The state whose picture a state without its own shows (NORMAL: none).
const tMLState s_FallBack[MAXSTATES] = {NORMAL, NORMAL, OVER, NORMAL, NORMAL, NORMALC, OVERC, NORMALC};

// Names are formatted into buffers of this size; a longer name finds no
// picture.
constexpr size_t NAME_BUFFER = 256;
// The frame count and the rate are kept in signed bytes.
constexpr int32_t MAX_COUNT = 127;
// The animation clock: the low 16 bits of the millisecond count.
constexpr uint32_t CLOCK_MASK = 0xFFFF;

int8_t ClampFrames(int32_t Frames) { return static_cast<int8_t>(Frames < 1 ? 1 : (Frames > MAX_COUNT ? MAX_COUNT : Frames)); }

int8_t ClampRate(int32_t FPS) { return static_cast<int8_t>(FPS < 0 ? 0 : (FPS > MAX_COUNT ? MAX_COUNT : FPS)); }

// A state's picture of one frame, as a bitmap asset of the current group
// (one reference), or null.
tQFBitmap* FindPicture(const char* pFrameName, int32_t State) {
  char Name[NAME_BUFFER];
  const int Length = std::snprintf(Name, sizeof(Name), s_Patterns[State], pFrameName, "");
  if (Length < 0 || static_cast<size_t>(Length) >= sizeof(Name)) return nullptr;
  return static_cast<tQFBitmap*>(tQFAssetPool::Find(Name, tQFBitmap::TypeID, false));
}

}  // namespace

constinit tMLBitmap* tMLBitmap::m_pMLBitmaps = nullptr;

tMLBitmap::tMLBitmap(const char* pName, int32_t Frames, int32_t FramesPerSecond, bool ExpectBitmap)
    : m_Frames(ClampFrames(Frames)), m_FramesPerSecond(ClampRate(FramesPerSecond)) {
  if (!pName) pName = "";
  const size_t Bytes = sizeof(tQFBitmap*) * static_cast<size_t>(m_Frames) * MAXSTATES;
  m_pBitmap = tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, __LINE__, "MLBitmap");
  if (m_pBitmap) {
    std::memset(m_pBitmap, 0, Bytes);
    FindBitmaps(pName);
    if (Pictures()[NORMAL]) m_Flags |= HASBITMAP_BIT;
  }
  if (!GetHasBitmap()) {
    QFASSERTF(!pName[0] || !ExpectBitmap, "texture '%s' not found.", pName);
    // Without a NORMAL picture the record has none: it keeps the name.
    if (m_pBitmap) {
      ReleasePictures();
      tXQMem::Release(m_pBitmap);
    }
    m_Flags = 0;
    const size_t Length = std::strlen(pName);
    m_pBitmap = tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, "MLBitmap name");
    if (m_pBitmap) std::memcpy(m_pBitmap, pName, Length + 1);
  }
  m_pNext = m_pMLBitmaps;
  m_pMLBitmaps = this;
}

tMLBitmap::~tMLBitmap() {
  for (tMLBitmap** pp = &m_pMLBitmaps; *pp; pp = &(*pp)->m_pNext) {
    if (*pp != this) continue;
    *pp = m_pNext;
    break;
  }
  if (GetHasBitmap()) ReleasePictures();
  if (m_pBitmap) tXQMem::Release(m_pBitmap);
  m_pBitmap = nullptr;
}

void tMLBitmap::FindBitmaps(const char* pName) {
  tQFBitmap** ppPictures = Pictures();
  for (int32_t Frame = 0; Frame < m_Frames; ++Frame) {
    // The frame's name: the base name, with "_<frame + 1>" after the first.
    char FrameName[NAME_BUFFER];
    const int Length = Frame > 0 ? std::snprintf(FrameName, sizeof(FrameName), "%s_%d", pName, static_cast<int>(Frame + 1))
                                 : std::snprintf(FrameName, sizeof(FrameName), "%s", pName);
    const bool bFits = Length >= 0 && static_cast<size_t>(Length) < sizeof(FrameName);
    tQFBitmap** ppFrame = ppPictures + Frame * MAXSTATES;
    for (int32_t State = 0; State < MAXSTATES; ++State) ppFrame[State] = bFits ? FindPicture(FrameName, State) : nullptr;
    if (Frame == 0) {
      uint16_t Found = 0;
      for (int32_t State = 0; State < MAXSTATES; ++State)
        if (ppFrame[State]) Found = static_cast<uint16_t>(Found | (1u << State));
      m_Flags = static_cast<uint16_t>((m_Flags & HASBITMAP_BIT) | (Found << FINDFLAGS_SHIFT));
      // In state order, so that chains of fall-backs resolve.
      for (int32_t State = OVER; State < MAXSTATES; ++State)
        if (!ppFrame[State]) ppFrame[State] = ppFrame[s_FallBack[State]];
    } else {
      for (int32_t State = 0; State < MAXSTATES; ++State)
        if (!ppFrame[State]) ppFrame[State] = ppFrame[State - MAXSTATES];
    }
  }
}

void tMLBitmap::ReleasePictures() {
  tQFBitmap** ppPictures = Pictures();
  if (!ppPictures) return;
  const uint16_t Found = static_cast<uint16_t>(m_Flags >> FINDFLAGS_SHIFT);
  for (int32_t Frame = 0; Frame < m_Frames; ++Frame) {
    for (int32_t State = 0; State < MAXSTATES; ++State) {
      tQFBitmap* p = ppPictures[Frame * MAXSTATES + State];
      // A picture of its own: found in frame 0, or differing from the frame
      // before (an entry filled by a fall-back repeats another entry).
      const bool bOwn = Frame == 0 ? (Found & (1u << State)) != 0 : p != ppPictures[(Frame - 1) * MAXSTATES + State];
      if (p && bOwn) p->DecRef();
    }
  }
  std::memset(ppPictures, 0, sizeof(tQFBitmap*) * static_cast<size_t>(m_Frames) * MAXSTATES);
}

tMLBitmap* tMLBitmap::Find(const char* pName, tMLBitmap* pMap) {
  if (!pName) pName = "";
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  const tQFAssetName Name(pName, &pGroup, false);
  for (tMLBitmap* p = pMap ? pMap->m_pNext : m_pMLBitmaps; p; p = p->m_pNext) {
    bool bMatch;
    if (p->GetHasBitmap()) {
      const tQFBitmap* pNormal = p->Pictures()[NORMAL];
      bMatch = pGroup && pNormal->GetGroup() == pGroup && pNormal->GetAName() == Name;
    } else {
      bMatch = p->m_pBitmap && std::strcmp(static_cast<const char*>(p->m_pBitmap), pName) == 0;
    }
    if (bMatch) {
      ++p->m_UsageCount;
      return p;
    }
  }
  return nullptr;
}

tMLBitmap* tMLBitmap::MakeOrFind(const char* pBitmapName, int32_t Frames, int32_t FPS) {
  const int8_t WantFrames = ClampFrames(Frames);
  const int8_t WantRate = ClampRate(FPS);
  tMLBitmap* p = Find(pBitmapName, nullptr);
  while (p && (p->m_Frames != WantFrames || p->m_FramesPerSecond != WantRate)) {
    // The record still has its holders' usages after this one goes back.
    tMLBitmap* pAfter = p;
    p->DecRef();
    p = Find(pBitmapName, pAfter);
  }
  if (p) return p;
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBitmap(pBitmapName, WantFrames, WantRate, true);
}

void tMLBitmap::DecRef() {
  if (--m_UsageCount > 0) return;
  QFDelete(this);
}

tQFBitmap* tMLBitmap::GetQFBitmap(tMLState State) const {
  if (!GetHasBitmap() || State >= MAXSTATES) return nullptr;
  int32_t Frame = 0;
  if (m_Frames > 1) {
    const uint32_t Clock = QFSys_GetTime() & CLOCK_MASK;
    Frame = static_cast<int32_t>(Clock * static_cast<uint32_t>(m_FramesPerSecond) / 1000u % static_cast<uint32_t>(m_Frames));
  }
  return Pictures()[Frame * MAXSTATES + State];
}

float tMLBitmap::GetWidth() const {
  if (!GetHasBitmap()) return 0.0f;
  return static_cast<float>(Pictures()[NORMAL]->GetSpriteWidth()) * tMenuLib::Get()->GetTexelSize();
}

float tMLBitmap::GetHeight() const {
  if (!GetHasBitmap()) return 0.0f;
  return static_cast<float>(Pictures()[NORMAL]->GetSpriteHeight()) * tMenuLib::Get()->GetTexelSize();
}

void tMLBitmap::Draw(float X, float Y, tMLState State, uint32_t Colour) const {
  tQFBitmap* pPicture = GetQFBitmap(State);
  if (!pPicture) return;
  const float Texel = tMenuLib::Get()->GetTexelSize();
  tQF2DBox Box;
  Box.Set(X, Y, X + static_cast<float>(pPicture->GetSpriteWidth()) * Texel,
          Y + static_cast<float>(pPicture->GetSpriteHeight()) * Texel);
  pPicture->PlotScaled(Box, tQFBitmap::PLOTMODULATEALPHA, Colour, Texel);
}

void tMLBitmap::DrawScaled(float L, float T, float R, float B, tMLState State, uint32_t Colour) const {
  if (GetHasBitmap()) {
    tQFBitmap* pPicture = GetQFBitmap(State);
    if (!pPicture) return;
    tQF2DBox Box;
    Box.Set(L, T, R, B);
    pPicture->PlotScaled(Box, tQFBitmap::PLOTMODULATEALPHA, Colour, tMenuLib::Get()->GetTexelSize());
    return;
  }
  // A style whose image is missing still shows its colour.
  if ((Colour & 0xFF) == 0) return;
  const tQF2DCoordCol Quad[4] = {{L, T, Colour}, {R, T, Colour}, {L, B, Colour}, {R, B, Colour}};
  QF2D_PlotStrip(Quad, 4, QF2D_PLOTMODULATEALPHA);
}
