// Episodes: loading, linking and accessors.
#include "Audio/SoundEntity.h"
#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

// The fixed fields, an empty text, two empty lists, no quiz question, no
// unlock and the marker make the smallest record, which the count check
// takes as no smaller than MIN_BYTES.
static_assert(tDBEpisode::MIN_BYTES <= 4 * (tDBEpisode::HEAD_WORDS + 1 + tDBEpisode::MIDDLE_WORDS + 2 + 1 + 1 + 1));

// Turns one episode record of a content package into an object that answers queries. Load reads
// the fields in file order and leaves links to other records as IDs; PostLoad later turns the
// series, quiz question and cryptic clue links into pointers. The lists are claimed from the
// reader's store, so nothing here frees them. Names and descriptions are looked up through the
// package on each call, while the indexed accessors check their range and report a bad index
// before answering -1 or null.
tDBEpisode::tDBEpisode()
    : m_pPackage(nullptr),
      m_EpisodeID(0),
      m_SeriesItemID(0),
      m_pSeries(nullptr),
      m_PackageID(0),
      m_NameStringID(0),
      m_DescriptionStringID(0),
      m_Order(0),
      m_ProgressionIndex(0),
      m_pNarratorSoundFile(nullptr),
      m_pNarrationSE(nullptr),
      m_Longitude(0.0f),
      m_Latitude(0.0f),
      m_CrypticClueLongitude(0.0f),
      m_CrypticClueLatitude(0.0f),
      m_ImageCount(0),
      m_pImageID(nullptr),
      m_VideoCount(0),
      m_pVideoID(nullptr),
      m_QuizQuestionCount(0),
      m_pQuizQuestion(nullptr),
      m_UnlockEpisodeCount(0),
      m_pUnlockEpisodeID(nullptr),
      m_DLC(0),
      m_FactFileID(0),
      m_HasParent(true),
      m_pCrypticClue(nullptr),
      m_UnlockDepth(UNREACHED_DEPTH) {
  // A slot counts as empty by its piece number of -1, so zeroed memory would not do: 0 would read
  // as a piece.
  for (tPuzzlePiece& rSlot : m_PuzzleUnlock) rSlot = {nullptr, -1};
}

// The lists and the narrator's file name lie in the package's store.
tDBEpisode::~tDBEpisode() = default;

// Each read moves the reader on, so the order of these steps is the record's layout and cannot be
// changed. Text IDs go through DBShift with the package number; episode, series and question IDs
// are kept as they stand in the file.
void tDBEpisode::Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage) {
  m_pPackage = pPackage;
  tDBReader::tFields Head = rFile.Fields(HEAD_WORDS);
  Head.Reserved(3);
  m_EpisodeID = Head.Word();
  m_NameStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_DescriptionStringID = DBShift::Apply(Head.Word(), Package, DBShift::TEXT);
  m_SeriesItemID = Head.Word();
  m_PackageID = Head.Word();
  m_Order = Head.Word();
  m_Latitude = Head.Float();
  m_Longitude = Head.Float();
  m_ProgressionIndex = Head.Word();
  m_pNarratorSoundFile = DBMem::ReadText(rFile);
  tDBReader::tFields Middle = rFile.Fields(MIDDLE_WORDS);
  m_DLC = Middle.Word();
  m_FactFileID = Middle.Word();
  m_CrypticClueLatitude = Middle.Float();
  m_CrypticClueLongitude = Middle.Float();
  m_pImageID = DBMem::ReadIDList(rFile, &m_ImageCount);
  m_pVideoID = DBMem::ReadIDList(rFile, &m_VideoCount);

  const int32_t Questions = rFile.Word();
  // The count comes from the file, so it is checked against the entry size before memory is
  // claimed: 3 questions need 3 * 20 = 60 bytes. A count of zero or less skips the block and
  // leaves a null list with count 0.
  if (Questions > 0 && rFile.CheckCount(Questions, QUIZ_QUESTION_BYTES)) {
    m_pQuizQuestion = rFile.Store().Claim<tDBEpisodeQuizQuestion>(Questions);
    if (!m_pQuizQuestion) rFile.Fail();
    for (int32_t i = 0; m_pQuizQuestion && i < Questions; ++i) {
      tDBReader::tFields Entry = rFile.Fields(QUIZ_QUESTION_BYTES / 4);
      tDBEpisodeQuizQuestion& q = m_pQuizQuestion[i];
      Entry.Reserved();
      const int32_t EpisodeID = Entry.Word();
      // Each entry repeats the ID of the episode that owns it, which must match the one read in
      // the head.
      QFASSERT(EpisodeID == m_EpisodeID, "Invalid episode id for question.");
      q.m_QuestionID = Entry.Word();
      const int32_t Difficulty = Entry.Word();
      QFASSERT(Difficulty >= 0 && Difficulty <= 2, "Invalid difficulty in database file.");
      q.m_Difficulty = static_cast<int8_t>(Difficulty);
      q.m_SortOrder = static_cast<int8_t>(Entry.Word());
      // Stays null until PostLoad, as the question may not be loaded yet.
      q.m_pQuestion = nullptr;
    }
    // Set only once the array exists, so a failed claim leaves count 0 and the loops and range
    // checks never touch the null pointer.
    if (m_pQuizQuestion) m_QuizQuestionCount = Questions;
  }
  m_pUnlockEpisodeID = DBMem::ReadIDList(rFile, &m_UnlockEpisodeCount);
  tDBPackage::ReadFooter(rFile);
}

// Needs the package's series, questions and clues to be loaded, since it finds them by ID. A
// question the package cannot find leaves a null pointer in its entry, and the entry still counts.
void tDBEpisode::PostLoad() {
  m_pSeries = m_pPackage->GetSeriesByID(m_SeriesItemID);
  for (int32_t i = 0; i < m_QuizQuestionCount; ++i)
    m_pQuizQuestion[i].m_pQuestion = m_pPackage->GetQuestionByID(m_pQuizQuestion[i].m_QuestionID);

  // Only the first clue of the episode counts; one without text is dropped.
  m_pCrypticClue = nullptr;
  if (tDBCrypticClue* pClue = m_pPackage->FindFirstClueOfEpisode(m_EpisodeID)) {
    const char* pText = pClue->GetString();
    if (pText && pText[0])
      m_pCrypticClue = pClue;
    else
      QFDebug_Printf("Cryptic clue removed for episode %d.\n", m_EpisodeID);
  }
}

const char* tDBEpisode::GetName() const { return m_pPackage->GetString(m_NameStringID); }
const char* tDBEpisode::GetDescription() const { return m_pPackage->GetString(m_DescriptionStringID); }

// An episode without a picture list answers -1 quietly; only a bad index into an existing list is
// reported.
int32_t tDBEpisode::GetImageID(int32_t n) const {
  if (!m_pImageID) return -1;
  if (n < 0 || n >= m_ImageCount) {
    QFFAILF("Invalid episode picture index %d", n);
    return -1;
  }
  return m_pImageID[n];
}

// No null test is needed for an empty list: with count 0 even index 0 fails the range check.
int32_t tDBEpisode::GetVideoID(int32_t n) const {
  if (n < 0 || n >= m_VideoCount) {
    QFFAILF("Invalid episode video index %d", n);
    return -1;
  }
  return m_pVideoID[n];
}

const tDBEpisode::tDBEpisodeQuizQuestion* tDBEpisode::GetQuizQuestion(int32_t n) const {
  if (n < 0 || n >= m_QuizQuestionCount) {
    QFFAILF("Invalid quiz question index %d", n);
    return nullptr;
  }
  return &m_pQuizQuestion[n];
}

// Compares the ID of the linked question, not the stored one, so it finds nothing before PostLoad
// and passes over entries whose question is missing. An unknown ID gives null without a report.
const tDBEpisode::tDBEpisodeQuizQuestion* tDBEpisode::GetQuizQuestionByID(int32_t QuestionID) const {
  for (int32_t i = 0; i < m_QuizQuestionCount; ++i) {
    const tDBQuestion* pQuestion = m_pQuizQuestion[i].m_pQuestion;
    if (pQuestion && pQuestion->GetQuestionID() == QuestionID) return &m_pQuizQuestion[i];
  }
  return nullptr;
}

int32_t tDBEpisode::GetUnlockEpisode(int32_t n) const {
  if (n < 0 || n >= m_UnlockEpisodeCount) {
    QFFAILF("Invalid unlock index %d", n);
    return -1;
  }
  return m_pUnlockEpisodeID[n];
}

// A valid index gives a non-null pointer even for an empty slot, so callers must look at the piece
// number too.
const tDBEpisode::tPuzzlePiece* tDBEpisode::GetPuzzlePieceByIndex(int32_t n) const {
  if (n < 0 || n >= NUM_PUZZLE_UNLOCKS) {
    QFFAILF("Invalid puzzle piece slot %d", n);
    return nullptr;
  }
  return &m_PuzzleUnlock[n];
}

void tDBEpisode::SetNarration(tSoundEntity* pEntity) {
  m_pNarrationSE = pEntity;
  if (pEntity) pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
}
