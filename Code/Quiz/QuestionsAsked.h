// The record of the questions already asked, shared by every profile and kept
// in the saved game, so that quiz generation prefers questions the players
// have not seen.
//
//   tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
//   if (!pAsked->HasQuestionBeenAsked(pQuestion)) pAsked->AddQuestionAsked(pQuestion);
//   pAsked->RemoveQuestionAsked(pQuestion);     // every entry of its id
//
// A question joins the record when the quiz asks it (not when a draw picks
// it), so the record holds only questions a player has seen.  The record
// remembers where the current quiz began: a kind that has run short is first
// refilled from earlier quizzes only, so that one quiz repeats a question
// only when its series has too few of that kind for the whole quiz.
//
// The saved chunk is the record as it lies, big-endian: the 7,500 ids, then
// the count.  Ids are only compared, never used to index.  A full record
// drops its oldest id to take a new one.  Main thread only.
#pragma once

#include <cstdint>

class tDBQuestion;
class tOrbianSaveSystem;

class tQuestionsAsked {
 public:
  static constexpr int32_t MAX_QUESTIONS = 7500;
  static constexpr int32_t COUNT_OFFSET = MAX_QUESTIONS * 4;
  static constexpr int32_t CHUNK_SIZE = COUNT_OFFSET + 4;  // 30,004 bytes
  static constexpr int32_t CHUNK_VERSION = 1;

  // The record, made empty on first use.
  static tQuestionsAsked* Instance();
  // Registers its save chunk (shared by all profiles) with the game's save
  // system, or with another one.
  void RegisterSaveData();
  void RegisterSaveData(tOrbianSaveSystem& rSaveSystem);

  // The chunk's callbacks.
  static void ResetData(void* pUser);
  static void SaveData(void* pSaveData, int32_t Size, void* pUser);
  // False, with the record unchanged, for any size but 30,004 or a count
  // outside 0 to 7,500.
  static bool LoadData(const void* pLoadData, int32_t Size, void* pUser);

  // Count 0 and every entry 0.
  void ClearQuestionsAsked();
  bool HasQuestionBeenAsked(const tDBQuestion* pQuestion) const;
  void AddQuestionAsked(const tDBQuestion* pQuestion);
  // Removes every entry of the question's id; the others keep their order.
  void RemoveQuestionAsked(const tDBQuestion* pQuestion);

  // A quiz begins: the ids held now were asked in earlier quizzes.
  void BeginQuiz() { m_QuizStart = m_QuestionCount; }
  // As RemoveQuestionAsked, among the ids of earlier quizzes only.
  void RemoveQuestionAskedBeforeQuiz(const tDBQuestion* pQuestion);
  // The number of ids asked before the current quiz began (not saved: a
  // loaded record counts as earlier quizzes').
  int32_t GetQuizStart() const { return m_QuizStart; }

  int32_t GetCount() const { return m_QuestionCount; }
  int32_t GetID(int32_t n) const { return n >= 0 && n < MAX_QUESTIONS ? m_QuestionAsked[n] : 0; }

 private:
  tQuestionsAsked() { ClearQuestionsAsked(); }
  // Removes the entries of an id among the first Limit; answers how many.
  int32_t RemoveAmongFirst(int32_t ID, int32_t Limit);

  int32_t m_QuestionAsked[MAX_QUESTIONS];
  int32_t m_QuestionCount;
  int32_t m_QuizStart;
};
