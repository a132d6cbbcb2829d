// Menus (MENU) and their items (MENUITEM): a menu holds a vertical list of
// items, optionally separated by separators, whose rows alternate between
// two looks; items that open a sub-menu have their own pair of looks.
//
//   tMLStyle* Styles[tMLMenu::NUM_STYLES] = {pItem, pItemSub, pItemAlt, pItemAltSub, pSeperator};
//   tMLMenu* pMenu = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenu("menu", pStyle, Styles);
//   tMLMenuItem* pFirst = pMenu->AddItem("first");          // attached by the caller
//   pFirst->AddControlInside(pMenu);
//   pFirst->SetSubMenu(pSub);                               // hands over a reference held on pSub
//
// A menu holds one reference on each of its five styles (a null slot none);
// an item made from a style holds its own reference on it, as every control
// does.  An item gives back one reference on its sub-menu when destroyed.
// In a menu's layout pass its items take their row's style: [1] or [3] for
// an item that opens a sub-menu, else [0] or [2], by the parity of the
// visible rows before them.  Main thread (or the description reader, under the
// menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"

class tMLMenuItem;

class tMLMenu : public tMLBaseControl {
 public:
  // The style slots: item, item opening a sub-menu, the same two on an
  // alternate row, separator.
  enum : int32_t {
    STYLE_ITEM = 0,
    STYLE_ITEMSUB = 1,
    STYLE_ITEMALT = 2,
    STYLE_ITEMALTSUB = 3,
    STYLE_SEPERATOR = 4,
    NUM_STYLES = 5,
  };

  // Registered in the current group; takes over the caller's references on
  // the five styles of ppStyles (null: none).
  tMLMenu(const char* pName, tMLStyle* pStyle, tMLStyle** ppStyles);
  // Gives back the five styles.
  ~tMLMenu() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // From another menu: its five styles, a reference taken on each.
  void CopyFrom(tMLBaseControl* pSrc) override;
  // A menu with this one's style and styles.
  tMLBaseControl* CreateCopy(const char* pName) override;

  // With Recurse the plain control is set up again first; the styles held
  // before are given back and those of ppStyles taken over; the row parity
  // starts again.
  void Init(tMLStyle* pStyle, tMLStyle** ppStyles, bool Recurse);
  // A new registered item of that name (not attached): the parity flips and
  // the item takes the style of slot [parity] (the layout gives items their
  // final styles).  Null when it cannot be made.
  tMLMenuItem* AddItem(const char* pName);
  // A new registered BASE control of that name with the separator style.
  tMLBaseControl* AddSeperator(const char* pName);
  // The base layout with m_ppCurrentStyles pointed at this menu's styles
  // (the previous pointer comes back afterwards) and the parity at 0.
  void CalcMinHorizontalSize() override;
  // The text of the first item whose select parameter (or its data-store
  // row's) is Value, after the texts are refreshed; "" when none.
  const char* GetMenuEnum(int32_t Value);
  // The text of the first checked item; "" when none.
  const char* GetMenuEnum();
  tMLStyle* GetItemStyle(int32_t Index) const {
    return Index >= 0 && Index < NUM_STYLES ? m_pStyles[Index] : nullptr;
  }

  tMLStyle* m_pStyles[NUM_STYLES];
  // The row parity (0 or 1) and the styles of the menu being laid out.
  static int32_t m_Alternate;
  static tMLStyle** m_ppCurrentStyles;
};

class tMLMenuItem : public tMLBaseControl {
 public:
  // A registered bare item, without style.
  explicit tMLMenuItem(const char* pName);
  // A registered item of pMenu with that style.
  tMLMenuItem(const char* pName, tMLStyle* pStyle, tMLMenu* pMenu);
  // Gives back one reference on the sub-menu.
  ~tMLMenuItem() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // From another item: its sub-menu, a reference taken.
  void CopyFrom(tMLBaseControl* pSrc) override;
  // A bare item.
  tMLBaseControl* CreateCopy(const char* pName) override;

  // With Recurse the plain control is set up again first.
  void Init(tMLStyle* pStyle, tMLMenu* pMenu, bool Recurse);
  // Takes its row's style from the menu being laid out (an item laid out
  // outside a menu's pass is reported and keeps its style), then the base
  // layout; a visible item flips the parity.
  void CalcMinHorizontalSize() override;
  // Stores the sub-menu without taking a reference: the caller hands over
  // one it holds (the old sub-menu's goes back).
  void SetSubMenu(tMLBaseControl* pSub);
  // The sub-menu, else the menu the item opens.
  tMLBaseControl* GetSubMenu() const { return m_pSubMenu ? m_pSubMenu : OpensAMenu(); }

  tMLBaseControl* m_pSubMenu;
};
