// The tags of the framework's composite controls in the screen descriptions:
// "hooks", "slider", "tab", "tabcontainer", "table", "tr", "td", "menu",
// "menuitem", "seperator", and "repeat", which copies controls.  Each reader
// finds or makes its control, applies the common attributes and its own, and
// answers the control, or the enclosing control when it made none (the
// element's children are then read into that one).
#include <cstdio>
#include <cstring>

#include "MLStyleSlots.h"
#include "MLXMLInternal.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHooks.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLSlider.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTab.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MLXML.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// A slider has at least one part; its part attributes are numbered in
// three decimal digits at most.
constexpr int32_t MIN_SLIDER_PARTS = 1;
constexpr int32_t MAX_SLIDER_PARTS = 255;
constexpr float DEFAULT_SLIDER_MIN = 0.0f;
constexpr float DEFAULT_SLIDER_MAX = 100.0f;
// "PartImage" and any 32-bit index with a terminator.
constexpr int32_t PART_ATTRIBUTE_SIZE = 24;

// What the common steps of a tag need: its name in the reports, the kind
// and the level of the report of a control of another kind (0: none).
struct tCompositeTag {
  const char* m_pTag;        // "<Hooks>"
  const char* m_pStyleTag;   // "<hooks>": the tag in "Style '%s' not found for ..."
  tMLBaseControl::tCtrlType m_Kind;
  int32_t m_WrongKindLevel;
};

const tCompositeTag s_Hooks = {"<Hooks>", "<Hooks>", tMLBaseControl::HOOKS, 0};
const tCompositeTag s_Slider = {"<Slider>", "<Slider>", tMLBaseControl::SLIDER, 9};
const tCompositeTag s_Tab = {"<Tab>", "<tab>", tMLBaseControl::TAB, 5};
const tCompositeTag s_TabContainer = {"<TabContainer>", "<TabContainer>", tMLBaseControl::TABCONTAINER, 6};
const tCompositeTag s_Table = {"<Table>", "<table>", tMLBaseControl::TABLE, 5};
const tCompositeTag s_TR = {"<TR>", "<tr>", tMLBaseControl::TABLER, 7};
const tCompositeTag s_TD = {"<TD>", "<td>", tMLBaseControl::TABLED, 7};
const tCompositeTag s_Menu = {"<Menu>", "<menu>", tMLBaseControl::MENU, 6};

// The "Id" and "Style" of a tag and the style found, else a placeholder
// (one reference for the caller).
struct tCommonAttributes {
  const char* m_pId = nullptr;
  const char* m_pStyleName = nullptr;
  tMLStyle* m_pStyle = nullptr;
};

// The style of that name, else a placeholder, else reported: one reference
// for the caller, or null.
tMLStyle* FindStyleOrPlaceHolder(tMLXML& rXML, const char* pName, const char* pStyleTag, const char* pId) {
  tMLStyle* pStyle = tMLStyle::Find(pName, false);
  if (!pStyle) pStyle = rXML.GetPlaceHolderStyle(pName);
  if (!pStyle)
    QFFAILF("7;Style '%s' not found for %s '%s' on line %d of %s", pName, pStyleTag, pId, rXML.GetLineNumber(),
            rXML.GetPath());
  return pStyle;
}

// The identity and style every composite tag starts with: false, after the report, when "Id" or "Style" is missing.
bool ReadIdAndStyle(tMLXML& rXML, const tCompositeTag& rTag, tCommonAttributes& rOut) {
  rOut.m_pId = rXML.FindAttribute("Id");
  rOut.m_pStyleName = rXML.FindAttribute("Style");
  if (!rOut.m_pId) {
    QFFAILF("7;%s tag must contain an id attribute on line %d of %s", rTag.m_pTag, rXML.GetLineNumber(),
            rXML.GetPath());
    return false;
  }
  if (!rOut.m_pStyleName) {
    // The tab's report has kept its own spacing.
    if (&rTag == &s_Tab)
      QFFAILF("7;<Tab> tag '%s'must contain a style attribute on line %d of %s", rOut.m_pId, rXML.GetLineNumber(),
              rXML.GetPath());
    else
      QFFAILF("7;%s tag '%s' must contain a style attribute on line %d of %s", rTag.m_pTag, rOut.m_pId,
              rXML.GetLineNumber(), rXML.GetPath());
    return false;
  }
  return true;
}

void FindCommonStyle(tMLXML& rXML, const tCompositeTag& rTag, tCommonAttributes& rOut) {
  rOut.m_pStyle = FindStyleOrPlaceHolder(rXML, rOut.m_pStyleName, rTag.m_pStyleTag, rOut.m_pId);
}

void DropStyle(tMLStyle*& rpStyle) {
  if (rpStyle) rpStyle->DecRef();
  rpStyle = nullptr;
}

// A control that exists: the control when it is of the tag's
// class, else null after the tag's report.  The look-up's reference is
// dropped either way (the control's group keeps it).
template <class T>
T* ExistingOfClass(tMLXML& rXML, const tCompositeTag& rTag, tMLBaseControl* pFound) {
  pFound->DecRef();
  T* pCtrl = pFound->GetCtrlType() == rTag.m_Kind ? dynamic_cast<T*>(pFound) : nullptr;
  if (pCtrl) return pCtrl;
  switch (rTag.m_WrongKindLevel) {
    case 0:
      break;
    case 9:
      QFFAILF("9;Incorrect basecontrol type");
      break;
    case 5:
      QFFAILF("5;Control '%s' already exists but is of the wrong type at line %d of %s", pFound->GetName(),
              rXML.GetLineNumber(), rXML.GetPath());
      break;
    case 6:
      QFFAILF("6;Control '%s' already exists but is of the wrong type at line %d of %s", pFound->GetName(),
              rXML.GetLineNumber(), rXML.GetPath());
      break;
    default:
      QFFAILF("7;Control '%s' already exists but is of the wrong type at line %d of %s", pFound->GetName(),
              rXML.GetLineNumber(), rXML.GetPath());
      break;
  }
  return nullptr;
}

// The function asset of a hook: found, else reported and made empty for
// code to fill later.  The hook stores it without a reference (its group
// keeps it).
template <class F>
F* FindHookFunction(tMLXML& rXML, const char* pName, const char* pWhat) {
  F* pFn = F::Find(pName);
  if (!pFn) {
    QFFAILF("5;%s function '%s' is not defined but called at line %d of %s", pWhat, pName, rXML.GetLineNumber(),
            rXML.GetPath());
    pFn = F::FindOrCreate(pName);
  }
  if (pFn) pFn->DecRef();
  return pFn;
}

// The nearest of pParent and its ancestors that is a menu, or null.
tMLMenu* FindMenu(tMLBaseControl* pParent) {
  for (tMLBaseControl* p = pParent; p; p = p->GetParent())
    if (p->GetCtrlType() == tMLBaseControl::MENU)
      if (tMLMenu* pMenu = dynamic_cast<tMLMenu*>(p)) return pMenu;
  return nullptr;
}

// Makes or sets up again a control of a kind that needs nothing but its
// style (tab, row, cell, table): the new or re-initialised control, or null.
template <class T, class tMake, class tInit>
T* MakeOrInit(tMLXML& rXML, const tCompositeTag& rTag, tCommonAttributes& rCommon, tMake Make, tInit Init) {
  T* pCtrl = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(rCommon.m_pId, false)) {
    pCtrl = ExistingOfClass<T>(rXML, rTag, pFound);
    if (pCtrl) Init(pCtrl, rCommon.m_pStyle);
  } else {
    pCtrl = Make(rCommon.m_pId, rCommon.m_pStyle);
  }
  // The control holds its own reference on the style.
  DropStyle(rCommon.m_pStyle);
  return pCtrl;
}

// The shared path of "tab", "table", "tr" and "td": false when no control
// is made.
template <class T, class tMake, class tInit>
T* ParseSimpleComposite(tMLXML& rXML, const tCompositeTag& rTag, tMLBaseControl* pParent, tMake Make, tInit Init) {
  tCommonAttributes Common;
  if (!ReadIdAndStyle(rXML, rTag, Common)) return nullptr;
  FindCommonStyle(rXML, rTag, Common);
  T* pCtrl = MakeOrInit<T>(rXML, rTag, Common, Make, Init);
  if (pCtrl) rXML.ParseDefaultAttributes(pCtrl, pParent);
  return pCtrl;
}

}  // namespace

// ---------------------------------------------------------------------------
// "hooks"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseHooksTag(char*, tMLBaseControl* pParent) {
  tCommonAttributes Common;
  if (!ReadIdAndStyle(*this, s_Hooks, Common)) return pParent;
  FindCommonStyle(*this, s_Hooks, Common);
  tMLHooks* pHooks = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(Common.m_pId, false)) {
    // Set up again as a plain control: its hooks stay until set below.
    pHooks = ExistingOfClass<tMLHooks>(*this, s_Hooks, pFound);
    if (pHooks) pHooks->tMLBaseControl::Init(Common.m_pStyle);
  } else {
    pHooks = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLHooks(Common.m_pId, Common.m_pStyle);
  }
  DropStyle(Common.m_pStyle);
  if (!pHooks) return pParent;
  ParseDefaultAttributes(pHooks, pParent);
  if (const char* p = FindAttribute("RenderFn")) pHooks->SetRenderFn(FindHookFunction<tMLRenderFunc>(*this, p, "render"));
  if (const char* p = FindAttribute("MinWidthFn"))
    pHooks->SetMinWidthFn(FindHookFunction<tMLMinSizeFunc>(*this, p, "MinWidth"));
  if (const char* p = FindAttribute("MinHeightFn"))
    pHooks->SetMinHeightFn(FindHookFunction<tMLMinSizeFunc>(*this, p, "MinHeight"));
  return pHooks;
}

// ---------------------------------------------------------------------------
// "slider"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseSliderTag(char*, tMLBaseControl* pParent) {
  tCommonAttributes Common;
  if (!ReadIdAndStyle(*this, s_Slider, Common)) return pParent;
  FindCommonStyle(*this, s_Slider, Common);
  tMLSlider* pSlider = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(Common.m_pId, false)) {
    // Set up again as a plain control: its parts stay.
    pSlider = ExistingOfClass<tMLSlider>(*this, s_Slider, pFound);
    if (pSlider) pSlider->tMLBaseControl::Init(Common.m_pStyle);
  } else {
    pSlider = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLSlider(Common.m_pId, Common.m_pStyle);
  }
  DropStyle(Common.m_pStyle);
  if (!pSlider) return pParent;
  ParseDefaultAttributes(pSlider, pParent);

  if (const char* p = FindAttribute("NumParts")) {
    const int32_t Parts = ToSInt32(p);
    // The part attributes and the slider's drawing need at least one part;
    // more than 255 is no slider a screen can show.
    if (Parts < MIN_SLIDER_PARTS || Parts > MAX_SLIDER_PARTS)
      QFFAILF("7;<Slider> '%s' NumParts %d is not between %d and %d on line %d of %s", Common.m_pId, Parts,
              MIN_SLIDER_PARTS, MAX_SLIDER_PARTS, GetLineNumber(), GetPath());
    else
      pSlider->SetSliderNumParts(Parts);
  }
  float Min = DEFAULT_SLIDER_MIN;
  float Max = DEFAULT_SLIDER_MAX;
  if (const char* p = FindAttribute("MinValue")) ScanFloat(&p, &Min);
  if (const char* p = FindAttribute("MaxValue")) ScanFloat(&p, &Max);
  pSlider->SetSliderMinMax(Min, Max);
  if (const char* p = FindAttribute("BackStyle")) {
    tMLStyle* pBack = tMLStyle::Find(p, false);
    if (!pBack)
      QFFAILF("7;BackStyle '%s' not found for <Slider> '%s' on line %d of %s", p, Common.m_pId, GetLineNumber(),
              GetPath());
    pSlider->SetSliderBackStyle(pBack);
  }
  for (int32_t i = 0; i < pSlider->GetSliderNumParts(); ++i) {
    char Name[PART_ATTRIBUTE_SIZE];
    std::snprintf(Name, sizeof(Name), "PartVar%d", i);
    if (const char* p = FindAttribute(Name)) pSlider->SetSliderVariable(p, i);
    std::snprintf(Name, sizeof(Name), "PartCol%d", i);
    if (const char* p = FindAttribute(Name)) pSlider->SetSliderColourVariable(p, i);
    std::snprintf(Name, sizeof(Name), "PartImage%d", i);
    if (const char* p = FindAttribute(Name)) pSlider->SetSliderBitmap(tMLBitmap::MakeOrFind(p, 1, 0), i);
  }
  return pSlider;
}

// ---------------------------------------------------------------------------
// "tab", "table", "tr", "td"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseTabTag(char*, tMLBaseControl* pParent) {
  tMLTab* pTab = ParseSimpleComposite<tMLTab>(
      *this, s_Tab, pParent,
      [](const char* pId, tMLStyle* pStyle) { return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTab(pId, pStyle); },
      [](tMLTab* pCtrl, tMLStyle* pStyle) { pCtrl->Init(pStyle, true); });
  return pTab ? pTab : pParent;
}

tMLBaseControl* tMLXML::ParseTableTag(char*, tMLBaseControl* pParent) {
  tMLTable* pTable = ParseSimpleComposite<tMLTable>(
      *this, s_Table, pParent,
      [](const char* pId, tMLStyle* pStyle) {
        return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable(pId, pStyle, tMLBaseControl::TABLE);
      },
      [](tMLTable* pCtrl, tMLStyle* pStyle) { pCtrl->Init(pStyle, true); });
  if (!pTable) return pParent;
  const char* p = nullptr;
  if ((p = FindAttribute("MinColumnsReq"))) pTable->SetMinColumnsRequired(ToSInt32(p));
  int32_t Repeat[2] = {1, 0};
  if ((p = FindAttribute("RepeatColumns"))) {
    MLXML_ScanList(p, Repeat, 2);
    // The layout divides the width by the repeat count.
    if (Repeat[0] < 1) {
      QFFAILF("7;<Table> '%s' RepeatColumns %d is below 1 (1 is used) on line %d of %s", pTable->GetName(), Repeat[0],
              GetLineNumber(), GetPath());
      Repeat[0] = 1;
    }
  }
  pTable->SetRepeat(Repeat[0], Repeat[1]);
  int32_t Sort[2] = {0, 1};
  if ((p = FindAttribute("SortColumn"))) MLXML_ScanList(p, Sort, 2);
  pTable->SetSortColumn(Sort[0], Sort[1]);
  if ((p = FindAttribute("AlterStateSetOnSort"))) pTable->SetAlterStateSetOnSort(MLXML_IsTrue(p));
  if ((p = FindAttribute("RowsAddedAtTop"))) pTable->SetRowsAddedAtTop(MLXML_IsTrue(p));
  if ((p = FindAttribute("EstimateNumRows"))) pTable->SetEstimateNumRows(MLXML_IsTrue(p));
  if ((p = FindAttribute("MustSort"))) pTable->SetMustSort(MLXML_IsTrue(p));
  if ((p = FindAttribute("NoTDs"))) pTable->SetNoTableDataCtrls(MLXML_IsTrue(p));
  return pTable;
}

tMLBaseControl* tMLXML::ParseTRTag(char*, tMLBaseControl* pParent) {
  tMLTableR* pRow = ParseSimpleComposite<tMLTableR>(
      *this, s_TR, pParent,
      [](const char* pId, tMLStyle* pStyle) {
        return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableR(pId, pStyle, tMLBaseControl::TABLER);
      },
      [](tMLTableR* pCtrl, tMLStyle* pStyle) { pCtrl->tMLBaseControl::Init(pStyle); });
  return pRow ? pRow : pParent;
}

tMLBaseControl* tMLXML::ParseTDTag(char*, tMLBaseControl* pParent) {
  tMLTableD* pCell = ParseSimpleComposite<tMLTableD>(
      *this, s_TD, pParent,
      [](const char* pId, tMLStyle* pStyle) { return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(pId, pStyle); },
      [](tMLTableD* pCtrl, tMLStyle* pStyle) { pCtrl->tMLBaseControl::Init(pStyle); });
  if (!pCell) return pParent;
  // A cell never breaks its row, whatever "Break" said.
  pCell->SetBreak(NOBREAK);
  return pCell;
}

// ---------------------------------------------------------------------------
// "tabcontainer"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseTabContainerTag(char*, tMLBaseControl* pParent) {
  tCommonAttributes Common;
  if (!ReadIdAndStyle(*this, s_TabContainer, Common)) return pParent;
  static const char* const s_StyleNames[tMLTabContainer::NUM_STYLES] = {"StyleFirst", "StyleNormal", "StyleLast"};
  const char* pNames[tMLTabContainer::NUM_STYLES];
  for (int32_t i = 0; i < tMLTabContainer::NUM_STYLES; ++i) pNames[i] = FindAttribute(s_StyleNames[i]);
  if (!pNames[0] || !pNames[1] || !pNames[2]) {
    QFFAILF("7;<BaseControl> tag '%s' must contain StyleFirst, StyleNormal and StyleLast attributes on line %d of %s",
            Common.m_pId, GetLineNumber(), GetPath());
    return pParent;
  }
  FindCommonStyle(*this, s_TabContainer, Common);
  // One reference each, handed over to the container.
  tMLStyle* Styles[tMLTabContainer::NUM_STYLES];
  for (int32_t i = 0; i < tMLTabContainer::NUM_STYLES; ++i) {
    Styles[i] = tMLStyle::Find(pNames[i], false);
    if (!Styles[i])
      QFFAILF("7;Style '%s' not found for <tabcontainer> '%s' on line %d of %s", pNames[i], Common.m_pId,
              GetLineNumber(), GetPath());
  }
  tMLTabContainer* pContainer = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(Common.m_pId, false)) {
    pContainer = ExistingOfClass<tMLTabContainer>(*this, s_TabContainer, pFound);
    if (pContainer) pContainer->Init(Common.m_pStyle, Styles, true);
  } else {
    pContainer = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTabContainer(Common.m_pId, Common.m_pStyle, Styles);
  }
  DropStyle(Common.m_pStyle);
  if (!pContainer) {
    MLStyleSlots_Release(Styles);
    return pParent;
  }
  ParseDefaultAttributes(pContainer, pParent);
  return pContainer;
}

// ---------------------------------------------------------------------------
// "menu", "menuitem", "seperator"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseMenuTag(char*, tMLBaseControl* pParent) {
  tCommonAttributes Common;
  if (!ReadIdAndStyle(*this, s_Menu, Common)) return pParent;
  static const char* const s_StyleNames[tMLMenu::NUM_STYLES] = {"StyleItem", "StyleItemSub", "StyleItemAlt",
                                                                "StyleItemAltSub", "StyleSeperator"};
  const char* pNames[tMLMenu::NUM_STYLES];
  for (int32_t i = 0; i < tMLMenu::NUM_STYLES; ++i) pNames[i] = FindAttribute(s_StyleNames[i]);
  if (!pNames[tMLMenu::STYLE_ITEM] || !pNames[tMLMenu::STYLE_ITEMSUB] || !pNames[tMLMenu::STYLE_SEPERATOR]) {
    QFFAILF("7;<Menu> tag must contain StyleItem, StyleItemSub and StyleSeperator attributes on line %d of %s",
            GetLineNumber(), GetPath());
    return pParent;
  }
  FindCommonStyle(*this, s_Menu, Common);
  // One reference each, handed over to the menu; an alternate slot left out
  // shares its base style with a reference of its own.
  tMLStyle* Styles[tMLMenu::NUM_STYLES] = {};
  for (int32_t i = 0; i < tMLMenu::NUM_STYLES; ++i) {
    if (!pNames[i]) continue;
    Styles[i] = FindStyleOrPlaceHolder(*this, pNames[i], "<Menu>", Common.m_pId);
  }
  for (int32_t Alt : {tMLMenu::STYLE_ITEMALT, tMLMenu::STYLE_ITEMALTSUB}) {
    if (pNames[Alt]) continue;
    Styles[Alt] = Styles[Alt - tMLMenu::STYLE_ITEMALT];
    if (Styles[Alt]) Styles[Alt]->IncRef();
  }
  tMLMenu* pMenu = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(Common.m_pId, false)) {
    pMenu = ExistingOfClass<tMLMenu>(*this, s_Menu, pFound);
    if (pMenu) pMenu->Init(Common.m_pStyle, Styles, true);
  } else {
    pMenu = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenu(Common.m_pId, Common.m_pStyle, Styles);
  }
  DropStyle(Common.m_pStyle);
  if (!pMenu) {
    MLStyleSlots_Release(Styles);
    return pParent;
  }
  ParseDefaultAttributes(pMenu, pParent);
  return pMenu;
}

tMLBaseControl* tMLXML::ParseMenuItemTag(char*, tMLBaseControl* pParent) {
  const char* pId = FindAttribute("Id");
  if (!pId) {
    QFFAILF("7;<MenuItem> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  tMLMenu* pMenu = FindMenu(pParent);
  if (!pMenu) {
    QFFAILF("7;Trying to add a <MenuItem> to without a menu parent at line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  tMLMenuItem* pItem = pMenu->AddItem(pId);
  if (!pItem) return pParent;
  ParseDefaultAttributes(pItem, pParent);
  // The item takes over the look-up's reference.
  if (const char* p = FindAttribute("SubMenu")) pItem->SetSubMenu(tMLBaseControl::Find(p, false));
  return pItem;
}

tMLBaseControl* tMLXML::ParseSeperatorTag(char*, tMLBaseControl* pParent) {
  const char* pId = FindAttribute("Id");
  if (!pId) {
    QFFAILF("7;<Seperator> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  tMLMenu* pMenu = FindMenu(pParent);
  if (!pMenu) {
    QFFAILF("7;Trying to add a <Seperator> to without a menu parent at line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  tMLBaseControl* pSeperator = pMenu->AddSeperator(pId);
  if (!pSeperator) return pParent;
  ParseDefaultAttributes(pSeperator, pParent);
  return pSeperator;
}

// ---------------------------------------------------------------------------
// "repeat"
// ---------------------------------------------------------------------------
int32_t tMLXML::ParseRepeatTag(char*, char* pPrefix) {
  const char* pPrefixValue = FindAttribute("Prefix");
  const char* pTimes = FindAttribute("Times");
  if (pPrefix) {
    std::strncpy(pPrefix, pPrefixValue ? pPrefixValue : "", MAXNAME - 1);
    pPrefix[MAXNAME - 1] = 0;
  }
  if (!pTimes) {
    QFFAILF("7;<Repeat> tag '%s' must contain a Times attribute on line %d of %s", pPrefix ? pPrefix : "",
            GetLineNumber(), GetPath());
    return 0;
  }
  const int32_t Times = ToSInt32(pTimes);
  // Saturated: the copies are counted and limited before any is made.
  return Times > INT32_MIN ? Times - 1 : -1;
}
