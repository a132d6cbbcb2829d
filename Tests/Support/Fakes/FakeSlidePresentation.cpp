/*
 * Implements methods of the slide puzzle's model, menu and camera as recorders. Calls that act add
 * a line to one ordered list, queries answer from the state the test set, and some calls do both.
 * Since the three classes and the particle fake share the list, a test can check the order of
 * calls across them. FakeSlide_Calls narrows it to the names wanted.
 */
#include "Support/Fakes/FakeSlidePresentation.h"

#include <cstdio>
#include <sstream>

#include "Slide/SlideCamera.h"
#include "Support/Fakes/FakeJigsawParticle.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleModel.h"

FakeSlideState& FakeSlide_State() {
  static FakeSlideState s_State;
  // The success sparks' calls join this fake's ordered list.
  static const bool s_bJoined = (FakeJigsawParticle_AlsoRecordInto(&s_State.m_Calls), true);
  (void)s_bJoined;
  return s_State;
}

// Assigns over the same object, so the address of m_Calls that the particle fake was given stays
// valid.
void FakeSlide_Reset() { FakeSlide_State() = FakeSlideState(); }

// Names are separated by white space and must match a call's whole first word: "ShowPiece" finds
// "ShowPiece 3 1". The calls keep their order, and a name given twice returns its calls twice.
std::vector<std::string> FakeSlide_Calls(const std::string& Names) {
  std::vector<std::string> Wanted;
  std::istringstream In(Names);
  for (std::string Name; In >> Name;) Wanted.push_back(Name);
  std::vector<std::string> Out;
  for (const std::string& rCall : FakeSlide_State().m_Calls) {
    const std::string Name = rCall.substr(0, rCall.find(' '));
    for (const std::string& rWanted : Wanted)
      if (Name == rWanted) Out.push_back(rCall);
  }
  return Out;
}

namespace {
void Record(const std::string& Call) { FakeSlide_State().m_Calls.push_back(Call); }
// Each number brings its own leading space, so cells 1 and 2 give " 1 2" and can follow the height
// directly.
std::string Cells(const uint8_t* pCells, uint32_t Count) {
  std::string Out;
  for (uint32_t i = 0; i < Count; ++i) Out += " " + std::to_string(pCells[i]);
  return Out;
}
}  // namespace

void tSlidePuzzleModel::SetPuzzleImageBitmap(tQFBitmap*, int32_t ImageID) {
  Record("SetPuzzleImageBitmap " + std::to_string(ImageID));
}
// The slash sets the gap apart from the cells: a 2 by 2 puzzle with cells 0 to 3 and gap 3 gives
// "CreatePuzzle 2 2 0 1 2 3 / 3". pCells must hold W * H entries.
void tSlidePuzzleModel::CreatePuzzle(tQFWorldNode_List*, uint32_t W, uint32_t H, const uint8_t* pCells, uint32_t Gap) {
  Record("CreatePuzzle " + std::to_string(W) + " " + std::to_string(H) + Cells(pCells, W * H) + " / " +
         std::to_string(Gap));
}
void tSlidePuzzleModel::ResetPuzzle(uint32_t W, uint32_t H, const uint8_t* pCells) {
  Record("ResetPuzzle " + std::to_string(W) + " " + std::to_string(H) + Cells(pCells, W * H));
}
void tSlidePuzzleModel::ReleasePuzzle(tQFWorldNode_List*) { Record("ReleasePuzzle"); }
void tSlidePuzzleModel::ShowPiece(uint32_t Tile, bool bShow) {
  Record("ShowPiece " + std::to_string(Tile) + (bShow ? " 1" : " 0"));
}
void tSlidePuzzleModel::SwapTiles(uint32_t a, uint32_t b) { Record("SwapTiles " + std::to_string(a) + " " + std::to_string(b)); }
void tSlidePuzzleModel::MoveTiles(uint32_t Tile, uint32_t Gap, float x, float y) {
  char Text[96];
  // Positions are written with one decimal, so expected lines need "1.0" and not "1". Text too
  // long for the buffer is cut off.
  std::snprintf(Text, sizeof(Text), "MoveTiles %u %u %.1f %.1f", Tile, Gap, static_cast<double>(x), static_cast<double>(y));
  Record(Text);
}
bool tSlidePuzzleModel::FinishMoveTiles(bool bForceSwap) {
  Record(std::string("FinishMoveTiles ") + (bForceSwap ? "1" : "0"));
  const int32_t Answer = FakeSlide_State().m_FinishMoveTiles;
  // A negative setting means no fixed answer, and the result follows bForceSwap; 0 gives false and
  // a positive value true.
  return Answer < 0 ? bForceSwap : Answer != 0;
}
// Leaves no line, so polling it does not disturb the list.
bool tSlidePuzzleModel::SwappingTiles() { return FakeSlide_State().m_bSwapping; }
void tSlidePuzzleModel::FadeTile(tPuzzleFade eFade, bool bIn, uint16_t Rate) {
  Record("FadeTile " + std::to_string(static_cast<int32_t>(eFade)) + (bIn ? " 1 " : " 0 ") + std::to_string(Rate));
}
bool tSlidePuzzleModel::HaveFadesFinished() { return FakeSlide_State().m_bFadesFinished; }
void tSlidePuzzleModel::UpdateTiles() { Record("UpdateTiles"); }
int32_t tSlidePuzzleModel::GetPositionNum(float, float, uint32_t, uint32_t) { return FakeSlide_State().m_PositionNum; }

void tSlidePuzzleMenu::ShowNavBar(bool bShow) { Record(std::string("ShowNavBar ") + (bShow ? "1" : "0")); }
void tSlidePuzzleMenu::ShowStartPrompt(bool bShow) { Record(std::string("ShowStartPrompt ") + (bShow ? "1" : "0")); }
void tSlidePuzzleMenu::HideTips() { Record("HideTips"); }
void tSlidePuzzleMenu::SetSlideHUDInfo() { Record("SetSlideHUDInfo"); }
bool tSlidePuzzleMenu::IsUserOverBackButton(int32_t User) {
  Record("IsUserOverBackButton " + std::to_string(User));
  return FakeSlide_State().m_bOverBack;
}

// The global camera is defined here with its methods, so nothing else linked into the test may
// define it.
SlideCamera g_slidercamera;
void SlideCamera::ZoomToSlider() { Record("ZoomToSlider"); }
void SlideCamera::ZoomOutMoveCentre() { Record("ZoomOutMoveCentre"); }
void SlideCamera::ResetCameraToDefaultPosition() { Record("ResetCameraToDefaultPosition"); }
// The arguments are not recorded, only that a move began.
void SlideCamera::BeginNonScreenCameraMove(pvector, const pvector&, float) { Record("BeginNonScreenCameraMove"); }
float SlideCamera::GetTransitionPoint() { return FakeSlide_State().m_TransitionPoint; }
bool SlideCamera::CameraFinsihedMoving() { return FakeSlide_State().m_bCameraFinished; }
