// Placeholder of the card game's table props until they are built: nothing
// plays, so nothing is ever playing and the pile stays empty.
#include "Zantic/ZanticAnimControl.h"

void tZanticAnimControl::Initialise(int32_t) {}
void tZanticAnimControl::Release() {}
void tZanticAnimControl::Update() {}
void tZanticAnimControl::PlayCardAnim(tDeckType, tCardType, tCardAnimType) {}
void tZanticAnimControl::PlayReselect(tDeckType, bool) {}
void tZanticAnimControl::PlayReselectToBox(tDeckType) {}
void tZanticAnimControl::PlayResolveToBox(tDeckType) {}
void tZanticAnimControl::PlayBoxAnim(tDeckType, tBoxAnimType, uint32_t, bool, float) {}
void tZanticAnimControl::PlayCelebrationCamAnim(uint32_t) {}
bool tZanticAnimControl::IsAnyAnimationPlaying() { return false; }
uint32_t tZanticAnimControl::GetNumCardsInResolvedState() { return 0; }
void tZanticAnimControl::SetDeckVisible(tDeckType, bool) {}
void tZanticAnimControl::SetAllCardsHidden(bool) {}
