// Fake of the slide puzzle's presentation (its model, screen, camera) until
// it is built (links in place of its placeholder).  Every call is recorded with its arguments, in order; the
// answers the board asks for are set by the test, and left alone they are
// the placeholders' (no swap, fades finished, a pointer move completes only
// when forced, no cell under the pointer, not over Back, the camera at the
// end of its move).
//
//   FakeSlide_Reset();
//   FakeSlide_State().m_bSwapping = true;              // a slide is animating
//   ... the board plays ...
//   EXPECT_EQ(FakeSlide_Calls("FadeTile"), (std::vector<std::string>{"FadeTile 0 1 10"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeSlideState {
  bool m_bSwapping = false;            // tSlidePuzzleModel::SwappingTiles
  bool m_bFadesFinished = true;        // tSlidePuzzleModel::HaveFadesFinished
  int32_t m_FinishMoveTiles = -1;      // FinishMoveTiles: -1 answers bForceSwap, else 0 or 1
  int32_t m_PositionNum = -1;          // GetPositionNum
  bool m_bOverBack = false;            // tSlidePuzzleMenu::IsUserOverBackButton
  float m_TransitionPoint = 1.0f;      // SlideCamera::GetTransitionPoint
  bool m_bCameraFinished = true;       // SlideCamera::CameraFinsihedMoving
  // Calls: "SetPuzzleImageBitmap <image>", "CreatePuzzle <w> <h> <cells...> / <gap start>",
  // "ResetPuzzle <w> <h> <cells...>", "ReleasePuzzle", "ShowPiece <tile> <0/1>",
  // "SwapTiles <a> <b>", "MoveTiles <tile> <gap tile> <x %.1f> <y %.1f>",
  // "FinishMoveTiles <0/1>", "FadeTile <fade> <in 0/1> <rate>", "UpdateTiles",
  // "ShowNavBar <0/1>", "ShowStartPrompt <0/1>", "HideTips", "SetSlideHUDInfo",
  // "IsUserOverBackButton <user>", "ZoomToSlider", "ZoomOutMoveCentre",
  // and the success sparks' "EnableParticles <0/1> <ms>",
  // "UpdateParticles <ms>", "InitParticles <w> <h>".
  std::vector<std::string> m_Calls;
};

FakeSlideState& FakeSlide_State();
void FakeSlide_Reset();
// The calls whose name is one of the given ones (space-separated), in order.
std::vector<std::string> FakeSlide_Calls(const std::string& Names);
