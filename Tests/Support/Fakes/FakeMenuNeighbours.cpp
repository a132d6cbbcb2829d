/*
 * Collects lines from the screen's drawing target and from tests in one log, each stamped with the
 * number of draws recorded so far. A static observer registers itself with the drawing target and
 * answers its requests for a bitmap and a colour with what the test has set. The request for the
 * bitmap is the one callback that leaves no line.
 */
#include "Support/Fakes/FakeMenuNeighbours.h"

#include <cstdio>
#include <mutex>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "Platform/GXHost.h"
#include "QFBitmap/QFBitmap.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"

namespace {

struct tState {
  std::mutex m_Mutex;
  std::vector<tFakeMenuEntry> m_Entries;
  tQFBitmap* m_pTarget = nullptr;
  uint32_t m_Colour = 0x102030FF;
};

tState& State() {
  static tState s_State;
  return s_State;
}

const char* NameOf(const tQFAsset* pAsset) { return pAsset ? pAsset->GetName() : "(null)"; }

}  // namespace

void FakeMenu_Reset() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Entries.clear();
  r.m_pTarget = nullptr;
  r.m_Colour = 0x102030FF;
}

void FakeMenu_Record(const std::string& Text) {
  const HostGXRecording* pRecording = HostGXGetRecording();
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  // The count places the line among the draws: 3 means it was logged after the third draw and
  // before the fourth.
  r.m_Entries.push_back({Text, pRecording ? pRecording->draws.size() : 0});
}

std::vector<std::string> FakeMenu_Log() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  std::vector<std::string> Lines;
  for (const tFakeMenuEntry& rEntry : r.m_Entries) Lines.push_back(rEntry.m_Text);
  return Lines;
}

// Refers to the live log, where FakeMenu_Log returns a copy: later calls add to it and a reset
// empties it.
const std::vector<tFakeMenuEntry>& FakeMenu_Entries() { return State().m_Entries; }

// Keeps the target and the colour, which FakeMenu_Reset would put back.
void FakeMenu_ClearLog() {
  tState& r = State();
  std::lock_guard<std::mutex> Lock(r.m_Mutex);
  r.m_Entries.clear();
}

void FakeMenu_SetPostProcessTarget(tQFBitmap* pTarget) { State().m_pTarget = pTarget; }

void FakeMenu_SetScreenColour(uint32_t Colour) { State().m_Colour = Colour; }
// --- The screen's post-processing ---
// The real drawing target, told to report to the log in place of drawing.
namespace {
class tRecorder : public tQFScreenTargetObserver {
 public:
  tRecorder() { QFScreen_SetTargetObserverForTest(this); }
  tQFBitmap* PostProcessTarget() override { return State().m_pTarget; }
  uint32_t Colour() override {
    FakeMenu_Record("GetColour");
    return State().m_Colour;
  }
  // The three flags are not part of the line; a null bitmap gives "Capture (null)".
  void Captured(tQFBitmap* pBitmap, bool, bool, bool) override {
    FakeMenu_Record(std::string("Capture ") + NameOf(pBitmap));
  }
  void ViewportOriginSet(float X, float Y) override {
    char Text[64];
    // %g drops trailing zeros, so 0.5 and 16 give "ViewportOrigin 0.5 16".
    std::snprintf(Text, sizeof(Text), "ViewportOrigin %g %g", X, Y);
    FakeMenu_Record(Text);
  }
  void RenderBufferChanged() override { FakeMenu_Record("RenderBufferChanged"); }
};
tRecorder s_Recorder;
}  // namespace
