/*
 * Records what the slide boards ask of their presentation, so that tests can compare plain text.
 * Each method defined here appends one line to m_Calls, the call's name and then its arguments,
 * and leaves the model and the world nodes alone. A single shared instance holds that list and the
 * preset answers; the spark observer writes to the same list, which keeps the order across both
 * sources. SlideWatch_Reset has to run before a case, since it clears the list and hooks the
 * observer up; SlideWatch_Calls then picks lines out by name.
 */
#include "Slide/SlideWatch.h"

#include <cstdio>
#include <sstream>

#include "Jigsaw/JigsawParticle.h"

SlideWatchPresentation& SlideWatch() {
  static SlideWatchPresentation s_Watch;
  return s_Watch;
}

namespace {
// The real success sparks run; their calls join the ordered list.
class tSparksWatch : public tJigsawParticleObserver {
 public:
  void OnParticleCall(const std::string& Call) override { SlideWatch().m_Calls.push_back(Call); }
};
}  // namespace

void SlideWatch_Reset() {
  // Assigns into the shared object instead of replacing it, so references taken earlier stay
  // valid.
  SlideWatch() = SlideWatchPresentation();
  // Static because its address stays registered after this function returns.
  static tSparksWatch s_Sparks;
  GetJigsawParticle()->SetObserverForTest(&s_Sparks);
}

std::vector<std::string> SlideWatch_Calls(const std::string& Names) {
  std::vector<std::string> Wanted;
  std::istringstream In(Names);
  for (std::string Name; In >> Name;) Wanted.push_back(Name);
  std::vector<std::string> Out;
  for (const std::string& rCall : SlideWatch().m_Calls) {
    // Without a space find gives npos and the whole text is the name, as for "ReleasePuzzle".
    const std::string Name = rCall.substr(0, rCall.find(' '));
    // There is no break: a name listed twice returns its calls twice.
    for (const std::string& rWanted : Wanted)
      if (Name == rWanted) Out.push_back(rCall);
  }
  return Out;
}

namespace {
std::string CellList(const uint8_t* pCells, uint32_t Count) {
  std::string Out;
  for (uint32_t i = 0; i < Count; ++i) Out += " " + std::to_string(pCells[i]);
  return Out;
}
}  // namespace

void SlideWatchPresentation::SetPuzzleImageBitmap(tSlidePuzzleModel&, tQFBitmap*, int32_t ImageID) {
  m_Calls.push_back("SetPuzzleImageBitmap " + std::to_string(ImageID));
}
void SlideWatchPresentation::CreatePuzzle(tSlidePuzzleModel&, tQFWorldNode_List*, uint32_t W, uint32_t H,
                                          const uint8_t* pCells, uint32_t Gap) {
  // A 2 by 2 board with cells 0 1 3 2 and gap 2 gives "CreatePuzzle 2 2 0 1 3 2 / 2".
  m_Calls.push_back("CreatePuzzle " + std::to_string(W) + " " + std::to_string(H) + CellList(pCells, W * H) + " / " +
                    std::to_string(Gap));
}
void SlideWatchPresentation::ResetPuzzle(tSlidePuzzleModel&, uint32_t W, uint32_t H, const uint8_t* pCells) {
  m_Calls.push_back("ResetPuzzle " + std::to_string(W) + " " + std::to_string(H) + CellList(pCells, W * H));
}
void SlideWatchPresentation::ReleasePuzzle(tSlidePuzzleModel&, tQFWorldNode_List*) {
  m_Calls.push_back("ReleasePuzzle");
}
void SlideWatchPresentation::ShowPiece(tSlidePuzzleModel&, uint32_t Tile, bool bShow) {
  m_Calls.push_back("ShowPiece " + std::to_string(Tile) + (bShow ? " 1" : " 0"));
}
void SlideWatchPresentation::SwapTiles(tSlidePuzzleModel&, uint32_t a, uint32_t b) {
  m_Calls.push_back("SwapTiles " + std::to_string(a) + " " + std::to_string(b));
}
void SlideWatchPresentation::MoveTiles(tSlidePuzzleModel&, uint32_t Tile, uint32_t Gap, float x, float y) {
  char Text[96];
  std::snprintf(Text, sizeof(Text), "MoveTiles %u %u %.1f %.1f", Tile, Gap, static_cast<double>(x),
                static_cast<double>(y));
  m_Calls.push_back(Text);
}
bool SlideWatchPresentation::FinishMoveTiles(tSlidePuzzleModel&, bool bForceSwap) {
  m_Calls.push_back(std::string("FinishMoveTiles ") + (bForceSwap ? "1" : "0"));
  // Negative echoes bForceSwap; 0 or 1 fixes the answer whatever was asked.
  return m_FinishMoveTiles < 0 ? bForceSwap : m_FinishMoveTiles != 0;
}
void SlideWatchPresentation::FadeTile(tSlidePuzzleModel&, tSlidePuzzleModel::tPuzzleFade eFade, bool bIn,
                                      uint16_t Rate) {
  m_Calls.push_back("FadeTile " + std::to_string(static_cast<int32_t>(eFade)) + (bIn ? " 1 " : " 0 ") +
                    std::to_string(Rate));
}
