// Placeholder of the card game until it is built: nothing loads (every load
// counts as complete).
#include "Zantic/ZanticMenu.h"
#include "Zantic/ZanticAnimControl.h"

void tZanticMenu::InitialisePostLoad() {}
void tZanticAnimControl::CreateZanticAnimControl() {}
tZanticAnimControl* tZanticAnimControl::GetZanticAnimControl() {
  static tZanticAnimControl s_Control;
  return &s_Control;
}
void tZanticAnimControl::LoadAssets(tLoadType) {}
bool tZanticAnimControl::IsLoadComplete() { return true; }
void tZanticAnimControl::ReleaseAssets() {}
