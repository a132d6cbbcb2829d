#include "DB/DBContentCheck.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DB/DBEpisode.h"
#include "DB/DBFactFile.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DB/DBQuestion.h"
#include "DB/DBSeries.h"

namespace {

using Q = tDBQuestion;

// Faults name texts up to this length.
constexpr size_t QUOTE_CHARS = 48;
// The longest multi-part question (the quiz places up to four parts).
constexpr int32_t MAX_PARTS = 4;

const char* Text(const char* p) { return p ? p : ""; }
bool IsEmpty(const char* p) {
  if (!p) return true;
  for (; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}
// Ids 0 and -1 name nothing.
bool IsNoID(int32_t ID) { return ID == 0 || ID == -1; }

bool IsMultiPart(int32_t Type) { return Type == Q::QUESTIONTYPE_OBSERVATION || Type == Q::QUESTIONTYPE_MEMORYTEST; }
// Types whose question draws its correct answer afresh at each load: any of
// their four answers may be the one asked about.
bool DrawsItsSubject(int32_t Type) {
  return Type == Q::QUESTIONTYPE_WHATISIT || Type == Q::QUESTIONTYPE_FASTFOCUS || Type == Q::QUESTIONTYPE_ANAGRAM;
}
// Types shown with the question's own picture (a question without one shows
// the stand-by picture in its place).
bool ShowsItsPicture(int32_t Type) {
  switch (Type) {
    case Q::QUESTIONTYPE_STANDARD2:
    case Q::QUESTIONTYPE_LOST:
    case Q::QUESTIONTYPE_ANIMALCLASSES:
    case Q::QUESTIONTYPE_HOMELOCATION:
    case Q::QUESTIONTYPE_GEOCHALLENGE:
    case Q::QUESTIONTYPE_TRUEORFALSE:
    case Q::QUESTIONTYPE_OBSERVATION:
    case Q::QUESTIONTYPE_MEMORYTEST:
      return true;
    default:
      return false;
  }
}
// The number of answers each type reads (0: one or two: a home-location
// question reads its first, and its set-up lists no more than the two it
// keeps in their stored order).
int32_t AnswersOfType(int32_t Type) {
  switch (Type) {
    case Q::QUESTIONTYPE_HOMELOCATION: return 0;
    case Q::QUESTIONTYPE_TRUEORFALSE:
    case Q::QUESTIONTYPE_HIGHERORLOWER: return 2;
    case Q::QUESTIONTYPE_GEOCHALLENGE: return 5;  // four places and the explanation
    default: return 4;
  }
}

// Case-insensitive comparison of two texts.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Whether Text names Name as a whole word or phrase, in any case.
bool Names(const char* pText, const char* pName, size_t NameLength) {
  if (!pText || !pName || NameLength == 0) return false;
  const size_t TextLength = std::strlen(pText);
  for (size_t At = 0; At + NameLength <= TextLength; ++At) {
    size_t i = 0;
    while (i < NameLength && std::tolower(static_cast<unsigned char>(pText[At + i])) ==
                                 std::tolower(static_cast<unsigned char>(pName[i])))
      ++i;
    if (i < NameLength) continue;
    const bool bStart = At == 0 || !std::isalnum(static_cast<unsigned char>(pText[At - 1]));
    const bool bEnd = At + NameLength == TextLength || !std::isalnum(static_cast<unsigned char>(pText[At + NameLength]));
    if (bStart && bEnd) return true;
  }
  return false;
}

// The place name of a globe answer: its text before the '[' of its
// coordinates, without the spaces at its end.
size_t PlaceNameLength(const char* pText) {
  const char* pOpen = std::strchr(pText, '[');
  size_t Length = pOpen ? static_cast<size_t>(pOpen - pText) : std::strlen(pText);
  while (Length > 0 && std::isspace(static_cast<unsigned char>(pText[Length - 1]))) --Length;
  return Length;
}

// The latitude and longitude after the first '[' of a text, read as the
// globe question reads them ("%f,%f"); false when there are none or they are
// off the globe.
bool ReadPlace(const char* pText, float& rLatitude, float& rLongitude) {
  const char* pOpen = pText ? std::strchr(pText, '[') : nullptr;
  if (!pOpen || std::sscanf(pOpen + 1, "%f,%f", &rLatitude, &rLongitude) != 2) return false;
  return rLatitude >= -90.0f && rLatitude <= 90.0f && rLongitude >= -180.0f && rLongitude <= 180.0f;
}

// A quantity shown as text: its number and the unit word after it, from the
// metric form of a unit block ("#m;1.4 m;4.6 ft#") or from the plain text.
bool ReadQuantity(const char* pText, double& rValue, char* pUnit, size_t UnitSize) {
  if (!pText) return false;
  const char* p = pText;
  if (*p == '#') {
    p = std::strchr(p, ';');
    if (!p) return false;
    ++p;
  }
  while (*p && !std::isdigit(static_cast<unsigned char>(*p)) && *p != '-' && *p != ';' && *p != '#') ++p;
  if (!*p || *p == ';' || *p == '#') return false;
  // Thousands separators are dropped: "3,000" is three thousand.
  char Number[32];
  size_t n = 0;
  if (*p == '-') Number[n++] = *p++;
  while (n + 1 < sizeof(Number) && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == ',')) {
    if (*p != ',') Number[n++] = *p;
    ++p;
  }
  Number[n] = '\0';
  char* pEnd = nullptr;
  rValue = std::strtod(Number, &pEnd);
  if (pEnd == Number) return false;
  while (*p == ' ') ++p;
  size_t u = 0;
  while (u + 1 < UnitSize && *p && *p != ';' && *p != '#' && !std::isspace(static_cast<unsigned char>(*p))) pUnit[u++] = *p++;
  pUnit[u] = '\0';
  return true;
}

// A unit word's family (1 length, 2 weight, 3 speed; 0 unknown) and its
// size in the family's base unit.
int32_t UnitFamily(const char* pUnit, double& rScale) {
  static const struct {
    const char* m_pName;
    int32_t m_Family;
    double m_Scale;
  } Units[] = {{"mm", 1, 0.001}, {"cm", 1, 0.01}, {"m", 1, 1}, {"km", 1, 1000},   {"g", 2, 0.001},
               {"kg", 2, 1},     {"t", 2, 1000},  {"km/h", 3, 1}, {"mph", 3, 1.609344}};
  for (const auto& rUnit : Units)
    if (SameText(pUnit, rUnit.m_pName)) {
      rScale = rUnit.m_Scale;
      return rUnit.m_Family;
    }
  rScale = 1;
  return 0;
}

// Comparison words of a higher-or-lower button: +1 for more, -1 for less,
// 0 for neither.
int32_t Direction(const char* pLabel) {
  static const char* const More[] = {"Higher", "Longer", "Bigger", "Larger", "Faster", "Heavier", "Taller", "More", "Older"};
  static const char* const Less[] = {"Lower", "Shorter", "Smaller", "Slower", "Lighter", "Less", "Younger", "Fewer"};
  for (const char* pWord : More)
    if (SameText(pLabel, pWord)) return 1;
  for (const char* pWord : Less)
    if (SameText(pLabel, pWord)) return -1;
  return 0;
}

// The characters of a text as the engine's encoding counts them (UTF-8).
int32_t Characters(const char* p) {
  int32_t Count = 0;
  for (; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++Count;
  return Count;
}

// A fact sheet's first fact: the text between the first two "|1|".
bool HasFactSheet(const char* pDescription) {
  const char* pFirst = pDescription ? std::strstr(pDescription, "|1|") : nullptr;
  return pFirst && std::strstr(pFirst + 3, "|1|");
}

void Quote(char* pOut, size_t Size, const char* pText) {
  std::snprintf(pOut, Size, "%.*s%s", static_cast<int>(QUOTE_CHARS), Text(pText),
                std::strlen(Text(pText)) > QUOTE_CHARS ? "..." : "");
}

}  // namespace

struct tDBContentCheck::tContext {
  const tDBQuestion& m_rQ;
  tReport m_pReport;
  void* m_pUser;
  int32_t m_Faults = 0;
  int32_t m_Type = 0;
  int32_t m_NumAnswers = 0;

  void Fault(const char* pFormat, ...) {
    char Message[320];
    va_list Args;
    va_start(Args, pFormat);
    std::vsnprintf(Message, sizeof(Message), pFormat, Args);
    va_end(Args);
    ++m_Faults;
    if (m_pReport) m_pReport(m_rQ.GetQuestionID(), Message, m_pUser);
  }
  const Q::tAnswer* Answer(int32_t n) const { return n >= 0 && n < m_NumAnswers ? m_rQ.GetAnswer(n) : nullptr; }
  const char* AnswerText(int32_t n) const {
    const Q::tAnswer* pAnswer = Answer(n);
    return pAnswer ? Text(pAnswer->GetAnswerText()) : "";
  }
  // The text of the fact of an order, or null when there is none.
  const char* Fact(const tDBPackage& rPackage, int32_t Order) const {
    const Q::tFact* pFact = m_rQ.GetFactByOrder(Order);
    return pFact ? rPackage.GetString(pFact->GetStringID()) : nullptr;
  }
};

int32_t tDBContentCheck::Run(tReport pReport, void* pUser) {
  int32_t Faults = 0;
  for (int32_t i = 0; i < m_rPackage.GetQuestionCount(); ++i)
    if (const tDBQuestion* pQuestion = m_rPackage.GetQuestionByIndex(i)) Faults += CheckQuestion(*pQuestion, pReport, pUser);
  CheckRepeats(pReport, pUser, Faults);
  return Faults;
}

int32_t tDBContentCheck::CheckQuestion(const tDBQuestion& rQuestion, tReport pReport, void* pUser) {
  tContext C{rQuestion, pReport, pUser};
  C.m_Type = rQuestion.GetQuestionType();
  C.m_NumAnswers = rQuestion.GetNumAnswers();
  if (C.m_Type < 0 || C.m_Type >= Q::QUESTIONTYPE_COUNT || C.m_Type == Q::QUESTIONTYPE_ANIMALTRACKER) {
    C.Fault("type %d is asked by no question class", static_cast<int>(C.m_Type));
    return C.m_Faults;
  }
  const int32_t Difficulty = rQuestion.GetDifficulty();
  if (Difficulty < Q::DIFFICULTY_CHILD || Difficulty > Q::DIFFICULTY_ADULT)
    C.Fault("difficulty %d is no age group", static_cast<int>(Difficulty));
  if (IsEmpty(rQuestion.GetQuestionText())) C.Fault("its text is empty");
  if (!rQuestion.GetEpisode()) C.Fault("its episode %d does not exist", static_cast<int>(rQuestion.GetEpisodeID()));
  if (!IsMultiPart(C.m_Type) && !(IsNoID(rQuestion.GetParentQuestionID()) && IsNoID(rQuestion.GetChildQuestionID())))
    C.Fault("it names other parts, which only memory and observation questions have");
  CheckAnswers(C);
  CheckPictures(C);
  CheckByType(C);
  return C.m_Faults;
}

void tDBContentCheck::CheckAnswers(tContext& rC) {
  const int32_t Wanted = AnswersOfType(rC.m_Type);
  if (Wanted == 0 ? rC.m_NumAnswers < 1 || rC.m_NumAnswers > 2 : rC.m_NumAnswers != Wanted) {
    if (Wanted == 0)
      rC.Fault("it has %d answers where its type reads 1 or 2", static_cast<int>(rC.m_NumAnswers));
    else
      rC.Fault("it has %d answers where its type reads %d", static_cast<int>(rC.m_NumAnswers), static_cast<int>(Wanted));
  }
  char Quoted[64];
  for (int32_t a = 0; a < rC.m_NumAnswers; ++a) {
    if (IsEmpty(rC.AnswerText(a))) rC.Fault("answer %d has no text", static_cast<int>(a));
    for (int32_t b = 0; b < a; ++b) {
      if (IsEmpty(rC.AnswerText(a)) || !SameText(rC.AnswerText(a), rC.AnswerText(b))) continue;
      Quote(Quoted, sizeof(Quoted), rC.AnswerText(a));
      rC.Fault("answers %d and %d are both \"%s\"", static_cast<int>(b), static_cast<int>(a), Quoted);
    }
  }
  // The answers a choice is made among (a globe question's fifth is its
  // explanation; a home-location question's answer carries its own flag).
  if (rC.m_Type == Q::QUESTIONTYPE_HOMELOCATION || rC.m_Type == Q::QUESTIONTYPE_HIGHERORLOWER ||
      rC.m_Type == Q::QUESTIONTYPE_SIZEMEUP)
    return;
  const int32_t Choices = rC.m_NumAnswers < 4 ? rC.m_NumAnswers : 4;
  int32_t Correct = 0, CorrectIndex = -1;
  for (int32_t a = 0; a < Choices; ++a)
    if (rC.Answer(a)->IsCorrect()) {
      ++Correct;
      CorrectIndex = a;
    }
  if (Correct != 1) rC.Fault("%d of its answers are marked correct, where one is", static_cast<int>(Correct));
  if (rC.m_Type == Q::QUESTIONTYPE_TRUEORFALSE) return;

  // The question must not name what it asks for: the correct answer (any
  // answer, for a question that draws its subject), the place of a globe
  // answer, and for a fact question its clues neither.
  const char* pQuestion = rC.m_rQ.GetQuestionText();
  for (int32_t a = 0; a < Choices; ++a) {
    if (a != CorrectIndex && !DrawsItsSubject(rC.m_Type)) continue;
    const char* pName = rC.AnswerText(a);
    const size_t Length = rC.m_Type == Q::QUESTIONTYPE_GEOCHALLENGE ? PlaceNameLength(pName) : std::strlen(pName);
    Quote(Quoted, sizeof(Quoted), pName);
    if (Names(pQuestion, pName, Length)) rC.Fault("the question names its answer %d \"%s\"", static_cast<int>(a), Quoted);
    if (rC.m_Type != Q::QUESTIONTYPE_FACTS) continue;
    for (int32_t f = 0; f < rC.m_rQ.GetNumFacts(); ++f) {
      const Q::tFact* pFact = rC.m_rQ.GetFact(f);
      if (pFact && Names(m_rPackage.GetString(pFact->GetStringID()), pName, Length))
        rC.Fault("clue %d names its answer \"%s\"", static_cast<int>(f), Quoted);
    }
  }
}

void tDBContentCheck::CheckPictures(tContext& rC) {
  const int32_t ImageID = rC.m_rQ.GetImageID();
  if (!IsNoID(ImageID) && !rC.m_rQ.GetImage()) rC.Fault("its picture %d does not exist", static_cast<int>(ImageID));
  CheckPictureFile(rC, ImageID);
  for (int32_t a = 0; a < rC.m_NumAnswers; ++a) {
    const Q::tAnswer* pAnswer = rC.Answer(a);
    if (IsNoID(pAnswer->GetImageID())) continue;
    if (!pAnswer->GetImage())
      rC.Fault("answer %d's picture %d does not exist", static_cast<int>(a), static_cast<int>(pAnswer->GetImageID()));
    CheckPictureFile(rC, pAnswer->GetImageID());
  }
  if (ShowsItsPicture(rC.m_Type)) CheckOwnPicture(rC, ImageID, "the question");
  if (DrawsItsSubject(rC.m_Type) && rC.m_Type != Q::QUESTIONTYPE_ANAGRAM) {
    char What[32];
    for (int32_t a = 0; a < rC.m_NumAnswers && a < 4; ++a) {
      std::snprintf(What, sizeof(What), "answer %d", static_cast<int>(a));
      CheckOwnPicture(rC, rC.Answer(a)->GetImageID(), What);
    }
  }
}

void tDBContentCheck::CheckOwnPicture(tContext& rC, int32_t ImageID, const char* pWhat) {
  if (IsNoID(ImageID) || ImageID == tDBPackage::DEFAULT_IMAGE_ID)
    rC.Fault("%s shows no picture of its own (the stand-by picture would stand in)", pWhat);
}

void tDBContentCheck::CheckPictureFile(tContext& rC, int32_t ImageID) {
  const tDBImage* pImage = IsNoID(ImageID) ? nullptr : m_rPackage.GetImageByID(ImageID);
  if (!m_pExists || !pImage || IsEmpty(pImage->GetAssetFilename())) return;
  char Path[300];
  std::snprintf(Path, sizeof(Path), "%s.ast", pImage->GetAssetFilename());
  if (!m_pExists(Path, m_pExistsUser)) rC.Fault("picture %d's file %s is not on the disc", static_cast<int>(ImageID), Path);
}

void tDBContentCheck::CheckByType(tContext& rC) {
  const tDBQuestion& rQ = rC.m_rQ;
  char Quoted[64];
  switch (rC.m_Type) {
    case Q::QUESTIONTYPE_HIGHERORLOWER:
      CheckHigherLower(rC);
      break;
    case Q::QUESTIONTYPE_GEOCHALLENGE:
    case Q::QUESTIONTYPE_HOMELOCATION:
      CheckPlaces(rC);
      break;
    case Q::QUESTIONTYPE_OBSERVATION:
    case Q::QUESTIONTYPE_MEMORYTEST:
      CheckChain(rC);
      break;
    case Q::QUESTIONTYPE_TRUEORFALSE:
      // The answer is judged on the answer of order 0 and shown on stored
      // answer 0: they must be one.
      for (int32_t a = 0; a < rC.m_NumAnswers && a < 2; ++a)
        if (rC.Answer(a)->GetOrder() != a)
          rC.Fault("answer %d has order %d: true-or-false answers keep their stored order", static_cast<int>(a),
                   static_cast<int>(rC.Answer(a)->GetOrder()));
      break;
    case Q::QUESTIONTYPE_SIZEMEUP: {
      int32_t Seen = 0;
      for (int32_t a = 0; a < rC.m_NumAnswers; ++a) {
        const int32_t Order = rC.Answer(a)->GetOrder();
        if (Order < 0 || Order > 3 || (Seen & (1 << Order)))
          rC.Fault("answer %d has order %d: the four answers take the orders 0 to 3 once each", static_cast<int>(a),
                   static_cast<int>(Order));
        else
          Seen |= 1 << Order;
      }
      break;
    }
    case Q::QUESTIONTYPE_ANAGRAM:
      for (int32_t a = 0; a < rC.m_NumAnswers && a < 4; ++a) {
        const int32_t Letters = Characters(rC.AnswerText(a));
        Quote(Quoted, sizeof(Quoted), rC.AnswerText(a));
        if (Letters > MAX_JUMBLE_LETTERS || std::strpbrk(rC.AnswerText(a), "[#|"))
          rC.Fault("answer %d \"%s\" does not fit the %d letter slots as plain text", static_cast<int>(a), Quoted,
                   static_cast<int>(MAX_JUMBLE_LETTERS));
      }
      break;
    case Q::QUESTIONTYPE_FACTS:
      if (rQ.GetNumFacts() < 1 || rQ.GetNumFacts() > MAX_CLUES)
        rC.Fault("it has %d clues where a fact question shows 1 to %d", static_cast<int>(rQ.GetNumFacts()),
                 static_cast<int>(MAX_CLUES));
      for (int32_t f = 0; f < rQ.GetNumFacts(); ++f) {
        const Q::tFact* pFact = rQ.GetFact(f);
        if (pFact && IsEmpty(m_rPackage.GetString(pFact->GetStringID()))) rC.Fault("clue %d has no text", static_cast<int>(f));
      }
      break;
    case Q::QUESTIONTYPE_ODDONEOUT:
      if (IsEmpty(rQ.GetTagString())) rC.Fault("it has no tag text to explain the odd one out");
      break;
    case Q::QUESTIONTYPE_STANDARD3: {
      const tDBEpisode* pEpisode = rQ.GetEpisode();
      const tDBFactFile* pFacts = pEpisode ? m_rPackage.GetFactFileByID(pEpisode->GetFactFileID()) : nullptr;
      if (pEpisode && (!pFacts || !HasFactSheet(pFacts->GetLongDescription())))
        rC.Fault("its episode's fact file %d holds no fact sheet (|1|...|1|) to ask about",
                 static_cast<int>(pEpisode->GetFactFileID()));
      break;
    }
    default:
      break;
  }
}

void tDBContentCheck::CheckHigherLower(tContext& rC) {
  if (rC.m_NumAnswers != 2) return;
  const char* pQuestion = rC.m_rQ.GetQuestionText();
  char Quoted[64];
  for (int32_t a = 0; a < 2; ++a) {
    Quote(Quoted, sizeof(Quoted), rC.AnswerText(a));
    if (!IsEmpty(rC.AnswerText(a)) && !Names(pQuestion, rC.AnswerText(a), std::strlen(rC.AnswerText(a))))
      rC.Fault("answer %d \"%s\" is not named in the question", static_cast<int>(a), Quoted);
    CheckOwnPicture(rC, rC.Answer(a)->GetImageID(), a == 0 ? "answer 0" : "answer 1");
  }
  const char* pLabels[2] = {rC.Fact(m_rPackage, 2), rC.Fact(m_rPackage, 3)};
  for (int32_t l = 0; l < 2; ++l)
    if (IsEmpty(pLabels[l])) rC.Fault("it has no button label (fact of order %d)", static_cast<int>(l + 2));
  if (!IsEmpty(pLabels[0]) && !IsEmpty(pLabels[1]) && SameText(pLabels[0], pLabels[1]))
    rC.Fault("its two button labels are both \"%s\"", pLabels[0]);

  double Values[2] = {};
  char Units[2][16] = {};
  bool bRead = true;
  for (int32_t s = 0; s < 2; ++s) {
    const char* pStat = rC.Fact(m_rPackage, s);
    Quote(Quoted, sizeof(Quoted), pStat);
    if (!ReadQuantity(pStat, Values[s], Units[s], sizeof(Units[s]))) {
      rC.Fault("the statistic of answer %d (fact of order %d) \"%s\" is no quantity", static_cast<int>(s),
               static_cast<int>(s), Quoted);
      bRead = false;
    }
  }
  if (!bRead) return;
  // Quantities of one kind compare in its base unit ("4 cm" against "2.5 m").
  double Scales[2] = {1, 1};
  const int32_t Families[2] = {UnitFamily(Units[0], Scales[0]), UnitFamily(Units[1], Scales[1])};
  if (Families[0] != Families[1] || (Families[0] == 0 && !SameText(Units[0], Units[1]))) {
    rC.Fault("it compares quantities in different units (\"%s\" and \"%s\")", Units[0], Units[1]);
    return;
  }
  Values[0] *= Scales[0];
  Values[1] *= Scales[1];
  if (Values[0] == Values[1]) {
    rC.Fault("its two quantities are equal");
    return;
  }
  // Button 3 (the fact of order 2) is right when answer 0 is correct.
  const int32_t Button3 = Direction(pLabels[0]), Button2 = Direction(pLabels[1]);
  if (Button3 == 0 || Button2 != -Button3) return;
  const bool bButton3Right = (Values[0] > Values[1]) == (Button3 > 0);
  if (rC.Answer(0)->IsCorrect() != bButton3Right)
    rC.Fault("answer 0 is marked %s, but %g against %g makes \"%s\" the right button",
             rC.Answer(0)->IsCorrect() ? "correct" : "wrong", Values[0], Values[1],
             bButton3Right ? pLabels[0] : pLabels[1]);
}

void tDBContentCheck::CheckPlaces(tContext& rC) {
  float Latitude = 0.0f, Longitude = 0.0f;
  if (rC.m_Type == Q::QUESTIONTYPE_HOMELOCATION) {
    if (!ReadPlace(rC.m_rQ.GetTagString(), Latitude, Longitude))
      rC.Fault("its tag text holds no place on the globe (\"[latitude,longitude\")");
    if (rC.m_NumAnswers > 0 && std::strchr(rC.AnswerText(0), '['))
      rC.Fault("answer 0, its explanation, holds markup '['");
    return;
  }
  char Quoted[64];
  float Places[4][2] = {};
  for (int32_t a = 0; a < rC.m_NumAnswers && a < 4; ++a) {
    Quote(Quoted, sizeof(Quoted), rC.AnswerText(a));
    if (!ReadPlace(rC.AnswerText(a), Places[a][0], Places[a][1])) {
      rC.Fault("answer %d \"%s\" holds no place on the globe (\"[latitude,longitude\")", static_cast<int>(a), Quoted);
      continue;
    }
    if (PlaceNameLength(rC.AnswerText(a)) == 0) rC.Fault("answer %d names no place", static_cast<int>(a));
    for (int32_t b = 0; b < a; ++b)
      if (Places[a][0] == Places[b][0] && Places[a][1] == Places[b][1])
        rC.Fault("answers %d and %d are the same place", static_cast<int>(b), static_cast<int>(a));
  }
  if (rC.m_NumAnswers == 5) {
    const Q::tAnswer* pReason = rC.Answer(4);
    if (pReason->IsCorrect()) rC.Fault("answer 4, its explanation, is marked correct");
    if (std::strchr(rC.AnswerText(4), '[')) rC.Fault("answer 4, its explanation, holds a place");
  }
}

void tDBContentCheck::CheckChain(tContext& rC) {
  const tDBQuestion& rQ = rC.m_rQ;
  const tDBImage* pImage = rQ.GetImage();
  if (pImage && !IsNoID(rQ.GetImageID()) && rQ.GetImageID() != tDBPackage::DEFAULT_IMAGE_ID) {
    char Video[300];
    if (!pImage->GetHasVideo() || !pImage->GetAssetFilenameForVideo(Video, static_cast<int32_t>(sizeof(Video) - 4)) ||
        (pImage->GetWidth() == 0 && pImage->GetHeight() == 0)) {
      rC.Fault("its picture %d has no clip to play", static_cast<int>(rQ.GetImageID()));
    } else if (m_pExists) {
      std::strcat(Video, ".usm");
      if (!m_pExists(Video, m_pExistsUser)) rC.Fault("its clip %s is not on the disc", Video);
    }
  }
  // The parts before it: each names the part after it as its next, is of its
  // type and shows the same clip, and the first is at most three parts back
  // (the quiz places four parts).
  const tDBQuestion* pPart = &rQ;
  for (int32_t Climb = 0;; ++Climb) {
    const int32_t ParentID = pPart->GetParentQuestionID();
    if (ParentID == 0 || ParentID == -1) break;
    if (Climb >= MAX_PARTS - 1) {
      rC.Fault("it is more than %d parts into its chain, or its parts form a loop", static_cast<int>(MAX_PARTS));
      break;
    }
    const tDBQuestion* pParent = m_rPackage.GetQuestionByID(ParentID);
    if (!pParent || pParent->GetQuestionType() != rC.m_Type || pParent->GetChildQuestionID() != pPart->GetQuestionID() ||
        pParent->GetImageID() != rQ.GetImageID()) {
      rC.Fault("its earlier part %d is not the part before it on the same clip", static_cast<int>(ParentID));
      break;
    }
    pPart = pParent;
  }
  const int32_t ChildID = rQ.GetChildQuestionID();
  if (ChildID == 0 || ChildID == -1) return;
  const tDBQuestion* pChild = m_rPackage.GetQuestionByID(ChildID);
  if (!pChild || pChild->GetParentQuestionID() != rQ.GetQuestionID())
    rC.Fault("its next part %d does not follow it", static_cast<int>(ChildID));
}

namespace {
// Two questions ask the same when their kind (standard-2 counting as
// standard), difficulty, text, tag, picture, clues and answers (their texts
// and which are right) are the same.
bool SameQuestion(const tDBPackage& rPackage, const tDBQuestion& a, const tDBQuestion& b) {
  auto Kind = [](const tDBQuestion& q) {
    return q.GetQuestionType() == Q::QUESTIONTYPE_STANDARD2 ? Q::QUESTIONTYPE_STANDARD : q.GetQuestionType();
  };
  if (Kind(a) != Kind(b) || a.GetDifficulty() != b.GetDifficulty() || a.GetNumAnswers() != b.GetNumAnswers()) return false;
  if (!SameText(Text(a.GetQuestionText()), Text(b.GetQuestionText())) ||
      !SameText(Text(a.GetTagString()), Text(b.GetTagString())))
    return false;
  if (a.GetImageID() != b.GetImageID() || a.GetNumFacts() != b.GetNumFacts()) return false;
  for (int32_t i = 0; i < a.GetNumAnswers(); ++i) {
    bool bFound = false;
    for (int32_t j = 0; j < b.GetNumAnswers() && !bFound; ++j)
      bFound = SameText(Text(a.GetAnswer(i)->GetAnswerText()), Text(b.GetAnswer(j)->GetAnswerText())) &&
               a.GetAnswer(i)->IsCorrect() == b.GetAnswer(j)->IsCorrect();
    if (!bFound) return false;
  }
  for (int32_t f = 0; f < a.GetNumFacts(); ++f)
    if (!SameText(Text(rPackage.GetString(a.GetFact(f)->GetStringID())),
                  Text(rPackage.GetString(b.GetFact(f)->GetStringID()))))
      return false;
  return true;
}
}  // namespace

void tDBContentCheck::CheckRepeats(tReport pReport, void* pUser, int32_t& rFaults) {
  // One quiz draws from one series: a question asked twice there under two
  // ids is a repeat a quiz can show.
  for (int32_t s = 0; s < m_rPackage.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = m_rPackage.GetSeries(s);
    if (!pSeries) continue;
    for (int32_t j = 0; j < pSeries->GetQuestionCount(); ++j) {
      const tDBQuestion* pLater = pSeries->GetQuestion(j);
      if (!pLater) continue;
      for (int32_t i = 0; i < j; ++i) {
        const tDBQuestion* pEarlier = pSeries->GetQuestion(i);
        if (!pEarlier || pEarlier == pLater || !SameQuestion(m_rPackage, *pEarlier, *pLater)) continue;
        char Message[96];
        std::snprintf(Message, sizeof(Message), "it repeats question %d of its series",
                      static_cast<int>(pEarlier->GetQuestionID()));
        ++rFaults;
        if (pReport) pReport(pLater->GetQuestionID(), Message, pUser);
        break;
      }
    }
  }
}
