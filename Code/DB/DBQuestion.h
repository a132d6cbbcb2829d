// The content database's questions, with their answers and facts.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;

// Keeps each reference twice: as the ID read by Load and, for the episode, images and fact files,
// as a pointer filled in by PostLoad. A copy would share the answer and fact arrays, so copying is
// deleted.
class tDBQuestion {
  friend class tDBQuestionTestAccess;  // the tests make questions without a package

 public:
  static constexpr int32_t MIN_BYTES = 64;  // 16 words without answers or facts
  static constexpr int32_t HEAD_WORDS = 14;  // the fixed fields, up to the answer count
  // Seven words: answer ID, string ID, a reserved word, order, fact file ID, image ID and the
  // correct flag.
  static constexpr int32_t ANSWER_BYTES = 28;
  // Two words: string ID, then order.
  static constexpr int32_t FACT_BYTES = 8;

  // The values are the numbers stored in the file. Load casts the word without a range check, so a
  // value outside 0 to 17 is kept as it is, and renumbering would misread existing packages.
  enum tQuestionType : int32_t {
    QUESTIONTYPE_STANDARD = 0,
    QUESTIONTYPE_OBSERVATION = 1,
    QUESTIONTYPE_WHATISIT = 2,
    QUESTIONTYPE_HOMELOCATION = 3,
    QUESTIONTYPE_LOST = 4,
    QUESTIONTYPE_ODDONEOUT = 5,
    QUESTIONTYPE_FACTS = 6,
    QUESTIONTYPE_ANIMALTRACKER = 7,
    QUESTIONTYPE_HIGHERORLOWER = 8,
    QUESTIONTYPE_SIZEMEUP = 9,
    QUESTIONTYPE_FASTFOCUS = 10,
    QUESTIONTYPE_MEMORYTEST = 11,
    QUESTIONTYPE_ANIMALCLASSES = 12,
    QUESTIONTYPE_GEOCHALLENGE = 13,
    QUESTIONTYPE_ANAGRAM = 14,
    QUESTIONTYPE_TRUEORFALSE = 15,
    QUESTIONTYPE_STANDARD2 = 16,
    QUESTIONTYPE_STANDARD3 = 17,
    QUESTIONTYPE_COUNT = 18,
  };
  // The age groups, as the profiles number them.
  enum tQuestionDifficulty : int32_t {
    DIFFICULTY_CHILD = 0,
    DIFFICULTY_TEEN = 1,
    DIFFICULTY_ADULT = 2,
    // The value before Load; afterwards the field holds whatever the file gave.
    DIFFICULTY_NOTSET = 3,
  };

  // The fields are public because the question's Load, PostLoad and SetPackage write them
  // directly.
  class tAnswer {
   public:
    int32_t GetAnswerID() const { return m_AnswerID; }
    int32_t GetAnswerStringID() const { return m_AnswerStringID; }
    int32_t GetFactFileID() const { return m_FactFileID; }
    int32_t GetImageID() const { return m_ImageID; }
    const char* GetAnswerText() const;
    tDBFactFile* GetFactFile() const { return m_pFactFile; }
    tDBImage* GetImage() const { return m_pImage; }
    bool IsCorrect() const { return m_Correct; }
    int32_t GetOrder() const { return m_Order; }
    // The record's correct flag: questions that draw their subject at each
    // load set it (the package keeps no other copy).
    void SetIsCorrect(bool bCorrect) { m_Correct = bCorrect; }

    int32_t m_AnswerID = -1;
    // Already shifted for the package by Load, so it must not be shifted again.
    int32_t m_AnswerStringID = -1;
    int32_t m_FactFileID = -1;
    // An ID of 0 or -1 in the file has been replaced by the default picture's ID by the time Load
    // ends.
    int32_t m_ImageID = -1;
    tDBPackage* m_pPackage = nullptr;
    // This and the image pointer stay null until the question's PostLoad.
    tDBFactFile* m_pFactFile = nullptr;
    tDBImage* m_pImage = nullptr;
    bool m_Correct = false;
    int32_t m_Order = 0;
  };
  // Has no default values; Load assigns both members of each claimed entry.
  struct tFact {
    int32_t m_Order;
    int32_t m_StringID;
    int32_t GetOrder() const { return m_Order; }
    int32_t GetStringID() const { return m_StringID; }
  };

  tDBQuestion();
  ~tDBQuestion();
  tDBQuestion(const tDBQuestion&) = delete;
  tDBQuestion& operator=(const tDBQuestion&) = delete;
  void Load(tDBReader& rFile, int32_t Package, tDBPackage* pPackage);
  void PostLoad();
  void SetPackage(tDBPackage* pPackage);
  // Load does not touch the index, so it stays 0 until it is set here.
  void SetIndex(int32_t Index) { m_Index = Index; }

  int32_t GetNumAnswers() const { return m_NumAnswers; }
  int32_t GetNumFacts() const { return m_NumFacts; }
  int32_t GetQuestionID() const { return m_QuestionID; }
  int32_t GetEpisodeID() const { return m_EpisodeID; }
  int32_t GetIndex() const { return m_Index; }
  int32_t GetImageID() const { return m_ImageID; }
  tDBImage* GetImage() const { return m_pImage; }
  int32_t GetTagStringID() const { return m_TagStringID; }
  tDBEpisode* GetEpisode() const { return m_pEpisode; }
  int32_t GetParentQuestionID() const { return m_ParentQuestionID; }
  int32_t GetChildQuestionID() const { return m_ChildQuestionID; }
  int32_t GetQuestionStringID() const { return m_QuestionStringID; }
  tQuestionDifficulty GetDifficulty() const { return m_Difficulty; }
  tQuestionType GetQuestionType() const { return m_QuestionType; }
  const char* GetQuestionText() const;
  const char* GetTagString() const;
  const tAnswer* GetAnswer(int32_t n) const;
  // Reuses the const version's bounds check, so an index out of range gives null here too. The
  // cast only restores the write access that this non-const object already grants.
  tAnswer* GetAnswer(int32_t n) { return const_cast<tAnswer*>(static_cast<const tDBQuestion*>(this)->GetAnswer(n)); }
  const tFact* GetFact(int32_t n) const;
  const tFact* GetFactByOrder(int32_t Order) const;

 private:
  tDBPackage* m_pPackage;
  // Either 0 or the full length of m_pAnswers; m_NumFacts is tied to m_pFacts in the same way.
  int32_t m_NumAnswers;
  int32_t m_NumFacts;
  int32_t m_QuestionID;
  int32_t m_EpisodeID;
  int32_t m_Index;
  int32_t m_ImageID;
  tDBImage* m_pImage;
  int32_t m_TagStringID;
  tDBEpisode* m_pEpisode;
  // The parent and child stay plain IDs; unlike the episode, PostLoad does not turn them into
  // pointers.
  int32_t m_ParentQuestionID;
  int32_t m_ChildQuestionID;
  int32_t m_QuestionStringID;
  // Null when the record has no answers. The destructor does not free it or m_pFacts.
  tAnswer* m_pAnswers;
  tFact* m_pFacts;
  tQuestionDifficulty m_Difficulty;
  tQuestionType m_QuestionType;
};
