// Placeholder of the mascot's assets until it is built: nothing loads, it counts as loaded and stands at the origin.
#include "Mascot/Mascot.h"

tMascot* tMascot::GetMascot() {
  static tMascot s_Mascot;
  return &s_Mascot;
}
void tMascot::LoadAssets() {}
bool tMascot::IsLoaded() { return true; }
qfvector tMascot::GetDefaultMascotPosition() { return qfvector(0.0f, 0.0f, 0.0f); }
void tMascot::SetPosition(const qfvector&) {}
void tMascot::UpdateAnimation(const msmatrix*) {}
void tMascot::Update() {}
