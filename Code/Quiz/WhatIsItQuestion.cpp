/*
 * Hides a picture behind tiles and lets players guess it from brief glimpses. While the question
 * opens, the tiles drop one by one in shuffled order; during play RunLogic flips a random tile at
 * intervals, and ResetTile turns it back when its animation completes. On leaving, the tiles go
 * row by row. Control reports reach TriggerQuestionAnim through the engine and set the flags that
 * UpdateWhileAnimating waits for. The flip state is static, so all instances share it.
 */
#include "Quiz/WhatIsItQuestion.h"

#include <cstring>

#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Util/Rand.h"

uint32_t tWhatIsItQuestion::m_uFlipped = 0;
int32_t tWhatIsItQuestion::m_nFlipped = 0;
uint32_t tWhatIsItQuestion::m_uFlipFlags = 0;

namespace {

typedef tScreenQuestionTypeOne tQS;

// One set bit per tile: 4 tiles, for example, would give 10000 in binary minus 1, or 1111.
constexpr uint32_t ALL_TILES = (1u << tWhatIsItQuestion::NUM_TILES) - 1u;

// Length of one frame in milliseconds. A zero or negative FPS falls back to 60, about 16.7 ms,
// which avoids a division by zero.
float FrameMs() { return 1000.0f / (FPS > 0.0f ? FPS : 60.0f); }

}  // namespace

tWhatIsItQuestion::tWhatIsItQuestion()
    : m_TimeStamp(0), m_RandomTime(0), m_TileShownCount(0), m_nRowsLeft(0), m_TilesDropped(0) {
  for (int32_t i = 0; i < NUM_TILES; ++i) {
    m_TileLookUp[i] = i;
    m_bTileDropped[i] = false;
  }
  // These are shared statics, so a new question must clear what the previous one left.
  m_uFlipped = 0;
  m_nFlipped = 0;
  m_uFlipFlags = 0;
}

void tWhatIsItQuestion::RefreshScreen(const char* pPath) {
  if (tMLScreen* pScreen = tMLScreen::Find(pPath, false)) {
    pScreen->AddUpdate(2);
    // Gives back the reference held from Find.
    pScreen->DecRef();
  }
}

void tWhatIsItQuestion::LoadData() {
  tStandardQuestion::LoadData();
  // The cover follows the base load, which works on the same media array. Without a cover record
  // the entry is null.
  m_pAnswerMedia[1] = AddMedia(tDBPackage::Get().GetImageByID(COVER_IMAGE_ID));
}

void tWhatIsItQuestion::Setup() {
  tStandardQuestion::Setup();
  tQS::SetCorrectAnswerIcon(0);
  // The hidden picture, then the cover: without a cover the list holds the
  // hidden picture's path only.
  char ImageList[2 * tQS::PATH_SIZE] = "";
  size_t Length = 0;
  AppendPath(ImageList, sizeof(ImageList), Length, m_pAnswerMedia[0]);
  AppendPath(ImageList, sizeof(ImageList), Length, m_pAnswerMedia[1]);
  tQS::SetAnswerImage(4, ImageList);
  tQS::PlayOnAnimation(true);
  // Shuffles the order in which DropNextTile takes the tiles.
  tRand::Rand_GetIndices(m_TileLookUp, NUM_TILES);
  tQS::SetAnimationStateTwo(0, false);
  tQS::SetImageState(0, false);
}

// Sets or clears a tile's flip bit, starting from the state the screen reports. Clearing leaves
// m_uFlipped alone, so a tile that has turned back is not drawn again in the same round.
void tWhatIsItQuestion::SetDisabledFlag_ForFlip(int32_t Tile, bool bDisabled) {
  if (Tile < 0 || Tile >= NUM_TILES) return;
  m_uFlipFlags = static_cast<uint32_t>(tQS::GetAnimationState());
  // Nothing to do if the tile is already in the wanted state; this also keeps a repeated disable
  // from raising m_nFlipped twice.
  if (IsBitOn(m_uFlipFlags, Tile) == bDisabled) return;
  const uint32_t Bit = 1u << Tile;
  if (bDisabled) {
    m_uFlipFlags |= Bit;
    m_uFlipped |= Bit;
    ++m_nFlipped;
  } else {
    m_uFlipFlags &= ~Bit;
  }
  tQS::SetAnimationState(Tile, true);
  RefreshScreen(SCREEN_PATH);
}

// Starts the next tile's fall. The caller must check that m_TileShownCount is below NUM_TILES,
// since it indexes m_TileLookUp.
void tWhatIsItQuestion::DropNextTile() {
  m_RandomTime = DROP_MS;
  m_TimeStamp = QFSys_GetTime();
  const int32_t Tile = m_TileLookUp[m_TileShownCount];
  // Screen slots for tiles start at 1, as slot 0 is switched separately: tile 0 uses slot 1, tile
  // 5 slot 6.
  tQS::SetAnimationStateTwo(Tile + 1, true);
  tQS::SetImageState(Tile + 1, true);
  ++m_TileShownCount;
  if (tMLScreen* pScreen = tQuizEngine::Instance()->GetCurrentQuestionScreen()) pScreen->AddUpdate(2);
  // Cleared on each drop, so that an earlier tile's report does not stand for this one.
  m_AnimComplete = false;
}

bool tWhatIsItQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON: {
      if (m_TileShownCount < NUM_TILES) {
        if (QFSys_GetTime() - m_TimeStamp > m_RandomTime) DropNextTile();
        return true;
      }
      // All drops have started; now every tile must also have reported its landing before the
      // question goes idle.
      m_TilesDropped = 0;
      for (bool bDropped : m_bTileDropped) m_TilesDropped += bDropped ? 1 : 0;
      if (m_TilesDropped == NUM_TILES && m_AnimComplete) {
        tQS::SetAnimationStateTwo(0, false);
        PlayAnimation(QA_TYPE_IDLE_PLAY);
        return false;
      }
      return true;
    }
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      // The delay passes first, then the rows leave one at a time. Setting m_Timer to
      // ROW_RESTART_MS after each row means the next waits only for the rest of the delay.
      if (m_Timer > LEAVE_DELAY_MS) {
        if (m_nRowsLeft < NUM_ROWS) {
          tQS::SetAnimationStateTwo(FIRST_ROW_BIT + m_nRowsLeft, true);
          ++m_nRowsLeft;
          m_Timer = ROW_RESTART_MS;
          m_AnimComplete = false;
          return true;
        }
        // Starting a row clears m_AnimComplete, so this waits for a completion reported after the
        // last row began.
        if (m_AnimComplete) {
          FlipAllBack();
          return false;
        }
        return true;
      }
      m_Timer += FrameMs();
      return true;
    default:
      return false;
  }
}

void tWhatIsItQuestion::RunLogic() {
  ProcessPadEntry();
  m_Timer += FrameMs();
  // Difficulty 0 waits one FLIP_STEP_MS between flips, difficulty 2 waits three.
  const float Interval = static_cast<float>(tQuizEngine::Instance()->GetDifficulty() + 1) * FLIP_STEP_MS;
  if (m_Timer <= Interval || m_QuestionComplete) return;
  // Every tile has had its turn, so a new round begins with all of them available.
  if ((m_uFlipped & ALL_TILES) == ALL_TILES) {
    m_nFlipped = 0;
    m_uFlipped = 0;
  }
  const int32_t Left = NUM_TILES - m_nFlipped;
  if (Left <= 0) return;
  // Picks among the tiles not yet flipped by counting down r. With tiles 0 and 2 already flipped
  // and r = 1, tile 1 lowers r to 0 and tile 3 is chosen.
  uint32_t r = QFAlgebra_Rnd(static_cast<uint32_t>(Left));
  for (int32_t Tile = 0; Tile < NUM_TILES; ++Tile) {
    if (IsBitOn(m_uFlipped, Tile)) continue;
    if (r-- == 0) {
      SetDisabledFlag_ForFlip(Tile, true);
      m_Timer = 0.0f;
      break;
    }
  }
}

void tWhatIsItQuestion::ResetTile(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User) {
  const int32_t Param = pCtrl ? pCtrl->GetSelectFnParam() : 0;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (Action == ACTION_ANIMCOMPLETE) {
    // The second control carries the kind of completion.
    const int32_t Kind = static_cast<int32_t>(reinterpret_cast<intptr_t>(pCtrl2));
    tQuiz* pQuiz = pEngine->GetQuiz();
    tQuestionType* pCurrent = pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
    // A missing quiz or question counts as running. Once the question is complete, a finished flip
    // no longer turns its tile back.
    const bool bRunning = !pQuiz || !pCurrent || !pCurrent->GetQuestionComplete();
    if (bRunning && (Kind == 3 || Kind == 2) && User >= 0) SetDisabledFlag_ForFlip(Param, false);
    if (User >= 0) pEngine->TriggerQuestionAnim(-1, Param, Kind);
  } else if (Action == ACTION_ANIMEVENTTRIGGER) {
    // The second control carries the 3D control's event record.
    const tMLControl3::tEventInfo* pInfo = reinterpret_cast<const tMLControl3::tEventInfo*>(pCtrl2);
    pEngine->TriggerQuestionAnim(pInfo ? pInfo->m_EventIndex : -1, Param, 0);
  }
}

void tWhatIsItQuestion::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) {
  if (EventID == 0) {
    if (tSoundManager* pSound = tSoundManager::GetIfCreated()) pSound->PlaySound(DROP_SOUND, false, false);
    // Event 0 only plays the drop sound and does not touch the completion state.
    return;
  }
  if (EventID != -1 || !m_UpdatedAnim) return;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      // A drop report names tile SelectParam − 1.
      if (SelectParam >= 1 && SelectParam <= NUM_TILES) m_bTileDropped[SelectParam - 1] = true;
      m_AnimComplete = true;
      break;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      // While leaving, only a report for SelectParam NUM_TILES counts, and only with kind 1 or 3.
      if (SelectParam == NUM_TILES && (AnimTypes == 1 || AnimTypes == 3)) m_AnimComplete = true;
      break;
    default:
      break;
  }
}

void tWhatIsItQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  // Completions are ignored until the next UpdateWhileAnimating, so a late report from the
  // previous animation cannot end this one.
  m_UpdatedAnim = false;
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      tQS::SetAnimationStateTwo(0, false);
      tQuestionType::PlayAnimation(AnimationMode);
      m_RandomTime = DROP_MS;
      m_TimeStamp = QFSys_GetTime();
      // The first tile drops at once; each next one waits its interval.
      if (m_TileShownCount < NUM_TILES) DropNextTile();
      tQS::PlayOnAnimation(true);
      break;
    case QA_TYPE_IDLE_PLAY:
      tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, true);
      tQS::SetQuestionFadeOUt(true);
      tQuestionType::PlayAnimation(AnimationMode);
      break;
    case QA_TYPE_MAIN_OFF:
      // RunLogic has been adding to m_Timer during play; without this reset the leave delay could
      // already be over.
      m_Timer = 0.0f;
      tQuestionType::PlayAnimation(AnimationMode);
      break;
    case QA_TYPE_INTER_OFF:
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      tStandardQuestion::PlayAnimation(AnimationMode);
      break;
    default:
      tQuestionType::PlayAnimation(AnimationMode);
      break;
  }
}

void tWhatIsItQuestion::FlipAllBack() {
  // Tiles whose bit is already clear return early, so only those still flipped are changed.
  for (int32_t Tile = 0; Tile < NUM_TILES; ++Tile) SetDisabledFlag_ForFlip(Tile, false);
  tQS::PlayOnAnimation(true);
  m_Timer = 0.0f;
}

void tWhatIsItQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (SelectAndJudge(AnswerNum, TeamIndex)) CheckQuestionComplete();
}

void tWhatIsItQuestion::SetQuestionComplete(bool bComplete) {
  tStandardQuestion::SetQuestionComplete(bComplete);
  if (!bComplete) return;
  // In quiz mode the icon appears whatever the answers were; otherwise team 0 must have answered
  // correctly.
  if (tQuizEngine::Instance()->isQuizMode() || GetAnsweredCorrect(0)) tQS::SetCorrectAnswerIcon(1);
  tQS::PlayOnAnimation(true);
}

void tWhatIsItQuestion::RegisterImagesWithGallery() {
  // Only the hidden picture is registered, never the cover; without it there is nothing to add.
  if (!m_pAnswerMedia[0]) return;
  tScreenGallery::RegisterTaggableImage(m_pAnswerMedia[0]->GetImageID(), tQuizEngine::Instance()->GetSeriesIndex());
}
