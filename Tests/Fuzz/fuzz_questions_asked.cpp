// The asked-questions chunk: arbitrary bytes given to its load (cut or padded
// to the chunk's size, and at their own length), then adds, removes and
// lookups taken from the input, adds past the record's size among them; the
// count stays in range and a save loads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "Quiz/QuestionsAsked.h"
#include "Support/DBQuestionTestAccess.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static bool s_bQuiet = [] {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    return true;
  }();
  (void)s_bQuiet;
  if (Size > (1u << 20)) return 0;
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  tQuestionsAsked::ResetData(nullptr);

  std::vector<uint8_t> Chunk(pData, pData + (Size < 30004 ? Size : 30004));
  Chunk.resize(tQuestionsAsked::CHUNK_SIZE, 0);
  tQuestionsAsked::LoadData(Chunk.data(), static_cast<int32_t>(Chunk.size()), nullptr);
  Check(pAsked->GetCount() >= 0 && pAsked->GetCount() <= tQuestionsAsked::MAX_QUESTIONS);
  tQuestionsAsked::LoadData(pData, static_cast<int32_t>(Size), nullptr);
  Check(pAsked->GetCount() >= 0 && pAsked->GetCount() <= tQuestionsAsked::MAX_QUESTIONS);

  // Operations: a byte picks add, remove, lookup, a quiz's start or a removal
  // among earlier quizzes' ids; the next two bytes the id.  Long inputs add
  // past the record's size.
  tDBQuestion Question;
  for (size_t i = 0; i + 2 < Size && i < 3 * 20000; i += 3) {
    tDBQuestionTestAccess::Set(Question, tDBQuestion::QUESTIONTYPE_STANDARD, pData[i + 1] | (pData[i + 2] << 8));
    switch (pData[i] % 6) {
      case 0: pAsked->AddQuestionAsked(&Question); break;
      case 1: pAsked->RemoveQuestionAsked(&Question); break;
      case 2: pAsked->HasQuestionBeenAsked(&Question); break;
      case 3: pAsked->BeginQuiz(); break;
      case 4: pAsked->RemoveQuestionAskedBeforeQuiz(&Question); break;
      default:
        for (int32_t n = 0; n < 64; ++n) pAsked->AddQuestionAsked(&Question);
        break;
    }
    Check(pAsked->GetCount() >= 0 && pAsked->GetCount() <= tQuestionsAsked::MAX_QUESTIONS);
    Check(pAsked->GetQuizStart() >= 0 && pAsked->GetQuizStart() <= pAsked->GetCount());
  }

  std::vector<uint8_t> Saved(tQuestionsAsked::CHUNK_SIZE);
  tQuestionsAsked::SaveData(Saved.data(), static_cast<int32_t>(Saved.size()), nullptr);
  const int32_t Count = pAsked->GetCount();
  std::vector<int32_t> IDs;
  for (int32_t n = 0; n < Count; ++n) IDs.push_back(pAsked->GetID(n));
  tQuestionsAsked::ResetData(nullptr);
  Check(tQuestionsAsked::LoadData(Saved.data(), static_cast<int32_t>(Saved.size()), nullptr));
  Check(pAsked->GetCount() == Count);
  for (int32_t n = 0; n < Count; ++n) Check(pAsked->GetID(n) == IDs[static_cast<size_t>(n)]);
  return 0;
}
