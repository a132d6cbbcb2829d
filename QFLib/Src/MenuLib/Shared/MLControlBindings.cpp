// A control's logic bindings (visibility, disabled, checked, state set),
// their evaluation and write-back, the visibility cache, the refresh pass,
// and how a control's select function is found and called.
#include <strings.h>

#include <cstring>

#include "Platform/HostText.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontLink.h"
#include "QFSys/QFSys.h"

namespace {

typedef tQFVars::tVar tVar;

// A writable copy of a binding text; a text longer than the asset path limit
// gives none (and so binds nothing).
struct tTextCopy {
  // The array has room for MAX_BINDING_TEXT characters and the terminator. A text of exactly that
  // length is still taken; one character more leaves m_bValid false and the buffer empty, so
  // callers must test m_bValid before they use m_Text.
  char m_Text[tMLBaseControl::MAX_BINDING_TEXT + 1];
  bool m_bValid;
  explicit tTextCopy(const char* pText) : m_Text(), m_bValid(false) {
    if (!pText) return;
    const size_t Length = strnlen(pText, sizeof(m_Text));
    if (Length >= sizeof(m_Text)) return;
    std::memcpy(m_Text, pText, Length + 1);
    m_bValid = true;
  }
  // The last '/' or '\', whichever comes later; null when there is none.
  char* LastSeparator() {
    char* pSlash = std::strrchr(m_Text, '/');
    char* pBack = std::strrchr(m_Text, '\\');
    return pSlash > pBack ? pSlash : pBack;
  }
};

// Takes the caller's pointer by reference and nulls it, so a second release does nothing and no
// binding keeps a pointer whose reference has gone back.
void ReleaseDS(tMLDS*& rpDS) {
  if (rpDS) rpDS->DecRef();
  rpDS = nullptr;
}

bool IsOperand(const char* pText, const char* pWord) { return strcasecmp(pText, pWord) == 0; }

bool IsStringType(tVar::tType Type) {
  return Type == tVar::TYPE_CONSTPSTRING || Type == tVar::TYPE_STRING || Type == tVar::TYPE_CONSTPSTRINGARRAY;
}

// Bit Shift of a 32-bit value; a shift outside 0-31 reads the bit as clear.
bool BitSet(int32_t Value, int32_t Shift) {
  // The range test comes first because C++ leaves a shift by 32 or more, or by a negative count,
  // undefined. With Value 5, shift 2 gives true, shift 1 gives false and shift 40 gives false.
  return Shift >= 0 && Shift < 32 && ((static_cast<uint32_t>(Value) >> Shift) & 1u) != 0;
}

// 1 shifted left by Shift; 0 for a shift outside 0-31.
int32_t BitValue(int32_t Shift) { return Shift >= 0 && Shift < 32 ? static_cast<int32_t>(1u << Shift) : 0; }

// Decimal digits with an optional sign, in 32 bits that wrap (no overflow).
int32_t ReadDecimal(const char* pText) {
  // Reading stops at the first character that is not a digit, so "12ab" gives 12 and a text
  // without leading digits gives 0. Blanks are not skipped. The sum is unsigned because signed
  // overflow is undefined, and the sign is applied at the end.
  bool bNegative = false;
  if (*pText == '-' || *pText == '+') bNegative = *pText++ == '-';
  uint32_t Value = 0;
  for (; *pText >= '0' && *pText <= '9'; ++pText) Value = Value * 10u + static_cast<uint32_t>(*pText - '0');
  return static_cast<int32_t>(bNegative ? 0u - Value : Value);
}

// Hexadecimal digits, in 32 bits that wrap (no overflow).
int32_t ReadHex(const char* pText) {
  // "1F" gives 1 * 16 + 15 = 31. With more than eight digits the early ones are shifted out and
  // the last eight remain. No digits at all give 0, which is the parameter of a link that ends in
  // a blank.
  uint32_t Value = 0;
  for (int32_t Digit; (Digit = HostHexDigit(*pText)) >= 0; ++pText) Value = (Value << 4) | static_cast<uint32_t>(Digit);
  return static_cast<int32_t>(Value);
}

// The integer a binding reads (its element for an array).
int32_t ReadInteger(tVar* pVar, const tQFVars::tValue* pValues, tMLBaseControl* pCtrl) {
  return pVar->GetVarType() == tVar::TYPE_INTEGERARRAY ? pVar->GetInteger(pValues, pCtrl->GetArrayIndex())
                                                       : pVar->GetInteger(pValues);
}

// The row whose select parameter LOGIC_EQROW compares with: the nearest row
// with a data source, else the parent.
tMLBaseControl* EqRowControl(tMLBaseControl* pCtrl) {
  // The result is null for a control with neither such a row nor a parent, so the EQROW branches
  // of GetBoolVal and SetBoolVal test it before they ask for its parameter.
  tMLBaseControl* pRow = pCtrl->FindParentDataStoreRow();
  return pRow ? pRow : pCtrl->GetParent();
}

// The comparisons that integers and floats share; the bitwise logics read
// false here.
template <class T>
bool Compare(T v, T p, tMenuLib::tLogic Logic) {
  // v is the bound value and p the select parameter: with v 3 and p 5, LT, LE and NE are true.
  // NORMAL and NOT look at v alone, and TRUE looks at neither.
  switch (Logic) {
    case tMenuLib::LOGIC_NORMAL: return v != T(0);
    case tMenuLib::LOGIC_NOT: return v == T(0);
    case tMenuLib::LOGIC_LT: return v < p;
    case tMenuLib::LOGIC_LE: return v <= p;
    case tMenuLib::LOGIC_GT: return v > p;
    case tMenuLib::LOGIC_GE: return v >= p;
    case tMenuLib::LOGIC_EQ: return v == p;
    case tMenuLib::LOGIC_NE: return v != p;
    case tMenuLib::LOGIC_TRUE: return true;
    default: return false;
  }
}

constexpr const char* TYPE_MESSAGE = "bool who's type is not an integer, qffrac or string";
constexpr const char* SETBOOL_UNSUPPORTED =
    "SetBoolVal does not support setting a Value with logic other than not or normal";

}  // namespace

// ---------------------------------------------------------------------------
// Binding texts
// ---------------------------------------------------------------------------
bool tMLBaseControl::FindVar(const char* pName, tMLDS** ppDS, tQFVars::tVar** ppVar) {
  // Splits the text at its last separator: "Menu/Data/Score" looks for the asset "Menu/Data" and
  // then for its variable "Score". A text without a separator binds nothing, which lets SetVisible
  // go on to try it as a control's name. The split writes a 0 into the text, hence the copy.
  tTextCopy Text(pName);
  if (!Text.m_bValid) return false;
  char* pSeparator = Text.LastSeparator();
  if (!pSeparator) return false;
  *pSeparator = 0;
  tQFAsset* pAsset = tQFAssetPool::Find(Text.m_Text, tQFAssetEx::TypeID, false);
  if (!pAsset) return false;
  // Only a data source can hold a binding.
  tMLDS* pDS = dynamic_cast<tMLDS*>(pAsset);
  // The qualified call goes straight to the lookup in tQFVars, whatever tMLDS itself declares
  // under that name.
  tVar* pVar = pDS ? pDS->tQFVars::FindVar(pSeparator + 1) : nullptr;
  if (!pVar) {
    // Released through pAsset, since pDS is null when the asset is of another type.
    pAsset->DecRef();
    return false;
  }
  // On success the reference from the pool passes to the caller through ppDS and must be given
  // back with DecRef. A caller that passes no ppDS gets the variable without a hold on its data
  // source. The outputs are left untouched on failure.
  if (ppVar) *ppVar = pVar;
  if (ppDS) {
    *ppDS = pDS;
  } else {
    pAsset->DecRef();
  }
  return true;
}

// Replaces the visibility binding by what the text names: a literal, a data source's variable, or
// another control. The old binding is released and the flags and logic reset first, so nothing of
// it survives into the new one. The former visibility is remembered, because VisibilityChanged,
// which starts fades, may run only on a real change.
bool tMLBaseControl::SetVisible(const char* pName) {
  const char* pOperand = pName;
  const tMenuLib::tLogic Logic = tMenuLib::ParseLogic(&pOperand);
  ReleaseVisBinding();
  const bool bWasVisible = (m_Flags & FLAG_VISIBLE) != 0;
  m_Flags &= ~(FLAG_VISIBLE | FLAG_VIS_IS_CONTROL);
  SetLogic(LOGIC_VIS_SHIFT, tMenuLib::LOGIC_NORMAL);
  if (pOperand && *pOperand) {
    SetLogic(LOGIC_VIS_SHIFT, Logic);
    tVar* pVar = nullptr;
    if (IsOperand(pOperand, "true")) {
      m_Flags |= FLAG_VISIBLE;
    } else if (IsOperand(pOperand, "false")) {
    } else if (FindVar(pOperand, &m_pVisValues, &pVar)) {
      // m_pVisVariable holds either a variable or a control. FLAG_VIS_IS_CONTROL, cleared above
      // and set in the control branch, tells the readers which cast is right, so pointer and flag
      // must change together.
      m_pVisVariable = pVar;
    } else {
      // A leading '@' binds to the other control being highlighted or clicked; without it the
      // binding follows its checked state. The mark is stepped over before the search because it
      // is not part of the name.
      const bool bSelected = *pOperand == '@';
      if (bSelected) ++pOperand;
      tMLBaseControl* pCtrl = Find(pOperand, false);
      if (!pCtrl) {
        // A control that does not exist leaves the visibility as it was.
        if (bWasVisible) m_Flags |= FLAG_VISIBLE;
        return false;
      }
      pCtrl->SetDependants(true);
      m_pVisVariable = pCtrl;  // the lookup's reference is the binding's
      m_Flags |= FLAG_VIS_IS_CONTROL;
      SetVisSelected(bSelected);
    }
  } else if (Logic != tMenuLib::LOGIC_NORMAL) {
    // With no operand the logic alone decides: plain logic leaves the control hidden, while
    // another one, such as a bare negation, shows it.
    m_Flags |= FLAG_VISIBLE;
  }
  const bool bVisible = (m_Flags & FLAG_VISIBLE) != 0;
  if (bVisible != bWasVisible) VisibilityChanged(bVisible, false);
  return true;
}

// Drops the old binding and enables the control before it looks at the new text, so a text that
// cannot be resolved returns false with the control enabled. A bound variable is not read here;
// SetTextFromData does that on its next update of this control.
bool tMLBaseControl::SetDisabled(const char* pName) {
  const char* pOperand = pName;
  const tMenuLib::tLogic Logic = tMenuLib::ParseLogic(&pOperand);
  ReleaseDS(m_pDisabledValues);
  m_pDisabledVariable = nullptr;
  SetLogic(LOGIC_DISABLED_SHIFT, tMenuLib::LOGIC_NORMAL);
  SetDisabled(false);
  if (!pOperand || !*pOperand) {
    if (Logic != tMenuLib::LOGIC_NORMAL) SetDisabled(true);
    return true;
  }
  SetLogic(LOGIC_DISABLED_SHIFT, Logic);
  if (IsOperand(pOperand, "true")) {
    SetDisabled(true);
    return true;
  }
  if (IsOperand(pOperand, "false")) return true;
  tVar* pVar = nullptr;
  if (FindVar(pOperand, &m_pDisabledValues, &pVar)) {
    m_pDisabledVariable = pVar;
    return true;
  }
  return false;
}

bool tMLBaseControl::SetChecked(const char* pName) {
  const char* pOperand = pName;
  const tMenuLib::tLogic Logic = tMenuLib::ParseLogic(&pOperand);
  // The checked bit is cleared directly, so this reset calls no select function. A later
  // SetChecked(true) therefore always finds the control unchecked and reports the change, even if
  // it was checked before. The old variable is dropped before that call, or the literal would be
  // written into it.
  m_State &= static_cast<uint8_t>(~4u);
  SetLogic(LOGIC_CHECKED_SHIFT, tMenuLib::LOGIC_NORMAL);
  ReleaseDS(m_pCheckedValues);
  m_pCheckedVariable = nullptr;
  if (!pOperand || !*pOperand) {
    if (Logic != tMenuLib::LOGIC_NORMAL) SetChecked(true);
    return true;
  }
  SetLogic(LOGIC_CHECKED_SHIFT, Logic);
  if (IsOperand(pOperand, "true")) {
    SetChecked(true);
    return true;
  }
  if (IsOperand(pOperand, "false")) {
    SetChecked(false);
    return true;
  }
  return FindVar(pOperand, &m_pCheckedValues, &m_pCheckedVariable);
}

// Returns true only when a variable was bound. A plain number is applied at once but still returns
// false: "300" gives 300 - 256 = 44. The set is 0 after a failure, and for a new binding until
// SetTextFromData reads it.
bool tMLBaseControl::SetStateSet(const char* pName) {
  m_StateSet = 0;
  ReleaseDS(m_pSSValues);
  m_pSSVariable = nullptr;
  tTextCopy Text(pName);
  if (!Text.m_bValid) return false;
  char* pSeparator = Text.LastSeparator();
  if (!pSeparator) {
    // A number: its low 8 bits.
    m_StateSet = static_cast<uint8_t>(ReadDecimal(Text.m_Text));
    return false;
  }
  *pSeparator = 0;
  tQFAsset* pAsset = tQFAssetPool::Find(Text.m_Text, 0, false);
  if (!pAsset) return false;
  // The pool is not asked for a data source here, so the cast turns away assets of other types,
  // and their reference goes back below.
  tMLDS* pDS = dynamic_cast<tMLDS*>(pAsset);
  tVar* pVar = pDS ? pDS->tQFVars::FindVar(pSeparator + 1) : nullptr;
  if (!pVar) {
    pAsset->DecRef();
    return false;
  }
  m_pSSValues = pDS;
  m_pSSVariable = pVar;
  return true;
}

// ---------------------------------------------------------------------------
// Evaluation and write-back
// ---------------------------------------------------------------------------
bool tMLBaseControl::GetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic) {
  return GetBoolVal(pVar, pValues, Logic, m_SelectFnValue);
}

bool tMLBaseControl::GetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic, int32_t SelectParam) {
  // The unsigned casts let one comparison catch negative values as well as those past LOGIC_EQROW.
  if (static_cast<uint32_t>(Logic) > static_cast<uint32_t>(tMenuLib::LOGIC_EQROW)) {
    QFFAILL(ASSERT_IMPORTANT, "Invalid Logic!");
    return false;
  }
  // A missing variable or data source reads false under every logic, LOGIC_TRUE and the negated
  // ones included.
  if (!pVar || !pValues) return false;
  const tQFVars::tValue* pBlock = pValues->GetValues();
  const int32_t p = SelectParam;
  const tVar::tType Type = pVar->GetVarType();
  if (Type == tVar::TYPE_INTEGER || Type == tVar::TYPE_INTEGERARRAY) {
    // With v 5 and p 2, AND is false (5 & 2 is 0), OR is true (7) and SHIFT is true, as bit 2 of 5
    // is set. For AND and OR p is a mask; for SHIFT it is a bit number. A p of 40 makes SHIFT
    // false and NSHIFT true.
    const int32_t v = ReadInteger(pVar, pBlock, this);
    switch (Logic) {
      case tMenuLib::LOGIC_AND: return (v & p) != 0;
      case tMenuLib::LOGIC_OR: return (v | p) != 0;
      case tMenuLib::LOGIC_NAND: return (v & p) == 0;
      case tMenuLib::LOGIC_NOR: return (v | p) == 0;
      case tMenuLib::LOGIC_SHIFT: return BitSet(v, p);
      case tMenuLib::LOGIC_NSHIFT: return !BitSet(v, p);
      case tMenuLib::LOGIC_EQROW: {
        tMLBaseControl* pRow = EqRowControl(this);
        return pRow && v == pRow->GetSelectFnParam();
      }
      default: return Compare(v, p, Logic);
    }
  }
  if (Type == tVar::TYPE_FLOAT) {
    // The parameter is an integer and is turned into a float for the comparison. The bitwise
    // logics have no meaning here and read false through Compare.
    const float v = pVar->GetFloat(pBlock);
    if (Logic == tMenuLib::LOGIC_EQROW) {
      tMLBaseControl* pRow = EqRowControl(this);
      return pRow && v == static_cast<float>(pRow->GetSelectFnParam());
    }
    return Compare(v, static_cast<float>(p), Logic);
  }
  if (IsStringType(Type)) {
    const char* s = Type == tVar::TYPE_CONSTPSTRINGARRAY ? pVar->GetString(pBlock, GetArrayIndex())
                                                         : pVar->GetString(pBlock);
    // A string counts as set when it is neither null nor empty. Apart from TRUE and NOT the logic
    // is ignored, so EQ on a string only asks whether it is set.
    const bool bSet = s && *s;
    if (Logic == tMenuLib::LOGIC_TRUE) return true;
    if (Logic == tMenuLib::LOGIC_NOT) return !bSet;
    return bSet;
  }
  QFFAILL(ASSERT_SAFE, TYPE_MESSAGE);
  return false;
}

void tMLBaseControl::SetBoolVal(tQFVars::tVar* pVar, tMLDS* pValues, tMenuLib::tLogic Logic, bool SetTo,
                                int32_t SelectParam) {
  QFASSERT(pVar, "SetBoolVal: no variable to write the binding's value to");
  if (!pVar || !pValues) return;
  // Nothing is written when the variable already reads as asked. Under NORMAL a value of 7
  // therefore stays 7 when true is wanted and is not flattened to 1.
  if (GetBoolVal(pVar, pValues, Logic, SelectParam) == SetTo) return;
  tQFVars::tValue* pBlock = pValues->GetValues();
  const int32_t p = SelectParam;
  const tVar::tType Type = pVar->GetVarType();
  if (IsStringType(Type)) {
    QFFAIL("SetBoolVal does not support strings");
    return;
  }
  if (Type != tVar::TYPE_INTEGER && Type != tVar::TYPE_INTEGERARRAY && Type != tVar::TYPE_FLOAT) {
    QFFAILL(ASSERT_SAFE, TYPE_MESSAGE);
    return;
  }
  // EQ's write: the parameter, or a value that differs from it.
  auto EqValue = [](bool On, int32_t Param) { return On ? Param : (Param == 0 ? 1 : 0); };
  // From here the branches look for an integer that makes GetBoolVal return SetTo under the same
  // logic. NE is EQ with the wish turned round: for true with parameter 3, EqValue(false, 3) gives
  // 0, which differs from 3.
  int32_t Value = 0;
  switch (Logic) {
    case tMenuLib::LOGIC_NORMAL: Value = SetTo ? 1 : 0; break;
    case tMenuLib::LOGIC_NOT: Value = SetTo ? 0 : 1; break;
    case tMenuLib::LOGIC_EQ: Value = EqValue(SetTo, p); break;
    case tMenuLib::LOGIC_NE: Value = EqValue(!SetTo, p); break;
    case tMenuLib::LOGIC_EQROW: {
      tMLBaseControl* pRow = EqRowControl(this);
      if (!pRow) {
        QFFAILF("5;Logic EQROW used when control %s has no parent which is a tr", GetName());
        if (Type != tVar::TYPE_FLOAT) break;  // an integer gets 0
        return;
      }
      Value = EqValue(SetTo, pRow->GetSelectFnParam());
      break;
    }
    case tMenuLib::LOGIC_AND:
    case tMenuLib::LOGIC_NAND:
    case tMenuLib::LOGIC_SHIFT:
    case tMenuLib::LOGIC_NSHIFT: {
      if (Type == tVar::TYPE_FLOAT) {
        QFFAIL(SETBOOL_UNSUPPORTED);
        return;
      }
      // The mask logics need the current value, so that bits outside the mask survive. With 5
      // stored, AND set to true with mask 2 gives 7, and set to false with mask 1 gives 4; NAND
      // swaps the two operations.
      const uint32_t Current = static_cast<uint32_t>(ReadInteger(pVar, pBlock, this));
      const uint32_t Bits = static_cast<uint32_t>(p);
      if (Logic == tMenuLib::LOGIC_AND) Value = static_cast<int32_t>(SetTo ? (Current | Bits) : (Current & ~Bits));
      if (Logic == tMenuLib::LOGIC_NAND) Value = static_cast<int32_t>(SetTo ? (Current & ~Bits) : (Current | Bits));
      if (Logic == tMenuLib::LOGIC_SHIFT) Value = SetTo ? BitValue(p) : 0;
      if (Logic == tMenuLib::LOGIC_NSHIFT) Value = SetTo ? 0 : BitValue(p);
      break;
    }
    // Logics with no branch above, such as LT, GE, OR and TRUE, are reported and leave the
    // variable as it was.
    default:
      QFFAIL(SETBOOL_UNSUPPORTED);
      return;
  }
  if (Type == tVar::TYPE_FLOAT) {
    pVar->SetFloat(pBlock, static_cast<float>(Value));
  } else if (Type == tVar::TYPE_INTEGERARRAY) {
    pVar->SetInteger(pBlock, Value, GetArrayIndex());
  } else {
    pVar->SetInteger(pBlock, Value);
  }
}

// ---------------------------------------------------------------------------
// Visibility
// ---------------------------------------------------------------------------
bool tMLBaseControl::GetVisibleIgnoringColumnSetCache() {
  // The flags are kept from before the evaluation. They show further down whether the control was
  // visible until now, and whether anything changed that calls for new fades and a new layout.
  const uint32_t OldFlags = m_Flags;
  const tMenuLib::tLogic Logic = GetVisLogic();
  bool bVisible;
  if (m_Flags & FLAG_VIS_IS_CONTROL) {
    const tMLBaseControl* pCtrl = static_cast<const tMLBaseControl*>(m_pVisVariable);
    bVisible = false;
    if (pCtrl) {
      if (GetVisSelected()) {
        const tMLState Base = pCtrl->GetState();
        bVisible = Base == OVER || Base == CLICKED;
      } else {
        bVisible = pCtrl->GetChecked();
      }
      // This copies the whole state, checked bit included, from the other control. It comes before
      // the reset to NORMAL below, which can still replace it when this control is hidden or has
      // just appeared.
      if (GetCopyStateFromVisible()) m_State = pCtrl->m_State;
    }
    if (Logic == tMenuLib::LOGIC_NOT) bVisible = !bVisible;
  } else if (m_pVisVariable) {
    bVisible = GetBoolVal(static_cast<tVar*>(m_pVisVariable), m_pVisValues, Logic);
  } else {
    // Without a variable the logic itself stores the answer: NE and NOT hide the control, the
    // others show it. SetVisible(bool) relies on this when it stores EQ or NE.
    bVisible = Logic != tMenuLib::LOGIC_NE;
    if (Logic == tMenuLib::LOGIC_NOT) bVisible = !bVisible;
  }
  // A control that is hidden now, or was hidden until now, loses its highlight or click and so
  // does not reappear highlighted. DISABLED is left alone.
  if ((!bVisible || !(OldFlags & FLAG_VISIBLE)) && GetState() != DISABLED) SetState(NORMAL);
  if (bVisible && GetVisibleIfCurrentScreen()) {
    tMLScreen* pScreen = GetScreen();
    bVisible = pScreen && pScreen == tMLHistory::GetCurrentScreen();
  }
  SetFlag(FLAG_VISIBLE, bVisible);
  // Unless the control is meant to fade out after it is hidden, its level drops to 0 at once, and
  // its next appearance starts from there.
  if (!bVisible && m_Transition != 0 && !GetTransitionHidden()) m_Transition = 0;
  if (m_Flags != OldFlags) {
    VisibilityChanged(bVisible, false);
    if (tMLScreen* pScreen = GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
  }
  // A control that is fading out still reports true while its level is above 0, although
  // FLAG_VISIBLE is already clear.
  return bVisible || (GetTransitionHidden() && m_Transition != 0);
}

void tMLBaseControl::SetVisible(bool Visible) {
  // A binding to another control cannot be written, since that would mean changing the other
  // control. A variable is written back through its logic, and an unbound control stores the wish
  // in the logic bits.
  if (m_Flags & FLAG_VIS_IS_CONTROL) {
    QFFAIL("SetVisible(bool) not supported when control's visibility is based on another control");
  } else if (m_pVisVariable) {
    SetBoolVal(static_cast<tVar*>(m_pVisVariable), m_pVisValues, GetVisLogic(), Visible, m_SelectFnValue);
  } else {
    SetLogic(LOGIC_VIS_SHIFT, Visible ? tMenuLib::LOGIC_EQ : tMenuLib::LOGIC_NE);
  }
  if (GetVisibleIgnoringColumnAndTransition() != Visible) {
    SetFlag(FLAG_VISIBLE, Visible);
    VisibilityChanged(Visible, false);
  }
}

// Prepares the fade of this control and its whole subtree. At speed 255 the level jumps to its
// end; otherwise the fade clock starts, or a hidden control with reset goes to 0. Once one style
// asks for the reset, all its descendants get it too. A control without a style keeps its level
// but still passes the call on.
void tMLBaseControl::VisibilityChanged(bool Visible, bool ResetNonVisibleTransitions) {
  bool bReset = ResetNonVisibleTransitions;
  if (m_pStyle) {
    if (!bReset) bReset = m_pStyle->GetResetNonVisibleTransitions();
    if (m_pStyle->GetTransitionSpeed() == 255) {
      m_Transition = Visible ? 255 : 0;
    } else if (!Visible && bReset) {
      m_Transition = 0;
    } else {
      m_FadeStartTime = QFSys_GetTime();
    }
  }
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext)
    pChild->VisibilityChanged(Visible && pChild->GetVisible(), bReset);
}

// ---------------------------------------------------------------------------
// Disabled and checked
// ---------------------------------------------------------------------------
void tMLBaseControl::SetDisabled(bool Disabled) {
  if (Disabled) {
    if (GetState() == DISABLED) return;
    // The screen is told before the state becomes DISABLED, while the control still carries its
    // highlight or checked state. A control in the plain normal state, 0, needs no such call.
    if (m_State != 0)
      if (tMLScreen* pScreen = GetScreen()) pScreen->CheckHighlight(-1, this, nullptr);
    SetState(DISABLED);
  } else if (GetState() == DISABLED) {
    SetState(NORMAL);
  }
}

// The bit is turned before the variable is written, and the select function comes last, so that
// function already finds both with the new value. The early return stops a repeated call, also
// from inside the select function, from toggling the bit back.
void tMLBaseControl::SetChecked(bool Checked) {
  if (GetChecked() == Checked) return;
  m_State ^= 4;
  if (m_pCheckedVariable) SetBoolVal(m_pCheckedVariable, m_pCheckedValues, GetCheckedLogic(), Checked, m_SelectFnValue);
  CallSelectFn(-1, this, ACTION_CHECKED);
  if (tMLScreen* pScreen = GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// For a value that has just been read from the variable: the bit and the select function follow
// it, but nothing is written back.
void tMLBaseControl::SetCheckedWithoutDS(bool Checked) {
  if (GetChecked() == Checked) return;
  m_State ^= 4;
  CallSelectFn(-1, this, ACTION_CHECKED);
}

void tMLBaseControl::UpdateChecked() {
  if (!m_pCheckedVariable) return;
  const bool bChecked = GetBoolVal(m_pCheckedVariable, m_pCheckedValues, GetCheckedLogic());
  if (bChecked != GetChecked()) SetCheckedWithoutDS(bChecked);
}

void tMLBaseControl::Check() {
  if (!GetCheckable()) return;
  // In a radio group the others are cleared first and this control is checked last. The order
  // matters because a control without a variable is itself cleared by the pass over the tree. A
  // checked radio control stays checked; outside a group each call toggles.
  if (m_RadioGroup) {
    GetRoot()->UnCheckRecursive(m_RadioGroup, this);
    SetChecked(true);
  } else {
    SetChecked(!GetChecked());
  }
}

void tMLBaseControl::UnCheckRecursive(int32_t RadioGroup, tMLBaseControl* pExcept) {
  // Clearing a mate that shares the variable would write to it. Under EQ, clearing the mate with
  // parameter 3 while 3 is stored writes 0, a value nobody chose. Such mates are left to
  // UpdateChecked, which reads the new value.
  if (m_RadioGroup == RadioGroup) {
    // Mates sharing pExcept's variable follow it when it is written.
    const bool bShared = pExcept && m_pCheckedVariable && m_pCheckedVariable == pExcept->m_pCheckedVariable &&
                         m_pCheckedValues == pExcept->m_pCheckedValues &&
                         GetCheckedLogic() == pExcept->GetCheckedLogic();
    if (!bShared) SetChecked(false);
  }
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) pChild->UnCheckRecursive(RadioGroup, pExcept);
}

// ---------------------------------------------------------------------------
// The refresh pass
// ---------------------------------------------------------------------------
void tMLBaseControl::SetTextFromData(bool UpdateThisControl) {
  // The pending flag marks a control that was skipped while hidden. It forces one full update when
  // the control is next reached, so stale text and states do not show.
  if (m_Flags & FLAG_TEXT_PENDING) {
    m_Flags &= ~FLAG_TEXT_PENDING;
    UpdateThisControl = true;
  }
  bool bChanged = false;
  if (UpdateThisControl || GetUpdateTextPerFrame()) {
    if (m_pSSVariable && m_pSSValues) {
      const tVar::tType Type = m_pSSVariable->GetVarType();
      if (Type == tVar::TYPE_INTEGER || Type == tVar::TYPE_INTEGERARRAY)
        m_StateSet = static_cast<uint8_t>(ReadInteger(m_pSSVariable, m_pSSValues->GetValues(), this));
    }
    // The variable's checked state is taken over without a write-back, though the select function
    // is still called when it changes.
    UpdateChecked();
    if (m_pDisabledVariable) {
      // A disabled binding takes precedence over the shortcut rule. Under that rule a control is
      // disabled when more menus are open above than its distance allows: with one menu above,
      // distance 0 is disabled and distance 1 is not.
      SetDisabled(GetBoolVal(static_cast<tVar*>(m_pDisabledVariable), m_pDisabledValues, GetDisabledLogic()));
    } else if (m_pStyle && m_pStyle->GetShortCut() != tMLStyle::SHORTCUT_NONE &&
               m_pStyle->GetShortCutAction() > tMLStyle::SHORTCUTACTION_AREA) {
      SetDisabled(m_pStyle->GetShortCutDistance() < tMLScreen::GetNumberOfMenusOpenAbove());
    }
    // A control whose buffer was given back gets a new one first.
    if (!GetEditing() && m_DataType != NO_DATA_TYPE)
      if (tDataType* pType = tDataType::GetDataType(m_DataType)) {
        EnsureDataTypeBuffer();
        bChanged = pType->UpdateText(this);
      }
    // After a full update the children get one as well, and their visibility is evaluated again
    // first, since the data it depends on may have changed.
    for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) {
      if (pChild->GetVisibleSetCache()) {
        pChild->SetTextFromData(true);
      } else {
        pChild->m_Flags |= FLAG_TEXT_PENDING;
      }
    }
  } else {
    // This control needed no update, but its descendants may be pending or update each frame, so
    // the walk still goes down.
    for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) {
      if (pChild->GetVisible()) {
        pChild->SetTextFromData(false);
      } else {
        pChild->m_Flags |= FLAG_TEXT_PENDING;
      }
    }
  }
  // bChanged covers this control's own text only; a child whose text changed asks for the new
  // layout in its own call.
  if (bChanged)
    if (tMLScreen* pScreen = tMLScreen::GetUpdateTextAndPositionScreen())
      pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
}

// ---------------------------------------------------------------------------
// Select functions
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::SearchForSelectFn(tMLSelectFunc* pFunc, bool EnsureVisible, bool EnsureEnabled) {
  // Searches depth first, in child order, and returns the first match. A child that fails a
  // visibility or enabled test is skipped with its whole subtree. The control on which the search
  // starts is not tested itself.
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) {
    if ((EnsureVisible && !pChild->GetVisible()) || (EnsureEnabled && pChild->GetDisabled())) continue;
    if (pChild->m_pSelectFn == pFunc) return pChild;
    if (tMLBaseControl* pFound = pChild->SearchForSelectFn(pFunc, EnsureVisible, EnsureEnabled)) return pFound;
  }
  return nullptr;
}

tMLSelectFunc* tMLBaseControl::GetSelectFn(tMLScreen** ppScreen) {
  if (ppScreen) *ppScreen = nullptr;
  // Without a highlighted link the control's own function applies. A highlighted one is looked up
  // by its text, and the own function is then used only if that link no longer exists.
  if (m_HighlightedLink < 0) return m_pSelectFn;
  // A negative count means that the links must be worked out again, so the formatting runs before
  // the array is used. The count may stay negative afterwards, hence the magnitude below.
  if (m_NumLinks < 0) CalculateFormatting(false, 0, 0xFFFFFFFF);
  // A data-bound text can lose links after the highlight was set: a
  // highlight beyond them counts as none.
  const int32_t NumLinks = m_NumLinks < 0 ? -m_NumLinks : m_NumLinks;
  if (!m_pLinks || m_HighlightedLink >= NumLinks || !m_pLinks[m_HighlightedLink].m_pLink) return m_pSelectFn;
  const char* pLink = m_pLinks[m_HighlightedLink].m_pLink;
  const char* pEnd = std::strchr(pLink, '}');
  if (!pEnd) {
    QFFAIL("Badly formed link has no closing brace");
    return nullptr;
  }
  char Name[MAX_BINDING_TEXT + 1];
  size_t Length = static_cast<size_t>(pEnd - pLink);
  if (Length > MAX_BINDING_TEXT) Length = MAX_BINDING_TEXT;
  std::memcpy(Name, pLink, Length);
  Name[Length] = 0;
  // The text after the last blank is a hexadecimal parameter: "FGoToMap 1F" becomes the name
  // "FGoToMap" and the parameter 31. It is set to 0 first, or a link without one would inherit the
  // last link's value.
  m_HyperLinkParam = 0;
  if (char* pBlank = std::strrchr(Name, ' ')) {
    m_HyperLinkParam = ReadHex(pBlank + 1);
    *pBlank = 0;
  }
  if (tMLSelectFunc* pFunc = tMLSelectFunc::Find(Name)) {
    // Function assets live in the asset tree for the run.
    pFunc->DecRef();
    return pFunc;
  }
  // Only a name that is no registered function is tried as a screen link: "FGoToMap" then opens
  // the screen "Map". The screen comes back with a reference that the caller must release, as
  // CallSelectFn does.
  if (ppScreen) {
    const char* pScreenName = nullptr;
    if (std::strncmp(Name, "FGoTo", 5) == 0) pScreenName = Name + 5;
    if (std::strncmp(Name, "FSOpen", 6) == 0) pScreenName = Name + 6;
    if (pScreenName && *pScreenName) *ppScreen = tMLScreen::Find(pScreenName, true);
  }
  return nullptr;
}

void tMLBaseControl::CallSelectFn(int32_t User, tMLBaseControl* pParent, tAction Action) {
  tMLScreen* pScreen = nullptr;
  tMLSelectFunc* pFunc = GetSelectFn(&pScreen);
  if (pScreen) {
    // A screen link reacts to the main action alone. Others, such as ACTION_CHECKED, must not
    // change the screen, but the reference still has to go back.
    if (Action == ACTION_MAINACTION) tMenuLib::GoTo(pScreen, m_HyperLinkParam, false);
    // The screen stays in its group; the lookup's reference goes back.
    pScreen->DecRef();
    return;
  }
  if (pFunc) pFunc->Call(this, pParent, Action, User);
}
