// Recording fake of the game shell's neighbours that are not built yet (links
// in place of their placeholders) and recorder of the registrations and
// intro steps tMain reports to its test observer
// (Support/Fakes/FakeShellNeighbours.h).
#include "Support/Fakes/FakeShellNeighbours.h"

#include <cstdint>
#include <mutex>

#include "Main/Main.h"
#include "Main/MainObserver.h"

namespace {
// Guards both lists, since reports may come from several threads. The getters return copies made
// under it.
std::mutex s_Lock;
std::vector<std::string>& Calls() {
  static std::vector<std::string> s_Calls;
  return s_Calls;
}
std::vector<FakeShellRegistrationFn>& Registrations() {
  static std::vector<FakeShellRegistrationFn> s_Registrations;
  return s_Registrations;
}

class tRecorder : public tMainObserver {
 public:
  // Registers itself when s_Recorder is built, so a test has nothing to install.
  tRecorder() { tMain::SetObserverForTest(this); }
  void Registration(tRegistrationFn pFn) override {
    std::lock_guard<std::mutex> Lock(s_Lock);
    Registrations().push_back(pFn);
  }
  bool IntroStep(tStartUp*, int32_t) override {
    // FakeShell_Record takes s_Lock itself and the mutex is not recursive, so the lock must not be
    // held here.
    FakeShell_Record("IntroStep");
    // The count is compared before it is lowered: from 2, successive calls see 2, 1 and 0 and
    // answer false, false, true. The default of 0 answers true at once.
    return FakeShell_State().m_IntroPolls-- <= 0;
  }
};
tRecorder s_Recorder;
}  // namespace

FakeShellState& FakeShell_State() {
  static FakeShellState s_State;
  return s_State;
}

void FakeShell_Record(const char* pName) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Calls().emplace_back(pName);
}

std::vector<std::string> FakeShell_Calls() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return Calls();
}

std::vector<std::string> FakeShell_Calls(const std::string& Prefix) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  std::vector<std::string> Out;
  // A call shorter than the prefix does not match, and an empty prefix matches every call.
  for (const std::string& Call : Calls())
    if (Call.compare(0, Prefix.size(), Prefix) == 0) Out.push_back(Call);
  return Out;
}

std::vector<FakeShellRegistrationFn> FakeShell_Registrations() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return Registrations();
}

void FakeShell_Clear() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Calls().clear();
  Registrations().clear();
  FakeShell_State() = FakeShellState();
}

