// The award rules: the 58 variables, the rules file and the evaluation.
#include "Achievements/AchievementRules.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>

#include "SaveGame/OrbianGame.h"
#include "QFDebug/QFDebug.h"
#include "QFIni/QFIni.h"
#include "QFXml/QFXml.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "XQMem/XQMem.h"

using tProgression = tDBPackage::tProgression;

namespace {

// ASCII letters without regard to case (the program's locale is "C").
bool SameText(const char* pA, const char* pB) { return strcasecmp(pA, pB) == 0; }

// An attribute's text, empty when it is missing.
const char* AttributeText(const TiXmlElement* pElement, const char* pName) {
  // TinyXML answers null for a missing attribute. The empty text put in its place lets the callers
  // compare, parse and copy the result without a null check of their own.
  const char* pText = pElement->Attribute(pName);
  return pText ? pText : "";
}

// Copies a text into a field, cut to its size.
void CopyText(char (&rField)[tAchievementRules::MAX_TEXT], const char* pText) {
  // The field is taken as a reference to an array, so sizeof gives its 64 bytes and not a
  // pointer's size. snprintf keeps the last byte for the terminator, which makes a longer text
  // lose its end but stay a valid string.
  std::snprintf(rField, sizeof(rField), "%s", pText);
}

}  // namespace

// ---------------------------------------------------------------------------
// Awards, rules and variables
// ---------------------------------------------------------------------------
tAchievementRules::tAward::~tAward() {
  // An award owns its rules, which Load allocates one by one. Copying an award is deleted in the
  // header, so two awards can't release the same rules.
  for (tAwardRule*& rpRule : m_pRules) {
    QFDelete(rpRule);
    rpRule = nullptr;
  }
}

tAchievementRules::tAwardRuleType tAchievementRules::tAwardRule::GetOperator(const char* pText) {
  // The position in this table is the enum's value: ">=" is found at index 2, which is
  // GreaterThanOrEqualTo. The table, the enum and the loop's limit of 5 have to change together.
  static const char* const s_Operators[] = {"==", ">", ">=", "<", "<="};
  for (int32_t i = 0; i < 5; ++i)
    if (pText && SameText(pText, s_Operators[i])) return static_cast<tAwardRuleType>(i);
  // A rule without a type attribute also ends here, because it arrives as an empty text that
  // matches no operator.
  QFFAIL("6;Error parsing type field in awards.txt");
  return Equals;
}

bool tAchievementRules::tAwardVariable::Test(tAwardRuleType Type, const char* pValue, int32_t Player,
                                             const tProgression* pProgression) const {
  const tProgression& rProgression = pProgression ? *pProgression : tDBPackage::Get().GetProgression();
  // The variable holds a pointer to a member function of the progression, called here with the
  // player and the variable's fixed parameter. A variable defined without parameters passes 0.
  const int32_t Result = (rProgression.*m_pQuery)(Player, m_Parameter);
  if (!pValue) pValue = "";
  switch (m_ReturnType) {
    case Int32: {
      // The result stands on the left of the operator and the file's value on the right. With type
      // ">=", param2 "10" and a result of 12, the test is 12 >= 10 and the rule holds.
      const int32_t Value = QFIni_ParseInteger(pValue);
      switch (Type) {
        case Equals: return Result == Value;
        case GreaterThan: return Result > Value;
        case GreaterThanOrEqualTo: return Result >= Value;
        case LessThan: return Result < Value;
        case LessThanOrEqualTo: return Result <= Value;
      }
      // Reached only by a type outside the five operators, which never holds.
      return false;
    }
    case Boolean:
      QFASSERT(Type == Equals, "6;Only == operator is valid for boolean values");
      // Both sides become flags before they are compared. A result of 1 with "TRUE" holds, and so
      // does a result of 0 with "false". Since any text but "true" counts as false, a result of 0
      // with "yes" holds too.
      return (Result != 0) == SameText(pValue, "true");
    default:
      return false;
  }
}

tAchievementRules& tAchievementRules::Get() {
  // Built on first use, whichever thread comes first (the loading thread
  // reads the file at start-up), and never destroyed: it lives for the run.
  alignas(tAchievementRules) static unsigned char s_Storage[sizeof(tAchievementRules)];
  // The destructor is deleted, so a plain static object would not compile; building it in raw
  // storage leaves only a pointer as the static. The language guards the initialisation of a
  // function's static, so threads that arrive together wait for a single construction.
  static tAchievementRules* s_pRules = new (s_Storage) tAchievementRules();
  return *s_pRules;
}

void tAchievementRules::DefineAwardVariable(const char* pName, const tAwardVariable& rVariable) {
  tAwardVariable* pVariable = new (XQMEM_NORMAL, __LINE__, "AchievementRules") tAwardVariable(rVariable);
  QFASSERTF(pVariable, "Out of memory defining award variable %s", pName);
  // The map holds pointers to heap copies, which Clear leaves alone. emplace keeps the entry
  // already there when a name comes twice, so each name must be defined once. A variable that
  // could not be allocated is left out, and rules that name it are then not met.
  if (pVariable) m_AwardVariables.emplace(tName(pName), pVariable);
}

void tAchievementRules::Define(const char* pBaseName, tParamType Type, tProgression::tQuery pQuery,
                               std::initializer_list<int32_t> Parameters) {
  // As large as a rule's m_Param1, so a name that fits here can also be written in full in a rule.
  char Name[MAX_TEXT];
  // An empty list still defines one variable, with no parentheses in its name. That differs from a
  // list holding 0, which would give a name ending in "(0)]".
  if (Parameters.size() == 0) {
    std::snprintf(Name, sizeof(Name), "[%s]", pBaseName);
    DefineAwardVariable(Name, tAwardVariable(Type, 0, pQuery));
  }
  for (int32_t Parameter : Parameters) {
    // The parameter becomes part of the key: COMPLETED_JIGSAW with {4} is stored as
    // "[COMPLETED_JIGSAW(4)]", and a rule has to spell it exactly so.
    std::snprintf(Name, sizeof(Name), "[%s(%d)]", pBaseName, Parameter);
    DefineAwardVariable(Name, tAwardVariable(Type, Parameter, pQuery));
  }
}

// Fills the map once; Load and Clear don't touch it. The build without ORBIAN_RELEASE_BUILD gets
// 58 variables. The four guarded definitions add 1 + 6 + 1 + 6 = 14 more, which makes 72 in the
// release build.
tAchievementRules::tAchievementRules() {
  // The series ids of the variables with a series.
  const std::initializer_list<int32_t> SERIES_IDS = {2, 3, 5, 6, 7, 9};
  // The names carry the numeric values of these enumerators, so renumbering them in tDBPackage
  // would change the names that the rules file must use.
  Define("NUM_COMPLETED_PUZZLES", Int32, &tProgression::GetNumPuzzlesCompleted,
         {tDBPackage::Jigsaw, tDBPackage::Squares, tDBPackage::SlidePuzzle});
  Define("COMPLETED_JIGSAW", Int32, &tProgression::GetCompletedJigsawsAtLevel, {4});
  Define("QUIZ_FAILURE", Boolean, &tProgression::GetQuizFail);
  Define("NUM_QUIZ_MODE_GAMES_WON", Int32, &tProgression::GetNumMultiplayerQuizModeGamesWon);
  Define("NUM_EPISODES_COMPLETED", Int32, &tProgression::GetNumEpisodesCompleted);
#if ORBIAN_RELEASE_BUILD
  // A rule that names one of the guarded variables finds nothing in the other build: it is
  // reported there and its award is not met.
  Define("NUM_DLC_EPISODES_COMPLETED", Int32, &tProgression::GetNumDLCEpisodesCompleted);
#endif
  Define("NUM_SERIES_WITH_SLIDER_COMPLETED", Int32, &tProgression::GetNumSeriesWithSliderCompleted);
  Define("EARNT_FASTEST_PUZZLE", Boolean, &tProgression::GetEarntFastestPuzzle);
  Define("NUM_ZANTIC_GAMES_WON", Int32, &tProgression::GetNumZanticGamesWon);
  Define("NUM_FIRST_ATTEMPT_MAX_SCORES", Int32, &tProgression::GetNumFirstAttemptMaxScores);
  Define("NUM_COMPLETED_PUZZLES_TOTAL", Int32, &tProgression::GetTotalNumPuzzlesCompleted);
  Define("NUM_EPISODES_PLAYED_FOR_SERIES", Int32, &tProgression::GetNumEpisodesPlayedInSeries, SERIES_IDS);
#if ORBIAN_RELEASE_BUILD
  Define("NUM_DLC_EPISODES_PLAYED_FOR_SERIES", Int32, &tProgression::GetNumDLCEpisodesPlayedInSeries, SERIES_IDS);
#endif
  Define("NUM_MULTIPLAYER_QUIZ_COMPLETED", Int32, &tProgression::GetNumMultiplayerQuizModeGamesPlayed);
  Define("NUM_MULTIPLAYER_JIGSAW_COMPLETED", Int32, &tProgression::GetNumMultiplayerJigsawCompleted);
  Define("NUM_FAST_ANSWERS", Int32, &tProgression::GetNumFastAnswers);
  Define("PLAYED_MEDIUM_QUIZ", Boolean, &tProgression::GetPlayedMediumQuiz);
  Define("PLAYED_LONG_QUIZ", Boolean, &tProgression::GetPlayedLongQuiz);
  Define("WON_EASY_QUIZ", Boolean, &tProgression::GetWonEasyQuiz);
  Define("WON_LONG_MEGA_QUIZ", Boolean, &tProgression::GetWonLongMegaQuiz);
  Define("BEST_SHORT_QUIZ_SCORE", Int32, &tProgression::GetBestShortMultiplayerQuizScore);
  Define("BEST_LONG_HARD_MEGA_QUIZ_SCORE", Int32, &tProgression::GetBestLongHardMegaQuizScore);
  Define("TIE_BREAKER_WON", Boolean, &tProgression::GetTieBreakerWon);
  Define("FULL_HOUSE", Boolean, &tProgression::GetFullHouse);
  Define("PERCENT_COMPLETE", Int32, &tProgression::GetUserPercentComplete);
#if ORBIAN_RELEASE_BUILD
  Define("PERCENT_COMPLETE_INCL_DLC", Int32, &tProgression::GetUserCompleteInclDLC);
#endif
  // Uses the same query as NUM_MULTIPLAYER_JIGSAW_COMPLETED, so the two names give the same
  // number.
  Define("JIGSAWS_COMPLETED_WITH_FRIENDS", Int32, &tProgression::GetNumMultiplayerJigsawCompleted);
  Define("NUM_REMAINING_MISSING_JIGSAW_PIECES", Int32, &tProgression::GetRemainingMissingPiecesForSeries, SERIES_IDS);
  Define("COMPLETED_ALL_PUZZLES", Boolean, &tProgression::GetPuzzlesCompleteInSeries, SERIES_IDS);
#if ORBIAN_RELEASE_BUILD
  Define("COMPLETED_ALL_DLC_PUZZLES", Boolean, &tProgression::GetDLCPuzzlesCompleteInSeries, SERIES_IDS);
#endif
  Define("LEADERBOARD_WINNER", Boolean, &tProgression::GetLeaderboardWinnerForSeries, {2, 3, 5, 6, 7, 9, -1});
  // Defined for four ids only, unlike the variables that use SERIES_IDS. A rule with "(5)" or
  // "(6)" finds no variable.
  Define("SQUARE_PUZZLES_UNLOCKED", Int32, &tProgression::GetNumSquarePuzzlesUnlocked, {2, 3, 7, 9});
  Define("SLIDE_PUZZLES_UNLOCKED", Int32, &tProgression::GetNumSlidePuzzlesUnlocked);
  // A number and not a flag, in spite of its name: a rule compares it with a decimal value, not
  // with "true".
  Define("ZANTIC_LOSER", Int32, &tProgression::GetNumZanticGamesLost);
  Define("NUM_ZANTIC_CARDS", Int32, &tProgression::GetNumZanticCardsUnlocked);
  Define("DECRYPTED_COUNT", Int32, &tProgression::GetDecryptedCount);
}

const tAchievementRules::tAwardVariable* tAchievementRules::FindVariable(const char* pName) const {
  if (!pName) return nullptr;
  // The map's std::less<> lets find compare the plain text with the keys without building a tName
  // first. The comparison is exact, so case and brackets count.
  const auto It = m_AwardVariables.find(pName);
  return It != m_AwardVariables.end() ? It->second : nullptr;
}

void tAchievementRules::Clear() {
  // Deleting an award also deletes its rules. Load appends, so reading a file again without this
  // call first would hold its awards twice.
  for (int32_t i = 0; i < m_NumAwards; ++i) {
    QFDelete(m_pAwards[i]);
    m_pAwards[i] = nullptr;
  }
  m_NumAwards = 0;
}

// ---------------------------------------------------------------------------
// The rules file
// ---------------------------------------------------------------------------
bool tAchievementRules::Load(const char* pFilename) {
  // The document lives only for this call. The awards keep copies of the texts, so nothing points
  // into it afterwards.
  TiXmlDocument Document;
  if (!QFXml_Load(pFilename, Document)) return false;
  return Load(Document);
}

bool tAchievementRules::Load(const TiXmlDocument& rDocument) {
  const TiXmlElement* pRoot = rDocument.RootElement();
  QFASSERT(pRoot, "6;The award rules have no root element");
  if (!pRoot) return false;
  for (const TiXmlElement* pElement = pRoot->FirstChildElement(); pElement;
       pElement = pElement->NextSiblingElement()) {
    // Other elements are passed over. The limit is tested before anything is allocated, so the
    // store at the end of the loop has a free slot.
    if (!SameText(pElement->Value(), "award") || m_NumAwards >= MAX_AWARDS) continue;
    tAward* pAward = new (XQMEM_NORMAL, __LINE__, "AchievementRules") tAward();
    QFASSERT(pAward, "Out of memory reading the award rules");
    if (!pAward) return true;
    for (const TiXmlElement* pChild = pElement->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
      if (SameText(pChild->Value(), "platform")) {
        // Entries for other platforms are ignored. If several match, the last one sets the id.
        if (SameText(AttributeText(pChild, "name"), PLATFORM_NAME))
          pAward->m_ID = QFIni_ParseInteger(AttributeText(pChild, "value"));
      } else if (SameText(pChild->Value(), "rule") && pAward->m_NumRules < MAX_RULES) {
        tAwardRule* pRule = new (XQMEM_NORMAL, __LINE__, "AchievementRules") tAwardRule();
        QFASSERT(pRule, "Out of memory reading the award rules");
        if (!pRule) break;
        pRule->m_RuleType = tAwardRule::GetOperator(AttributeText(pChild, "type"));
        CopyText(pRule->m_Param1, AttributeText(pChild, "param1"));
        CopyText(pRule->m_Param2, AttributeText(pChild, "param2"));
        // The award takes ownership of the rule here, and m_NumRules counts the filled slots from
        // 0 without gaps.
        pAward->m_pRules[pAward->m_NumRules++] = pRule;
      }
    }
    // An award is counted only once its children have been read, so the evaluation doesn't see one
    // that is still being filled.
    m_pAwards[m_NumAwards++] = pAward;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------
bool tAchievementRules::IsRuleMet(const tAwardRule& rRule, int32_t Player, const tProgression* pProgression) const {
  // Names are looked up at each evaluation and not checked by Load, so a misspelt param1 shows up
  // only when its rule is tested.
  const tAwardVariable* pVariable = FindVariable(rRule.m_Param1);
  QFASSERT(pVariable, "6;Unrecognised award variable: check awards.xml");
  return pVariable && pVariable->Test(rRule.m_RuleType, rRule.m_Param2, Player, pProgression);
}

int32_t tAchievementRules::Process() { return Process(tDBPackage::Get().GetProgression()); }

int32_t tAchievementRules::Process(tProgression& rProgression) {
  // Without an active profile the build decides, as it does for every profile.
  const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  const bool bCheat = pProfile ? pProfile->GetIsCheatProfile() : tProfile().GetIsCheatProfile();
  // Leaves before any rule is tested, so neither the progression nor the debug output is touched.
  if (bCheat || tOrbianGame::Get()->IsProfileChanged()) return 0;

  QFDebug_Printf("--- ACHIEVEMENT PROCESSING START ---\n");
  int32_t Granted = 0;
  for (int32_t Player = 0; Player < NUM_PLAYERS; ++Player) {
    for (int32_t a = 0; a < m_NumAwards; ++a) {
      const tAward& rAward = *m_pAwards[a];
      // Printed for every award before its rules are tested, so this line in the output does not
      // mean that the award was granted.
      QFDebug_Printf("Awarding Achievement to player %d: %d.\n", Player, rAward.m_ID);
      for (int32_t r = 0; r < rAward.m_NumRules; ++r)
        QFDebug_Printf("Rule %d: [%s] [%s].\n", r, rAward.m_pRules[r]->m_Param1, rAward.m_pRules[r]->m_Param2);
      // Without this start value an award with no rules would pass the loop below untested and be
      // granted to all four players.
      bool bMet = rAward.m_NumRules > 0;
      // Stops at the first rule that fails. Later rules are not tested, so an unknown variable in
      // one of them goes unreported until those before it hold.
      for (int32_t r = 0; r < rAward.m_NumRules && bMet; ++r) {
        bMet = IsRuleMet(*rAward.m_pRules[r], Player, &rProgression);
        QFDebug_Printf("Rule %d: Condition: %s\n", r, bMet ? "Y." : "N.");
      }
      if (!bMet) continue;
      QFDebug_Printf("All Met.\n");
      // The rules of a held award usually still hold at the next call. Counting only when the
      // unlock answers true keeps such awards out of the result.
      if (rProgression.AchievementUnlock(Player, rAward.m_ID)) {
        QFDebug_Printf("Unlocked Achievement.\n");
        ++Granted;
      }
    }
  }
  QFDebug_Printf("--- ACHIEVEMENT PROCESSING END ---\n");
  return Granted;
}
