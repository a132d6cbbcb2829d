// The asset browser's frame: opening and closing, the main list, the heaps'
// claim breakdowns and dumps, the sound test and the gesture recorder.  The
// asset, chunk and variable pages are in QFAssetDebugPages.cpp.
#include "QFAsset/QFAssetDebug.h"

#include <cstdio>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFAssetRemote.h"
#include "QFAsset/Shared/QFAssetDebugInternal.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInput.h"
#include "QFMaterial/QFMaterial.h"
#include "QFScreen/QFScreen.h"
#include "QFSnd/QFSnd.h"
#include "XQMem/Shared/XQMemHeap.h"
#include "XQMem/XQMem.h"
#if !ORBIAN_RELEASE_BUILD
#include "QFProfile/QFProfile.h"
#endif

using tRet = tQFAssetDebugList::RetType;

// Runs the asset browser as nested pages. Display saves the input mapping, the screen's clear
// settings and the current group, runs the main list until it ends, then puts them back. A row's
// select function usually builds and runs a list of its own, and the code it returns tells the
// list above whether to go on, run the row again or close. Initialise loads the icons and finds
// the groups that the pages draw on. Highlighting some rows changes the current heap, which the
// constructor saves and the destructor restores.
tQFBitmap* tQFAssetDebug::m_pGroupGfx = nullptr;
tQFAssetGroup* tQFAssetDebug::m_pDebugAssetGroup = nullptr;
tQFAssetGroup* tQFAssetDebug::m_pVantrelGroup = nullptr;
bool tQFAssetDebug::m_Running = false;
// Heap that was current when the browser object was made. It is static, so all browser objects
// share the one slot.
int32_t tQFAssetDebug::m_CurrentHeap = 0;
tQFAssetBlock* tQFAssetDebug::s_pDebugAssetBlock = nullptr;
tQFAssetBlock* tQFAssetDebug::s_pAssertAssetBlock = nullptr;
tQFAssetEx* tQFAssetDebug::s_pAssetEx = nullptr;
tQFAssetDebug::tGestureRecordOptions tQFAssetDebug::g_GestureRecordOptions = {false, {true, true, true}};

namespace {

constexpr uint32_t BROWSER_CLEAR_COLOUR = 0x6000;
constexpr uint32_t CLEAR_ALL = 15;

// A package read into a block of its own in the current group.
tQFAssetBlock* LoadIntoBlock(const char* pPath) {
  // A failed claim gives null and nothing is loaded. Initialise keeps a block once it has one and
  // does not load that package again.
  tQFAssetBlock* pBlock = new (XQMEM_NORMAL, __LINE__, "QFAssetDebug.cpp") tQFAssetBlock;
  if (pBlock) tQFAssetPool::Load(pPath, pBlock, false);
  return pBlock;
}

// Depth first: a group's children before its own assets.
void EndAssetBrowserIn(tQFAssetGroup* pGroup) {
  for (tQFAssetGroup* pChild = pGroup->GetChild(); pChild; pChild = pChild->GetNext()) EndAssetBrowserIn(pChild);
  tQFAssetIteratorBase Assets(pGroup, false);
  while (tQFAsset* pAsset = Assets.GetNext()) pAsset->EndAssetBrowser();
}

// ---------------------------------------------------------------------------
// Heaps
// ---------------------------------------------------------------------------
tXQMem_Heap* HeapOf(void* pUserData) {
  // The user data is the heap's index cast to a pointer, not an address, so it must not be
  // dereferenced.
  return tXQMem::GetHeap(XQMem_Heap(static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserData))));
}

// Used as a row's current function: the list calls it in each frame the row is highlighted, so
// moving the cursor there is enough to change the heap.
void MakeHeapCurrent(void* pUserData) {
  tXQMem::SetCurrentHeap(static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserData)));
}
void MakeHeap0Current(void*) { tXQMem::SetCurrentHeap(0); }

tRet MemoryDebugOptions(void*) {
  tXQMem::GetHeap(XQMEM_NORMAL)->Debug();
  return tQFAssetDebugList::RETTYPE_QUIT;
}

// The user data picks the action, not a heap: 0 dumps the claims, 1 dumps the unmarked ones and 2
// marks the present ones. Marking first and dumping with 1 later leaves out the claims that were
// already there. The heap is 0 in all three cases.
tRet DumpClaims(void* pUserData) {
  const intptr_t What = reinterpret_cast<intptr_t>(pUserData);
  tXQMem_Heap* pHeap = tXQMem::GetHeap(XQMem_Heap(0));
  if (What == 2) {
    pHeap->Mark(true);
  } else {
    QFAssetDebug_ShowNotice("Please wait, dumping claims to tty...");
    pHeap->DumpClaimList(What == 1);
  }
  return tQFAssetDebugList::RETTYPE_QUIT;
}

tRet TreePage(void* pUserData);

// A node with children is a folder and opens its own page; a leaf has no select function and shows
// its largest claim and its line instead. Rows keep a pointer to their node, so the tree must
// outlive the page.
void AddTreeRows(tQFAssetDebugList& rList, tXQMem_TreeSize* pParent) {
  char Text[96], Avg[32], Max[32];
  for (tXQMem_TreeSize* p = pParent->m_pChild; p; p = p->m_pNext) {
    const bool bFolder = p->m_pChild != nullptr;
    char Name[64];
    // Printed by length, so the name needs no terminator. A negative precision would mean no limit
    // to printf, hence the clamp to 0. Names are cut at 63 characters.
    std::snprintf(Name, sizeof Name, "%.*s", p->m_Length > 0 ? static_cast<int>(p->m_Length) : 0,
                  p->m_pName ? p->m_pName : "");
    tQFAssetDebugList::tRow* pRow =
        rList.AddRow(nullptr, bFolder ? TreePage : nullptr, p, bFolder ? tQFAssetDebug::m_pGroupGfx : nullptr, Name);
    if (!pRow) return;
    tQFAssetDebug::FormatSize(Text, sizeof Text, p->m_Size);
    pRow->SetString(1, Text);
    // Without claims the average is 0, which avoids a division by zero. A node of 10000 bytes in 4
    // claims shows 9.77 KB and an average of 2500 B.
    tQFAssetDebug::FormatSize(Avg, sizeof Avg, p->m_NumClaims > 0 ? p->m_Size / p->m_NumClaims : 0);
    if (bFolder) {
      std::snprintf(Text, sizeof Text, "%d (Avg %s)", static_cast<int>(p->m_NumClaims), Avg);
    } else {
      tQFAssetDebug::FormatSize(Max, sizeof Max, p->m_MaxClaimSize);
      std::snprintf(Text, sizeof Text, "%d (Avg %s, Max %s)", static_cast<int>(p->m_NumClaims), Avg, Max);
      char Line[24];
      std::snprintf(Line, sizeof Line, "Line %d", static_cast<int>(p->m_ID));
      pRow->SetString(3, Line);
    }
    pRow->SetString(2, Text);
  }
  // By icon, then by name. A leaf's icon is null and sorts last, so folders come first once their
  // icon is loaded.
  rList.Sort(-1, 0, false);
}

tRet TreePage(void* pUserData) {
  tQFAssetDebugList List;
  AddTreeRows(List, static_cast<tXQMem_TreeSize*>(pUserData));
  return List.Run();
}

// Backing out of the root page only opens it again; a quit from any depth ends the loop. The
// previous heap is put back before returning.
tRet MemoryBreakdown(void* pUserData) {
  const int32_t Previous = tXQMem::GetCurrentHeap();
  MakeHeapCurrent(pUserData);
  QFAssetDebug_ShowNotice("Please wait, calculating sizes...");
  tXQMem_Heap* pHeap = HeapOf(pUserData);
  pHeap->CheckIntegrity(true, XQMem_Heap(static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserData))));
  tXQMem_TreeSize* pRoot = pHeap->CalcTreeBreakdown(false);
  // A tree without claims has no page to show.
  while (pRoot && pRoot->m_pChild && TreePage(pRoot) != tQFAssetDebugList::RETTYPE_QUIT) {
  }
  tXQMem::SetCurrentHeap(Previous);
  return tQFAssetDebugList::RETTYPE_QUIT;
}

// ---------------------------------------------------------------------------
// Sound test and gestures
// ---------------------------------------------------------------------------
tRet SoundTest(void* pUserData) { return static_cast<tRet>(tQFSnd::Get()->Debug(pUserData)); }

tRet ToggleGestureOption(void* pUserData) {
  *static_cast<bool*>(pUserData) = !*static_cast<bool*>(pUserData);
  // Leaves the page, which is then made again with the new texts.
  return tQFAssetDebugList::RETTYPE_UPDATEBACK;
}

// A toggle's UPDATEBACK leaves Run as UPDATE, so the loop builds the list again. Backing out
// leaves it as NONE, and the recorder's page goes on.
tRet GestureOptions(void*) {
  tQFAssetDebug::tGestureRecordOptions& o = tQFAssetDebug::g_GestureRecordOptions;
  tRet Result = tQFAssetDebugList::RETTYPE_UPDATE;
  while (Result == tQFAssetDebugList::RETTYPE_UPDATE) {
    tQFAssetDebugList List;
    struct {
      const char* m_pFormat;
      bool* m_pValue;
    } const Rows[] = {{"Averaging Mode:\t%s", &o.AverageMode},
                      {"X Axis:\t\t\t%s", &o.AxisEnabled[0]},
                      {"Y Axis:\t\t\t%s", &o.AxisEnabled[1]},
                      {"Z Axis:\t\t\t%s", &o.AxisEnabled[2]}};
    for (const auto& r : Rows) {
      char Text[48];
      std::snprintf(Text, sizeof Text, r.m_pFormat, *r.m_pValue ? "ON" : "OFF");
      List.AddRow(nullptr, ToggleGestureOption, r.m_pValue, nullptr, Text);
    }
    Result = List.Run();
  }
  return Result;
}

// Recorded samples give QUIT, which closes the browser. A missing recorder or an empty recording
// gives BACK, after which the recorder's page is made again.
tRet BeginRecording(void*) {
  tMSInput* pInput = tMSInput::Get();
  tMSInputGestureRecorder* pRecorder = pInput ? pInput->GetGestureRecorder(0) : nullptr;
  if (!pRecorder) return tQFAssetDebugList::RETTYPE_BACK;
  const tQFAssetDebug::tGestureRecordOptions& o = tQFAssetDebug::g_GestureRecordOptions;
  pRecorder->RecordGesture(o.AverageMode, o.AxisEnabled[0], o.AxisEnabled[1], o.AxisEnabled[2]);
  return pRecorder->m_TotalSamplesRecorded > 0 ? tQFAssetDebugList::RETTYPE_QUIT : tQFAssetDebugList::RETTYPE_BACK;
}

// The options return to their defaults at each opening. Backing out gives NONE here and makes the
// page again; it takes QUIT to leave.
tRet GestureRecorder(void*) {
  tQFAssetDebug::g_GestureRecordOptions = {false, {true, true, true}};
  tRet Result = tQFAssetDebugList::RETTYPE_NONE;
  while (Result != tQFAssetDebugList::RETTYPE_QUIT) {
    tQFAssetDebugList List;
    List.AddRow(nullptr, BeginRecording, nullptr, nullptr, "Begin Recording");
    List.AddRow(nullptr, GestureOptions, nullptr, nullptr, "Options");
    Result = List.Run();
  }
  return Result;
}

// ---------------------------------------------------------------------------
// The main list
// ---------------------------------------------------------------------------
tRet RunMainList() {
  tQFAssetDebugList List;
  List.AddRow(nullptr, QFAssetDebug_DisplayAssets, nullptr, nullptr, "Display Assets");
  List.AddRow(nullptr, MemoryDebugOptions, nullptr, nullptr, "Memory Debug Options");
  List.AddRow(MakeHeapCurrent, MemoryBreakdown, reinterpret_cast<void*>(intptr_t{0}), nullptr,
              "Memory Breakdown (Heap 0)");
#if ORBIAN_RELEASE_BUILD
  List.AddRow(MakeHeapCurrent, MemoryBreakdown, reinterpret_cast<void*>(intptr_t{3}), nullptr,
              "Memory Breakdown (Audio Heap 1 3.25Meg)");
#endif
  List.AddRow(MakeHeapCurrent, MemoryBreakdown, reinterpret_cast<void*>(intptr_t{1}), nullptr,
              "Memory Breakdown (Heap 1)");
  List.AddRow(MakeHeap0Current, DumpClaims, reinterpret_cast<void*>(intptr_t{0}), nullptr, "Dump Claim List");
  List.AddRow(MakeHeap0Current, DumpClaims, reinterpret_cast<void*>(intptr_t{1}), nullptr,
              "Dump Claim List (Unmarked Only)");
  List.AddRow(MakeHeap0Current, DumpClaims, reinterpret_cast<void*>(intptr_t{2}), nullptr,
              "Mark all current claims");
  List.AddRow(nullptr, SoundTest, nullptr, nullptr, "Sound Test");
  List.AddRow(nullptr, GestureRecorder, nullptr, nullptr, "Gesture Recorder");
  return List.Run();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------
tQFBitmap* QFAssetDebug_FindIcon(const char* pName, const char* pFallback) {
  // Before Initialise has made the icon group there are no icons, and rows are drawn without one.
  // A null name is passed over, so pFallback is optional.
  tQFAssetGroup* pGroup = tQFAssetDebug::m_pDebugAssetGroup;
  if (!pGroup) return nullptr;
  for (const char* p : {pName, pFallback}) {
    if (!p) continue;
    tQFAsset* pAsset = pGroup->FindAsset(tQFAssetName(p), tQFBitmap::TypeID);
    if (!pAsset) continue;
    // The icon package keeps its own reference.
    pAsset->DecRef();
    return static_cast<tQFBitmap*>(pAsset);
  }
  return nullptr;
}

// Call it before the slow work it announces: the frame is finished here, and no other is drawn
// until the caller is done.
void QFAssetDebug_ShowNotice(const char* pText) {
  tQF2DBox Zone;
  QF2D_GetSafeZone(&Zone);
  const float w = QFFont_GetWidth(nullptr, pText, nullptr);
  const float h = QFFont_GetHeight(nullptr, true);
  QFFont_DrawString((Zone.TopLeft.X + Zone.BotRight.X - w) / 2.0f, (Zone.TopLeft.Y + Zone.BotRight.Y - h) / 2.0f,
                    "%s", pText);
  QFScreen_Ready();
}

// ---------------------------------------------------------------------------
// The browser
// ---------------------------------------------------------------------------
void tQFAssetDebug::Initialise() {
  // The order matters: the icon lookup searches this group, and can find the Group icon only after
  // the package is loaded. The current group is set to the root at the end, whatever the steps
  // before left it as.
  m_pDebugAssetGroup = tQFAssetPool::CreateGroup("//Vantrel/DebugAsset", true);
  if (!s_pDebugAssetBlock) s_pDebugAssetBlock = LoadIntoBlock("Vantrel/DebugAsset");
  if (!s_pAssertAssetBlock) s_pAssertAssetBlock = LoadIntoBlock("Vantrel/Assert");
  m_pGroupGfx = QFAssetDebug_FindIcon("Group", nullptr);
  m_pVantrelGroup = tQFAssetPool::GetGroup("//Vantrel");
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetRemote::Initialise();
}

tQFAssetDebug::tQFAssetDebug() : m_pParentDir(tQFAssetPool::GetRoot()) { m_CurrentHeap = tXQMem::GetCurrentHeap(); }

// Tells every asset under the root that browsing has ended, then undoes the heap changes made by
// highlighted rows.
tQFAssetDebug::~tQFAssetDebug() {
  EndAssetBrowserIn(tQFAssetPool::GetRoot());
  tXQMem::SetCurrentHeap(m_CurrentHeap);
}

// Does nothing if the browser is already up, or without input or a user 0, whom the lists read
// without a test of their own. These tests come before m_Running is set, so an early return leaves
// nothing to undo.
void tQFAssetDebug::Display() {
  if (m_Running || !QFInput_IsCreated()) return;
  tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0);
  tQFInput::tPort* pPort = tQFInput::Get()->GetPort(0);
  if (!pUser) return;
  m_Running = true;
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  // A copy rather than the pointer, since the user's mapping is replaced next and this one must be
  // put back at the end.
  const tQFInput::tMappingArray Mapping = *pUser->GetMapping();
  if (pPort) pUser->SetMapping(pPort->GetDefaultMapping());
  const uint32_t Colour = QFScreen_GetColour();
  const uint32_t Flags = QFScreen_GetClearFlags();
  // The old colour and flags are read before this call because it replaces them.
  QFScreen_Clear(BROWSER_CLEAR_COLOUR, CLEAR_ALL, CLEAR_ALL);
#if !ORBIAN_RELEASE_BUILD
  const int32_t Timers = QFProfile_GetTimers();
  QFProfile_DisplayTimers(0);
#endif

  // The result is not needed: backing out of the main list and a quit from a page below both end
  // the browser.
  RunMainList();

  QFScreen_Clear(Colour, Flags, CLEAR_ALL);
#if !ORBIAN_RELEASE_BUILD
  QFProfile_DisplayTimers(Timers);
#endif
  tQFMaterial::ReleasePreview();
  pUser->SetMapping(Mapping);
  if (pGroup) tQFAssetPool::SetGroup(pGroup);
  m_Running = false;
}
