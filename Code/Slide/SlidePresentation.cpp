/*
 * Passes each request on with its arguments unchanged: the board's picture to the model the caller
 * supplies, prompts and HUD to tSlidePuzzleMenu, and camera moves to the one shared SlideCamera.
 * Nothing is remembered between calls, so the same object can serve several models. An override
 * replaces a whole body, so any rule added here would not run while another presentation is in
 * place.
 */
#include "Slide/SlidePresentation.h"

#include "Slide/SlideCamera.h"
#include "Slide/SlidePuzzleMenu.h"

void tSlidePresentation::SetPuzzleImageBitmap(tSlidePuzzleModel& rModel, tQFBitmap* pBitmap, int32_t ImageID) {
  rModel.SetPuzzleImageBitmap(pBitmap, ImageID);
}
// The piece locations travel as a bare pointer with no length, and nothing here checks them
// against the width and height.
void tSlidePresentation::CreatePuzzle(tSlidePuzzleModel& rModel, tQFWorldNode_List* pWorldNode, uint32_t nPuzzleWidth,
                                      uint32_t nPuzzleHeight, const uint8_t* anPieceLocations, uint32_t nHiddenLoc) {
  rModel.CreatePuzzle(pWorldNode, nPuzzleWidth, nPuzzleHeight, anPieceLocations, nHiddenLoc);
}
// Takes neither a world node nor a hidden location, unlike CreatePuzzle, so those cannot be
// changed through this call.
void tSlidePresentation::ResetPuzzle(tSlidePuzzleModel& rModel, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight,
                                     const uint8_t* anPieceLocations) {
  rModel.ResetPuzzle(nPuzzleWidth, nPuzzleHeight, anPieceLocations);
}
void tSlidePresentation::ReleasePuzzle(tSlidePuzzleModel& rModel, tQFWorldNode_List* pWorldNode) {
  rModel.ReleasePuzzle(pWorldNode);
}
void tSlidePresentation::ShowPiece(tSlidePuzzleModel& rModel, uint32_t nHiddenPiece, bool bShow) {
  rModel.ShowPiece(nHiddenPiece, bShow);
}
void tSlidePresentation::SwapTiles(tSlidePuzzleModel& rModel, uint32_t nTile1, uint32_t nTile2) {
  rModel.SwapTiles(nTile1, nTile2);
}
void tSlidePresentation::MoveTiles(tSlidePuzzleModel& rModel, uint32_t nTile, uint32_t nMissingTile, float fXMov,
                                   float fYMov) {
  rModel.MoveTiles(nTile, nMissingTile, fXMov, fYMov);
}
// The model's answer must be passed back, as this call both acts and reports.
bool tSlidePresentation::FinishMoveTiles(tSlidePuzzleModel& rModel, bool bForceSwap) {
  return rModel.FinishMoveTiles(bForceSwap);
}
bool tSlidePresentation::SwappingTiles(tSlidePuzzleModel& rModel) { return rModel.SwappingTiles(); }
void tSlidePresentation::FadeTile(tSlidePuzzleModel& rModel, tSlidePuzzleModel::tPuzzleFade ePuzzleFade, bool bFadeIn,
                                  uint16_t faderate) {
  rModel.FadeTile(ePuzzleFade, bFadeIn, faderate);
}
bool tSlidePresentation::HaveFadesFinished(tSlidePuzzleModel& rModel) { return rModel.HaveFadesFinished(); }
void tSlidePresentation::UpdateTiles(tSlidePuzzleModel& rModel) { rModel.UpdateTiles(); }
// The result is signed while the tile numbers taken above are unsigned, so a caller must rule out
// a negative answer before using it as a tile.
int32_t tSlidePresentation::GetPositionNum(tSlidePuzzleModel& rModel, float fPosX, float fPosY, uint32_t nPuzzleWidth,
                                           uint32_t nPuzzleHeight) {
  return rModel.GetPositionNum(fPosX, fPosY, nPuzzleWidth, nPuzzleHeight);
}

// The menu's functions are static, so these calls need no menu object.
void tSlidePresentation::ShowNavBar(bool bShow) { tSlidePuzzleMenu::ShowNavBar(bShow); }
void tSlidePresentation::ShowStartPrompt(bool bShow) { tSlidePuzzleMenu::ShowStartPrompt(bShow); }
void tSlidePresentation::HideTips() { tSlidePuzzleMenu::HideTips(); }
void tSlidePresentation::SetSlideHUDInfo() { tSlidePuzzleMenu::SetSlideHUDInfo(); }
bool tSlidePresentation::IsUserOverBackButton(int32_t User) { return tSlidePuzzleMenu::IsUserOverBackButton(User); }

void tSlidePresentation::ZoomToSlider() { GetSlideCamera()->ZoomToSlider(); }
void tSlidePresentation::ZoomOutMoveCentre() { GetSlideCamera()->ZoomOutMoveCentre(); }
float tSlidePresentation::GetTransitionPoint() { return GetSlideCamera()->GetTransitionPoint(); }
// With no cursor this gives true and GetTransitionPoint gives 1. An override must repeat this
// exact spelling, or it declares a separate function.
bool tSlidePresentation::CameraFinsihedMoving() { return GetSlideCamera()->CameraFinsihedMoving(); }
