// Hook controls.
#include "MenuLib/MLHooks.h"

#include "XQMem/XQMem.h"

namespace {

// A control that lets optional hooks replace its minimum size, veto its drawing and name the
// target of a move. An unset size or render hook leaves the job to tMLBaseControl, and an unset
// move yields null. Size results pass through here to 16 bits, so a hook returning 40000 gives
// -25536.
int16_t Narrow16(int32_t Value) { return static_cast<int16_t>(Value); }

}  // namespace

tMLHooks::tMLHooks(const char* pName, tMLStyle* pStyle)
    : tMLBaseControl(pName, pStyle, HOOKS, true),
      m_pMoveDirection{},
      m_pMinHeight(nullptr),
      m_pMinWidth(nullptr),
      m_pRender(nullptr) {
  Init(pStyle, false);
}

tMLHooks::~tMLHooks() {}

// With Recurse false the base part is left alone and the hooks alone are cleared, as the
// constructor needs.
void tMLHooks::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  for (tMLBaseControl*& rMove : m_pMoveDirection) rMove = nullptr;
  m_pMinHeight = nullptr;
  m_pMinWidth = nullptr;
  m_pRender = nullptr;
}

int16_t tMLHooks::GetMinWidth() {
  if (!m_pMinWidth) return tMLBaseControl::GetMinWidth();
  return Narrow16(m_pMinWidth->Call(this, 0));
}

int16_t tMLHooks::GetMinHeight(int16_t Width) {
  if (!m_pMinHeight) return tMLBaseControl::GetMinHeight(Width);
  return Narrow16(m_pMinHeight->Call(this, Width));
}

void tMLHooks::Render(uint32_t ModulateColour) {
  // A hook returning zero suppresses the base drawing; nonzero lets it follow.
  if (m_pRender && !m_pRender->Call(this, ModulateColour)) return;
  tMLBaseControl::Render(ModulateColour);
}

tMLBaseControl* tMLHooks::PreMove(tDirection Dir) const {
  return Dir >= MOVE_Left && Dir < MOVE_NumDirections ? m_pMoveDirection[Dir] : nullptr;
}

void tMLHooks::CopyFrom(tMLBaseControl* pFrom) {
  tMLBaseControl::CopyFrom(pFrom);
  // Only a hook control has hooks to copy (a control of another class may
  // carry the type HOOKS without them).
  if (!pFrom || pFrom == this || pFrom->GetCtrlType() != HOOKS) return;
  const tMLHooks* pHooks = dynamic_cast<const tMLHooks*>(pFrom);
  if (!pHooks) return;
  m_pMinHeight = pHooks->m_pMinHeight;
  m_pMinWidth = pHooks->m_pMinWidth;
  m_pRender = pHooks->m_pRender;
  for (int32_t i = 0; i < MOVE_NumDirections; ++i) m_pMoveDirection[i] = pHooks->m_pMoveDirection[i];
}

tMLBaseControl* tMLHooks::CreateCopy(const char* pName) {
  // The copy starts without style or hooks; CopyFrom brings the hooks over.
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLHooks(pName, nullptr);
}
