// The jigsaw manager: the 70 jigsaws (type x series x level), which one is
// being played, the board areas read from the screen's controls, the layout
// of loose and basket pieces, the play timer, every user's picked piece and
// the jigsaw's play flow (states 0 to 14, advanced by JigsawInput once a
// frame and by the screen's named functions).
//
//   JigsawManager::GenerateJigsaws();                      // at start-up: every cut
//   JigsawLogic* pJig = JigsawManager::GetJigsaw(2, 0, false);   // level 2 of series 0
//   if (!g_JigsawManager.IsLocked(0, 2, false)) ...
//
// The sizes: how a jigsaw of each size is cut and how many of its pieces are
// withheld until episodes unlock them.
//
//   const tJigsawSizes* pSize = JigsawManager::GetJigsawInfo(1);   // 7 x 5, 14 missing
//
// Jigsaw index = level + 7 x series + 35 x type (type 1: square pieces).
// Play states: 0 waiting for start, 1 scatter set-up, 2 cover fading, 3
// waiting for the cover, 4 pieces dropping, 5 settle, 6 play, 7 picture
// shown, 8 cover settling, 9 finished and gliding, 10 camera in, 11 camera
// turning, 12 waiting to play again, 13 hint requested, 14 hint shown.
#pragma once

#include <cstdint>

#include "Jigsaw/JigsawLogic.h"
#include "Util/ValueTypes.h"

struct tJigsawSizes {
  int32_t m_Width;         // pieces across
  int32_t m_Height;        // pieces down
  int32_t m_Total;         // unused: 0 in every size
  int32_t m_TotalMissing;  // pieces withheld from a jigsaw (square-piece puzzles withhold none)
  int32_t m_Level;
};

class JigsawManager {
 public:
  static constexpr int32_t NUM_SIZES = 5;
  static constexpr int32_t NUM_LEVELS = 7;
  static constexpr int32_t NUM_SERIES = 5;
  static constexpr int32_t NUM_TYPES = 2;
  static constexpr int32_t NUM_JIGSAWS = NUM_LEVELS * NUM_SERIES * NUM_TYPES;
  static constexpr int32_t NUM_USERS = 4;
  // The timer holds at 99:59:59.
  static constexpr uint32_t MAX_TIME_MS = 359999000u;
  // GetJigsaw's series meaning "the index is the jigsaw index".
  static constexpr int32_t SERIES_DIRECT = -2;

  enum tState : uint32_t {
    STATE_WAIT_START = 0,
    STATE_SCATTER = 1,
    STATE_COVER_FADING = 2,
    STATE_WAIT_COVER = 3,
    STATE_DROPPING = 4,
    STATE_SETTLE = 5,
    STATE_PLAY = 6,
    STATE_PICTURE_SHOWN = 7,
    STATE_COVER_SETTLING = 8,
    STATE_GLIDING = 9,
    STATE_CAMERA_IN = 10,
    STATE_CAMERA_TURNING = 11,
    STATE_PLAY_AGAIN = 12,
    STATE_HINT_REQUESTED = 13,
    STATE_HINT_SHOWN = 14,
    NUM_STATES = 15,
  };

  class PickedPiece {
   public:
    bool valid() const { return m_pPickedPiece != nullptr; }
    void reset();
    void SetPiece(JigsawLogic::Piece* pPiece) { m_pPickedPiece = pPiece; }
    JigsawLogic::Piece* GetPiece() const { return m_pPickedPiece; }
    // The jigsaw of the held piece; null when none is held.
    JigsawLogic* GetJigsaw() const;

    uint32_t m_State = 0;
    uint32_t m_Pressed = 0;
    uint32_t m_Released = 0;
    uint32_t m_LastState = 0;
    float m_LiftHeight = 0.0f;
    JigsawLogic::Piece* m_pPickedPiece = nullptr;
    uint8_t m_GhostModelInstance[4] = {255, 255, 255, 255};
    bool m_Changed = false;
  };

  constexpr JigsawManager() = default;
  JigsawManager(const JigsawManager&) = delete;
  JigsawManager& operator=(const JigsawManager&) = delete;

  // The size record of a size index 0 to 4; null for -1 (no size), and null
  // with an assertion for any other index.
  static const tJigsawSizes* GetJigsawInfo(int32_t SizeIndex);
  // The jigsaw of a level (Index) in a series, of the square-piece kind or
  // not; with Series SERIES_DIRECT, Index is the jigsaw index.  Null for an
  // index, level or series out of range.
  static JigsawLogic* GetJigsaw(int32_t Index, int32_t Series, bool bIsSquare);
  // The missing pieces still locked in a series' (index) seven jigsaws.
  static int32_t NumJigsawsPiecesLeftForSeries(int32_t Series);
  // Cuts every jigsaw from its fixed seed.
  static void GenerateJigsaws();

  static int32_t CalculateIndex(int32_t SeriesIndex, int32_t PuzzleIndex, bool bIsSquare) {
    return PuzzleIndex + NUM_LEVELS * SeriesIndex + NUM_LEVELS * NUM_SERIES * (bIsSquare ? 1 : 0);
  }
  JigsawLogic* GetCurrentJigsaw();
  int32_t GetCurrentSeriesIndex() const { return m_SeriesIndex; }
  int32_t GetCurrentProgressionIndex() const { return m_JigsawIndex % NUM_LEVELS; }
  PickedPiece* GetPiecePicked(int32_t UserIndex) {
    return UserIndex >= 0 && UserIndex < NUM_USERS ? &m_PickedPiece[UserIndex] : nullptr;
  }
  bool IsLocked(int32_t Series, int32_t PuzzleIndex, bool bIsSquare);
  bool HaveBasketPiecesForSeries(int32_t Series);
  void UnlockAllMissingPieces();
  void UnlockEverything();
  void PutMissingPiecesInBasket();

  bool ArrangeGroups();
  bool ArrangeMissingPieces();
  bool ArrangePlayArea();
  bool ArrangeBasket();
  // Lays the basket pieces, in the collision list's order, on the basket's
  // grid (ArrangeBasket's second half, once the areas are known).
  bool LayBasketPieces();
  bool ArrangePlayingPieces();
  bool IsInBasketArea(const JigsawLogic::Piece* pPiece) const;
  bool IsInBorderArea(const JigsawLogic::Piece* pPiece) const;

  void JigsawTimerInit();
  void JisgawTimerPause(bool bPause);
  void UpdateJigsawTimer();

  bool SetupJigsawPieces();
  void InitJigsawFlags();
  bool UpdateJigsaws();
  bool ResetJigsaw(JigsawLogic* pJigsaw);
  void TidyJigsaw(uint32_t Unused);

  // Every jigsaw of the series and type of the current one (levels 0 to 6),
  // for the walks over the pieces in play.
  JigsawLogic* GetLevelJigsaw(int32_t Level) {
    return GetJigsaw(Level, m_SeriesIndex, m_bIsSquarePuzzle);
  }
  // Whether a piece is in play: of the current jigsaw, or in the basket.
  bool IsPieceInPlay(const JigsawLogic::Piece& rPiece) const {
    return rPiece.m_JigsawIndex == m_JigsawIndex || (rPiece.m_PieceFlags & JigsawLogic::PF_IN_BASKET);
  }

  JigsawLogic m_Jigsaws[NUM_JIGSAWS];
  pvector m_ScreenScale;
  pvector m_BasketArea{-231.25f, -231.25f, 0.0f};
  pvector m_BasketAreaMax;
  pvector m_BorderAreaMin;
  pvector m_BorderAreaMax;
  PickedPiece m_PickedPiece[NUM_USERS];
  bool m_bIsSquarePuzzle = false;
  int32_t m_SeriesIndex = 0;
  int32_t m_JigsawIndex = 0;
  bool m_AllJigsawsUnlocked = false;
  bool m_GiveAllMissingPieces = false;
  bool m_SkipScatter = false;
  bool m_AutoRotate = true;
  bool m_LeavingJigsaw = false;
  bool m_bModelsAdded = false;
  uint32_t m_PrevTime = 0;
  bool m_bTimerPaused = false;
  bool m_bPrevTimeSet = false;
};

// The program's jigsaw manager: constant-initialised and never destroyed.
extern JigsawManager& g_JigsawManager;
