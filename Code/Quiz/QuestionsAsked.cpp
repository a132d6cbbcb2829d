/*
 * Holds question ids in the order they were asked, with a count and a mark that splits ids of
 * earlier quizzes from those of the current one. Adding appends at the end and removal closes the
 * gaps in place, so the ids stay in order and the mark keeps dividing them correctly. The save
 * callbacks are static and reach the record through the single instance, turning it into a chunk
 * of fixed size and back.
 */
#include "Quiz/QuestionsAsked.h"

#include "DB/DBQuestion.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"

// The chunk's layout: 7,500 ids of 4 bytes, then the count.
static_assert(tQuestionsAsked::COUNT_OFFSET == 30000, "the count follows the 7,500 ids");
static_assert(tQuestionsAsked::CHUNK_SIZE == 30004, "the chunk holds the ids and the count");

tQuestionsAsked* tQuestionsAsked::Instance() {
  static tQuestionsAsked s_Asked;
  return &s_Asked;
}

void tQuestionsAsked::RegisterSaveData() { RegisterSaveData(*tOrbianSaveSystem::Get()); }

void tQuestionsAsked::RegisterSaveData(tOrbianSaveSystem& rSaveSystem) {
  rSaveSystem.RegisterSaveData(tOrbianSaveSystem::SID_QuizQuestions, CHUNK_SIZE, CHUNK_VERSION, nullptr,
                                             ResetData, SaveData, LoadData, "QuizQuestionsAsked", false, nullptr);
}

void tQuestionsAsked::ResetData(void*) { Instance()->ClearQuestionsAsked(); }

void tQuestionsAsked::SaveData(void* pSaveData, int32_t Size, void*) {
  // A buffer that is too small gets nothing at all, not a partial record; in a larger one the
  // bytes past the count stay untouched.
  if (!pSaveData || Size < CHUNK_SIZE) return;
  uint8_t* pOut = static_cast<uint8_t*>(pSaveData);
  const tQuestionsAsked* pAsked = Instance();
  // Entries past the count are written too, so the count always lands at the same offset.
  for (int32_t i = 0; i < MAX_QUESTIONS; ++i)
    ByteOrder_StoreBE32(pOut + 4 * i, static_cast<uint32_t>(pAsked->m_QuestionAsked[i]));
  ByteOrder_StoreBE32(pOut + COUNT_OFFSET, static_cast<uint32_t>(pAsked->m_QuestionCount));
}

bool tQuestionsAsked::LoadData(const void* pLoadData, int32_t Size, void*) {
  if (Size != CHUNK_SIZE || !pLoadData) {
    QFASSERT(false, "Incorrect data size in tQuestionAnsked::LoadData()");
    return false;
  }
  const uint8_t* pIn = static_cast<const uint8_t*>(pLoadData);
  // The count bounds every later scan of the ids: a count the record cannot
  // hold is refused like a chunk of the wrong size.
  const int32_t Count = static_cast<int32_t>(ByteOrder_LoadBE32(pIn + COUNT_OFFSET));
  if (Count < 0 || Count > MAX_QUESTIONS) {
    QFASSERT(false, "Incorrect question count in tQuestionAnsked::LoadData()");
    return false;
  }
  tQuestionsAsked* pAsked = Instance();
  for (int32_t i = 0; i < MAX_QUESTIONS; ++i)
    pAsked->m_QuestionAsked[i] = static_cast<int32_t>(ByteOrder_LoadBE32(pIn + 4 * i));
  pAsked->m_QuestionCount = Count;
  // The mark is not in the chunk, so all loaded ids fall before it and may be removed as earlier
  // quizzes' ids.
  pAsked->m_QuizStart = Count;
  return true;
}

void tQuestionsAsked::ClearQuestionsAsked() {
  for (int32_t i = 0; i < MAX_QUESTIONS; ++i) m_QuestionAsked[i] = 0;
  m_QuestionCount = 0;
  m_QuizStart = 0;
}

bool tQuestionsAsked::HasQuestionBeenAsked(const tDBQuestion* pQuestion) const {
  if (!pQuestion) return false;
  const int32_t ID = pQuestion->GetQuestionID();
  for (int32_t i = 0; i < m_QuestionCount; ++i)
    if (m_QuestionAsked[i] == ID) return true;
  return false;
}

void tQuestionsAsked::AddQuestionAsked(const tDBQuestion* pQuestion) {
  if (!pQuestion) return;
  // A full record forgets its oldest question to keep the most recent ones.
  if (m_QuestionCount >= MAX_QUESTIONS) {
    // The shift moves each id down one place, so the mark moves with them. With 7,500 ids and the
    // mark at 7,490, it leaves 7,499 and 7,489: the same ten ids still belong to the current quiz.
    for (int32_t i = 1; i < MAX_QUESTIONS; ++i) m_QuestionAsked[i - 1] = m_QuestionAsked[i];
    m_QuestionCount = MAX_QUESTIONS - 1;
    if (m_QuizStart > 0) --m_QuizStart;
  }
  // No check for duplicates: a question added twice takes two entries, which is why removal goes
  // through the whole range.
  m_QuestionAsked[m_QuestionCount++] = pQuestion->GetQuestionID();
}

void tQuestionsAsked::RemoveQuestionAsked(const tDBQuestion* pQuestion) {
  if (!pQuestion) return;
  const int32_t ID = pQuestion->GetQuestionID();
  // Two passes, because only entries removed before the mark may lower it. With ids 5, 7, 5 and
  // the mark at 2, removing 5 first leaves 7, 5 with the mark at 1, then 7 alone with the mark
  // still at 1.
  m_QuizStart -= RemoveAmongFirst(ID, m_QuizStart);
  RemoveAmongFirst(ID, m_QuestionCount);
}

void tQuestionsAsked::RemoveQuestionAskedBeforeQuiz(const tDBQuestion* pQuestion) {
  if (pQuestion) m_QuizStart -= RemoveAmongFirst(pQuestion->GetQuestionID(), m_QuizStart);
}

int32_t tQuestionsAsked::RemoveAmongFirst(int32_t ID, int32_t Limit) {
  // Kept never runs ahead of i, so compacting in place overwrites no entry still to be read.
  // Entries at or past Limit are kept whatever their id.
  int32_t Kept = 0;
  for (int32_t i = 0; i < m_QuestionCount; ++i)
    if (i >= Limit || m_QuestionAsked[i] != ID) m_QuestionAsked[Kept++] = m_QuestionAsked[i];
  const int32_t Removed = m_QuestionCount - Kept;
  m_QuestionCount = Kept;
  return Removed;
}
