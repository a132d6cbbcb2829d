/*
 * Builds the tables, rows, cells and bound fields that table tests put together, plus a small list
 * data source that feeds them. The list is made on first use, and bound rows and fields attach to
 * that one object. Controls go into whichever asset group is current when they are constructed, so
 * the helpers set the pool's group first and return it to the test's group. The reading helpers
 * then walk the finished control tree and report rows, parameters and texts.
 */
#include "TableTestSupport.h"

#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFFourCC.h"
#include "XQMem/XQMem.h"

namespace {

typedef tQFVars::tVar V;

// The same codes name the variables in the creation list and in the setters of SetIndex, so the
// two places must agree.
const uint32_t ID_NAME = QFAsset_FourCC("NAME");
const uint32_t ID_SCORE = QFAsset_FourCC("SCOR");
const uint32_t ID_TIME = QFAsset_FourCC("TIME");

}  // namespace

tListDS::tListDS(const char* pName) : tMLDS(pName, true) {
  // CreateVarsFromList gets no count, so the TYPE_INVALID entry closes the list; a new variable
  // goes before it.
  static const tQFVars::tVarCreationItem s_Vars[] = {{V::TYPE_STRING, "Name", ID_NAME, 0},
                                                      {V::TYPE_INTEGER, "Score", ID_SCORE, 0},
                                                      {V::TYPE_FLOAT, "Time", ID_TIME, 0},
                                                      {V::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
}

int32_t tListDS::GetNumIndices(int32_t) { return m_Count; }

// Each index is recorded, even one outside the items. A test may set m_Count above the number of
// items: with two items and a count of 3, index 2 is logged but the variables keep the values
// loaded before it.
void tListDS::SetIndex(int32_t Index, tMLTableR*) {
  m_Shown.push_back(Index);
  if (Index >= 0 && Index < static_cast<int32_t>(m_Items.size())) {
    const tItem& r = m_Items[static_cast<size_t>(Index)];
    SetString(static_cast<int32_t>(ID_NAME), r.m_Name.c_str());
    SetInteger(static_cast<int32_t>(ID_SCORE), r.m_Score);
    SetFloat(static_cast<int32_t>(ID_TIME), r.m_Time);
  }
  if (m_OnIndex) m_OnIndex(Index);
}

void tListDS::SetMode(int32_t Mode) { m_Modes.push_back(Mode); }

void TableFixture::SetUp() { LayoutFixture::SetUp(); }

void TableFixture::TearDown() {
  LayoutFixture::TearDown();
  // The fixture gives up its own reference only after the base teardown, so the list still exists
  // while that runs.
  if (m_pList) m_pList->Release();
  m_pList = nullptr;
}

tListDS* TableFixture::List() {
  if (!m_pList) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    m_pList = new (XQMEM_NORMAL, __LINE__, __FILE__) tListDS("list");
  }
  return m_pList;
}

std::string TableFixture::ListVar(const char* pVar) {
  // Makes sure the list exists, since a path to it is of no use to FindVar before that.
  List();
  return GroupPath() + "/list/" + pVar;
}

tMLStyle* TableFixture::Plain() {
  if (!m_pPlain) m_pPlain = TextStyle("tplain");
  return m_pPlain;
}

// Controls are made in "<group>/ctrls" as the control fixture makes them,
// or in the screen's group.
template <class T, class... A>
T* TableFixture::Make(A... Args) {
  // m_Group stays empty until OnScreen has been called; from then on it holds the screen's group
  // for the rest of the test.
  if (m_Group.empty()) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tQFAssetPool::CreateGroup("ctrls", true);
  } else {
    tQFAssetPool::SetGroup(m_Group.c_str());
  }
  T* p = new (XQMEM_NORMAL, __LINE__, __FILE__) T(Args...);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  return p;
}

tMLBaseControl* TableFixture::OnScreen(const std::string& Name, tMLScreen** ppScreen) {
  tMLBaseControl* pRoot = MakeScreenTree(Name, ppScreen);
  m_Group = GroupPath() + "/" + Name;
  return pRoot;
}

tMLTable* TableFixture::Table(const std::string& Name, tMLBaseControl* pParent, int16_t Width) {
  tMLTable* p = Make<tMLTable>(Name.c_str(), Plain(), tMLBaseControl::TABLE);
  p->SetWidth(Width);
  if (pParent) p->AddControlInside(pParent);
  return p;
}

tMLTableR* TableFixture::Row(const std::string& Name, tMLBaseControl* pParent, bool Bound) {
  tMLTableR* p = Make<tMLTableR>(Name.c_str(), Plain(), tMLBaseControl::TABLER);
  if (Bound) {
    // The row gives the reference back when it goes.
    List()->IncRef();
    p->SetVariable(nullptr, List());
  }
  if (pParent) p->AddControlInside(pParent);
  return p;
}

tMLTableD* TableFixture::Cell(const std::string& Name, tMLBaseControl* pRow, int16_t Width, tMLStyle* pStyle) {
  tMLTableD* p = Make<tMLTableD>(Name.c_str(), pStyle ? pStyle : Plain());
  p->SetWidth(Width);
  if (pRow) p->AddControlInside(pRow);
  return p;
}

// The control goes into its parent first and is bound after that. FindVar hands back both the
// source and the variable from one path, and SetVariable takes the pair.
tMLBaseControl* TableFixture::Field(const std::string& Name, tMLBaseControl* pParent, const char* pVar,
                                    const char* pType, bool Sortable) {
  tMLBaseControl* p = Make<tMLBaseControl>(Name.c_str(), Plain(), tMLBaseControl::BASE, true);
  if (pParent) p->AddControlInside(pParent);
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVariable = nullptr;
  tMLBaseControl::FindVar(ListVar(pVar).c_str(), &pDS, &pVariable);
  p->SetVariable(pVariable, pDS);
  p->SetDataType(tMLBaseControl::tDataType::Find(pType));
  if (Sortable) {
    p->SetSort(true);
    if (pParent) pParent->SetSort(true);
  }
  return p;
}

std::vector<tMLTableR*> TableFixture::Rows(tMLBaseControl* pParent) {
  std::vector<tMLTableR*> Out;
  // Looks at direct children only; children that are not rows are skipped, and rows nested deeper
  // are not found.
  for (tMLBaseControl* p = pParent->GetChild(); p; p = p->GetNext())
    if (tMLTableR* pRow = dynamic_cast<tMLTableR*>(p)) Out.push_back(pRow);
  return Out;
}

std::vector<int32_t> TableFixture::Params(tMLBaseControl* pParent) {
  std::vector<int32_t> Out;
  for (tMLTableR* p : Rows(pParent)) Out.push_back(p->GetSelectFnParam());
  return Out;
}

std::vector<std::string> TableFixture::Texts(tMLBaseControl* pParent, int32_t Cell) {
  std::vector<std::string> Out;
  for (tMLTableR* pRow : Rows(pParent)) {
    tMLBaseControl* pCell = pRow->GetChild();
    for (int32_t i = 0; pCell && i < Cell; ++i) pCell = pCell->GetNext();
    tMLBaseControl* pField = pCell ? pCell->GetChild() : nullptr;
    Out.push_back(pField && pField->GetText() ? pField->GetText() : "<none>");
  }
  return Out;
}

int32_t TableFixture::ShownRows(tMLBaseControl* pParent) {
  int32_t n = 0;
  for (tMLTableR* p : Rows(pParent))
    if (!p->GetColumnHidden()) ++n;
  return n;
}
