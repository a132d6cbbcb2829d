/*
 * Cuts every jigsaw, answers which ones are open, and lays out the pieces, board areas and play
 * timer of the one being played. GenerateJigsaws fills m_Jigsaws; after that m_JigsawIndex,
 * m_SeriesIndex and m_bIsSquarePuzzle select what most methods work on. ResetJigsaw puts the
 * current jigsaw into its starting state, UpdateJigsaws then retries SetupJigsawPieces until
 * m_bModelsAdded is set, and TidyJigsaw takes the models away again. ArrangeBasket has to run
 * before ArrangePlayArea, because it works out the scale and the basket edge that the play area is
 * measured with.
 */
#include "Jigsaw/JigsawManager.h"

#include <new>

#include "Jigsaw/JigsawCamera.h"
#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawParticle.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawStatic.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFBitmap/QFBitmap.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFMutex.h"
#include "Screen/ScreenPuzzleHUD.h"

namespace {
// Columns follow tJigsawSizes: across, down, total, withheld, level. The second row cuts 7 x 5 =
// 35 pieces, of which 14 are withheld.
constexpr tJigsawSizes s_JigsawSizes[JigsawManager::NUM_SIZES] = {
    {6, 4, 0, 0, 0},
    {7, 5, 0, 14, 1},
    {9, 6, 0, 25, 2},
    {10, 7, 0, 32, 3},
    {12, 8, 0, 20, 4},
};
// The size of each level.
constexpr int32_t s_JigsawProgressionToLevel[JigsawManager::NUM_LEVELS] = {0, 0, 1, 2, 2, 3, 4};

// The largest cut is 12 x 8 = 96 pieces. A product equal to MAX_PIECES fails too, so a new row
// that is too big stops the build.
constexpr bool SizesFit() {
  for (const tJigsawSizes& r : s_JigsawSizes)
    if (r.m_Width * r.m_Height >= JigsawLogic::MAX_PIECES) return false;
  return true;
}
static_assert(SizesFit(), "every jigsaw keeps below 128 pieces: neighbours are byte indices");

constexpr float PIECE_SIZE = 0.25f;
constexpr float PIECE_HEIGHT = 0.01f;
// The basket grid: pitch and the offset of each further layer.
constexpr float BASKET_PITCH = 40.0f;
// A quarter of the pitch, 10 units, so pieces of one layer do not sit exactly above those of the
// layer below.
constexpr float BASKET_LAYER_OFFSET = 0.25f * BASKET_PITCH;
// A factor on the piece's height, not a distance.
constexpr float BASKET_LAYER_RISE = 1.5f;
// Where missing pieces are parked off the board.
constexpr float PARK_X = -4000.0f;
constexpr float PARK_STEP_Y = 400.0f;
// Loose pieces of the current jigsaw drop in again from this height.
constexpr float DROP_IN_HEIGHT = 2400.0f;

constexpr const char* JIGSAW_CONTROL = "//menulib/main/jigsaw/jigsawcontrol";
constexpr const char* BASKET_CONTROL = "//menulib/main/jigsaw/basketcontrol";
constexpr const char* JIGSAW_SCREEN = "//menulib/main/jigsaw";

// constinit makes the build fail if this needs run-time construction, so other static initialisers
// can use the manager whatever order they run in.
constinit tJigsawStatic<JigsawManager> s_Manager;
}  // namespace

// The holder is local to this source, so all other code reaches the manager through this
// reference.
JigsawManager& g_JigsawManager = s_Manager.m_Object;

const tJigsawSizes* JigsawManager::GetJigsawInfo(int32_t SizeIndex) {
  if (SizeIndex == -1) return nullptr;
  if (SizeIndex < 0 || SizeIndex >= NUM_SIZES) {
    QFFAILF("Invalid jigsaw size %d", SizeIndex);
    return nullptr;
  }
  return &s_JigsawSizes[SizeIndex];
}

// ---------------------------------------------------------------------------
// Picks
// ---------------------------------------------------------------------------
void JigsawManager::PickedPiece::reset() {
  // Clears the lift, the piece and the ghost slots; the button states and m_Changed keep their
  // values.
  m_LiftHeight = 0.0f;
  m_pPickedPiece = nullptr;
  // 255 marks a slot without a ghost model, the same value the slots start with.
  for (uint8_t& Slot : m_GhostModelInstance) Slot = 255;
  tJigsawRender::Get()->InitGhostPieces();
}

// Looks the jigsaw up by the piece's own index, so a basket piece from another level gives its own
// jigsaw and not the current one.
JigsawLogic* JigsawManager::PickedPiece::GetJigsaw() const {
  if (!m_pPickedPiece) return nullptr;
  return JigsawManager::GetJigsaw(m_pPickedPiece->m_JigsawIndex, SERIES_DIRECT, false);
}

// ---------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------
JigsawLogic* JigsawManager::GetJigsaw(int32_t Index, int32_t Series, bool bIsSquare) {
  // -1 is refused here, before the series is looked at, so it fails for direct indices and levels
  // alike.
  if (Index == -1) {
    QFFAIL("no jigsaw index");
    return nullptr;
  }
  int32_t JigsawIndex = Index;
  // A level and series are checked separately before they are combined, since a bad pair could
  // still add up to a valid index: level 8 of series 0 would land on level 1 of series 1. With
  // SERIES_DIRECT, bIsSquare has no effect.
  if (Series != SERIES_DIRECT) {
    // Levels and series come from content and saved games.
    if (Index < 0 || Index >= NUM_LEVELS || Series < 0 || Series >= NUM_SERIES) {
      QFFAILF("no jigsaw of level %d in series %d", Index, Series);
      return nullptr;
    }
    // Level 2 of series 1 with square pieces gives 2 + 7 x 1 + 35 = 44.
    JigsawIndex = CalculateIndex(Series, Index, bIsSquare);
  }
  if (JigsawIndex < 0 || JigsawIndex >= NUM_JIGSAWS) {
    QFFAILF("no jigsaw %d", JigsawIndex);
    return nullptr;
  }
  return &g_JigsawManager.m_Jigsaws[JigsawIndex];
}

JigsawLogic* JigsawManager::GetCurrentJigsaw() {
  // An index outside the table gives null without an assertion, and callers here treat that as
  // nothing to do.
  if (m_JigsawIndex < 0 || m_JigsawIndex >= NUM_JIGSAWS) return nullptr;
  return &m_Jigsaws[m_JigsawIndex];
}

void JigsawManager::GenerateJigsaws() {
  for (int32_t t = 0; t < NUM_TYPES; ++t) {
    for (int32_t Series = 0; Series < NUM_SERIES; ++Series) {
      for (int32_t Level = NUM_LEVELS - 1; Level >= 0; --Level) {
        const int32_t Index = CalculateIndex(Series, Level, t == 1);
        // Reseeding with the jigsaw's own index keeps its random numbers independent of the loop
        // order and of the other jigsaws. Changing CalculateIndex or the level and series counts
        // changes the seeds and so the cuts.
        QFAlgebra_StdSRand(static_cast<uint32_t>(Index));
        // Several levels share a size: levels 0 and 1 are both 6 x 4, levels 3 and 4 both 9 x 6.
        const tJigsawSizes& rSize = s_JigsawSizes[s_JigsawProgressionToLevel[Level]];
        QFASSERT(rSize.m_Width * rSize.m_Height < JigsawLogic::MAX_PIECES, "jigsaw of 128 pieces or more");
        // Type 0 withholds the size's missing pieces; type 1, the square kind, is cut with 0
        // withheld.
        g_JigsawManager.m_Jigsaws[Index].GenerateJigsaw(Index, rSize.m_Width, rSize.m_Height, PIECE_SIZE,
                                                        PIECE_HEIGHT, static_cast<uint32_t>(Level), t == 1,
                                                        t == 0 ? rSize.m_TotalMissing : 0);
      }
    }
  }
}

// Levels 0 and 1 of a valid series are open from the start. A later level opens as soon as its
// count of missing pieces falls below m_NumMissingPieces, so with 14 withheld, one unlocked piece
// (13 left) is enough. Otherwise m_AllJigsawsUnlocked decides, except for a bad series, which
// stays locked.
bool JigsawManager::IsLocked(int32_t Series, int32_t PuzzleIndex, bool bIsSquare) {
  if (Series < 0 || Series >= NUM_SERIES) return true;
  if (PuzzleIndex == 0 || PuzzleIndex == 1) return false;
  if (PuzzleIndex > 1 && PuzzleIndex < NUM_LEVELS) {
    const JigsawLogic& rJig = m_Jigsaws[CalculateIndex(Series, PuzzleIndex, bIsSquare)];
    if (rJig.GetNumMissingPieces() < rJig.m_NumMissingPieces) return false;
  }
  return !m_AllJigsawsUnlocked;
}

int32_t JigsawManager::NumJigsawsPiecesLeftForSeries(int32_t Series) {
  if (Series < 0 || Series >= NUM_SERIES) return 0;
  int32_t Count = 0;
  // Square jigsaws are left out because they are cut with no withheld pieces.
  for (int32_t Level = 0; Level < NUM_LEVELS; ++Level)
    Count += g_JigsawManager.m_Jigsaws[CalculateIndex(Series, Level, false)].GetNumMissingPieces();
  return Count;
}

bool JigsawManager::HaveBasketPiecesForSeries(int32_t Series) {
  // Square puzzles have no basket, so they answer false whatever the series.
  if (m_bIsSquarePuzzle || Series < 0 || Series >= NUM_SERIES) return false;
  for (int32_t Level = 0; Level < NUM_LEVELS; ++Level) {
    const JigsawLogic& rJig = m_Jigsaws[CalculateIndex(Series, Level, false)];
    if (rJig.m_JigsawEnabled && rJig.GetNumBasketPieces() > 0) return true;
  }
  return false;
}

void JigsawManager::UnlockAllMissingPieces() {
  // Walks all 70 jigsaws, not just the current series.
  for (JigsawLogic& rJig : m_Jigsaws)
    for (int32_t i = 0; i < rJig.GetNumPieces(); ++i)
      if (rJig.m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) rJig.UnlockPiece(i);
}

void JigsawManager::UnlockEverything() { UnlockAllMissingPieces(); }

void JigsawManager::PutMissingPiecesInBasket() {
  JigsawLogic* pJig = GetCurrentJigsaw();
  if (!pJig) return;
  // The same unlocking as UnlockAllMissingPieces, limited to the current jigsaw.
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
    if (pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_MISSING) pJig->UnlockPiece(i);
}

// ---------------------------------------------------------------------------
// Areas
// ---------------------------------------------------------------------------
bool JigsawManager::ArrangeBasket() {
  tMLBaseControl* pJigsawCtrl = tMLBaseControl::Find(JIGSAW_CONTROL, false);
  if (!pJigsawCtrl) {
    QFFAIL("where has this control gone?");
    return false;
  }
  tMLControl3* pCtrl3 = dynamic_cast<tMLControl3*>(pJigsawCtrl);
  const float PixelWidth = static_cast<float>(pJigsawCtrl->GetCurrentWidth());
  // Board units per screen pixel: an internal width of 1000 shown 500 pixels wide gives 2. A
  // control of another type or without width gives 0, which ArrangePlayArea asserts on.
  m_ScreenScale.X = (pCtrl3 && PixelWidth > 0.0f) ? pCtrl3->GetInternalWidth() / PixelWidth : 0.0f;
  // Square puzzles leave here, after the scale is set, because the play area still needs it.
  if (m_bIsSquarePuzzle) return true;
  tMLBaseControl* pBasket = tMLBaseControl::Find(BASKET_CONTROL, false);
  if (!pBasket || pBasket->GetCurrentWidth() <= 0) {
    QFFAIL("basket area not setup");
    return false;
  }
  // The basket rectangle is measured from the centre of the jigsaw control. With the centre at
  // pixel 640, a basket starting at pixel 100 and a scale of 2, its left edge is (100 - 640) x 2 =
  // -1080.
  const float CentreX = static_cast<float>(pJigsawCtrl->GetScreenX()) + PixelWidth * 0.5f;
  const float CentreY =
      static_cast<float>(pJigsawCtrl->GetScreenY()) + static_cast<float>(pJigsawCtrl->GetCurrentHeight()) * 0.5f;
  const float Scale = m_ScreenScale.X;
  m_BasketArea = pvector((static_cast<float>(pBasket->GetScreenX()) - CentreX) * Scale,
                         (static_cast<float>(pBasket->GetScreenY()) - CentreY) * Scale, 0.0f);
  m_BasketAreaMax = m_BasketArea + pvector(static_cast<float>(pBasket->GetCurrentWidth()) * Scale,
                                           static_cast<float>(pBasket->GetCurrentHeight()) * Scale, 0.0f);
  return LayBasketPieces();
}

bool JigsawManager::LayBasketPieces() {
  // The assertion does not end the method; with an empty list the loop simply places nothing.
  if (g_JigsawCollision.m_TotalNumPieces == 0) QFFAIL("jigsaw collision not setup yet");
  // The first piece sits one pitch inside the basket's corner.
  const float StartX = m_BasketArea.X + BASKET_PITCH;
  float x = StartX;
  float y = m_BasketArea.Y + BASKET_PITCH;
  float z = 0.0f;
  float LayerOffset = 0.0f;
  for (int32_t i = 0; i < g_JigsawCollision.m_TotalNumPieces; ++i) {
    // The list can hold pieces of several levels, and its order decides which piece gets which
    // grid place.
    JigsawLogic::Piece* pPiece = g_JigsawCollision.m_ppPieceSortedIndices[i];
    if (!(pPiece->m_PieceFlags & JigsawLogic::PF_IN_BASKET)) continue;
    pPiece->m_vPosition = pvector(x, y, z);
    // Clearing the speed keeps a piece from drifting off its new place with motion it had before.
    pPiece->m_vSpeed = pvector(0.0f, 0.0f, 0.0f);
    pPiece->m_PieceFlags |= JigsawLogic::PF_CHANGED;
    x += BASKET_PITCH;
    // Tested after the step, so the first piece is placed even in a tiny basket. For a basket from
    // 0 to 200, pieces go to x = 40, 80 and 120; the next x, 160, fails because 160 + 80 is above
    // 200, and a new row starts.
    if (x + 2.0f * BASKET_PITCH > m_BasketAreaMax.X) {
      x = StartX + LayerOffset;
      y += BASKET_PITCH;
      // When the rows are used up a new layer starts at the top, shifted by 10 units more in x and
      // y and raised by 1.5 times the height of the piece just placed.
      if (y + 2.0f * BASKET_PITCH > m_BasketAreaMax.Y) {
        LayerOffset += BASKET_LAYER_OFFSET;
        // Set again because LayerOffset has just grown; the value from the row change used the old
        // layer's offset.
        x = StartX + LayerOffset;
        y = m_BasketArea.Y + BASKET_PITCH + LayerOffset;
        z += BASKET_LAYER_RISE * pPiece->GetHeight();
      }
    }
  }
  // The change is noted on the current jigsaw, even where the moved pieces belong to other levels.
  if (JigsawLogic* pJig = GetCurrentJigsaw()) pJig->m_Changes = true;
  return true;
}

bool JigsawManager::ArrangePlayArea() {
  tMLScreen* pScreen = tMLScreen::Find(JIGSAW_SCREEN, false);
  tMLBaseControl* pRoot = pScreen ? pScreen->GetRoot() : nullptr;
  // A screen that is not there counts as success, and the areas keep their former values.
  if (!pRoot) return true;
  // The scale comes from ArrangeBasket, so that has to have run first.
  if (m_ScreenScale.X == 0.0f) QFFAIL("This must not be 0");
  const float Scale = m_ScreenScale.X;
  m_BorderAreaMin = pvector(static_cast<float>(pRoot->GetScreenX()) * Scale,
                            static_cast<float>(pRoot->GetScreenY()) * Scale, 0.0f);
  // The border's far Y limit is where the basket begins, cut to whole units: 180.75 becomes 180.
  // Without a basket control m_BorderAreaMax keeps its former value.
  if (tMLBaseControl::Find(BASKET_CONTROL, false)) {
    m_BorderAreaMax = pvector(static_cast<float>(pRoot->GetScreenX() + pRoot->GetCurrentWidth()) * Scale,
                              static_cast<float>(static_cast<int32_t>(m_BasketArea.Y)), 0.0f);
  }
  return true;
}

bool JigsawManager::IsInBasketArea(const JigsawLogic::Piece* pPiece) const {
  if (!pPiece) return false;
  const pvector& p = pPiece->m_vPosition;
  // The edges are outside: a piece exactly on the basket's border line is not in it.
  return p.X > m_BasketArea.X && p.X < m_BasketAreaMax.X && p.Y > m_BasketArea.Y && p.Y < m_BasketAreaMax.Y;
}

bool JigsawManager::IsInBorderArea(const JigsawLogic::Piece* pPiece) const {
  if (!pPiece || m_bIsSquarePuzzle) return false;
  const pvector& p = pPiece->m_vPosition;
  // True for a piece on or beyond any edge of the play rectangle, so here the edges do count,
  // unlike in IsInBasketArea.
  return p.X <= m_BorderAreaMin.X || p.Y <= m_BorderAreaMin.Y || p.X >= m_BorderAreaMax.X ||
         p.Y >= m_BorderAreaMax.Y;
}

bool JigsawManager::ArrangeMissingPieces() {
  if (m_bIsSquarePuzzle) return true;
  JigsawLogic* pJig = GetCurrentJigsaw();
  if (!pJig) return true;
  // Missing pieces stand in a column 400 units apart: the first at y = 0, the third at y = 800.
  // Pieces that are not missing are passed over without using up a place.
  float y = 0.0f;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    if (!(p.m_PieceFlags & JigsawLogic::PF_MISSING)) continue;
    p.m_vPosition = pvector(PARK_X, y, 0.0f);
    y += PARK_STEP_Y;
  }
  return true;
}

bool JigsawManager::ArrangePlayingPieces() {
  JigsawLogic* pJig = GetCurrentJigsaw();
  if (!pJig) return false;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    if (p.m_PieceFlags & (JigsawLogic::PF_MISSING | JigsawLogic::PF_IN_BASKET)) continue;
    // Added to the present height, so a second call would lift the pieces by another 2400.
    p.m_vPosition.Z += DROP_IN_HEIGHT;
    p.m_PieceFlags |= JigsawLogic::PF_CHANGED;
  }
  pJig->m_Changes = true;
  return true;
}

bool JigsawManager::ArrangeGroups() {
  JigsawLogic* pJig = GetCurrentJigsaw();
  if (!pJig) return false;
  // Groups the current jigsaw first; the loop below then numbers basket pieces of the other levels
  // from its piece count upwards.
  pJig->BuildGroups();
  if (m_bIsSquarePuzzle) return true;
  // Basket pieces never move together: each gets a group of its own.
  int32_t Next = pJig->GetNumPieces();
  for (int32_t Level = 0; Level < NUM_LEVELS; ++Level) {
    JigsawLogic* pLevel = GetLevelJigsaw(Level);
    // The current jigsaw is skipped so that the groups just built are not overwritten.
    if (!pLevel || pLevel == pJig || !pLevel->m_JigsawEnabled) continue;
    for (int32_t i = 0; i < pLevel->GetNumPieces(); ++i) {
      JigsawLogic::Piece& p = pLevel->m_pieces[i];
      // The index must fit a byte. If the basket holds just withheld pieces, level 6 comes
      // highest: 96 pieces of its own plus 14 + 25 + 25 + 32 = 96 others, ending at index 191.
      // Larger sizes or more withheld pieces need this sum checked again.
      if (p.m_PieceFlags & JigsawLogic::PF_IN_BASKET) p.m_GroupIndex = static_cast<uint8_t>(Next++);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Play timer
// ---------------------------------------------------------------------------
void JigsawManager::JigsawTimerInit() {
  // With no earlier time on record, the next update stores the time without counting anything.
  m_bPrevTimeSet = false;
  JisgawTimerPause(true);
}

void JigsawManager::JisgawTimerPause(bool bPause) {
  // Ending a pause takes a fresh start time, so the paused span is not added to the play time.
  // Calling it while already running changes nothing.
  if (!bPause && m_bTimerPaused) m_PrevTime = QFSys_GetTime();
  m_bTimerPaused = bPause;
}

void JigsawManager::UpdateJigsawTimer() {
  JigsawLogic* pJig = GetCurrentJigsaw();
  if (!pJig) return;
  // The pause set by JigsawTimerInit ends here, once the models are in, loading is done, play has
  // begun and the pieces lie still. A pause set elsewhere ends under the same conditions.
  if (m_bTimerPaused && m_bModelsAdded && !tJigsawFrontend::m_bLoadingResources &&
      pJig->GetState() == STATE_PLAY && tJigsawPhysics::AllPiecesAtRest())
    JisgawTimerPause(false);
  const uint32_t Now = QFSys_GetTime();
  if (m_bPrevTimeSet && pJig->GetState() == STATE_PLAY && !m_bTimerPaused) {
    const uint32_t Elapsed = QFSys_TimeDiff(m_PrevTime, Now);
    uint32_t Time = pJig->m_Time + Elapsed;
    // The first test catches a sum that wrapped past 32 bits, the second the display limit.
    // 359998990 + 16 = 359999006 is held at 359999000.
    if (Time < pJig->m_Time || Time > MAX_TIME_MS) Time = MAX_TIME_MS;
    pJig->m_Time = Time;
    tJigsawFrontend::m_bSaveRequired = true;
  }
  // Stored while paused and outside play as well, so that idle time is dropped and not counted in
  // one lump later.
  m_PrevTime = Now;
  m_bPrevTimeSet = true;
}

// ---------------------------------------------------------------------------
// Entry, reset and leaving
// ---------------------------------------------------------------------------
void JigsawManager::InitJigsawFlags() {
  if (JigsawLogic* pJig = GetCurrentJigsaw())
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
      pJig->m_pieces[i].m_PieceFlags &= static_cast<uint16_t>(~JigsawLogic::PF_LIFTED);
}

bool JigsawManager::SetupJigsawPieces() {
  m_LeavingJigsaw = false;
  // True here means no failure, not that set-up is done: m_bModelsAdded stays false, so
  // UpdateJigsaws calls again until the assets are ready and the old video has stopped.
  if (!tJigsawRender::Get()->AreAssetsReadyToInit() || !g_JigsawVideoManager.IsStopped()) return true;
  InitJigsawFlags();
  ArrangeMissingPieces();
  if (!tJigsawRender::Get()->InitJigsawRender()) return false;
  // Has to come before ArrangeBasket, which lays the basket in the order of the collision's piece
  // list.
  if (!g_JigsawCollision.InitJigsawCollision()) return false;
  ArrangeBasket();
  ArrangePlayArea();
  JigsawInput::Get()->m_Viewing = 1;
  // Set last, so a failed render or collision step leaves the set-up to be tried again.
  m_bModelsAdded = true;
  return true;
}

bool JigsawManager::UpdateJigsaws() {
  if (!m_bModelsAdded) {
    const bool bOk = SetupJigsawPieces();
    QFASSERT(bOk, "jigsaw set-up failed");
    return bOk;
  }
  // Reached after the models are in; the video is started once, then again whenever a new stop
  // time is waiting.
  if (!g_JigsawVideoManager.IsStarted() || g_JigsawVideoManager.IsNewStopTimeAvailable())
    g_JigsawVideoManager.PlayVideo();
  return true;
}

bool JigsawManager::ResetJigsaw(JigsawLogic* pJigsaw) {
  if (!pJigsaw) pJigsaw = GetCurrentJigsaw();
  if (!pJigsaw) return false;
  // Picks hold plain pointers to pieces, so each user's pick is dropped before the pieces are
  // reset.
  for (PickedPiece& rPick : m_PickedPiece) rPick.reset();
  JigsawInput::Get()->FreeScatter();
  pJigsaw->ResetJigsaw(false);
  // The Arrange methods take no jigsaw and work on the current one, so m_JigsawIndex must be set
  // before this call. Their results are not checked.
  ArrangeGroups();
  ArrangeBasket();
  ArrangeMissingPieces();
  JigsawTimerInit();
  tJigsawFrontend::SetJigsawInfo();
  tScreenPuzzleHUD::ResetSwapScoreAnims();
  GetJigsawCamera()->ResetCameraToDefaultPosition();
  // Placed after the steps above, so a save request raised by them would be dropped as well.
  if (tJigsawFrontend::m_bEnteredWithJigInProgress) tJigsawFrontend::m_bSaveRequired = false;
  // While this is set, UpdateJigsawTimer does not lift the pause started above.
  tJigsawFrontend::m_bLoadingResources = true;
  // A false result comes late: the pieces, timer and camera have been reset by then.
  if (!GetJigsawCover()->AddCover(pJigsaw)) {
    QFFAIL("cover could not be added");
    return false;
  }
  return true;
}

void JigsawManager::TidyJigsaw(uint32_t) {
  tJigsawRender* pRender = tJigsawRender::Get();
  if (tQFMutex* pMutex = pRender->GetMutex()) {
    // Does not wait for the lock, so leaving is not held up by a running load; the check just
    // writes a debug message.
    if (pMutex->Lock(tQFMutex::WAIT_NONE)) {
      if (pRender->IsLoadingFiles()) QFDebug_Printf("TidyJigsaw - im still loading files\n");
      pMutex->Unlock();
    }
  }
  // Stays set until SetupJigsawPieces runs again.
  m_LeavingJigsaw = true;
  JigsawInput::Get()->FreeScatter();
  GetJigsawCover()->ReleaseCover();
  // The particles and piece models go once; a second call skips this block.
  if (m_bModelsAdded) {
    g_jigsawparticle.ReleaseParticles();
    pRender->RemovePieceModelsToJigsawNode();
    m_bModelsAdded = false;
  }
  // Every model set shows the default picture again, each keeping its video flag.
  tQFBitmap* pDefault = pRender->GetDefaultBitmap();
  for (int32_t Set = 0; Set < NUM_LEVELS; ++Set) pRender->SetPieceBitmap(pDefault, Set, pRender->IsSetUsingVideo(Set));
  // One reference from GetDefaultBitmap is given back here, after the last set has been handed the
  // picture.
  if (pDefault) pDefault->Release();
  // The video goes after the sets have been switched to the default picture. SetupJigsawPieces
  // waits for it to be stopped.
  if (!g_JigsawVideoManager.IsStopped()) g_JigsawVideoManager.Release();
}
