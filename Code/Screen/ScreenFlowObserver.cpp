// The observer the game flow's tests set on the screens the flow drives.
#include "Screen/ScreenFlowObserver.h"

namespace {
tScreenFlowObserver* s_pObserver = nullptr;
}  // namespace

void ScreenFlow_SetObserverForTest(tScreenFlowObserver* pObserver) { s_pObserver = pObserver; }

tScreenFlowObserver* ScreenFlow_Observer() { return s_pObserver; }
