// Placeholder of the jigsaw's lid until it is built: every fade completes at once.
#include "Jigsaw/JigsawCover.h"

namespace {
JigsawCover s_Cover;
bool s_bFadingIn = false;
}  // namespace

JigsawCover* GetJigsawCover() { return &s_Cover; }
bool JigsawCover::AddCover(JigsawLogic*) { return true; }
bool JigsawCover::FadeCover(bool bFadeIn, int32_t) {
  s_bFadingIn = bFadeIn;
  return true;
}
bool JigsawCover::IsFadeComplete() { return true; }
bool JigsawCover::IsFadeComplete(bool* pbFadeToFullImage) {
  if (pbFadeToFullImage) *pbFadeToFullImage = s_bFadingIn;
  return true;
}
void JigsawCover::UpdatecoverPosition(JigsawLogic*) {}
void JigsawCover::RemoveModel() {}
void JigsawCover::ReleaseCover() {}
