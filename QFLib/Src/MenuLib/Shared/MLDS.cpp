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
  // Without Register the source is not put into the pool and takes no extra reference.
  if (Register) RegisterAsset(pName);
}

tMLDS::~tMLDS() {}

// Puts the source into a group of the asset pool under pName. The lookup beforehand only detects a
// duplicate name, so the reference it yields goes straight back.
void tMLDS::RegisterAsset(const char* pName) {
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, tQFAssetEx::TypeID, false)) {
    pExisting->DecRef();
    QFFAILL(ASSERT_FATAL, "tMLDS::RegisterAsset name already exists");
  }
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  if (!pGroup) pGroup = tQFAssetPool::GetRoot();
  // Built only for its effect on pGroup, which is passed by address and may be changed to suit the
  // name. It must therefore come before the insertion.
  const tQFAssetName Name(pName, &pGroup, true);
  (void)Name;
  if (pGroup) pGroup->InsertAsset(*this);
  // A registered source thus carries one reference more than an unregistered one.
  IncRef();
}

// The base source has no rows, so selecting an index or a mode does nothing and the number of
// indices is 0. tMLGlobalDS supplies its own versions.
void tMLDS::SetIndex(int32_t, tMLTableR*) {}

void tMLDS::SetEmpty() { ZeroVars(); }

int32_t tMLDS::GetNumIndices(int32_t) { return 0; }

void tMLDS::SetMode(int32_t) {}

tQFVars* tMLDS::GetInheritedVars() { return nullptr; }

// ---------------------------------------------------------------------------
// tMLGlobalDS
// ---------------------------------------------------------------------------
namespace {

// Starting value of m_NumRows, the factor SetIndex multiplies by.
constexpr int32_t ROWS_PER_INDEX = 2;
constexpr int32_t TEST_ARRAY_SIZE = 3;
constexpr int32_t TEST_ARRAY[TEST_ARRAY_SIZE] = {0, 1, 6};
// Parallel to TEST_ARRAY: the same index gives 0 with "Mo", 1 with "Tu" and 6 with "Su".
const char* const TEST_STRING_ARRAY[TEST_ARRAY_SIZE] = {"Mo", "Tu", "Su"};
constexpr uint16_t NO_FLAGS = 0;

// The variable calls take signed IDs. The cast is used for creation and access alike, so both
// sides see the same value.
int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The global data source's variables in creation order (the index is the
// row), with the element count of the arrays.
struct tGlobalVar {
  tQFVars::tVar::tType m_Type;
  const char* m_pName;
  uint32_t m_ID;
  // 0 for a single value.
  int32_t m_ArraySize;
};
typedef tQFVars::tVar V;
// The position in this table is the index given to CreateVar. WideScreen stands last, so leaving
// it out does not shift the other variables.
constexpr tGlobalVar s_GlobalVars[] = {
    {V::TYPE_INTEGER, "NextEnabled", tMLGlobalDS::ID_NEXT, 0},
    {V::TYPE_INTEGER, "PrevEnabled", tMLGlobalDS::ID_PREV, 0},
    {V::TYPE_CONSTPSTRING, "ToolTip", tMLGlobalDS::ID_TOOLTIP, 0},
    {V::TYPE_INTEGER, "DispTitle", tMLGlobalDS::ID_DISPTITLE, 0},
    {V::TYPE_CONSTPSTRING, "Title", tMLGlobalDS::ID_TITLE, 0},
    {V::TYPE_CONSTPSTRING, "Message", tMLGlobalDS::ID_MESSAGE, 0},
    {V::TYPE_INTEGER, "DispProgressBar", tMLGlobalDS::ID_DISPPROGRESSBAR, 0},
    {V::TYPE_INTEGER, "Progress", tMLGlobalDS::ID_PROGRESS, 0},
    {V::TYPE_INTEGER, "ShortCuts", tMLGlobalDS::ID_SHORTCUTS, 0},
    {V::TYPE_INTEGER, "CapsLock", tMLGlobalDS::ID_CAPSLOCK, 0},
    {V::TYPE_INTEGER, "AllowAccents", tMLGlobalDS::ID_ALLOWACCENTS, 0},
    {V::TYPE_INTEGER, "Platform", tMLGlobalDS::ID_PLATFORM, 0},
    {V::TYPE_INTEGER, "PlatformIsPSP", tMLGlobalDS::ID_PLATFORMISPSP, 0},
    {V::TYPE_INTEGERARRAY, "TestArray", tMLGlobalDS::ID_TESTARRAY, TEST_ARRAY_SIZE},
    {V::TYPE_CONSTPSTRINGARRAY, "TestStringArray", tMLGlobalDS::ID_TESTSTRINGARRAY, TEST_ARRAY_SIZE},
    {V::TYPE_INTEGER, "Highlighted", tMLGlobalDS::ID_HIGHLIGHTED, 0},
    {V::TYPE_INTEGER, "RowTest", tMLGlobalDS::ID_ROWTEST, 0},
    {V::TYPE_MATRIX44, "Matrix", tMLGlobalDS::ID_MATRIX, 0},
    {V::TYPE_CONSTPSTRING, "BuildDate", tMLGlobalDS::ID_BUILDDATE, 0},
#if ORBIAN_RELEASE_BUILD
    {V::TYPE_INTEGER, "WideScreen", tMLGlobalDS::ID_WIDESCREEN, 0},
#endif
};
// The table has 19 rows, or 20 with WideScreen, and NUM_VARS must follow that same condition.
static_assert(sizeof(s_GlobalVars) / sizeof(s_GlobalVars[0]) == tMLGlobalDS::NUM_VARS,
              "the set is made with room for exactly these variables");

}  // namespace

tMLGlobalDS::tMLGlobalDS(const char* pName, bool Register) : tMLDS(pName, Register), m_NumRows(ROWS_PER_INDEX) {
  m_BuildDate[0] = 0;
  // The set must exist before variables are created in it, and each variable before its value is
  // set below.
  CreateVars(NUM_VARS, VAR_BYTES);
  for (int32_t i = 0; i < NUM_VARS; ++i) {
    const tGlobalVar& r = s_GlobalVars[i];
    CreateVar(i, r.m_Type, r.m_pName, Id(r.m_ID), NO_FLAGS, nullptr, r.m_ArraySize);
  }
#if ORBIAN_RELEASE_BUILD
  // Fixed at construction: 1 on a console set to a wide picture.
  SetInteger(Id(ID_WIDESCREEN), QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_NOTSUPPORTED) ? 1 : 0);
#endif

  msmatrix Matrix = *QFMatrix_GetUnity();
  QFMatrix_CreateIT(&Matrix, 10.0f, 20.0f, 0.0f);
  SetMSMatrix(Id(ID_MATRIX), &Matrix);
  for (int32_t i = 0; i < TEST_ARRAY_SIZE; ++i) {
    SetInteger(Id(ID_TESTARRAY), TEST_ARRAY[i], i);
    SetString(Id(ID_TESTSTRINGARRAY), TEST_STRING_ARRAY[i], i);
  }
  SetInteger(Id(ID_HIGHLIGHTED), 0);
  SetInteger(Id(ID_PLATFORMISPSP), 0);
  SetInteger(Id(ID_PLATFORM), PLATFORM);
  SetBuildDate();
}

tMLGlobalDS::~tMLGlobalDS() {}

// The object itself plus the separately counted block of the variables.
int32_t tMLGlobalDS::DoGetSize() { return static_cast<int32_t>(sizeof(*this)) + GetBlockSize(); }

// RowTest shows the first row of the chosen index: index 3 with 2 rows per index gives 6.
void tMLGlobalDS::SetIndex(int32_t Index, tMLTableR*) { SetInteger(Id(ID_ROWTEST), Index * m_NumRows); }

// Not a mere query: Count is kept as the new factor for SetIndex and returned unchanged. After a
// Count of 5, index 3 gives row 15.
int32_t tMLGlobalDS::GetNumIndices(int32_t Count) {
  m_NumRows = Count;
  return Count;
}

// Overwrites the same factor as GetNumIndices, so whichever ran last decides.
void tMLGlobalDS::SetMode(int32_t Mode) { m_NumRows = Mode; }

// The user's setting wins over a false argument, so passing false does not always hide the
// shortcuts.
void tMLGlobalDS::SetShortcuts(bool bShortcuts) {
  SetInteger(Id(ID_SHORTCUTS), (bShortcuts || tMenuLib::GetUserShortCutsVisible()) ? 1 : 0);
}

void tMLGlobalDS::SetNextPrev(bool bNext, bool bPrev) {
  SetInteger(Id(ID_NEXT), bNext ? 1 : 0);
  SetInteger(Id(ID_PREV), bPrev ? 1 : 0);
  // One available direction is enough to ask for the shortcuts.
  SetShortcuts(bNext || bPrev);
}

void tMLGlobalDS::SetBuildDate() {
  // The compiler fills in both macros when it translates this file, so the text changes only when
  // this file is recompiled.
  std::snprintf(m_BuildDate, sizeof(m_BuildDate), "%s %s", __DATE__, __TIME__);
  SetString(Id(ID_BUILDDATE), m_BuildDate);
}
