// What-is-it questions: a picture hidden under 24 tiles on the screen
// "quiz_what_is_it".  The tiles drop in one every 50 ms in a random order;
// once all have dropped and reported it the question runs, and every 300,
// 600 or 900 ms (child, teen, adult) one tile not yet opened in the cycle
// flips open, closing again when its animation reports a completion of kind
// 2 or 3; after every tile has opened the cycle starts again.  Leaving drops
// six rows 150 ms apart, then every tile is put back.
//
// Tile k is bit k of the question screen's animation state (set: open); its
// drop-in is bit k + 1 of the second animation state and of the image
// state; the rows are bits 25 to 30 of the second animation state.  Select
// parameters come from the screen file: a drop report outside 1 to 24 marks
// no tile and a tile to put back outside 0 to 23 is ignored.
//
// The answer image 4 holds the hidden picture's path and, when the package
// has picture 4411 (the cover), its path after a ",".  Main thread only.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "Quiz/StandardQuestion.h"

class tWhatIsItQuestion : public tStandardQuestion {
 public:
  static constexpr int32_t NUM_TILES = 24;
  static constexpr int32_t NUM_ROWS = 6;
  // The drop-in of one tile after the last.
  static constexpr uint32_t DROP_MS = 50;
  // A tile flips open every (difficulty + 1) times this.
  static constexpr float FLIP_STEP_MS = 300.0f;
  // Leaving: the first row drops after this, the next ones ROW_MS apart.
  static constexpr float LEAVE_DELAY_MS = 1000.0f;
  static constexpr float ROW_RESTART_MS = 850.0f;
  static constexpr int32_t FIRST_ROW_BIT = 25;
  static constexpr int32_t COVER_IMAGE_ID = 4411;
  static constexpr const char* SCREEN_PATH = "//menulib/main/quiz_what_is_it";
  static constexpr const char* RESET_TILE_PATH = "//menulib/main/quiz_what_is_it/ResetTile";
  static constexpr const char* DROP_SOUND = "UI_GENERIC_WOODENFALL#";

  // Clears the tile statics.
  tWhatIsItQuestion();
  ~tWhatIsItQuestion() override = default;

  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void RegisterImagesWithGallery() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;
  void SetQuestionComplete(bool bComplete) override;

  // Opens (bDisabled) or closes tile Tile (0 to 23) on the screen; a tile
  // already so changes nothing.
  static void SetDisabledFlag_ForFlip(int32_t Tile, bool bDisabled);
  // Whether bit Bit (0 to 31) of Mask is set; false outside.
  static bool IsBitOn(uint32_t Mask, int32_t Bit) { return Bit >= 0 && Bit < 32 && ((Mask >> Bit) & 1u) != 0; }
  // Closes every tile and starts the on-animation.
  void FlipAllBack();
  // Select function of the screen's tiles: closes a tile at the end of its
  // animation while the question runs, and hands every completion and
  // keyed event to the quiz engine.
  static void ResetTile(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User);

  // --- Readers ---
  int32_t GetTileShownCount() const { return m_TileShownCount; }
  int32_t GetTileLookUp(int32_t n) const { return n >= 0 && n < NUM_TILES ? m_TileLookUp[n] : -1; }
  bool GetTileDropped(int32_t n) const { return n >= 0 && n < NUM_TILES && m_bTileDropped[n]; }
  int32_t GetRowsLeft() const { return m_nRowsLeft; }
  float GetTimer() const { return m_Timer; }
  static uint32_t GetFlipped() { return m_uFlipped; }
  static int32_t GetFlippedCount() { return m_nFlipped; }

 private:
  // One tile drops in (the next of the look-up).
  void DropNextTile();
  static void RefreshScreen(const char* pPath);

  uint32_t m_TimeStamp;
  uint32_t m_RandomTime;
  int32_t m_TileShownCount;
  int8_t m_nRowsLeft;
  int32_t m_TilesDropped;
  int32_t m_TileLookUp[NUM_TILES];
  bool m_bTileDropped[NUM_TILES];

  static uint32_t m_uFlipped;
  static int32_t m_nFlipped;
  static uint32_t m_uFlipFlags;
};
