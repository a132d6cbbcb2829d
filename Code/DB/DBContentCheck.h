// The content checker: whether every question of a loaded content package
// fits its type as the question classes read it (its answers, pictures,
// clues, places and compared quantities), and, given the disc, whether the
// pictures and clips it names are there.  `dbpack --check` runs it on the
// sample disc's package in the build.
//
//   tDBContentCheck Check(tDBPackage::Get());
//   Check.SetFileExists(DiscHasFile, &Disc);        // optional
//   const int32_t Faults = Check.Run(PrintFault, nullptr);
//
// Every fault is reported with the question's id and what is wrong, e.g.
// "question 1553: answer 1 \"Giraffe\" is not named in the question".  The
// package is outside input: any record, count or text is read through the
// bounded accessors, and a broken package gives faults, never a bad read.
// Main thread only (it reads the database).
#pragma once

#include <cstdint>

class tDBPackage;
class tDBQuestion;

class tDBContentCheck {
 public:
  // A fault: the question's id (-1 for none) and what is wrong.
  typedef void (*tReport)(int32_t QuestionID, const char* pWhat, void* pUser);
  // Whether the disc holds a file (a path such as "images/1/101.ast").
  typedef bool (*tFileExists)(const char* pPath, void* pUser);

  // The longest word a word-jumble answer may be: the letter slots.
  static constexpr int32_t MAX_JUMBLE_LETTERS = 21;
  // Facts a fact question can show in turn.
  static constexpr int32_t MAX_CLUES = 5;

  explicit tDBContentCheck(const tDBPackage& rPackage) : m_rPackage(rPackage) {}
  void SetFileExists(tFileExists pExists, void* pUser) {
    m_pExists = pExists;
    m_pExistsUser = pUser;
  }
  // Checks every question of the package; answers the number of faults.
  int32_t Run(tReport pReport, void* pUser);
  // Checks one question; answers its number of faults.
  int32_t CheckQuestion(const tDBQuestion& rQuestion, tReport pReport, void* pUser);

 private:
  struct tContext;
  void CheckAnswers(tContext& rC);
  void CheckPictures(tContext& rC);
  void CheckByType(tContext& rC);
  void CheckHigherLower(tContext& rC);
  void CheckPlaces(tContext& rC);
  void CheckChain(tContext& rC);
  void CheckRepeats(tReport pReport, void* pUser, int32_t& rFaults);
  // A picture of the question's own (not the stand-by picture) whose file
  // the disc holds; What names it in a fault.
  void CheckOwnPicture(tContext& rC, int32_t ImageID, const char* pWhat);
  void CheckPictureFile(tContext& rC, int32_t ImageID);

  const tDBPackage& m_rPackage;
  tFileExists m_pExists = nullptr;
  void* m_pExistsUser = nullptr;
};
