// The asset browser's pages: groups, an asset's actions, its chunks and its
// variables, each with the detail pane of the highlighted row.
#include <cstdio>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetDebugInternal.h"
#include "QFFont/QFFont.h"
#include "QFMaths/QFMaths.h"
#include "XQMem/XQMem.h"

using tRet = tQFAssetDebugList::RetType;
using tVar = tQFVars::tVar;

namespace {

// Walks from the root group down to single assets, chunks and variables. Each page fills a list
// with rows whose user data is a raw pointer to the object shown, and runs it. Selecting a row
// opens the next page or changes the object, while the pane functions redraw its details in each
// frame. When an asset is freed, return codes close the pages that still point at it and have the
// group's page made again. The variable pages share s_pAssetEx, which BrowseVariables sets before
// they open.
constexpr int32_t PATH_LENGTH = 256;
constexpr size_t TEST_BUFFER_BYTES = 256;

// The pane's drawing position: its top left corner moved by the pan offsets.
void PaneOrigin(float& rX, float& rY) {
  // Relies on DrawList having narrowed the clip zone to the pane, so it belongs in functions
  // called for the highlighted row.
  const tQF2DBox* pClip = QF2D_GetClipZone();
  rX = pClip->TopLeft.X + 4.0f + tQFAssetDebug::m_XOffset;
  rY = pClip->TopLeft.Y + 4.0f + tQFAssetDebug::m_YOffset;
}

// pDest must hold PATH_LENGTH bytes. A null group gives an empty path.
void GroupPath(char* pDest, const tQFAssetGroup* pGroup) {
  pDest[0] = 0;
  if (pGroup) pGroup->GetPath(pDest, PATH_LENGTH, nullptr);
}

bool InsideVantrel(const tQFAsset* pAsset) {
  // Climbs from the asset's own group to the root, so assets directly in the group and at any
  // depth below it count. With no such group loaded nothing matches.
  for (const tQFAssetGroup* g = pAsset->GetGroup(); g; g = g->GetParent())
    if (g == tQFAssetDebug::m_pVantrelGroup) return true;
  return false;
}

// "group path" and "name" of a related asset, empty when there is none.
void RefLine(const char* pLabel, const tQFAsset* pAsset, float X, float& rY) {
  // Draws one line and moves rY below it. Without an asset only the label appears.
  char Path[PATH_LENGTH];
  GroupPath(Path, pAsset ? pAsset->GetGroup() : nullptr);
  rY = QFFont_DrawString(X, rY, "%s%s%s", pLabel, Path, pAsset ? pAsset->GetName() : "");
}

// ---------------------------------------------------------------------------
// Variables
// ---------------------------------------------------------------------------
const char* const TYPE_NAMES[] = {"Invalid",  "String",   "Integer",  "Float",    "Vector2", "Vector3",
                                  "Vector4",  "Matrix22", "Matrix33", "Matrix43", "Matrix44", "Data"};

// Every variable of the set, inherited ones first.
template <class F>
void ForEachVar(tQFVars* pVars, F Fn) {
  // A null set ends the climb through the inherited sets, and lets callers pass an asset without
  // variables.
  if (!pVars) return;
  ForEachVar(pVars->GetInheritedVars(), Fn);
  for (int32_t i = 0; i < pVars->GetNumVars(); ++i)
    if (tVar* pVar = pVars->GetVar(i)) Fn(*pVar);
}

// A tVar only says where a value lies; the values themselves belong to the asset being browsed.
// Null when there is no such asset or it has no values, which callers must test for.
tQFVars::tValue* Values() { return tQFAssetDebug::s_pAssetEx ? tQFAssetDebug::s_pAssetEx->GetValues() : nullptr; }

bool IsStringType(tVar::tType t) { return t == tVar::TYPE_CONSTPSTRING || t == tVar::TYPE_STRING; }

// A value's tuple rows (Rows of Columns floats from the value's words).
float DrawTuples(float X, float Y, const tQFVars::tValue* pWords, int32_t Rows, int32_t Columns, int32_t Stride) {
  // Draws one line per row and returns the Y below the last. Stride is the number of words from
  // one row to the next: a Matrix43 has 4 rows of 3 with stride 3, so its third row starts at word
  // 6. Each append leaves room for the terminator, so long values are cut.
  for (int32_t r = 0; r < Rows; ++r) {
    char Text[128] = "(";
    for (int32_t c = 0; c < Columns; ++c) {
      char Part[32];
      std::snprintf(Part, sizeof Part, "%s%.2f", c ? ", " : "", static_cast<double>(pWords[r * Stride + c].f));
      std::strncat(Text, Part, sizeof Text - std::strlen(Text) - 1);
    }
    std::strncat(Text, ")", sizeof Text - std::strlen(Text) - 1);
    Y = QFFont_DrawString(X, Y, "%s%s", r == 0 ? "Value\t" : "\t", Text);
  }
  return Y;
}

// Runs in each frame the row is highlighted and reads the value afresh, so a change made by a row
// or by the running program shows at once.
void DisplayVariable(void* pUserData) {
  const tVar* pVar = static_cast<const tVar*>(pUserData);
  tQFVars::tValue* pValues = Values();
  if (!pVar || !pValues) return;
  float X, Y;
  PaneOrigin(X, Y);
  // The ID is shown in hex and as four characters, highest byte first, with a dot for what cannot
  // be printed: 0x41420043 reads AB.C.
  const uint32_t ID = static_cast<uint32_t>(pVar->GetID());
  auto Printable = [](uint32_t c) { return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.'; };
  Y = QFFont_DrawString(X, Y, "Variable Name\t%s", pVar->GetName() ? pVar->GetName() : "");
  Y = QFFont_DrawString(X, Y, "Variable ID\t0x%x\t%c%c%c%c", ID, Printable(ID >> 24), Printable((ID >> 16) & 0xFF),
                        Printable((ID >> 8) & 0xFF), Printable(ID & 0xFF));
  const tVar::tType Type = pVar->GetVarType();
  // Both string types share one name. The others index TYPE_NAMES, which must therefore keep the
  // order of the type values; anything past TYPE_DATA shows as Data.
  Y = QFFont_DrawString(X, Y, "Type\t%s", IsStringType(Type) ? "String" : Type <= tVar::TYPE_DATA ? TYPE_NAMES[Type] : "Data");
  // The data index counts tValue words, so a vector or matrix takes up consecutive words from
  // here.
  const tQFVars::tValue* pWords = pValues + pVar->GetDataIndex();
  switch (Type) {
    case tVar::TYPE_CONSTPSTRING:
    case tVar::TYPE_STRING: {
      const char* pText = pVar->GetString(pValues);
      // Text the font cannot plot is replaced for drawing only; the variable keeps its value.
      if (pText && !QFFont_CheckPlotable(pText)) pText = "<< string contained invalid characters >>";
      Y = QFFont_DrawString(X, Y, "Value\t%s", pText ? pText : "");
      break;
    }
    case tVar::TYPE_INTEGER:
      Y = QFFont_DrawString(X, Y, "Value\t%d \t 0x%x", static_cast<int>(pWords->i), static_cast<unsigned>(pWords->u));
      break;
    case tVar::TYPE_FLOAT: Y = QFFont_DrawString(X, Y, "Value\t%.3f", static_cast<double>(pWords->f)); break;
    case tVar::TYPE_VECTOR2: Y = DrawTuples(X, Y, pWords, 1, 2, 2); break;
    case tVar::TYPE_VECTOR3: Y = DrawTuples(X, Y, pWords, 1, 3, 3); break;
    case tVar::TYPE_VECTOR4: Y = DrawTuples(X, Y, pWords, 1, 4, 4); break;
    case tVar::TYPE_MATRIX22: Y = DrawTuples(X, Y, pWords, 2, 2, 2); break;
    case tVar::TYPE_MATRIX33: Y = DrawTuples(X, Y, pWords, 3, 3, 3); break;
    case tVar::TYPE_MATRIX43: Y = DrawTuples(X, Y, pWords, 4, 3, 3); break;
    case tVar::TYPE_MATRIX44: Y = DrawTuples(X, Y, pWords, 4, 4, 4); break;
    default: break;
  }
  if (pVar->GetFlags() & tVar::FLAG_BREAKPOINT) Y = QFFont_DrawString(X, Y, "Breakpoint on write enabled");
  if (tQFAssetDebug::s_pAssetEx) QFAssetDebug_DrawGroupLine(tQFAssetDebug::s_pAssetEx->GetGroup());
}

tRet ToggleBreakpoint(void* pUserData) {
  tVar* pVar = static_cast<tVar*>(pUserData);
  // Flips only the breakpoint bit and leaves the other flags. The pane reads the flags in each
  // frame, so it shows the new state without the page being made again.
  pVar->SetFlags(static_cast<uint16_t>(pVar->GetFlags() ^ tVar::FLAG_BREAKPOINT));
  return tQFAssetDebugList::RETTYPE_NONE;
}

// Without values there is nothing to write to, and the call does nothing.
tRet SetInteger(tVar* pVar, int32_t Value) {
  if (tQFVars::tValue* pValues = Values()) pVar->SetInteger(pValues, Value);
  return tQFAssetDebugList::RETTYPE_NONE;
}
tRet IncrementValue(void* p) {
  tVar* pVar = static_cast<tVar*>(p);
  const tQFVars::tValue* pValues = Values();
  // Added as unsigned so that the largest value wraps instead of overflowing, which is undefined
  // for signed integers: 2147483647 becomes -2147483648. Without values the 0 passed here is
  // dropped by SetInteger.
  return SetInteger(pVar, pValues ? static_cast<int32_t>(static_cast<uint32_t>(pVar->GetInteger(pValues)) + 1u) : 0);
}
tRet DecrementValue(void* p) {
  tVar* pVar = static_cast<tVar*>(p);
  const tQFVars::tValue* pValues = Values();
  // Wraps the other way: -2147483648 becomes 2147483647.
  return SetInteger(pVar, pValues ? static_cast<int32_t>(static_cast<uint32_t>(pVar->GetInteger(pValues)) - 1u) : 0);
}
tRet SetToZero(void* p) { return SetInteger(static_cast<tVar*>(p), 0); }
tRet SetToAllOnes(void* p) { return SetInteger(static_cast<tVar*>(p), -1); }

// A constant-string variable points at one of two buffers, each claimed at
// its first use and kept for good; a string variable takes a copy.
tRet SetString(tVar* pVar, const char* pText, char*& rBuffer) {
  tQFVars::tValue* pValues = Values();
  if (!pValues) return tQFAssetDebugList::RETTYPE_NONE;
  if (pVar->GetVarType() == tVar::TYPE_CONSTPSTRING) {
    // rBuffer refers to one of the two static pointers below, so the claim is remembered for the
    // next call. The variable keeps pointing at the buffer after the page closes, which is why it
    // is not freed. Variables set to the same text share one buffer.
    if (!rBuffer) rBuffer = new (XQMEM_NORMAL, __LINE__, "QFAssetDebugPages.cpp") char[TEST_BUFFER_BYTES];
    if (!rBuffer) return tQFAssetDebugList::RETTYPE_NONE;
    std::snprintf(rBuffer, TEST_BUFFER_BYTES, "%s", pText);
    pVar->SetString(pValues, rBuffer);
  } else {
    pVar->SetString(pValues, pText);
  }
  return tQFAssetDebugList::RETTYPE_NONE;
}
char* s_pNullStringBuffer = nullptr;
char* s_pTestStringBuffer = nullptr;
tRet SetNullString(void* p) { return SetString(static_cast<tVar*>(p), "", s_pNullStringBuffer); }
tRet SetTestString(void* p) { return SetString(static_cast<tVar*>(p), "Test String", s_pTestStringBuffer); }

tRet VariablePage(void* pUserData) {
  tVar* pVar = static_cast<tVar*>(pUserData);
  tQFAssetDebugList List;
  List.AddRow(DisplayVariable, ToggleBreakpoint, pVar, nullptr,
              (pVar->GetFlags() & tVar::FLAG_BREAKPOINT) ? "Clear Breakpoint on Write" : "Set Breakpoint on Write");
  // A read-only variable gets just the breakpoint row. So do types other than integers and
  // strings, which have no editing rows here.
  if (!(pVar->GetFlags() & tVar::FLAG_READONLY)) {
    if (pVar->GetVarType() == tVar::TYPE_INTEGER) {
      List.AddRow(DisplayVariable, IncrementValue, pVar, nullptr, "Increment value");
      List.AddRow(DisplayVariable, DecrementValue, pVar, nullptr, "Decrement value");
      List.AddRow(DisplayVariable, SetToZero, pVar, nullptr, "Set to 0");
      List.AddRow(DisplayVariable, SetToAllOnes, pVar, nullptr, "Set to 0xffffffff");
    } else if (IsStringType(pVar->GetVarType())) {
      List.AddRow(DisplayVariable, SetNullString, pVar, nullptr, "Set to null string");
      List.AddRow(DisplayVariable, SetTestString, pVar, nullptr, "Set to 'Test String'");
    }
  }
  return List.Run();
}

tRet BrowseVariables(void* pUserData) {
  tQFAsset* pAsset = static_cast<tQFAsset*>(pUserData);
  // Must be set before anything below: Values, the variable pages and the detail pane all find the
  // asset's values through it.
  tQFAssetDebug::s_pAssetEx = pAsset->GetAssetEx();
  tQFVars::tValue* pValues = Values();
  tQFAssetDebugList List;
  ForEachVar(tQFAssetDebug::s_pAssetEx, [&](tVar& rVar) {
    tQFAssetDebugList::tRow* pRow = List.AddRow(DisplayVariable, VariablePage, &rVar, nullptr, rVar.GetName());
    // Leaves only the lambda, so the loop goes on to the next variable. Without values the row
    // shows just its name.
    if (!pRow || !pValues) return;
    char Text[48] = "";
    const tQFVars::tValue* pWords = pValues + rVar.GetDataIndex();
    switch (rVar.GetVarType()) {
      case tVar::TYPE_INTEGER: std::snprintf(Text, sizeof Text, "%d", static_cast<int>(pWords->i)); break;
      case tVar::TYPE_FLOAT: std::snprintf(Text, sizeof Text, "%.3f", static_cast<double>(pWords->f)); break;
      case tVar::TYPE_CONSTPSTRING:
      case tVar::TYPE_STRING: {
        const char* pText = rVar.GetString(pValues);
        // Null and text that cannot be plotted are shown as empty, and long text is shortened to
        // fit the column.
        tQFAssetDebug::FormatStringValue(Text, sizeof Text, pText && QFFont_CheckPlotable(pText) ? pText : "");
        break;
      }
      default: break;
    }
    pRow->SetString(1, Text);
  });
  // By name alone; giving the same column twice means there is no second key.
  List.Sort(0, 0, false);
  return List.Run();
}

// ---------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------
tRet ChunkPage(void* pUserData) {
  tQFAsset::tChunk* pChunk = static_cast<tQFAsset::tChunk*>(pUserData);
  tQFAssetDebugList List;
  // The chunk adds its own rows. If it adds none, Run returns at once and selecting the chunk has
  // no visible effect.
  pChunk->DebugSelectChunk(List);
  return List.Run();
}

tRet BrowseChunks(void* pUserData) {
  tQFAsset* pAsset = static_cast<tQFAsset*>(pUserData);
  tQFAssetDebugList List;
  char AssetCode[16], ChunkCode[16], Name[40], Text[32];
  tQFAssetDebug::FormatCode(AssetCode, sizeof AssetCode, pAsset->GetTypeID());
  for (tQFAsset::tChunk* p = pAsset->GetChunks(); p; p = p->Next()) {
    tQFAssetDebug::FormatCode(ChunkCode, sizeof ChunkCode, p->GetTypeID());
    // Icons for chunks are named after both codes, asset first, such as ABCD_EFGH; where there is
    // none, the general Chunk icon is used.
    std::snprintf(Name, sizeof Name, "%s_%s", AssetCode, ChunkCode);
    // Padded to three digits because rows are sorted as text: 007 comes before 012, while 12 would
    // come before 7. The buffer can be used again below because AddRow copies it.
    std::snprintf(Text, sizeof Text, "%03d", static_cast<int>(p->GetUniqueID()));
    tQFAssetDebugList::tRow* pRow =
        List.AddRow(tQFAssetDebug::DisplayChunk, ChunkPage, p, QFAssetDebug_FindIcon(Name, "Chunk"), Text);
    // Out of memory: the rows made so far are still sorted and shown.
    if (!pRow) break;
    tQFAssetDebug::FormatSize(Text, sizeof Text, p->DoGetSize());
    pRow->SetString(1, Text);
    pRow->SetString(2, p->GetType() ? p->GetType()->GetName() : "");
  }
  // By type name, then by ID within a type.
  List.Sort(2, 0, false);
  return List.Run();
}

// ---------------------------------------------------------------------------
// An asset's page
// ---------------------------------------------------------------------------
tRet Freed(bool bFreed) { return bFreed ? tQFAssetDebugList::RETTYPE_UPDATEBACK2 : tQFAssetDebugList::RETTYPE_NONE; }

tRet ReleaseAsset(void* pUserData) {
  tQFAsset* pAsset = static_cast<tQFAsset*>(pUserData);
  // Gives Release a reference of its own to drop, so that those held elsewhere are not spent.
  pAsset->IncRef();
  // Once the asset is freed, its page and the group page's row hold a dead pointer. UPDATEBACK2
  // closes the asset page and then the group page, and the list above runs the group's row again,
  // which builds a list without the asset. If the asset lives on, NONE keeps the page open.
  return Freed(pAsset->Release());
}
// Takes away a reference that someone else may hold. If it was the last one, the pages close in
// the same way as after a release.
tRet DecrementReference(void* pUserData) { return Freed(static_cast<tQFAsset*>(pUserData)->DecRef()); }
tRet IncrementReference(void* pUserData) {
  static_cast<tQFAsset*>(pUserData)->IncRef();
  return tQFAssetDebugList::RETTYPE_NONE;
}

tRet AssetPage(void* pUserData) {
  tQFAsset* pAsset = static_cast<tQFAsset*>(pUserData);
  tQFAssetDebugList List;
  // The asset's type adds its own actions first, so they stand above the general ones. This list
  // is not sorted.
  pAsset->DebugSelectAsset(List);
  const tQFAssetDebugList::tCurrentFn Pane = tQFAssetDebug::DisplayAsset;
  if (pAsset->GetChunks()) List.AddRow(Pane, BrowseChunks, pAsset, nullptr, "Browse Chunks");
  if (pAsset->GetAssetEx()) List.AddRow(Pane, BrowseVariables, pAsset, nullptr, "Browse Variables");
  // Not offered inside this group, which also holds the browser's own icon package.
  if (!InsideVantrel(pAsset)) List.AddRow(Pane, ReleaseAsset, pAsset, nullptr, "Release");
  List.AddRow(Pane, DecrementReference, pAsset, nullptr, "Decrement Reference Count");
  List.AddRow(Pane, IncrementReference, pAsset, nullptr, "Increment Reference Count");
  return List.Run();
}

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------
void DisplayGroup(void* pUserData) { QFAssetDebug_DrawGroupLine(static_cast<tQFAssetGroup*>(pUserData)); }

// Declared ahead because MakeList puts GroupPage into its rows and GroupPage calls MakeList.
tRet GroupPage(void* pUserData);

// The rows of a group page: its child groups, then its assets.
void MakeList(tQFAssetDebugList& rList, tQFAssetGroup* pGroup) {
  // The current group is changed only while the rows are made, and put back at the end for the
  // code that runs next.
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  if (tQFAssetDebug::m_pDebugAssetGroup) tQFAssetPool::SetGroup(tQFAssetDebug::m_pDebugAssetGroup);
  char Text[32];
  for (tQFAssetGroup* pChild = pGroup->GetChild(); pChild; pChild = pChild->GetNext()) {
    tQFAssetDebugList::tRow* pRow =
        rList.AddRow(DisplayGroup, GroupPage, pChild, tQFAssetDebug::m_pGroupGfx, pChild->GetName());
    // A break rather than a return, so that the sort and the restoring of the current group still
    // take place.
    if (!pRow) break;
    tQFAssetDebug::FormatSize(Text, sizeof Text, pChild->GetTotalSize(false));
    pRow->SetString(1, Text);
  }
  tQFAssetIteratorBase Assets(pGroup, false);
  while (tQFAsset* pAsset = Assets.GetNext()) {
    char Code[16];
    tQFAssetDebug::FormatCode(Code, sizeof Code, pAsset->GetTypeID());
    tQFAssetDebugList::tRow* pRow = rList.AddRow(tQFAssetDebug::DisplayAsset, AssetPage, pAsset,
                                                 QFAssetDebug_FindIcon(Code, "AssetUnknown"), pAsset->GetName());
    if (!pRow) break;
    tQFAssetDebug::FormatSize(Text, sizeof Text, pAsset->GetSize());
    pRow->SetString(1, Text);
  }
  // Rows with the same icon come together, sorted by name. This replaces the order in which they
  // were added, so groups are not bound to stand above assets.
  rList.Sort(-1, 0, false);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
}

bool GroupExists(const tQFAssetGroup* pGroup, const tQFAssetGroup* pIn) {
  // Only addresses are compared and pGroup is not dereferenced, since it may already be deleted.
  // The search walks the living groups below pIn, pIn included.
  if (pIn == pGroup) return true;
  for (const tQFAssetGroup* p = pIn->GetChild(); p; p = p->GetNext())
    if (GroupExists(pGroup, p)) return true;
  return false;
}

tRet GroupPage(void* pUserData) {
  // Reached by selecting a row, and again when the list above receives UPDATE after an asset was
  // freed. In that second case the pointer in the row may be out of date, so it is looked up
  // before use.
  tQFAssetGroup* pGroup = static_cast<tQFAssetGroup*>(pUserData);
  // A group left empty by a release from its page deletes itself: the page
  // above, whose row names it, is made again in its place.
  if (!GroupExists(pGroup, tQFAssetPool::GetRoot())) return tQFAssetDebugList::RETTYPE_UPDATEBACK;
  tQFAssetDebugList List;
  MakeList(List, pGroup);
  return List.Run();
}

}  // namespace

// ---------------------------------------------------------------------------
// Detail panes
// ---------------------------------------------------------------------------
void QFAssetDebug_DrawGroupLine(tQFAssetGroup* pGroup) {
  // Draws at the clip zone's left edge without the pan offsets, so these lines stay in place while
  // the rest of the pane moves.
  if (!pGroup) return;
  tQF2DBox Zone;
  QF2D_GetSafeZone(&Zone);
  const float h = QFFont_GetHeight(nullptr, true);
  const tQF2DBox* pClip = QF2D_GetClipZone();
  char Path[PATH_LENGTH], Size[32];
  GroupPath(Path, pGroup);
  // Leaves two lines of text above the bottom of the clip zone, or of the safe zone where that
  // ends higher.
  float Y = pClip->BotRight.Y - 2.0f * h;
  if (Y > Zone.BotRight.Y - 2.0f * h) Y = Zone.BotRight.Y - 2.0f * h;
  // Called in each frame with false; QFAssetDebug_DisplayAssets asks with true once, behind its
  // notice, before the first page opens.
  tQFAssetDebug::FormatSize(Size, sizeof Size, pGroup->GetTotalSize(false));
  Y = QFFont_DrawString(pClip->TopLeft.X + 4.0f, Y, "%s \tTotal:%s", Path, Size);
  tQFAssetDebug::FormatSize(Size, sizeof Size, pGroup->GetAssetsSize(false));
  QFFont_DrawString(pClip->TopLeft.X + 4.0f, Y, "%s \tAssets:%s", Path, Size);
}

void tQFAssetDebug::DisplayAsset(void* pUserData) {
  tQFAsset* pAsset = static_cast<tQFAsset*>(pUserData);
  if (!pAsset) return;
  float X, Y;
  PaneOrigin(X, Y);
  Y = QFFont_DrawString(X, Y, "Name:\t%s", pAsset->GetName());
  Y = QFFont_DrawString(X, Y, "Asset Type:\t%s", pAsset->GetType() ? pAsset->GetType()->GetName() : "");
  Y = QFFont_DrawString(X, Y, "Num Ref:\t%d", static_cast<int>(pAsset->GetReferenceCount()));
  Y = QFFont_DrawString(X, Y, "Flags:\t\t%x", static_cast<unsigned>(pAsset->GetFlags()));
  // Only some assets can refer to others; for the rest these lines are left out and the preview
  // moves up.
  if (tQFAssetReferenceable* pRef = pAsset->GetAssetReferenceable()) {
    RefLine("Ref Parent:\t", pRef->ReferenceOf(), X, Y);
    Y = QFFont_DrawString(X, Y, "Ref Flags:\t%x", static_cast<unsigned>(pRef->GetRefFlags()));
    RefLine("Ref Sibling:\t", pRef->GetRefSibling(), X, Y);
    RefLine("Ref Child:\t", pRef->GetReference(), X, Y);
  }
  // The preview starts below the last text line, wherever the lines above have ended.
  pAsset->Preview(X, Y);
  QFAssetDebug_DrawGroupLine(pAsset->GetGroup());
}

void tQFAssetDebug::DisplayChunk(void* pUserData) {
  tQFAsset::tChunk* pChunk = static_cast<tQFAsset::tChunk*>(pUserData);
  if (!pChunk) return;
  tQFAsset* pAsset = pChunk->GetParent();
  float X, Y;
  PaneOrigin(X, Y);
  char Path[PATH_LENGTH];
  // Draws one related chunk as group path, asset name, a backslash and the chunk's ID in hex. A
  // null chunk shows the label and 0; a chunk without a parent shows just its ID. Path and Y are
  // captured by reference, so each call overwrites the one and moves the other down.
  auto Related = [&](const char* pLabel, const tQFAsset::tChunk* pOther) {
    const tQFAsset* pOwner = pOther ? pOther->GetParent() : nullptr;
    GroupPath(Path, pOwner ? pOwner->GetGroup() : nullptr);
    char Where[PATH_LENGTH + 40];
    std::snprintf(Where, sizeof Where, "%s%s\\", Path, pOwner ? pOwner->GetName() : "");
    Y = QFFont_DrawString(X, Y, "%s%s%x", pLabel, pOwner ? Where : "",
                          pOther ? static_cast<unsigned>(pOther->GetUniqueID()) : 0u);
  };
  Y = QFFont_DrawString(X, Y, "Chunk Type\t%s", pChunk->GetType() ? pChunk->GetType()->GetName() : "");
  Y = QFFont_DrawString(X, Y, "Flags\t\t%x", static_cast<unsigned>(pChunk->GetFlags()));
  Related("Ref Parent\t", pChunk->ReferenceOf());
  tQFAssetReferenceable* pRef = pAsset ? pAsset->GetAssetReferenceable() : nullptr;
  Y = QFFont_DrawString(X, Y, "Asset Ref Flags \t%x", pRef ? static_cast<unsigned>(pRef->GetRefFlags()) : 0u);
  Related("Ref Sibling\t", pChunk->GetRefSibling());
  Related("Ref Child\t", pChunk->GetReference());
  pChunk->Preview(X, Y);
  if (pAsset) {
    char Size[32];
    // Path still holds the last related chunk's group, so it is filled again for this chunk's own
    // asset.
    GroupPath(Path, pAsset->GetGroup());
    tQFAssetDebug::FormatSize(Size, sizeof Size, pAsset->GetSize());
    QFFont_DrawString(X, Y, "%s%s \tSize:%s", Path, pAsset->GetName(), Size);
  }
}

// ---------------------------------------------------------------------------
// "Display Assets"
// ---------------------------------------------------------------------------
tRet QFAssetDebug_DisplayAssets(void*) {
  // The notice is drawn first because adding up the sizes of the whole tree holds up the next
  // frame.
  QFAssetDebug_ShowNotice("Please wait, calculating sizes...");
  tQFAssetGroup* pRoot = tQFAssetPool::GetRoot();
  pRoot->GetTotalSize(true);
  // Backing out of the root page only makes it again.  A root without
  // groups or assets has no page to show: the browser closes at once.
  for (;;) {
    // Made inside the loop so that each round starts from an empty list and reads the groups as
    // they now are, also after an asset of the root was freed.
    tQFAssetDebugList List;
    MakeList(List, pRoot);
    // Run returns NONE at once for an empty list, so without the test for a first row this loop
    // would never end.
    if (!List.GetFirstRow() || List.Run() == tQFAssetDebugList::RETTYPE_QUIT) break;
  }
  // Closes the main list too, so leaving the asset pages leaves the browser.
  return tQFAssetDebugList::RETTYPE_QUIT;
}
