// Placeholder of the card game until it is built: nothing loads.
#include "Zantic/ZanticMenu.h"
#include "Zantic/ZanticAnimControl.h"

void tZanticMenu::InitialisePostLoad() {}
void tZanticAnimControl::CreateZanticAnimControl() {}
tZanticAnimControl* tZanticAnimControl::GetZanticAnimControl() {
  static tZanticAnimControl s_Control;
  return &s_Control;
}
void tZanticAnimControl::LoadAssets(tLoadType) {}
