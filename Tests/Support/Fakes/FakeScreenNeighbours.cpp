/*
 * Records what the real camera transition reports to its test observer, and answers its questions
 * from flags the test sets. The recorder registers itself when its static object is built, so a
 * test has nothing to install. Its lines go to the state that FakeScreenNeighbours_State makes on
 * first use; a reset puts the defaults back there and leaves the recorder registered.
 */
#include "Support/Fakes/FakeScreenNeighbours.h"

#include <cstdint>

#include "FE/FETransition.h"
#include "Messaging/MessageEntity.h"

namespace {
void Record(const std::string& Call) { FakeScreenNeighbours_State().m_Calls.push_back(Call); }
// A std::string must not be built from a null pointer, so a missing path becomes "(null)".
std::string Text(const char* p) { return p ? p : "(null)"; }
}  // namespace

FakeScreenNeighboursState& FakeScreenNeighbours_State() {
  static FakeScreenNeighboursState* s_pState = new FakeScreenNeighboursState();
  return *s_pState;
}

void FakeScreenNeighbours_Reset() { FakeScreenNeighbours_State() = FakeScreenNeighboursState(); }

// --- The camera transition ---
// The real transition, told to report to this record in place of running.
namespace {
class tRecorder : public tFETransitionObserver {
 public:
  tRecorder() { tFETransition::SetObserverForTest(this); }
  void Began(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2) override {
    Record("BeginTransition " + std::to_string(From) + " " + std::to_string(To) + " " + Text(pWindowPath1) + " " +
           Text(pWindowPath2));
  }
  void RestoredCameraHeight() override { Record("RestorePreviousCameraHeight"); }
  bool Transitioning() override { return FakeScreenNeighbours_State().m_bTransitioning; }
  bool GlobeTransitionInProgress() override { return FakeScreenNeighbours_State().m_bGlobeTransition; }
  void Received(int32_t Msg) override {
    // Other messages leave no line.
    if (Msg == Msg_ReleasedButtons) Record("ReleasedButtons");
  }
  void ScreenEntered() override { Record("ScreenEnterAfterTransition"); }
  bool KeepsLocationWindow() override { return false; }
};
tRecorder s_Recorder;
}  // namespace
