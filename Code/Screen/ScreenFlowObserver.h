// What the game flow's tests put beside the screens the flow drives: while
// one is set, the yes/no dialog's texts, the title screen's load report and
// the autosave warning's switches are reported to it as they are made.
//
//   class tLog : public tScreenFlowObserver { ... };
//   tLog Log;
//   ScreenFlow_SetObserverForTest(&Log);
#pragma once

#include <cstdint>

class tScreenFlowObserver {
 public:
  virtual ~tScreenFlowObserver() = default;
  // tScreenYesNoDialog::Reset's title and message (either may be null).
  virtual void DialogReset(const char* pTitle, const char* pText) = 0;
  // A button's text (Button 1 to 3; the text may be null).
  virtual void DialogButtonText(int32_t Button, const char* pText) = 0;
  // tScreenStartMenu::FinishedLoading.
  virtual void StartMenuLoaded() = 0;
  // The autosave warning's frame hidden or shown.
  virtual void WarningFrameHidden(bool bHide) = 0;
  // The autosave warning's text shown or hidden.
  virtual void WarningTextShown(bool bShow) = 0;
};

// Null: nothing is reported.
void ScreenFlow_SetObserverForTest(tScreenFlowObserver* pObserver);
// The observer set, or null.
tScreenFlowObserver* ScreenFlow_Observer();
