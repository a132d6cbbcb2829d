// The slide puzzle suite's view of the boards' presentation: put in place
// of the real one (tSlidePuzzle::SetPresentation), it records every call
// with its arguments, in order, and answers the board's questions as the
// test sets them; left alone the answers are a still board's (no swap,
// fades finished, a pointer move completes only when forced, no cell under
// the pointer, not over Back, the camera at the end of its move).  The
// success sparks' calls and the board's sounds join the same list.
//
//   SlideWatch_Reset();
//   SlideWatch().m_bSwapping = true;               // a slide is animating
//   ... the board plays ...
//   EXPECT_EQ(SlideWatch_Calls("FadeTile"), (std::vector<std::string>{"FadeTile 0 1 10"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Slide/SlidePresentation.h"

class SlideWatchPresentation : public tSlidePresentation {
 public:
  bool m_bSwapping = false;            // SwappingTiles
  bool m_bFadesFinished = true;        // HaveFadesFinished
  int32_t m_FinishMoveTiles = -1;      // FinishMoveTiles: -1 answers bForceSwap, else 0 or 1
  int32_t m_PositionNum = -1;          // GetPositionNum
  bool m_bOverBack = false;            // IsUserOverBackButton
  float m_TransitionPoint = 1.0f;      // GetTransitionPoint
  bool m_bCameraFinished = true;       // CameraFinsihedMoving
  // Calls: "SetPuzzleImageBitmap <image>", "CreatePuzzle <w> <h> <cells...> / <gap start>",
  // "ResetPuzzle <w> <h> <cells...>", "ReleasePuzzle", "ShowPiece <tile> <0/1>",
  // "SwapTiles <a> <b>", "MoveTiles <tile> <gap tile> <x %.1f> <y %.1f>",
  // "FinishMoveTiles <0/1>", "FadeTile <fade> <in 0/1> <rate>", "UpdateTiles",
  // "ShowNavBar <0/1>", "ShowStartPrompt <0/1>", "HideTips", "SetSlideHUDInfo",
  // "IsUserOverBackButton <user>", "ZoomToSlider", "ZoomOutMoveCentre",
  // the success sparks' "EnableParticles <0/1> <ms>", "UpdateParticles <ms>",
  // "InitParticles <w> <h>", and "Sound <name>".
  std::vector<std::string> m_Calls;

  void SetPuzzleImageBitmap(tSlidePuzzleModel&, tQFBitmap*, int32_t ImageID) override;
  void CreatePuzzle(tSlidePuzzleModel&, tQFWorldNode_List*, uint32_t W, uint32_t H, const uint8_t* pCells,
                    uint32_t Gap) override;
  void ResetPuzzle(tSlidePuzzleModel&, uint32_t W, uint32_t H, const uint8_t* pCells) override;
  void ReleasePuzzle(tSlidePuzzleModel&, tQFWorldNode_List*) override;
  void ShowPiece(tSlidePuzzleModel&, uint32_t Tile, bool bShow) override;
  void SwapTiles(tSlidePuzzleModel&, uint32_t a, uint32_t b) override;
  void MoveTiles(tSlidePuzzleModel&, uint32_t Tile, uint32_t Gap, float x, float y) override;
  bool FinishMoveTiles(tSlidePuzzleModel&, bool bForceSwap) override;
  bool SwappingTiles(tSlidePuzzleModel&) override { return m_bSwapping; }
  void FadeTile(tSlidePuzzleModel&, tSlidePuzzleModel::tPuzzleFade eFade, bool bIn, uint16_t Rate) override;
  bool HaveFadesFinished(tSlidePuzzleModel&) override { return m_bFadesFinished; }
  void UpdateTiles(tSlidePuzzleModel&) override { m_Calls.push_back("UpdateTiles"); }
  int32_t GetPositionNum(tSlidePuzzleModel&, float, float, uint32_t, uint32_t) override { return m_PositionNum; }
  void ShowNavBar(bool bShow) override { m_Calls.push_back(std::string("ShowNavBar ") + (bShow ? "1" : "0")); }
  void ShowStartPrompt(bool bShow) override {
    m_Calls.push_back(std::string("ShowStartPrompt ") + (bShow ? "1" : "0"));
  }
  void HideTips() override { m_Calls.push_back("HideTips"); }
  void SetSlideHUDInfo() override { m_Calls.push_back("SetSlideHUDInfo"); }
  bool IsUserOverBackButton(int32_t User) override {
    m_Calls.push_back("IsUserOverBackButton " + std::to_string(User));
    return m_bOverBack;
  }
  void ZoomToSlider() override { m_Calls.push_back("ZoomToSlider"); }
  void ZoomOutMoveCentre() override { m_Calls.push_back("ZoomOutMoveCentre"); }
  float GetTransitionPoint() override { return m_TransitionPoint; }
  bool CameraFinsihedMoving() override { return m_bCameraFinished; }
};

// The watch in place (the suite's fixture puts it there for every case).
SlideWatchPresentation& SlideWatch();
// A fresh watch: no calls, the still board's answers.
void SlideWatch_Reset();
// The calls whose name is one of the given ones (space-separated), in order.
std::vector<std::string> SlideWatch_Calls(const std::string& Names);
