// Data sources and the library's global data source.
#include "MenuLib/MLDS.h"

#include <cstdio>

#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "QFSys/QFSys.h"

// ---------------------------------------------------------------------------
// tMLDS
// ---------------------------------------------------------------------------
tMLDS::tMLDS(const char* pName, bool Register) : tQFAssetEx(pName) {
  if (Register) RegisterAsset(pName);
}

tMLDS::~tMLDS() {}

void tMLDS::RegisterAsset(const char* pName) {
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, tQFAssetEx::TypeID, false)) {
    pExisting->DecRef();
    QFFAILL(ASSERT_FATAL, "tMLDS::RegisterAsset name already exists");
  }
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  if (!pGroup) pGroup = tQFAssetPool::GetRoot();
  const tQFAssetName Name(pName, &pGroup, true);
  (void)Name;
  if (pGroup) pGroup->InsertAsset(*this);
  IncRef();
}

void tMLDS::SetIndex(int32_t, tMLTableR*) {}

void tMLDS::SetEmpty() { ZeroVars(); }

int32_t tMLDS::GetNumIndices(int32_t) { return 0; }

void tMLDS::SetMode(int32_t) {}

tQFVars* tMLDS::GetInheritedVars() { return nullptr; }

// ---------------------------------------------------------------------------
// tMLGlobalDS
// ---------------------------------------------------------------------------
namespace {

constexpr int32_t ROWS_PER_INDEX = 2;
constexpr int32_t TEST_ARRAY[3] = {0, 1, 6};
const char* const TEST_STRING_ARRAY[3] = {"Mo", "Tu", "Su"};
constexpr uint16_t NO_FLAGS = 0;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

}  // namespace

tMLGlobalDS::tMLGlobalDS(const char* pName, bool Register) : tMLDS(pName, Register), m_NumRows(ROWS_PER_INDEX) {
  m_BuildDate[0] = 0;
  typedef tQFVars::tVar V;
  CreateVars(NUM_VARS, VAR_BYTES);
  CreateVar(0, V::TYPE_INTEGER, "NextEnabled", Id(ID_NEXT), NO_FLAGS);
  CreateVar(1, V::TYPE_INTEGER, "PrevEnabled", Id(ID_PREV), NO_FLAGS);
  CreateVar(2, V::TYPE_CONSTPSTRING, "ToolTip", Id(ID_TOOLTIP), NO_FLAGS);
  CreateVar(3, V::TYPE_INTEGER, "DispTitle", Id(ID_DISPTITLE), NO_FLAGS);
  CreateVar(4, V::TYPE_CONSTPSTRING, "Title", Id(ID_TITLE), NO_FLAGS);
  CreateVar(5, V::TYPE_CONSTPSTRING, "Message", Id(ID_MESSAGE), NO_FLAGS);
  CreateVar(6, V::TYPE_INTEGER, "DispProgressBar", Id(ID_DISPPROGRESSBAR), NO_FLAGS);
  CreateVar(7, V::TYPE_INTEGER, "Progress", Id(ID_PROGRESS), NO_FLAGS);
  CreateVar(8, V::TYPE_INTEGER, "ShortCuts", Id(ID_SHORTCUTS), NO_FLAGS);
  CreateVar(9, V::TYPE_INTEGER, "CapsLock", Id(ID_CAPSLOCK), NO_FLAGS);
  CreateVar(10, V::TYPE_INTEGER, "AllowAccents", Id(ID_ALLOWACCENTS), NO_FLAGS);
  CreateVar(11, V::TYPE_INTEGER, "Platform", Id(ID_PLATFORM), NO_FLAGS);
  CreateVar(12, V::TYPE_INTEGER, "PlatformIsPSP", Id(ID_PLATFORMISPSP), NO_FLAGS);
  CreateVar(13, V::TYPE_INTEGERARRAY, "TestArray", Id(ID_TESTARRAY), NO_FLAGS, TEST_ARRAY, 3);
  CreateVar(14, V::TYPE_CONSTPSTRINGARRAY, "TestStringArray", Id(ID_TESTSTRINGARRAY), NO_FLAGS, TEST_STRING_ARRAY,
            3);
  CreateVar(15, V::TYPE_INTEGER, "Highlighted", Id(ID_HIGHLIGHTED), NO_FLAGS);
  CreateVar(16, V::TYPE_INTEGER, "RowTest", Id(ID_ROWTEST), NO_FLAGS);
  CreateVar(17, V::TYPE_MATRIX44, "Matrix", Id(ID_MATRIX), NO_FLAGS);
  CreateVar(18, V::TYPE_CONSTPSTRING, "BuildDate", Id(ID_BUILDDATE), NO_FLAGS);
#if ORBIAN_RELEASE_BUILD
  const int32_t Wide = QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_NOTSUPPORTED) ? 1 : 0;
  CreateVar(19, V::TYPE_INTEGER, "WideScreen", Id(ID_WIDESCREEN), NO_FLAGS, &Wide);
#endif

  msmatrix Matrix = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Matrix, 10.0f, 20.0f, 0.0f);
  SetMSMatrix(Id(ID_MATRIX), &Matrix);
  for (int32_t i = 0; i < 3; ++i) {
    SetInteger(Id(ID_TESTARRAY), TEST_ARRAY[i], i);
    SetString(Id(ID_TESTSTRINGARRAY), TEST_STRING_ARRAY[i], i);
  }
  SetInteger(Id(ID_HIGHLIGHTED), 0);
  SetInteger(Id(ID_PLATFORMISPSP), 0);
  SetInteger(Id(ID_PLATFORM), PLATFORM);
  SetBuildDate();
}

tMLGlobalDS::~tMLGlobalDS() {}

int32_t tMLGlobalDS::DoGetSize() { return static_cast<int32_t>(sizeof(*this)) + GetBlockSize(); }

void tMLGlobalDS::SetIndex(int32_t Index, tMLTableR*) { SetInteger(Id(ID_ROWTEST), Index * m_NumRows); }

int32_t tMLGlobalDS::GetNumIndices(int32_t Count) {
  m_NumRows = Count;
  return Count;
}

void tMLGlobalDS::SetMode(int32_t Mode) { m_NumRows = Mode; }

void tMLGlobalDS::SetShortcuts(bool bShortcuts) {
  SetInteger(Id(ID_SHORTCUTS), (bShortcuts || tMenuLib::GetUserShortCutsVisible()) ? 1 : 0);
}

void tMLGlobalDS::SetNextPrev(bool bNext, bool bPrev) {
  SetInteger(Id(ID_NEXT), bNext ? 1 : 0);
  SetInteger(Id(ID_PREV), bPrev ? 1 : 0);
  SetShortcuts(bNext || bPrev);
}

void tMLGlobalDS::SetBuildDate() {
  std::snprintf(m_BuildDate, sizeof(m_BuildDate), "%s %s", __DATE__, __TIME__);
  SetString(Id(ID_BUILDDATE), m_BuildDate);
}
