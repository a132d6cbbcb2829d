/*
 * Runs a quiz question that shows three pictures of the question's episode and the facts from its
 * fact file instead of a picture for each answer. LoadData picks the image ids and puts their
 * media items in the inherited m_pAnswerMedia, which Setup later joins into one path list, so
 * LoadData has to run first. The two animation methods replace those of tStandardQuestion and
 * leave the intro at once.
 */
#include "Quiz/Standard3Question.h"

#include <cstdio>
#include <cstring>

#include "DB/DBEpisode.h"
#include "DB/DBFactFile.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "QFFont/QFFontEncoding.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Util/Rand.h"

namespace {

// An episode picture that the question can show: in the package, no video.
bool IsStill(int32_t ImageID) {
  const tDBImage* pImage = tDBPackage::Get().GetImageByID(ImageID);
  return pImage && !pImage->GetHasVideo();
}

}  // namespace

void tStandard3Question::LoadData() {
  OrderAnswers();
  // Cleared before the early return below, so that a question without an episode reports -1 from
  // GetPictureID and not the ids of an earlier load.
  for (int32_t& rID : m_PictureID) rID = -1;
  const tDBEpisode* pEpisode = m_pQuestion ? m_pQuestion->GetEpisode() : nullptr;
  if (!pEpisode) return;

  const int32_t Count = pEpisode->GetImageCount();
  int32_t NumStills = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (IsStill(pEpisode->GetImageID(i))) ++NumStills;

  int32_t Filled = 0;
  if (Count >= NUM_PICTURES && NumStills > NUM_PICTURES) {
    // Three distinct places among the stills, then their ids in one pass.
    int32_t Picks[NUM_PICTURES];
    tRand::Rand_GetIndices(Picks, NUM_PICTURES, NumStills);
    // Numbers the stills alone. With images 10, 11 (a video), 12, 13, 14 and Picks 2, 0, 3, the
    // stills 10, 12, 13, 14 have numbers 0 to 3, and the places become 13, 10, 14.
    int32_t Still = 0;
    for (int32_t i = 0; i < Count; ++i) {
      const int32_t ID = pEpisode->GetImageID(i);
      if (!IsStill(ID)) continue;
      for (int32_t n = 0; n < NUM_PICTURES; ++n)
        if (Picks[n] == Still) m_PictureID[n] = ID;
      ++Still;
    }
    Filled = NUM_PICTURES;
  } else {
    // Three stills or fewer leave nothing to choose, so they are taken in episode order.
    for (int32_t i = 0; i < Count && Filled < NUM_PICTURES; ++i) {
      const int32_t ID = pEpisode->GetImageID(i);
      if (IsStill(ID)) m_PictureID[Filled++] = ID;
    }
  }
  for (int32_t n = Filled; n < NUM_PICTURES; ++n) m_PictureID[n] = FALLBACK_IMAGE_ID;

  for (int32_t n = 0; n < NUM_PICTURES; ++n)
    m_pAnswerMedia[n] = AddMedia(tDBPackage::Get().GetImageByID(m_PictureID[n]));
}

void tStandard3Question::Setup() {
  tStandardQuestion::Setup();
  for (int32_t n = 0; n < NUM_FACTS; ++n) tScreenFactSheet::SetFactString(n, "");
  SetUpFacts(m_pQuestion ? m_pQuestion->GetEpisode() : nullptr);
  // Only the pictures that exist are joined.
  char List[NUM_PICTURES * tScreenQuestionTypeOne::PATH_SIZE] = "";
  size_t Length = 0;
  for (int32_t n = 0; n < NUM_PICTURES; ++n) AppendPath(List, sizeof(List), Length, m_pAnswerMedia[n]);
  tScreenFactSheet::SetImage(0, List);
}

bool tStandard3Question::GetStringBetweenTags(const char* pText, const char* pStartTag, const char* pEndTag,
                                              char* pOut, int32_t OutSize) {
  if (pOut && OutSize > 0) pOut[0] = '\0';
  if (!pText || !pStartTag || !pEndTag || !*pStartTag || !*pEndTag || !pOut || OutSize <= 0) return false;
  const char* pStart = std::strstr(pText, pStartTag);
  if (!pStart) return false;
  pStart += std::strlen(pStartTag);
  // Searched from behind the start tag, because SetUpFacts passes the same tag twice and an
  // earlier start would find the opening one again. For "|1|Tall|1|" Length is 4, and Size is 5
  // with the terminator.
  const char* pEnd = std::strstr(pStart, pEndTag);
  if (!pEnd) return false;
  const size_t Length = static_cast<size_t>(pEnd - pStart);
  // The copy stops at the end tag or the buffer, never inside a character.
  const int32_t Size = Length + 1 < static_cast<size_t>(OutSize) ? static_cast<int32_t>(Length + 1) : OutSize;
  QFFont_EncodeStringNCopy(pOut, pStart, Size);
  return true;
}

void tStandard3Question::SetUpFacts(const tDBEpisode* pEpisode) {
  for (int32_t n = 0; n < NUM_FACTS; ++n) tScreenFactSheet::SetFactString(n, "");
  if (!pEpisode) return;
  const tDBFactFile* pFactFile = tDBPackage::Get().GetFactFileByID(pEpisode->GetFactFileID());
  const char* pDescription = pFactFile ? pFactFile->GetLongDescription() : nullptr;
  if (!pDescription) return;
  for (int32_t n = 0; n < NUM_FACTS; ++n) {
    char Tag[16];
    // The closing bar keeps |1| from matching inside |10|.
    std::snprintf(Tag, sizeof(Tag), "|%d|", static_cast<int>(n + 1));
    char Fact[FACT_SIZE];
    if (GetStringBetweenTags(pDescription, Tag, Tag, Fact, sizeof(Fact))) tScreenFactSheet::SetFactString(n, Fact);
  }
}

void tStandard3Question::PlayAnimation(tAnimationMode AnimationMode) {
  // Goes straight to tQuestionType, so the choices by question type in tStandardQuestion's own
  // version do not run here.
  tQuestionType::PlayAnimation(AnimationMode);
  if (AnimationMode == QA_TYPE_MAIN_OFF) tQuizEngine::Instance()->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
  if (AnimationMode == QA_TYPE_IDLE_PLAY) tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, true);
  SetScreenAnimation(UsualScreenState(AnimationMode), false);
}

bool tStandard3Question::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      // Idle starts on the first update, without waiting for m_AnimComplete.
      PlayAnimation(QA_TYPE_IDLE_PLAY);
      return false;
    case QA_TYPE_MAIN_OFF:
      return tQuizEngine::Instance()->GetCameraMoveInProgress();
    default:
      return false;
  }
}
