// Standard-3 questions: the standard question with three pictures of the
// question's episode on the fact sheet and the facts of the episode's fact
// file.
//
//   tStandard3Question::SetUpFacts(pEpisode);   // fact strings 0 to 9 of the fact sheet
//   char Fact[512];
//   tStandard3Question::GetStringBetweenTags("|1|Tall|1|", "|1|", "|1|", Fact, sizeof(Fact));   // "Tall"
//
// A fact file's long description holds its facts as |1|first fact|1| up to
// |10|tenth fact|10|; a fact longer than the fact sheet keeps is cut on a
// whole character.
#pragma once

#include <cstdint>

#include "Quiz/StandardQuestion.h"

class tDBEpisode;

class tStandard3Question : public tStandardQuestion {
 public:
  static constexpr int32_t NUM_PICTURES = 3;
  static constexpr int32_t NUM_FACTS = 10;
  static constexpr int32_t FACT_SIZE = 512;
  // The picture in the places that the episode cannot fill.
  static constexpr int32_t FALLBACK_IMAGE_ID = 64;
  static constexpr float CAMERA_RETURN_SECONDS = 0.2f;

  void LoadData() override;
  void Setup() override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  bool UpdateWhileAnimating() override;

  // Fills the fact sheet's ten fact strings from the episode's fact file
  // (empty ones where a fact is missing); the episode screen calls it too.
  static void SetUpFacts(const tDBEpisode* pEpisode);
  // The text between the first start tag and the next end tag after it,
  // copied into pOut (OutSize bytes, cut on a whole character); false, and
  // pOut empty, when either is not found.
  static bool GetStringBetweenTags(const char* pText, const char* pStartTag, const char* pEndTag, char* pOut,
                                   int32_t OutSize);

  // The image ids LoadData chose (-1 where none).
  int32_t GetPictureID(int32_t n) const { return n >= 0 && n < NUM_PICTURES ? m_PictureID[n] : -1; }

 private:
  int32_t m_PictureID[NUM_PICTURES] = {-1, -1, -1};
};
