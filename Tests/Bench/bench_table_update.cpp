// The cost of a table's text update against its references measured in the
// same run (prints; not a test): a table whose template row of four
// data-typed cells ("string", "integer", "qffrac", "integer") is bound to a
// source of 500 items.
//   - The steady refresh (an unchanged count: every row set to its item and
//     its cells updated) against the plain refresh of the same 2,000 bound
//     controls in 500 plain rows without a table, each row after its item
//     is set (target: at most 1.5x).
//   - The growth from 0 to 500 rows against 500 Copy calls of the template
//     row (target: at most 1.3x).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFFourCC.h"
#include "QFCursor/QFCursor.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t ITEMS = 500;
constexpr int32_t RUNS = 15;
const uint32_t ID_NAME = QFAsset_FourCC("NAME");
const uint32_t ID_SCORE = QFAsset_FourCC("SCOR");
const uint32_t ID_TIME = QFAsset_FourCC("TIME");
const uint32_t ID_RANK = QFAsset_FourCC("RANK");

// 500 players: a name, a score, a time and a rank.
class tPlayersDS : public tMLDS {
 public:
  tPlayersDS() : tMLDS("//Bench/Players", true) {
    static const tQFVars::tVarCreationItem s_Vars[] = {{tQFVars::tVar::TYPE_STRING, "Name", ID_NAME, 0},
                                                        {tQFVars::tVar::TYPE_INTEGER, "Score", ID_SCORE, 0},
                                                        {tQFVars::tVar::TYPE_FLOAT, "Time", ID_TIME, 0},
                                                        {tQFVars::tVar::TYPE_INTEGER, "Rank", ID_RANK, 0},
                                                        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
  int32_t GetNumIndices(int32_t) override { return m_Count; }
  void SetIndex(int32_t Index, tMLTableR*) override {
    char Name[32];
    std::snprintf(Name, sizeof(Name), "Player %03d", static_cast<int>(Index));
    SetString(static_cast<int32_t>(ID_NAME), Name);
    SetInteger(static_cast<int32_t>(ID_SCORE), Index * 37 % 1000);
    SetFloat(static_cast<int32_t>(ID_TIME), static_cast<float>(Index) * 0.25f);
    SetInteger(static_cast<int32_t>(ID_RANK), Index + 1);
  }
  int32_t m_Count = ITEMS;
};

const char* const VARS[4] = {"//Bench/Players/Name", "//Bench/Players/Score", "//Bench/Players/Time",
                             "//Bench/Players/Rank"};
const char* const TYPES[4] = {"string", "integer", "qffrac", "integer"};

void Bind(tMLBaseControl* p, int32_t Field) {
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVar = nullptr;
  tMLBaseControl::FindVar(VARS[Field], &pDS, &pVar);
  p->SetVariable(pVar, pDS);
  p->SetDataType(tMLBaseControl::tDataType::Find(TYPES[Field]));
}

}  // namespace

int main(int argc, char** argv) {
  bool bGL = false;
  const std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  static tQFCursorI s_Cursor;
  tQFCursor::SetCursor(&s_Cursor, false);
  tMenuLib::Get()->Initialise(nullptr, true);
  tQFAssetPool::CreateGroup("//Bench", true);
  tPlayersDS* pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tPlayersDS();
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("//Bench/SCell", "", true, 1, 60);

  // The table and its template.
  tQFAssetPool::CreateGroup("//Bench/Table", true);
  tMLTable* pTable = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable("table", pStyle, tMLBaseControl::TABLE);
  tMLTableR* pTemplate = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableR("row", pStyle, tMLBaseControl::TABLER);
  pDS->IncRef();
  pTemplate->SetVariable(nullptr, pDS);
  pTemplate->AddControlInside(pTable);
  for (int32_t Field = 0; Field < 4; ++Field) {
    tMLTableD* pCell = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(("cell" + std::to_string(Field)).c_str(), pStyle);
    Bind(pCell, Field);
    pCell->AddControlInside(pTemplate);
  }

  // The same 2,000 bound controls in plain rows.
  tQFAssetPool::CreateGroup("//Bench/Plain", true);
  tMLBaseControl* pPlain = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("plain", pStyle, tMLBaseControl::BOX, true);
  for (int32_t Row = 0; Row < ITEMS; ++Row) {
    tMLBaseControl* pRow = new (XQMEM_NORMAL, __LINE__, __FILE__)
        tMLBaseControl(("prow" + std::to_string(Row)).c_str(), pStyle, tMLBaseControl::BOX, true);
    pRow->AddControlInside(pPlain);
    for (int32_t Field = 0; Field < 4; ++Field) {
      tMLBaseControl* pCell = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(
          ("pcell" + std::to_string(Row) + "_" + std::to_string(Field)).c_str(), pStyle, tMLBaseControl::TEXT, true);
      Bind(pCell, Field);
      pCell->AddControlInside(pRow);
    }
  }

  pTable->SetTextFromData(true);
  const auto [Steady, Plain] = MediansInTurn(
      RUNS,
      [&] {
        const tClock::time_point Start = tClock::now();
        pTable->SetTextFromData(true);
        return Seconds(Start);
      },
      [&] {
        // Each plain row shows its own item, as each table row does.
        const tClock::time_point Start = tClock::now();
        int32_t Row = 0;
        for (tMLBaseControl* p = pPlain->GetChild(); p; p = p->GetNext()) {
          pDS->SetIndex(Row++, nullptr);
          p->SetTextFromData(true);
        }
        return Seconds(Start);
      });
  std::printf("table refresh: %d rows of 4 data-typed cells, unchanged count %.3f ms, the same %d controls in plain "
              "rows %.3f ms (medians of %d in turn): %.2fx (target: at most 1.5x)\n",
              ITEMS, Steady * 1000.0, ITEMS * 4, Plain * 1000.0, RUNS, Steady / Plain);

  std::vector<tMLBaseControl*> Copies;
  const auto [Growth, Copying] = MediansInTurn(
      RUNS,
      [&] {
        pDS->m_Count = 0;
        pTable->SetTextFromData(true);
        pDS->m_Count = ITEMS;
        const tClock::time_point Start = tClock::now();
        pTable->SetTextFromData(true);
        return Seconds(Start);
      },
      [&] {
        const tClock::time_point Start = tClock::now();
        char Postfix[32];
        for (int32_t k = 1; k <= ITEMS; ++k) {
          std::snprintf(Postfix, sizeof(Postfix), "[c:%d]", static_cast<int>(k));
          Copies.push_back(pTemplate->Copy("", Postfix, true, nullptr));
        }
        const double Time = Seconds(Start);
        for (tMLBaseControl* p : Copies)
          if (p) p->ReleaseWithChildren();
        Copies.clear();
        return Time;
      });
  std::printf("table growth: 0 to %d rows %.3f ms, %d Copy calls of the template row %.3f ms (medians of %d in "
              "turn): %.2fx (target: at most 1.3x)\n",
              ITEMS, Growth * 1000.0, ITEMS, Copying * 1000.0, RUNS, Growth / Copying);

  pTable->ReleaseResources();
  pTable->ReleaseWithChildren();
  pPlain->ReleaseWithChildren();
  pStyle->Release();
  pDS->Release();
  return 0;
}
