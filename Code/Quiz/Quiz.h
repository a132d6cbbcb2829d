// A quiz: its mini-rounds of question objects, the quest's generated
// questions and the round mode.  Quiz generation fills it from the content
// database:
//
//   tQuiz* pQuiz = new (XQMEM_NORMAL, __LINE__, "MyFile.cpp") tQuiz();
//   pQuiz->LoadQuestQuizFromDB(pEpisode);       // one mini-round of ten (a quest)
//   // or, for a round of the multi-team quiz:
//   pQuiz->SetRoundMode(tQuiz::ROUND_MODE_THEFT);
//   pQuiz->GenerateQuizQuestions(SeriesID, 4, tProfile::DIFFICULTY_CHILD);
//   tQuestionType* pQ = pQuiz->GetCurrentQuestion();
//   pQuiz->MoveToNextMiniRound();               // regenerates the one two ahead
//
// Random draws are QFAlgebra_Rnd and tRand in a fixed order (the episode,
// then list A, then list B), so a seeded generator gives the same quiz every
// time.  The asked-questions record keeps questions from repeating until a
// series runs short (a question joins it when the quiz asks it; a draw
// passes over the questions the quiz's other mini-rounds hold); the release
// build adds the engine's ring of the quiz's last hundred questions and
// picks each special mini-round's type from what the series can still
// offer.  Main thread only.
#pragma once

#include <cstdint>

#include "DB/DBEpisode.h"
#include "DB/DBQuestion.h"
#include "SaveGame/Profile.h"

class tQuestionType;
class tQuiz;

// A group of questions of one quiz round; owns its question objects.
class tMiniRound {
 public:
  static constexpr int32_t MAX_LIST = 100;
  // The longest climb to a multi-part question's first part.
  static constexpr int32_t MAX_CLIMB = 64;

  tMiniRound();
  ~tMiniRound();
  tMiniRound(const tMiniRound&) = delete;
  tMiniRound& operator=(const tMiniRound&) = delete;

  // Releases the questions held and makes room for n, all empty.
  void InitialiseMiniRound(int32_t n);
  // The slot used, or -1 when full.
  int32_t AddQuestion(tQuestionType* pQuestion);
  void StartMiniRound();
  tQuestionType* GetCurrentQuestion();
  tQuestionType* GetNextQuestion();
  tQuestionType* MoveToNextQuestion();
  // Index 0 to count - 1; any other is reported and answers null.
  tQuestionType* GetQuestion(int32_t Index);
  int32_t GetNumQuestions() const { return m_numQuestions; }
  int32_t GetMaxQuestions() const { return m_MaxQuestions; }
  int32_t GetCurrentQuestionIndex() const { return m_nCurrentQuestion; }
  // Deletes every question object and the array.
  void Release();

  // The first part of the multi-part question that pQuestion belongs to:
  // the climb follows parent ids (Find answers the question an id names, or
  // null) while the parent has the same type.  Parent ids may name the
  // question itself or form a cycle: the climb stops at a part it has
  // passed already, after MAX_CLIMB parts at most.
  template <typename tFind>
  static const tDBQuestion* ClimbToFirstPart(const tDBQuestion* pQuestion, tFind Find) {
    const tDBQuestion* pVisited[MAX_CLIMB];
    int32_t NumVisited = 0;
    pVisited[NumVisited++] = pQuestion;
    while (NumVisited < MAX_CLIMB) {
      const tDBQuestion* pParent = Find(pQuestion->GetParentQuestionID());
      if (!pParent || pParent->GetQuestionType() != pQuestion->GetQuestionType()) break;
      for (int32_t i = 0; i < NumVisited; ++i)
        if (pVisited[i] == pParent) return pQuestion;
      pQuestion = pParent;
      pVisited[NumVisited++] = pQuestion;
    }
    return pQuestion;
  }

  // Fills the mini-round with NumQuestions questions of a type from a series.
  // The questions that the other mini-rounds of pQuiz hold are no candidates.
  // A kind run short (AllowReset) may be asked again: first the questions
  // asked in earlier quizzes, then, when the series has too few for this
  // quiz, every question of the kind.
  void GenerateMiniRound(int32_t SeriesID, tDBQuestion::tQuestionType Type, tProfile::tQuestionDifficulty Difficulty,
                         int32_t NumQuestions, bool AllowReset, const tQuiz* pQuiz = nullptr);
  // Adds a question (from its first part when isFirst) and its following
  // parts; false when the mini-round is full.
  bool GenQuestionType(const tDBQuestion* pQuestion, bool isFirst);
  // Whether the question is already one of the mini-round's.
  bool Holds(const tDBQuestion* pQuestion) const;

 private:
  // GenerateMiniRound with the resets still allowed: 2 (earlier quizzes,
  // then every question), 1 (every question) or 0.
  void Generate(int32_t SeriesID, tDBQuestion::tQuestionType Type, tProfile::tQuestionDifficulty Difficulty,
                int32_t NumQuestions, int32_t ResetsLeft, const tQuiz* pQuiz);
  // Adds Count distinct random entries of a list of Size candidates, in the
  // drawn order (a question without answers is reported and skipped); false
  // once the mini-round is full.
  bool AddDrawn(const tDBQuestion* const* pList, int32_t Size, int32_t Count);

  int32_t m_numQuestions;
  int32_t m_MaxQuestions;
  int32_t m_nCurrentQuestion;
  tQuestionType** m_pQuestions;
};

class tQuiz {
 public:
  enum tQuizRoundMode : int32_t {
    ROUND_MODE_POINTS_FOR_ALL = 0,
    ROUND_MODE_FASTEST_FINGER = 1,
    ROUND_MODE_QUESTION_REVEAL = 2,
    ROUND_MODE_THEFT = 3,
    ROUND_MODE_BET_YOUR_LIFE = 4,
  };
  static constexpr int32_t NUM_QUEST_QUESTIONS = 10;
  static constexpr int32_t NUM_BINS = 3;
  static constexpr int32_t MIN_MINI_ROUNDS = 2;
  static constexpr int32_t MAX_MINI_ROUNDS = 4;
  static constexpr int32_t QUESTIONS_PER_MINI_ROUND = 4;
  // A correct answer under this many milliseconds is a fast one.
  static constexpr int32_t FAST_ANSWER_MS = 3000;

  // Entries of an episode's quiz questions, by difficulty distance.
  class tQuestionBin {
   public:
    static constexpr int32_t NUM_SLOTS = 100;
    tQuestionBin() { Clear(); }
    void Clear();
    // Into the first empty slot; dropped when every slot is taken.
    void AddQuestion(const tDBEpisode::tDBEpisodeQuizQuestion* pEntry);
    // The entry of the lowest occupied slot, taken out; null when empty.
    const tDBEpisode::tDBEpisodeQuizQuestion* TakeQuestion();

   private:
    const tDBEpisode::tDBEpisodeQuizQuestion* m_pQuestion[NUM_SLOTS];
  };

  tQuiz();
  ~tQuiz();
  tQuiz(const tQuiz&) = delete;
  tQuiz& operator=(const tQuiz&) = delete;

  // --- Generation ---
  // The quest quiz of an episode (a null episode is reported).
  void LoadQuestQuizFromDB(const tDBEpisode* pEpisode);
  // The quest selection of up to ten questions.
  void GenerateQuizQuestions(const tDBEpisode* pEpisode);
  // A round of the multi-team quiz (set the round mode first).
  void GenerateQuizQuestions(int32_t SeriesID, uint32_t NumMiniRounds, tProfile::tQuestionDifficulty Difficulty);
#if ORBIAN_RELEASE_BUILD
  // The release build's round: special types from what the series offers,
  // mini-rounds generated two ahead of play.
  void GenerateQuizQuestionsV2(int32_t SeriesID, uint32_t NumMiniRounds, tProfile::tQuestionDifficulty Difficulty);
#endif
  // The question object of a type; null for a type no class asks.
  static tQuestionType* GenerateQuestionType(tDBQuestion::tQuestionType Type);
  // Appends the episode's quiz questions to the bins (not emptied first).
  void SortQuestionsIntoBins(const tDBEpisode* pEpisode, tProfile::tQuestionDifficulty AgeGroup);

  // --- Mini-rounds and questions ---
  void CreateRounds(int32_t n);
  void ReleaseRounds();
  void Release();
  tMiniRound* GetCurrentMiniRound();
  tMiniRound* GetNextMiniRound();
  tMiniRound* GetMiniRound(int32_t n);
  tMiniRound* MoveToNextMiniRound();
  tQuestionType* GetCurrentQuestion();
  tQuestionType* GetNextQuestion();
  tQuestionType* MoveToNextQuestion();
  void Start();
  int32_t GetNumRounds() const { return m_numRounds; }
  int32_t GetCurrentRound() const { return m_nCurrentRound; }
  // The type of mini-round n; QUESTIONTYPE_COUNT outside the quiz.
  tDBQuestion::tQuestionType GetRoundType(int32_t n) const;
  // Whether a mini-round other than pExcept holds the question.
  bool HoldsElsewhere(const tDBQuestion* pQuestion, const tMiniRound* pExcept) const;

  // --- The quest's questions and answers ---
  // The generated question at index, or null (reported).
  const tDBQuestion* GetDBQuestion(int32_t Index);
  int32_t GetNumQuestions() const { return m_NumQuestions; }
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  void CorrectlyAnsweredQuestion(const tDBQuestion* pQuestion, int32_t TimeMS, const void* pGamer);
  void CorrectlyAnsweredQuestion(int32_t TimeMS, const void* pGamer);
  int32_t GetNumCorrectQuestions() const { return m_NumCorrectQuestions; }
  const tDBQuestion* GetCorrectlyAnsweredQuestion(int32_t n) const;

  // --- Round mode ---
  void SetRoundMode(tQuizRoundMode Mode);
  tQuizRoundMode GetRoundMode() const { return m_RoundMode; }
  // The text id of the mode's name and of its instructions.
  void GetRoundModeString(char* pBuffer) const;
  void GetRoundModeStringInstructions(char* pBuffer) const;
  tProfile::tQuestionDifficulty GetDifficulty() const { return m_Difficulty; }
  int32_t GetSeriesID() const { return m_SeriesID; }

 private:
  // Generates mini-round n with its stored type, falling back to standard
  // questions when it stays empty.
  void GenerateRoundWithFallback(int32_t n);
  // Places an observation or memory question as its whole multi-part
  // question; answers the number of parts placed.
  int32_t PlaceMultiPart(const tDBEpisode* pEpisode, const tDBQuestion* pQuestion);
  bool IsPlaced(int32_t QuestionID) const;
  void ClearBins();

  int32_t m_NumQuestions;
  tQuestionBin m_Bins[NUM_BINS];
  int32_t m_NumCorrectQuestions;
  const tDBQuestion* m_pCorrectlyAnsweredQuestions[NUM_QUEST_QUESTIONS];
  int32_t m_EpisodeID;
  const tDBQuestion* m_pDBQuestions[NUM_QUEST_QUESTIONS];
  int32_t m_QuestionIndex;
  tMiniRound* m_pRounds;
  tDBQuestion::tQuestionType* m_pRoundType;
  int32_t m_numRounds;
  int32_t m_nCurrentRound;
  tProfile::tQuestionDifficulty m_Difficulty;
  int32_t m_SeriesID;
  tQuizRoundMode m_RoundMode;
};
