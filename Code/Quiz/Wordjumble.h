// Word-jumble (anagram) questions on the screen "quiz_anagram_models": the
// letters of the correct answer, every character including spaces and at
// most the first 21, are placed in distinct random slots of the 21 letter
// slots, and all 21 slots (empty ones too) are uncovered one every 250 ms in
// a random order through the opening and the running state, while the
// teams choose among the four answers.
//
// Slot s (0 to 20) is letter slot s + 1 of the question screen; uncovering it
// toggles bit s + 1 of the animation state and of the image state; bit 23 of
// the animation state is the leaving animation.  Main thread only.
#pragma once

#include <cstdint>

#include "Quiz/StandardQuestion.h"

class tWordjumble : public tStandardQuestion {
 public:
  static constexpr int32_t NUM_SLOTS = 21;
  // Bytes of one letter in the engine encoding, the end included.
  static constexpr int32_t LETTER_SIZE = 4;
  static constexpr uint32_t UNCOVER_MS = 250;
  static constexpr int32_t LEAVE_BIT = 23;
  static constexpr float CAMERA_RETURN_SECONDS = 1.0f;
  static constexpr const char* DROP_SOUND_FORMAT = "UI_GENERIC_COIN_DROP_%d";
  static constexpr const char* METAL_SOUND = "UI_GENERIC_COIN_METALIC_SHORT#";

  tWordjumble();
  ~tWordjumble() override = default;

  void Setup() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;

  // Places the letters of pText (up to its terminator) in random slots.
  void StartAnagram(const char* pText);
  // The sounds of a letter landing, two draws: the coin drop, 1 or 2, into
  // pName (at least 32 bytes), and whether the metal ring follows.
  static void ChooseLandingSounds(char* pName, bool& rMetal);

  // --- Readers ---
  int32_t GetLetterCount() const { return m_AnagramCountCharacters; }
  const char* GetLetter(int32_t n) const { return n >= 0 && n < NUM_SLOTS ? m_AnagramLetters[n] : ""; }
  int32_t GetTileLookUp(int32_t n) const { return n >= 0 && n < NUM_SLOTS ? m_TileLookUp[n] : -1; }
  int32_t GetTileShownCount() const { return m_TileShownCount; }

 private:
  int32_t m_TileLookUp[NUM_SLOTS];
  int32_t m_TileShownCount;
  char m_AnagramLetters[NUM_SLOTS][LETTER_SIZE];
  int32_t m_AnagramCountCharacters;
  uint32_t m_TimeStamp;
  uint32_t m_RandomTime;
};
