// Menus and menu items: construction, items and separators, copies.
#include "MenuLib/MLMenu.h"

#include <cstdint>

#include "MLStyleSlots.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// Builds menus and their items as controls and gives the items alternating styles. A menu keeps a
// table of style references and publishes it through m_ppCurrentStyles while it is measured;
// visible items measured in that time look up their style there by m_Alternate. Both values are
// static and so shared by all menus, which is why Init and CalcMinHorizontalSize reset the counter
// before items are added or measured. Style and sub-menu references are handed over by the caller,
// so the copy functions take references of their own first.
constinit int32_t tMLMenu::m_Alternate = 0;
constinit tMLStyle** tMLMenu::m_ppCurrentStyles = nullptr;

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
tMLMenu::tMLMenu(const char* pName, tMLStyle* pStyle, tMLStyle** ppStyles)
    : tMLBaseControl(pName, pStyle, MENU, true), m_pStyles{} {
  Init(pStyle, ppStyles, false);
}

tMLMenu::~tMLMenu() { MLStyleSlots_Release(m_pStyles); }

void tMLMenu::Init(tMLStyle* pStyle, tMLStyle** ppStyles, bool Recurse) {
  // The constructors pass false because the base constructor has already received the style.
  if (Recurse) tMLBaseControl::Init(pStyle);
  MLStyleSlots_TakeOver(m_pStyles, ppStyles);
  m_Alternate = 0;
}

void tMLMenu::CalcMinHorizontalSize() {
  // The previous table is put back at the end, so a menu measured during another menu's pass does
  // not leave the outer items with the wrong table.
  tMLStyle** ppSaved = m_ppCurrentStyles;
  m_Alternate = 0;
  m_ppCurrentStyles = m_pStyles;
  tMLBaseControl::CalcMinHorizontalSize();
  m_ppCurrentStyles = ppSaved;
}

namespace {

// The first menu item at or below pCtrl (children in order) whose row's
// select parameter is Value.
tMLBaseControl* FindItemOfValue(tMLBaseControl* pCtrl, int32_t Value) {
  for (; pCtrl; pCtrl = pCtrl->GetNext()) {
    if (pCtrl->GetCtrlType() == tMLBaseControl::MENUITEM) {
      tMLBaseControl* pRow = pCtrl->FindParentDataStoreRow();
      // An item inside a data store row takes its value from the row; the item's own parameter
      // counts only without a row.
      if ((pRow ? pRow : pCtrl)->GetSelectFnParam() == Value) return pCtrl;
    }
    if (tMLBaseControl* pFound = FindItemOfValue(pCtrl->GetChild(), Value)) return pFound;
  }
  return nullptr;
}

const char* TextOf(const tMLBaseControl* pCtrl) {
  const char* pText = pCtrl ? pCtrl->GetText() : nullptr;
  return pText ? pText : "";
}

}  // namespace

const char* tMLMenu::GetMenuEnum(int32_t Value) {
  SetTextFromData(true);
  return TextOf(FindItemOfValue(GetChild(), Value));
}

const char* tMLMenu::GetMenuEnum() {
  SetTextFromData(true);
  return TextOf(GetChild() ? GetChild()->FindCheckedMenuItem() : nullptr);
}

tMLMenuItem* tMLMenu::AddItem(const char* pName) {
  // The counter flips before use: after Init the first item gets slot 1, the second slot 0, the
  // third slot 1.
  m_Alternate ^= 1;
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenuItem(pName, m_pStyles[m_Alternate], this);
}

tMLBaseControl* tMLMenu::AddSeperator(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, m_pStyles[STYLE_SEPERATOR], BASE, true);
}

void tMLMenu::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  const tMLMenu* pMenu = dynamic_cast<const tMLMenu*>(pSrc);
  // A source that is no menu gives the base part only; copying from itself leaves the slots alone.
  if (!pMenu || pMenu == this) return;
  tMLStyle* Styles[NUM_STYLES];
  MLStyleSlots_Hold(pMenu->m_pStyles, Styles);
  MLStyleSlots_TakeOver(m_pStyles, Styles);
}

tMLBaseControl* tMLMenu::CreateCopy(const char* pName) {
  // The new menu takes over these references.
  tMLStyle* Styles[NUM_STYLES];
  MLStyleSlots_Hold(m_pStyles, Styles);
  tMLMenu* pCopy = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenu(pName, GetStyle(), Styles);
  if (!pCopy) MLStyleSlots_Release(Styles);
  return pCopy;
}

// ---------------------------------------------------------------------------
// Menu items
// ---------------------------------------------------------------------------
tMLMenuItem::tMLMenuItem(const char* pName) : tMLBaseControl(pName, nullptr, MENUITEM, true), m_pSubMenu(nullptr) {}

tMLMenuItem::tMLMenuItem(const char* pName, tMLStyle* pStyle, tMLMenu* pMenu)
    : tMLBaseControl(pName, pStyle, MENUITEM, true), m_pSubMenu(nullptr) {
  Init(pStyle, pMenu, false);
}

tMLMenuItem::~tMLMenuItem() { SetSubMenu(nullptr); }

void tMLMenuItem::Init(tMLStyle* pStyle, tMLMenu*, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
}

void tMLMenuItem::CalcMinHorizontalSize() {
  tMLStyle** ppStyles = tMLMenu::m_ppCurrentStyles;
  const uintptr_t Address = reinterpret_cast<uintptr_t>(ppStyles);
  // Null is the state outside a menu's pass. The item then keeps its style, and the base class
  // still measures it.
  if (!ppStyles || Address == UINTPTR_MAX || Address == 0xA110CCEDu) {
    QFFAILF("Invalid Pointer '%s' = 0x%08X", "tMLMenu::m_ppCurrentStyles", static_cast<uint32_t>(Address));
  } else if (GetVisible()) {
    // A hidden item keeps its style and does not break the alternation.
    const bool bOpens = GetSubMenu() != nullptr;
    // With m_Alternate 0 a plain item uses STYLE_ITEM; if the next visible item opens a sub-menu,
    // it uses STYLE_ITEMSUB + 2.
    const int32_t Slot = (bOpens ? tMLMenu::STYLE_ITEMSUB : tMLMenu::STYLE_ITEM) + 2 * tMLMenu::m_Alternate;
    if (tMLStyle* pStyle = ppStyles[Slot]; pStyle && pStyle != GetStyle()) SetStyle(pStyle, false);
    tMLMenu::m_Alternate ^= 1;
  }
  tMLBaseControl::CalcMinHorizontalSize();
}

// Takes over the caller's reference on pSub: none is added here, and the destructor gives it back
// by setting null.
void tMLMenuItem::SetSubMenu(tMLBaseControl* pSub) {
  if (m_pSubMenu) m_pSubMenu->DecRef();
  m_pSubMenu = pSub;
}

void tMLMenuItem::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  const tMLMenuItem* pItem = dynamic_cast<const tMLMenuItem*>(pSrc);
  if (!pItem || pItem == this) return;
  // The reference is added before SetSubMenu drops the old one, so a sub-menu both items already
  // share cannot be freed in between.
  if (pItem->m_pSubMenu) pItem->m_pSubMenu->IncRef();
  SetSubMenu(pItem->m_pSubMenu);
}

tMLBaseControl* tMLMenuItem::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenuItem(pName);
}
