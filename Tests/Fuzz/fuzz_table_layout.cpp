// Fuzz target: the input builds a tree of at most 64 controls and depth 8
// (the shared builder of Support/FuzzControlTree) whose controls are tables,
// rows, template rows, cells, sliders, tabs, tab containers or plain
// controls, nested tables included, with up to six template rows, any repeat
// count and offset, minimum columns, flags, sort column and direction,
// sortable rows and cells, cells of any declared width (weights included)
// and up to 40 cells a row (the builder's bound variables give the sort
// keys: integers, floats with NaN and infinities, strings with braces,
// brackets, multi-byte and cut characters, empty or missing).  A list data
// source answers counts of -20 ... 5,000 and may set a row's break.  Then
// five updates with changing counts, the layout, drawing on the recording
// back end, header clicks through SetSortColumn, slider values and limits
// from the input, and ReleaseResources; afterwards every control (the
// generated rows included), style and animation is released: nothing may be
// read or written out of bounds, every input must end and LeakSanitizer
// finds no claim left behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLSlider.h"
#include "MenuLib/MLTab.h"
#include "MenuLib/MLTable.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FuzzControlTree.h"
#include "Support/FuzzInput.h"
#include "Support/QuietAsserts.h"
#include "XQMem/XQMem.h"

namespace {

QFDEBUG_QUIET_ASSERTS();

// Counts and breaks from the input, as a screen's list would answer them.
class tFuzzListDS : public tMLDS {
 public:
  tFuzzListDS() : tMLDS("fuzzlist", true) {}
  int32_t GetNumIndices(int32_t) override {
    if (!m_pIn) return 0;
    const uint16_t Raw = m_pIn->U16();
    // Mostly small lists; now and then a count far beyond the limit.
    if (Raw & 0x8000) return static_cast<int32_t>(Raw % 5021) - 20;
    return static_cast<int32_t>(Raw % 32) - 3;
  }
  void SetIndex(int32_t, tMLTableR*) override {
    if (m_pIn && (m_pIn->U8() & 7) == 0) tMLTable::SetRowBreak(static_cast<tMLBreak>(m_pIn->U8() & 3));
  }
  FuzzInput* m_pIn = nullptr;
};

tFuzzListDS* s_pList = nullptr;
int32_t s_Templates = 0;

tMLBaseControl* MakeKind(FuzzInput& In, uint8_t Kind, const char* pName, tMLStyle* pStyle) {
  switch (Kind & 7) {
    case 1: {
      tMLTable* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable(pName, pStyle, tMLBaseControl::TABLE);
      p->SetRepeat(static_cast<int8_t>(In.U8()), static_cast<int8_t>(In.U8()));
      p->SetMinColumnsRequired(static_cast<int8_t>(In.U8()));
      const uint8_t Flags = In.U8();
      p->SetRowsAddedAtTop(Flags & 1);
      p->SetEstimateNumRows(Flags & 2);
      p->SetMustSort(Flags & 4);
      p->SetAlterStateSetOnSort(Flags & 8);
      p->SetNoTableDataCtrls(Flags & 16);
      p->SetSortColumn(static_cast<int8_t>(In.U8()) % 40, static_cast<int8_t>(In.U8()) % 3);
      return p;
    }
    case 2:
    case 3: {
      tMLTableR* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableR(pName, pStyle, tMLBaseControl::TABLER);
      // At most six template rows.
      if ((Kind & 7) == 3 && s_Templates < 6) {
        ++s_Templates;
        s_pList->IncRef();
        p->SetVariable(nullptr, s_pList);
      }
      p->SetSort(Kind & 0x40);
      return p;
    }
    case 4: {
      tMLTableD* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(pName, pStyle);
      p->SetSort(Kind & 0x40);
      return p;
    }
    case 5:
      return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLSlider(pName, pStyle);
    case 6:
      return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTab(pName, pStyle);
    case 7: {
      tMLStyle* Styles[tMLTabContainer::NUM_STYLES] = {};
      for (tMLStyle*& rStyle : Styles) {
        rStyle = (In.U8() & 1) ? pStyle : nullptr;
        if (rStyle) rStyle->IncRef();
      }
      return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTabContainer(pName, pStyle, Styles);
    }
    default:
      return nullptr;
  }
}

// Up to 40 further cells in each row that asks for them.
void AddCells(FuzzInput& In, std::vector<tMLBaseControl*>& rExtra, const std::vector<tMLBaseControl*>& Ctrls) {
  for (tMLBaseControl* p : Ctrls) {
    if (p->GetCtrlType() != tMLBaseControl::TABLER || (In.U8() & 3) != 0) continue;
    const int32_t Cells = In.U8() % 41;
    for (int32_t i = 0; i < Cells; ++i) {
      char Name[32];
      std::snprintf(Name, sizeof(Name), "x%d", static_cast<int>(rExtra.size()));
      tMLTableD* pCell = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(Name, nullptr);
      pCell->SetStyle(p->GetStyle(), true);
      pCell->SetWidth(static_cast<int16_t>(In.U16()));
      pCell->SetSort(In.U8() & 1);
      pCell->AddControlInside(p);
      rExtra.push_back(pCell);
    }
  }
}

// Every control of the group that the tree does not hold (rows the tables
// generated, extra cells) goes with its reference.
void ReleaseOthers(const char* pGroup, const std::vector<tMLBaseControl*>& Tree) {
  std::vector<tMLBaseControl*> Others;
  if (tQFAssetGroup* p = tQFAssetPool::GetGroup(pGroup)) {
    tQFAssetIterator<tMLBaseControl> It(p, true);
    while (tMLBaseControl* pCtrl = It.GetNext()) {
      bool bTree = false;
      for (tMLBaseControl* t : Tree) bTree = bTree || t == pCtrl;
      if (!bTree) Others.push_back(pCtrl);
    }
  }
  for (tMLBaseControl* p : Others) {
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : Others) p->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static FuzzControlTree s_Tree("//fuzztable");
  if (!s_pList) {
    tQFAssetPool::SetGroup("//fuzztable");
    s_pList = new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzListDS();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  FuzzInput In{pData, Size};
  s_pList->m_pIn = &In;
  s_Templates = 0;
  s_Tree.Build(In, MakeKind);
  std::vector<tMLBaseControl*> Extra;
  tQFAssetPool::SetGroup(s_Tree.Group());
  AddCells(In, Extra, s_Tree.m_Ctrls);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  s_Tree.SetValues(In);
  tMLBaseControl* pRoot = s_Tree.Root();

  for (int32_t Pass = 0; Pass < 5; ++Pass) {
    pRoot->SetTextFromData(true);
    pRoot->CalcPositions();
    pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
    if (HostGXRecording* pRec = HostGXGetRecording()) pRec->Clear();
    for (tMLBaseControl* p : s_Tree.m_Ctrls) {
      if (tMLTable* pTable = dynamic_cast<tMLTable*>(p)) {
        if (In.U8() & 1) pTable->SetSortColumn(static_cast<int8_t>(In.U8()) % 40, static_cast<int8_t>(In.U8()) % 3);
      } else if (tMLSlider* pSlider = dynamic_cast<tMLSlider*>(p)) {
        pSlider->SetSliderNumParts(1 + In.U8() % 4);
        pSlider->SetSliderMinMax(In.F(), In.F());
        for (int32_t i = 0; i < pSlider->GetSliderNumParts(); ++i) pSlider->m_pParts[i].m_Value = In.F();
      }
    }
    s_Tree.SetValues(In);
  }
  for (tMLBaseControl* p : s_Tree.m_Ctrls)
    if (p->GetCtrlType() == tMLBaseControl::TABLE) p->ReleaseResources();
  pRoot->SetTextFromData(true);
  pRoot->CalcPositions();
  for (tMLBaseControl* p : s_Tree.m_Ctrls)
    if (p->GetCtrlType() == tMLBaseControl::TABLE) p->ReleaseResources();

  FuzzControlTree_Check(tMLTable::m_pTableBeingParsed == nullptr && tMLTable::m_StackLevel == 0 &&
                            tMLTable::m_ParseColumnNo == -1 && tMLTabContainer::m_pParsing == nullptr,
                        "the tables' parse state was not restored");
  ReleaseOthers(s_Tree.Group(), s_Tree.m_Ctrls);
  s_pList->m_pIn = nullptr;
  s_Tree.Release();
  return 0;
}
