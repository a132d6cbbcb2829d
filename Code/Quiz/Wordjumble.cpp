/*
 * Runs the letter-slot question: Setup passes the first correct answer to StartAnagram, which
 * deals its letters to random screen slots and draws a separate order for uncovering.
 * PlayAnimation starts the clock, and repeated UpdateWhileAnimating calls uncover one slot at a
 * time in that order. TriggerQuestionAnim takes the screen's events and sets m_AnimComplete, but
 * accepts a completion only after an update has run since the last PlayAnimation.
 */
#include "Quiz/Wordjumble.h"

#include <cstdio>

#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "MenuLib/MLScreen.h"
#include "QFFont/QFFontEncoding.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSys/QFSys.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Util/Rand.h"

namespace {
typedef tScreenQuestionTypeOne tQS;
}  // namespace

tWordjumble::tWordjumble() : m_TileShownCount(0), m_AnagramCountCharacters(0), m_TimeStamp(0), m_RandomTime(0) {
  for (int32_t i = 0; i < NUM_SLOTS; ++i) {
    m_TileLookUp[i] = i;
    m_AnagramLetters[i][0] = '\0';
  }
}

// Only the first stored answer marked correct is used. With none, StartAnagram is not called and
// the earlier letters and look-up stay.
void tWordjumble::Setup() {
  tStandardQuestion::Setup();
  for (int32_t n = 0; n < NUM_ANSWER_SLOTS; ++n) {
    if (!IsStoredAnswerCorrect(n)) continue;
    const char* pText = m_pQuestion->GetAnswer(n)->GetAnswerText();
    StartAnagram(pText ? pText : "");
    return;
  }
}

void tWordjumble::StartAnagram(const char* pText) {
  tQS::SetAnimationState(0, false);
  tQS::SetAnimationStateTwo(0, false);
  tQS::SetImageState(0, false);
  for (int32_t Slot = 1; Slot <= NUM_SLOTS; ++Slot) tQS::SetAnagramChar(Slot, 0);
  for (char* pLetter : m_AnagramLetters) pLetter[0] = '\0';

  // Every character counts, spaces included; the text ends at its
  // terminator and at most 21 letters are kept.
  uint16_t Codes[NUM_SLOTS];
  int32_t Count = 0;
  const char* p = pText ? pText : "";
  while (Count < NUM_SLOTS) {
    const int32_t Code = QFFont_DecodeChar(&p);
    if (Code == 0) break;
    Codes[Count] = static_cast<uint16_t>(Code);
    const int32_t Bytes = QFFont_EncodeChar(Codes[Count], m_AnagramLetters[Count]);
    // The terminator's index is capped at 3, the last byte of this letter's buffer, so it cannot
    // land in the next letter.
    m_AnagramLetters[Count][Bytes < LETTER_SIZE ? Bytes : LETTER_SIZE - 1] = '\0';
    ++Count;
  }
  m_AnagramCountCharacters = Count;

  int32_t Slots[NUM_SLOTS];
  if (Count > 0) tRand::Rand_GetIndices(Slots, Count, NUM_SLOTS);
  // For three letters and Slots of 4, 0 and 20, the letters go to screen slots 5, 1 and 21, since
  // the screen counts from 1. An empty text leaves Slots unset, and this loop then reads none of
  // it.
  for (int32_t i = 0; i < Count; ++i) tQS::SetAnagramChar(Slots[i] + 1, Codes[i]);
  tRand::Rand_GetIndices(m_TileLookUp, NUM_SLOTS);
}

void tWordjumble::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  m_UpdatedAnim = false;
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      m_RandomTime = UNCOVER_MS;
      m_TimeStamp = QFSys_GetTime();
      // The clock was set just above, so this call is there for m_UpdatedAnim: completion events
      // count at once. The other modes ignore them until their first update.
      UpdateWhileAnimating();
      break;
    case QA_TYPE_IDLE_PLAY:
      tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, false);
      break;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      tQS::SetAnimationState(0, false);
      tQS::SetAnimationStateTwo(0, false);
      tQS::SetAnimationState(LEAVE_BIT, true);
      // Only a camera that made its move has one to return from: a question
      // answered before its move began leaves the camera where it is.
      if (m_HasCameraStarted) tQuizEngine::Instance()->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      break;
    default:
      break;
  }
}

bool tWordjumble::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
    case QA_TYPE_IDLE_PLAY: {
      if (m_TileShownCount >= NUM_SLOTS) return false;
      const uint32_t Now = QFSys_GetTime();
      // Unsigned subtraction stays right when the clock wraps. With 250 set, a slot opens at 251
      // ms or later, and a late call opens one slot, not several, as the clock restarts from Now.
      if (Now - m_TimeStamp <= m_RandomTime) return true;
      m_RandomTime = UNCOVER_MS;
      m_TimeStamp = Now;
      const int32_t Slot = m_TileLookUp[m_TileShownCount];
      tQS::SetAnimationState(Slot + 1, true);
      tQS::SetImageState(Slot + 1, true);
      ++m_TileShownCount;
      if (tMLScreen* pScreen = tQuizEngine::Instance()->GetCurrentQuestionScreen()) pScreen->AddUpdate(2);
      m_AnimComplete = false;
      return false;
    }
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      return LeavingWithCamera();
    default:
      return false;
  }
}

void tWordjumble::ChooseLandingSounds(char* pName, bool& rMetal) {
  std::snprintf(pName, 32, DROP_SOUND_FORMAT, static_cast<int>(QFAlgebra_Rnd(2) + 1));
  rMetal = QFAlgebra_Rnd(2) == 1;
}

void tWordjumble::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t) {
  if (EventID == 0) {
    // Both draws are made whether or not a sound can play, so that a seed
    // gives the same run with and without sound.
    char Name[32];
    bool bMetal = false;
    ChooseLandingSounds(Name, bMetal);
    if (tSoundManager* pSound = tSoundManager::GetIfCreated()) {
      pSound->PlaySound(Name, false, false);
      if (bMetal) pSound->PlaySound(METAL_SOUND, false, false);
    }
    return;
  }
  if (EventID != -1 || !m_UpdatedAnim) return;
  // While leaving, a completion still sets m_AnimComplete but marks no slot in the animation
  // states.
  if (m_CurrentAnimation != QA_TYPE_MAIN_OFF && m_CurrentAnimation != QA_TYPE_INTER_OFF) {
    tQS::SetAnimationState(SelectParam, true);
    tQS::SetAnimationStateTwo(SelectParam, true);
  }
  m_AnimComplete = true;
}
