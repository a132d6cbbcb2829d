// What a sliding-tile board asks of its presentation: its three-dimensional
// picture (tSlidePuzzleModel), the slider screen's prompts and HUD
// (tSlidePuzzleMenu) and the results' camera (SlideCamera).  The board makes
// every such call through tSlidePuzzle::Presentation(), which is this class
// itself, forwarding each call to the real object, unless a test has put
// its own in place to watch the calls and choose the answers:
//
//   class tWatch : public tSlidePresentation {
//     bool SwappingTiles(tSlidePuzzleModel&) override { return true; }  // a slide is animating
//   } Watch;
//   tSlidePuzzle::SetPresentation(&Watch);
//   ... the board plays ...
//   tSlidePuzzle::SetPresentation(nullptr);   // the real presentation again
#pragma once

#include <cstdint>

#include "Slide/SlidePuzzleModel.h"

class tQFBitmap;
class tQFWorldNode_List;

class tSlidePresentation {
 public:
  virtual ~tSlidePresentation() = default;

  // The board's picture.
  virtual void SetPuzzleImageBitmap(tSlidePuzzleModel& rModel, tQFBitmap* pBitmap, int32_t ImageID);
  virtual void CreatePuzzle(tSlidePuzzleModel& rModel, tQFWorldNode_List* pWorldNode, uint32_t nPuzzleWidth,
                            uint32_t nPuzzleHeight, const uint8_t* anPieceLocations, uint32_t nHiddenLoc);
  virtual void ResetPuzzle(tSlidePuzzleModel& rModel, uint32_t nPuzzleWidth, uint32_t nPuzzleHeight,
                           const uint8_t* anPieceLocations);
  virtual void ReleasePuzzle(tSlidePuzzleModel& rModel, tQFWorldNode_List* pWorldNode);
  virtual void ShowPiece(tSlidePuzzleModel& rModel, uint32_t nHiddenPiece, bool bShow);
  virtual void SwapTiles(tSlidePuzzleModel& rModel, uint32_t nTile1, uint32_t nTile2);
  virtual void MoveTiles(tSlidePuzzleModel& rModel, uint32_t nTile, uint32_t nMissingTile, float fXMov, float fYMov);
  virtual bool FinishMoveTiles(tSlidePuzzleModel& rModel, bool bForceSwap);
  virtual bool SwappingTiles(tSlidePuzzleModel& rModel);
  virtual void FadeTile(tSlidePuzzleModel& rModel, tSlidePuzzleModel::tPuzzleFade ePuzzleFade, bool bFadeIn,
                        uint16_t faderate);
  virtual bool HaveFadesFinished(tSlidePuzzleModel& rModel);
  virtual void UpdateTiles(tSlidePuzzleModel& rModel);
  virtual int32_t GetPositionNum(tSlidePuzzleModel& rModel, float fPosX, float fPosY, uint32_t nPuzzleWidth,
                                 uint32_t nPuzzleHeight);

  // The slider screen.
  virtual void ShowNavBar(bool bShow);
  virtual void ShowStartPrompt(bool bShow);
  virtual void HideTips();
  virtual void SetSlideHUDInfo();
  virtual bool IsUserOverBackButton(int32_t User);

  // The results' camera.
  virtual void ZoomToSlider();
  virtual void ZoomOutMoveCentre();
  virtual float GetTransitionPoint();
  virtual bool CameraFinsihedMoving();
};
