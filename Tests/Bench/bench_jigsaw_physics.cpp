// The jigsaw's falling pieces: the time of the physics' MovePieces over the
// scattered 12 x 8 jigsaw plus its 20 withheld pieces in the basket, all
// falling from the scatter's heights until they rest, against all-pairs
// CheckIntersection passes (one per frame of the fall) over the same pieces,
// measured in the same run.  Prints the ratio (target: at most 0.2); not a
// test.
#include <cstdio>
#include <vector>

#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawPhysics.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "Support/BenchTiming.h"

namespace {
constexpr uint32_t FRAME_MS = 17;

struct tSaved {
  pvector m_vPosition, m_vSpeed;
  float m_fRotation;
  uint16_t m_PieceFlags;
};

JigsawLogic* Board() { return g_JigsawManager.GetCurrentJigsaw(); }

// The level-6 jigsaw of series 0 scattered, its withheld pieces in the
// basket at the scatter's heights; the pieces' state to start each run from.
std::vector<tSaved> SetUp() {
  JigsawManager::GenerateJigsaws();
  JigsawManager& rMgr = g_JigsawManager;
  rMgr.m_SeriesIndex = 0;
  rMgr.m_bIsSquarePuzzle = false;
  rMgr.m_JigsawIndex = JigsawManager::CalculateIndex(0, 6, false);
  JigsawLogic* pJig = Board();
  pJig->m_JigsawEnabled = true;
  rMgr.PutMissingPiecesInBasket();
  rMgr.ArrangeGroups();
  QFAlgebra_StdSRand(1);
  JigsawInput::Get()->Scatter(pJig);
  JigsawInput::Get()->FreeScatter();
  int32_t k = 0;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    p.m_PieceFlags &= static_cast<uint16_t>(~JigsawLogic::PF_HELD_UP);
    if (!(p.m_PieceFlags & JigsawLogic::PF_IN_BASKET)) continue;
    p.m_vPosition = pvector(-200.0f + 40.0f * static_cast<float>(k % 5), 200.0f + 40.0f * static_cast<float>(k / 5),
                            2000.0f + 100.0f * static_cast<float>(k % 10));
    ++k;
  }
  g_JigsawCollision.InitJigsawCollision();
  std::vector<tSaved> Saved;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    const JigsawLogic::Piece& p = pJig->m_pieces[i];
    Saved.push_back({p.m_vPosition, p.m_vSpeed, p.m_fRotation, p.m_PieceFlags});
  }
  return Saved;
}

void Restore(const std::vector<tSaved>& rSaved) {
  JigsawLogic* pJig = Board();
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    p.m_vPosition = rSaved[i].m_vPosition;
    p.m_vSpeed = rSaved[i].m_vSpeed;
    p.m_fRotation = rSaved[i].m_fRotation;
    p.m_PieceFlags = rSaved[i].m_PieceFlags;
  }
}
}  // namespace

int main() {
  QFTrig_Initialise();
  const std::vector<tSaved> Saved = SetUp();
  // The frames the fall takes.
  Restore(Saved);
  int32_t Frames = 0;
  do {
    tJigsawPhysics::MovePieces(FRAME_MS);
    ++Frames;
  } while (!tJigsawPhysics::AllPiecesAtRest() && Frames < 10000);
  volatile int32_t Sink = 0;
  const auto [Physics, Pairs] = MediansInTurn(
      15,
      [&] {
        Restore(Saved);
        const tClock::time_point t = tClock::now();
        for (int32_t f = 0; f < Frames; ++f) tJigsawPhysics::MovePieces(FRAME_MS);
        return Seconds(t);
      },
      [&] {
        Restore(Saved);
        const JigsawCollision& rCol = g_JigsawCollision;
        const tClock::time_point t = tClock::now();
        for (int32_t f = 0; f < Frames; ++f)
          for (int32_t a = 0; a < rCol.m_TotalNumPieces; ++a)
            for (int32_t b = a + 1; b < rCol.m_TotalNumPieces; ++b)
              Sink = Sink + (rCol.CheckIntersection(rCol.m_ppPieceSortedIndices[a], rCol.m_ppPieceSortedIndices[b]) ? 1 : 0);
        return Seconds(t);
      });
  std::printf("pieces %d, frames of the fall %d\n", g_JigsawCollision.m_TotalNumPieces, Frames);
  std::printf("MovePieces %.6f s, all-pairs CheckIntersection %.6f s, ratio %.3f (target at most 0.2)\n", Physics, Pairs,
              Pairs > 0.0 ? Physics / Pairs : 0.0);
  return 0;
}
