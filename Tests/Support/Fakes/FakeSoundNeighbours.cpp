/*
 * Answers the options screen's curve reads from one mutex-guarded record, and creates or destroys
 * the real background manager on request. A static object installs itself as the curve source
 * while the program's statics are constructed, so a test needs no set-up call. Each read is logged
 * before it is answered.
 */
#include "Support/Fakes/FakeSoundNeighbours.h"

#include <map>
#include <mutex>

#include "Main/BackgroundManager.h"
#include "Screen/ScreenGameOptions.h"

namespace {
struct tFakeState {
  std::mutex m_Lock;
  std::map<std::string, std::vector<float>> m_Curves;
  std::vector<std::string> m_Lookups;
};
tFakeState& State() {
  static tFakeState* s_pState = new tFakeState;  // used until the very end
  return *s_pState;
}
}  // namespace

// The real background manager, told the series without any screen.
void FakeBackground_Show(int32_t Series) {
  if (tBackgroundManager* pManager = tBackgroundManager::CreateBackgroundManager()) pManager->SetSeriesForTest(Series);
}

void FakeBackground_Remove() { tBackgroundManager::DestroyBackgroundManager(); }

void FakeCurves_Set(const std::string& Curve, const std::vector<float>& Values) {
  std::lock_guard<std::mutex> Lock(State().m_Lock);
  State().m_Curves[Curve] = Values;
}

void FakeCurves_Clear() {
  std::lock_guard<std::mutex> Lock(State().m_Lock);
  State().m_Curves.clear();
  State().m_Lookups.clear();
}

std::vector<std::string> FakeCurves_Lookups() {
  std::lock_guard<std::mutex> Lock(State().m_Lock);
  return State().m_Lookups;
}

// The options screen's real curve reader, told to answer from this record.
namespace {
class tCurves : public tScreenGameOptions::tCurveSource {
 public:
  tCurves() { tScreenGameOptions::SetCurveSourceForTest(this); }
  float Remap(const char* pSection, const char* pCurve, int32_t Step) override {
    std::lock_guard<std::mutex> Lock(State().m_Lock);
    State().m_Lookups.push_back(std::string(pSection ? pSection : "") + "/" + (pCurve ? pCurve : "") + "/" +
                                std::to_string(Step));
    auto it = State().m_Curves.find(pCurve ? pCurve : "");
    // A curve that was not set is a straight ramp with no range check: step 3 gives about 0.333,
    // step 9 gives 1.0 and step 18 gives 2.0.
    if (it == State().m_Curves.end()) return static_cast<float>(Step) / 9.0f;
    // A set curve is bounded by its own length, so one given three values answers 0.0 from step 3
    // on.
    if (Step < 0 || Step >= static_cast<int32_t>(it->second.size())) return 0.0f;
    return it->second[static_cast<size_t>(Step)];
  }
};
tCurves s_Curves;
}  // namespace
