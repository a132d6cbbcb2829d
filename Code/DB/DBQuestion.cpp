// Questions with their answers and facts.
#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

// The fixed fields, the fact count and the marker make the smallest record.
static_assert(tDBQuestion::MIN_BYTES == 4 * (tDBQuestion::HEAD_WORDS + 2));

namespace {
// Questions and answers without a picture show the default one.
int32_t PictureOrDefault(int32_t ID) { return ID == 0 || ID == -1 ? tDBPackage::DEFAULT_IMAGE_ID : ID; }
}  // namespace

tDBQuestion::tDBQuestion()
    : m_pPackage(nullptr),
      m_NumAnswers(0),
      m_NumFacts(0),
      m_QuestionID(0),
      m_EpisodeID(0),
      m_Index(0),
      m_ImageID(-1),
      m_pImage(nullptr),
      m_TagStringID(-1),
      m_pEpisode(nullptr),
      m_ParentQuestionID(0),
      m_ChildQuestionID(0),
      m_QuestionStringID(0),
      m_pAnswers(nullptr),
      m_pFacts(nullptr),
      m_Difficulty(DIFFICULTY_NOTSET),
      m_QuestionType(QUESTIONTYPE_STANDARD) {}

// The answers and facts lie in the package's store.
tDBQuestion::~tDBQuestion() = default;

// Answers resolve their text through their own package pointer, so they must move together with
// the question. The episode, image and fact file pointers are left as they were; only PostLoad
// looks them up again.
void tDBQuestion::SetPackage(tDBPackage* pPackage) {
  m_pPackage = pPackage;
  for (int32_t i = 0; i < m_NumAnswers; ++i) m_pAnswers[i].m_pPackage = pPackage;
}

// The order of the reads is the record's layout: 14 head words, the answers at 7 words each, the
// fact count, the facts at 2 words each, then the footer. Nothing here reports failure. A failed
// reader yields zeros, so both counts read 0 and the lists stay empty, and the caller has to ask
// the reader.
void tDBQuestion::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  // Fixed fields up to the answer count.
  tDBReader::tFields Head = rFile.Fields(HEAD_WORDS);
  // The head's 14 words are 4 reserved ones, 9 fields and the answer count. Taking a word from it
  // is unchecked, so a field added here needs HEAD_WORDS raised too.
  Head.Reserved(3);
  m_QuestionID = Head.Word();
  m_QuestionStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_QuestionType = static_cast<tQuestionType>(Head.Word());
  m_Difficulty = static_cast<tQuestionDifficulty>(Head.Word());
  Head.Reserved();
  m_EpisodeID = Head.Word();
  m_ImageID = PictureOrDefault(Head.Word());
  m_TagStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_ParentQuestionID = Head.Word();
  m_ChildQuestionID = Head.Word();

  const int32_t Answers = Head.Word();
  // The count comes from the file, so it is tested against the bytes left before any memory is
  // claimed: 4 answers need 112 bytes. A count of 0 or less leaves the list empty without failing
  // the reader.
  if (Answers > 0 && rFile.CheckCount(Answers, ANSWER_BYTES)) {
    m_pAnswers = DBMem::NewArray<tAnswer>(rFile, Answers);
    for (int32_t i = 0; m_pAnswers && i < Answers; ++i) {
      tDBReader::tFields Entry = rFile.Fields(ANSWER_BYTES / 4);
      tAnswer& a = m_pAnswers[i];
      a.m_pPackage = pPackage;
      a.m_AnswerID = Entry.Word();
      a.m_AnswerStringID = DBShift::Apply(Entry.Word(), Package, DBShift::TEXT);
      Entry.Reserved();
      a.m_Order = Entry.Word();
      a.m_FactFileID = Entry.Word();
      a.m_ImageID = PictureOrDefault(Entry.Word());
      a.m_Correct = Entry.Bool();
    }
    // Set only once the array exists, so loops and index checks that trust the count never touch a
    // null array.
    if (m_pAnswers) m_NumAnswers = Answers;
  }

  const int32_t Facts = rFile.Word();
  if (Facts > 0 && rFile.CheckCount(Facts, FACT_BYTES)) {
    m_pFacts = rFile.Store().Claim<tFact>(Facts);
    if (!m_pFacts) rFile.Fail();
    for (int32_t i = 0; m_pFacts && i < Facts; ++i) {
      tDBReader::tFields Entry = rFile.Fields(FACT_BYTES / 4);
      // The file holds the string ID before the order, the reverse of tFact's members.
      m_pFacts[i].m_StringID = Entry.Word();  // fact texts are not shifted
      m_pFacts[i].m_Order = Entry.Word();
    }
    if (m_pFacts) m_NumFacts = Facts;
  }
  tDBPackage::ReadFooter(rFile);
}

// Turns the stored IDs into pointers, so the package must be set and its episodes, images and fact
// files must already be findable by ID.
void tDBQuestion::PostLoad() {
  m_pEpisode = m_pPackage->GetEpisodeByID(m_EpisodeID);
  m_pImage = m_pPackage->GetImageByID(m_ImageID);
  for (int32_t i = 0; i < m_NumAnswers; ++i) {
    m_pAnswers[i].m_pFactFile = m_pPackage->GetFactFileByID(m_pAnswers[i].m_FactFileID);
    m_pAnswers[i].m_pImage = m_pPackage->GetImageByID(m_pAnswers[i].m_ImageID);
  }
}

const char* tDBQuestion::GetQuestionText() const { return m_pPackage->GetString(m_QuestionStringID); }
const char* tDBQuestion::GetTagString() const { return m_pPackage->GetString(m_TagStringID); }
// An answer starts without a package and then has no text; the question's own text getters need
// the package to be set.
const char* tDBQuestion::tAnswer::GetAnswerText() const {
  return m_pPackage ? m_pPackage->GetString(m_AnswerStringID) : nullptr;
}

const tDBQuestion::tAnswer* tDBQuestion::GetAnswer(int32_t n) const {
  if (n < 0 || n >= m_NumAnswers) {
    QFFAIL("Answer Index is out of bounds!");
    return nullptr;
  }
  return &m_pAnswers[n];
}

const tDBQuestion::tFact* tDBQuestion::GetFact(int32_t n) const {
  if (n < 0 || n >= m_NumFacts) {
    QFFAIL("Fact Index is out of bounds!");
    return nullptr;
  }
  return &m_pFacts[n];
}

// Searches by the order value stored in the file, not by position as GetFact does. The first match
// wins when orders repeat, and an order that is not found gives null without a failure message.
const tDBQuestion::tFact* tDBQuestion::GetFactByOrder(int32_t Order) const {
  for (int32_t i = 0; i < m_NumFacts; ++i)
    if (m_pFacts[i].m_Order == Order) return &m_pFacts[i];
  return nullptr;
}
