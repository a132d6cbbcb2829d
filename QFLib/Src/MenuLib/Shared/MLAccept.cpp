// Whether a control may take a user's highlight (four forms: plain, with a
// quick-navigation action, with the movement search's scroll direction, and
// within a scroll range), and the default control of a subtree.
#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"

namespace {

// The search slots: 1 clicked, 2 marked "any", 3 checked, 4 low priority, 0
// the first highlightable; distances start beyond any scroll distance.
constexpr int32_t NUM_SLOTS = 8;
constexpr int32_t SLOT_FIRST = 0;
constexpr int32_t SLOT_CLICKED = 1;
constexpr int32_t SLOT_ANY = 2;
constexpr int32_t SLOT_CHECKED = 3;
constexpr int32_t SLOT_LOWPRIORITY = 4;
constexpr int32_t NO_DISTANCE = 16384;

struct tSlots {
  tMLBaseControl* m_pFound[NUM_SLOTS];
  int32_t m_Dist[NUM_SLOTS];
};
// The slots of the search running now.  Each search has its own, so that a
// select function asked during a search may search again.
tSlots* s_pSlots = nullptr;

void Fill(int32_t Slot, tMLBaseControl* pCtrl, int32_t Dist) {
  if (Dist < s_pSlots->m_Dist[Slot]) {
    s_pSlots->m_Dist[Slot] = Dist;
    s_pSlots->m_pFound[Slot] = pCtrl;
  }
}

// The arguments of one acceptance question as it travels down the tree.
struct tAsk {
  int32_t m_Group;
  bool m_IncludeMouseOnly;
  // Forms 2 and 3: only areas with this shortcut action lift QuickNav.
  bool m_UseAction;
  tMLStyle::tShortCutAction m_Action;
  // Form 3: the jump rule of lists that refuse jumps into their ends.
  bool m_UseDirection;
  int32_t m_Direction;
  int32_t m_User;
};

// Never: hidden (ignoring its fade), disabled or with its scroll bar hidden;
// the subtree is not asked either.
bool Refuses(const tMLBaseControl* pCtrl) {
  return !pCtrl->GetVisibleIgnoringTransition() || pCtrl->GetDisabled() || pCtrl->GetHideScrollBar();
}

bool HasLinks(const tMLBaseControl* pCtrl) { return pCtrl->GetNumLinks() != 0 && pCtrl->m_pLinks; }

bool InGroup(const tMLBaseControl* pCtrl, int32_t Group) { return Group == 0 || pCtrl->GetRadioGroup() == Group; }

// The style lets the highlight rest here: a mouse-only style only when the
// question includes the pointer's controls.
bool StyleAllows(const tMLBaseControl* pCtrl, bool IncludeMouseOnly) {
  const tMLStyle* pStyle = pCtrl->GetStyle();
  if (!pStyle) return false;
  return pStyle->GetMouseOnly() ? IncludeMouseOnly : pStyle->GetAcceptHighlight();
}

// The last word before a yes: the ignored-user mask, then a gain-focus
// control's select function, may veto.  User -1 (or any non-user) has no
// bit and no select function is asked for it.
bool Confirm(tMLBaseControl* pCtrl, int32_t User) {
  const bool bUser = tMenuLib::IsUser(User);
  tMLBaseControl::SetIgnoreAcceptHighlight(bUser && (tMenuLib::Get()->GetIgnoreUserMask() & (1u << User)) != 0);
  if (bUser && pCtrl->GetGainFocus()) pCtrl->CallSelectFn(User, nullptr, ACTION_PREGAINFOCUS);
  return !tMLBaseControl::m_IgnoreAcceptHighlight;
}

bool Accepts(tMLBaseControl* pCtrl, bool Recurse, bool QuickNav, const tAsk& rAsk) {
  if (Refuses(pCtrl)) return false;
  if (pCtrl->GetQuickNav() != tMLBaseControl::NORMALNAV) {
    const tMLStyle* pStyle = pCtrl->GetStyle();
    if (!rAsk.m_UseAction || (pStyle && pStyle->GetShortCutAction() == rAsk.m_Action)) QuickNav = false;
  }
  const bool bScrolls = pCtrl->GetScrollV();
  if (rAsk.m_UseDirection && bScrolls && pCtrl->GetNoScrollJumpTopBot()) {
    const bool bMayEnter = (pCtrl->GetVScrollOffset() == 0 && rAsk.m_Direction != 0)
                               ? rAsk.m_Direction > 0
                               : (pCtrl->GetScrollBarAtBot() && rAsk.m_Direction <= 0);
    if (!bMayEnter) return false;
  }
  bool bChildAccepts = false;
  if (pCtrl->GetChild() && (Recurse || bScrolls)) {
    tAsk Child = rAsk;
    if (rAsk.m_UseDirection) Child.m_Action = tMLStyle::SHORTCUTACTION_NONE;
    for (tMLBaseControl* p = pCtrl->GetChild(); p && !bChildAccepts; p = p->GetNext())
      bChildAccepts = Accepts(p, true, QuickNav, Child);
  }
  if (!Recurse && bScrolls) {
    // A list asked on its own is the highlight only when nothing in it is.
    if (bChildAccepts || QuickNav || !InGroup(pCtrl, rAsk.m_Group)) return false;
    return Confirm(pCtrl, rAsk.m_User);
  }
  const bool bSelf = (StyleAllows(pCtrl, rAsk.m_IncludeMouseOnly) || HasLinks(pCtrl) || (bScrolls && Recurse)) &&
                     InGroup(pCtrl, rAsk.m_Group);
  if ((bSelf && !QuickNav) || bChildAccepts) return Confirm(pCtrl, rAsk.m_User);
  return false;
}

}  // namespace

bool tMLBaseControl::GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, bool IncludeMouseOnly,
                                        int32_t User) {
  const tAsk Ask = {Group, IncludeMouseOnly, false, tMLStyle::SHORTCUTACTION_NONE, false, 0, User};
  return Accepts(this, Recurse, QuickNav, Ask);
}

bool tMLBaseControl::GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav,
                                        tMLStyle::tShortCutAction QuickNavAction, int32_t User) {
  const tAsk Ask = {Group, false, true, QuickNavAction, false, 0, User};
  return Accepts(this, Recurse, QuickNav, Ask);
}

bool tMLBaseControl::GetAcceptHighlight(bool Recurse, int32_t Group, bool QuickNav, int32_t ScrollDirection,
                                        tMLStyle::tShortCutAction QuickNavAction, int32_t User) {
  const tAsk Ask = {Group, false, true, QuickNavAction, true, ScrollDirection, User};
  return Accepts(this, Recurse, QuickNav, Ask);
}

bool tMLBaseControl::GetAcceptHighlight(int32_t Group, bool& rInRange, int16_t ScrollMin, int16_t ScrollMax,
                                        int32_t User) {
  if (Refuses(this)) return false;
  if (StyleAllows(this, false) && InGroup(this, Group)) {
    if (m_Y >= ScrollMin && m_Y + m_Height <= ScrollMax) rInRange = true;
    return Confirm(this, User);
  }
  if (HasLinks(this) && m_NumLinks > 0) {
    // Links lie where the text was drawn, on the screen; the range is in
    // the parent's content, as m_Y is.
    const float ToParent = static_cast<float>(GetParentVertOffset());
    for (int32_t Link = 0; Link < m_NumLinks; ++Link) {
      const tQF2DBox& rBox = m_pLinks[Link].m_Box;
      if (rBox.TopLeft.Y + ToParent >= ScrollMin && rBox.BotRight.Y + ToParent <= ScrollMax) rInRange = true;
    }
    return Confirm(this, User);
  }
  // The range in the children's coordinates (32 bits, then kept in 16).
  const int32_t Shift = m_VertOffset - m_Y - (m_pStyle ? m_pStyle->GetInternalTop() : 0);
  auto Narrow = [](int32_t Value) {
    return static_cast<int16_t>(Value < INT16_MIN ? INT16_MIN : (Value > INT16_MAX ? INT16_MAX : Value));
  };
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext)
    if (p->GetAcceptHighlight(Group, rInRange, Narrow(ScrollMin + Shift), Narrow(ScrollMax + Shift), User)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The default control of a subtree
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::FindHighlightableControl(int32_t User, bool PrefferVisible, int32_t DefCursor) {
  tSlots Slots;
  for (int32_t i = 0; i < NUM_SLOTS; ++i) {
    Slots.m_pFound[i] = nullptr;
    Slots.m_Dist[i] = NO_DISTANCE;
  }
  tSlots* const pOuter = s_pSlots;
  s_pSlots = &Slots;
  const int32_t Own = m_pStyle ? m_pStyle->GetShortCut() : tMLStyle::SHORTCUT_NONE;
  const tMLStyle::tShortCut Area =
      Own == tMLStyle::SHORTCUT_NONE ? tMLStyle::SHORTCUT_BUTTON4 : static_cast<tMLStyle::tShortCut>(Own);
  const int32_t Type = DefCursor == tMenuLib::DEFCURSOR_NONE ? GetDefaultCursor() : DefCursor;
  FindHighlightableControl(User, static_cast<tMenuLib::tDefaultCursor>(Type), PrefferVisible, Area);
  s_pSlots = pOuter;
  for (int32_t Slot : {SLOT_CHECKED, SLOT_ANY, SLOT_CLICKED, SLOT_FIRST, SLOT_LOWPRIORITY})
    if (Slots.m_pFound[Slot]) return Slots.m_pFound[Slot];
  return nullptr;
}

void tMLBaseControl::FindHighlightableControl(int32_t User, tMenuLib::tDefaultCursor CurrentType, bool PrefferVisible,
                                              tMLStyle::tShortCut ShortCutArea) {
  if (!s_pSlots || GetDisabled() || !GetVisible()) return;
  if (GetDefaultCursor() != tMenuLib::DEFCURSOR_NONE)
    CurrentType = static_cast<tMenuLib::tDefaultCursor>(GetDefaultCursor());
  const int32_t ShortCut = m_pStyle ? m_pStyle->GetShortCut() : tMLStyle::SHORTCUT_NONE;
  const bool bAnyShortCut = ShortCutArea == tMLStyle::SHORTCUT_MAX;
  const bool bShortCutFits =
      ShortCut == tMLStyle::SHORTCUT_NONE || bAnyShortCut ||
      (ShortCut == ShortCutArea && m_pStyle->GetShortCutAction() == tMLStyle::SHORTCUTACTION_AREA);
  if (bShortCutFits && GetAcceptHighlight(false, 0, false, false, User)) {
    const int32_t Dist = PrefferVisible ? HowVisible(false) : 0;
    switch (CurrentType) {
      case tMenuLib::DEFCURSOR_CHECKED:
        if (GetChecked()) Fill(SLOT_CHECKED, this, Dist);
        break;
      case tMenuLib::DEFCURSOR_NONE:
      case tMenuLib::DEFCURSOR_CLICKED:
        if (GetState() == CLICKED) Fill(SLOT_CLICKED, this, Dist);
        break;
      case tMenuLib::DEFCURSOR_ANY:
        Fill(SLOT_ANY, this, Dist);
        break;
      case tMenuLib::DEFCURSOR_LOWPRIORITY:
        Fill(SLOT_LOWPRIORITY, this, Dist);
        break;
      default:
        // Description files fill a 3-bit field: 5-7 name no kind, and such a
        // candidate competes for the first slot only.
        QFFAIL("Invalid tMenuLib::DEFCURSOR_");
        break;
    }
    if (CurrentType != tMenuLib::DEFCURSOR_LOWPRIORITY) Fill(SLOT_FIRST, this, Dist);
  }
  // Controls behind another shortcut belong to that shortcut's area.
  if (ShortCut != tMLStyle::SHORTCUT_NONE && ShortCut != ShortCutArea && !bAnyShortCut) return;
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext)
    p->FindHighlightableControl(User, CurrentType, PrefferVisible, ShortCutArea);
}
