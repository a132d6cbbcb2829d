// The award rules: which award is granted when, read from an XML file and
// evaluated against 58 named variables over the progression's counting
// queries whenever progress is saved.
//
//   tAchievementRules::Get().Load("awards/awards.xml");    // at start-up
//   const int32_t Granted = tAchievementRules::Get().Process();
//
// The file ("awards/awards.xml"; any root element) holds awards, each with
// the award id of its platform entry for this console and its rules:
//
//   <awards>
//     <award>
//       <platform name="wii" value="12"/>
//       <rule type="&gt;=" param1="[NUM_FAST_ANSWERS]" param2="10"/>
//       <rule type="==" param1="[PLAYED_LONG_QUIZ]" param2="true"/>
//     </award>
//   </awards>
//
// Element names and the platform name are compared without regard to case,
// attribute names exactly; a missing attribute reads as an empty text.  At
// most 100 awards of 20 rules are held (further ones are skipped) and texts
// are cut to 63 bytes.  An award is met when it has a rule and every rule
// holds; a met award is marked held in the progression once and for all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "DB/DBPackage.h"
#include "QFList/VantrelAllocator.h"

class TiXmlDocument;

class tAchievementRules {
 public:
  static constexpr int32_t MAX_AWARDS = 100;
  static constexpr int32_t MAX_RULES = 20;
  static constexpr int32_t MAX_TEXT = 64;  // with the terminator
  static constexpr int32_t NUM_PLAYERS = 4;
  // The platform entry that gives an award its id on this console.
  static constexpr const char* PLATFORM_NAME = "wii";

  enum tAwardRuleType : int32_t {
    Equals = 0,
    GreaterThan = 1,
    GreaterThanOrEqualTo = 2,
    LessThan = 3,
    LessThanOrEqualTo = 4,
  };
  enum tParamType : int32_t { Invalid = 0, Int32 = 1, Boolean = 2 };

  class tAwardRule {
   public:
    // An operator's text ("==", ">", ">=", "<", "<="); anything else is
    // reported and taken as Equals.
    static tAwardRuleType GetOperator(const char* pText);

    char m_Param1[MAX_TEXT] = {};  // the variable's name
    char m_Param2[MAX_TEXT] = {};  // the value as text
    tAwardRuleType m_RuleType = Equals;
  };

  class tAward {
   public:
    tAward() = default;
    ~tAward();
    tAward(const tAward&) = delete;
    tAward& operator=(const tAward&) = delete;

    tAwardRule* m_pRules[MAX_RULES] = {};
    int32_t m_NumRules = 0;
    int32_t m_ID = -1;  // -1 until this console's platform entry sets it
  };

  class tAwardVariable {
   public:
    tAwardVariable(tParamType ReturnType, int32_t Parameter, tDBPackage::tProgression::tQuery pQuery)
        : m_ReturnType(ReturnType), m_Parameter(Parameter), m_pQuery(pQuery) {}

    // One comparison of the query's result for a player with the value: a
    // decimal number for a number variable, "true" (in any case) or anything
    // else for a flag variable, which compares only for equality (another
    // operator is reported).  The progression defaults to the database's.
    bool Test(tAwardRuleType Type, const char* pValue, int32_t Player,
              const tDBPackage::tProgression* pProgression = nullptr) const;

    tParamType m_ReturnType;
    int32_t m_Parameter;
    tDBPackage::tProgression::tQuery m_pQuery;
  };

  // The rules object, built on first use (from whichever thread comes first)
  // with the 58 variables and no awards.
  static tAchievementRules& Get();

  // Reads the awards of an XML file and appends them to those held; false
  // when the file cannot be loaded or has no root element (nothing appended).
  bool Load(const char* pFilename);
  bool Load(const TiXmlDocument& rDocument);
  // Evaluates every award for each player 0 to 3 and marks the met ones held;
  // the number newly held.  Nothing is granted to a cheat profile (every
  // profile of the development build) or while the game reports that the
  // profile changed hands.
  int32_t Process();
  int32_t Process(tDBPackage::tProgression& rProgression);
  // One rule for a player: its variable exists and the comparison holds (an
  // unknown variable is reported).
  bool IsRuleMet(const tAwardRule& rRule, int32_t Player, const tDBPackage::tProgression* pProgression = nullptr) const;

  // The variable of a name ("[NUM_FAST_ANSWERS]", "[COMPLETED_JIGSAW(4)]"),
  // or null.
  const tAwardVariable* FindVariable(const char* pName) const;
  int32_t GetNumVariables() const { return static_cast<int32_t>(m_AwardVariables.size()); }
  int32_t GetNumAwards() const { return m_NumAwards; }
  const tAward* GetAward(int32_t n) const { return n >= 0 && n < m_NumAwards ? m_pAwards[n] : nullptr; }
  // Releases every award (the variables stay).
  void Clear();

 private:
  tAchievementRules();
  ~tAchievementRules() = delete;
  void DefineAwardVariable(const char* pName, const tAwardVariable& rVariable);
  // A variable for each of its parameters, named "[%s]" or "[%s(%d)]".
  void Define(const char* pBaseName, tParamType Type, tDBPackage::tProgression::tQuery pQuery,
              std::initializer_list<int32_t> Parameters = {});

  typedef std::basic_string<char, std::char_traits<char>, tVantrelAllocator<char>> tName;
  typedef std::map<tName, tAwardVariable*, std::less<>, tVantrelAllocator<std::pair<const tName, tAwardVariable*>>>
      tVariableMap;

  int32_t m_NumAwards = 0;
  tAward* m_pAwards[MAX_AWARDS] = {};
  tVariableMap m_AwardVariables;
};
