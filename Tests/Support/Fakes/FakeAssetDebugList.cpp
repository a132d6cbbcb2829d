/*
 * Records the rows and sorts asked of a list and, in Run, calls the select function of the row a
 * test chose beforehand. The rows are static and shared, so making or clearing one list empties
 * them for all. The texts handed to tests mirror the rows and must change with them.
 */
#include "Support/Fakes/FakeAssetDebugList.h"

#include <algorithm>

#include "QFAsset/QFAssetDebugList.h"

namespace {
struct Row {
  std::string m_Text;
  tQFAssetDebugList::tSelectFn m_pSelect;
  void* m_pData;
};
std::vector<Row> s_Rows;
std::vector<std::string> s_Texts;
std::vector<FakeDebugListSort> s_Sorts;
int32_t s_Choose = -1;
}  // namespace

const std::vector<std::string>& FakeDebugList_Rows() { return s_Texts; }
const std::vector<FakeDebugListSort>& FakeDebugList_Sorts() { return s_Sorts; }
void FakeDebugList_Choose(int32_t Row) { s_Choose = Row; }
void FakeDebugList_Reset() {
  s_Rows.clear();
  s_Texts.clear();
  s_Sorts.clear();
  s_Choose = -1;
}

tQFAssetDebugList::tQFAssetDebugList() {
  s_Rows.clear();
  s_Texts.clear();
}
// The rows outlive the list, so a test can still read them afterwards.
tQFAssetDebugList::~tQFAssetDebugList() {}

tQFAssetDebugList::tRow* tQFAssetDebugList::AddRow(tCurrentFn, tSelectFn pSelectFn, void* pUserData, tQFBitmap*,
                                                   const char* pText) {
  s_Rows.push_back(Row{pText ? pText : "", pSelectFn, pUserData});
  s_Texts.push_back(pText ? pText : "");
  return nullptr;
}

void tQFAssetDebugList::Sort(int32_t FirstSort, int32_t SecondSort, bool bReverse) {
  s_Sorts.push_back(FakeDebugListSort{FirstSort, SecondSort, bReverse});
  // The keys and the reverse flag are only recorded. The order is ascending by text, and rows with
  // equal texts keep the order they were added in.
  std::stable_sort(s_Rows.begin(), s_Rows.end(), [](const Row& a, const Row& b) { return a.m_Text < b.m_Text; });
  s_Texts.clear();
  for (const Row& r : s_Rows) s_Texts.push_back(r.m_Text);
}

tQFAssetDebugList::RetType tQFAssetDebugList::Run() {
  // The choice counts rows in their sorted order; one out of range stays set for a later Run.
  if (s_Choose < 0 || s_Choose >= static_cast<int32_t>(s_Rows.size())) return RETTYPE_NONE;
  // The row is copied and the choice dropped before the call, because the select function may
  // make, clear or run a list itself, which would empty the rows under a reference.
  const Row Chosen = s_Rows[static_cast<size_t>(s_Choose)];
  s_Choose = -1;
  return Chosen.m_pSelect ? Chosen.m_pSelect(Chosen.m_pData) : RETTYPE_NONE;
}

void tQFAssetDebugList::Clear() {
  s_Rows.clear();
  s_Texts.clear();
}
