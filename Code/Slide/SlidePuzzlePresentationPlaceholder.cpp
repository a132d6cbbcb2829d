// Placeholder of the slide puzzle's presentation until it is built: a board's
// picture shows nothing, runs no animation (no swap running, every fade
// finished), completes a pointer move only when forced, finds no cell under
// the pointer, and the camera is always at the end of its move.
#include "Slide/SlideCamera.h"
#include "Slide/SlidePuzzleAssets.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleModel.h"

void tSlidePuzzleModel::SetPuzzleImageBitmap(tQFBitmap*, int32_t) {}
void tSlidePuzzleModel::CreatePuzzle(tQFWorldNode_List*, uint32_t, uint32_t, const uint8_t*, uint32_t) {}
void tSlidePuzzleModel::ResetPuzzle(uint32_t, uint32_t, const uint8_t*) {}
void tSlidePuzzleModel::ReleasePuzzle(tQFWorldNode_List*) {}
void tSlidePuzzleModel::ShowPiece(uint32_t, bool) {}
void tSlidePuzzleModel::SwapTiles(uint32_t, uint32_t) {}
void tSlidePuzzleModel::MoveTiles(uint32_t, uint32_t, float, float) {}
bool tSlidePuzzleModel::FinishMoveTiles(bool bForceSwap) { return bForceSwap; }
bool tSlidePuzzleModel::SwappingTiles() { return false; }
void tSlidePuzzleModel::FadeTile(tPuzzleFade, bool, uint16_t) {}
bool tSlidePuzzleModel::HaveFadesFinished() { return true; }
void tSlidePuzzleModel::UpdateTiles() {}
int32_t tSlidePuzzleModel::GetPositionNum(float, float, uint32_t, uint32_t) { return -1; }

tSlidePuzzleAssets* tSlidePuzzleAssets::Instance() {
  static tSlidePuzzleAssets s_Assets;
  return &s_Assets;
}

void tSlidePuzzleMenu::ShowNavBar(bool) {}
void tSlidePuzzleMenu::ShowStartPrompt(bool) {}
void tSlidePuzzleMenu::HideTips() {}
void tSlidePuzzleMenu::SetSlideHUDInfo() {}
bool tSlidePuzzleMenu::IsUserOverBackButton(int32_t) { return false; }

SlideCamera g_slidercamera;
void SlideCamera::ZoomToSlider() {}
void SlideCamera::ZoomOutMoveCentre() {}
float SlideCamera::GetTransitionPoint() { return 1.0f; }
bool SlideCamera::CameraFinsihedMoving() { return true; }
