/*
 * Turns the callbacks of the screen flow observer into text lines, kept in one list in call order.
 * A static recorder registers itself as the observer when it is constructed, so no test has to
 * install it. Tests then read the whole list or the lines with a given prefix.
 */
#include "Support/Fakes/FakeGameFlowScreens.h"

#include <cstdint>

#include "Screen/ScreenFlowObserver.h"
#include "Screen/ScreenSaveWarning.h"

namespace {

// A function-local static, so the list exists whenever the first callback comes, even during
// static initialisation.
std::vector<std::string>& Calls() {
  static std::vector<std::string> s_Calls;
  return s_Calls;
}

void Record(const std::string& Line) { Calls().push_back(Line); }
std::string Text(const char* p) { return p ? std::string(p) : std::string("null"); }

class tRecorder : public tScreenFlowObserver {
 public:
  tRecorder() { ScreenFlow_SetObserverForTest(this); }
  void DialogReset(const char* pTitle, const char* pText) override { Record("Reset " + Text(pTitle) + " " + Text(pText)); }
  void DialogButtonText(int32_t Button, const char* pText) override {
    // Buttons count from 1, hence the minus one: button 2 gives "SetButtonTwoText".
    static const char* const s_Names[] = {"One", "Two", "Three"};
    Record(std::string("SetButton") + s_Names[(Button - 1) % 3] + "Text " + Text(pText));
  }
  void StartMenuLoaded() override { Record("FinishedLoading"); }
  void WarningFrameHidden(bool bHide) override { Record(bHide ? "HideWarningFrame 1" : "HideWarningFrame 0"); }
  void WarningTextShown(bool bShow) override { Record(bShow ? "ShowText 1" : "ShowText 0"); }
};
tRecorder s_Recorder;

}  // namespace

void FakeGameFlowScreens_Reset() {
  Calls().clear();
  tScreenSaveWarning::InitialisePreLoad();
}
std::vector<std::string> FakeGameFlowScreens_Calls() { return Calls(); }
std::vector<std::string> FakeGameFlowScreens_Calls(const std::string& Prefix) {
  std::vector<std::string> Out;
  // Only the first Prefix.size() characters are compared, so an empty prefix returns every line.
  for (const std::string& Line : Calls())
    if (Line.compare(0, Prefix.size(), Prefix) == 0) Out.push_back(Line);
  return Out;
}
