// A hook control: a control of type HOOKS whose minimum width, minimum
// height and drawing game code can take over through function assets, while
// layout, highlight and movement stay the library's.
//
//   bool DrawGauge(tMLBaseControl* pCtrl, uint32_t Modulate);   // true: draw the control too
//   tMLHooks* pGauge = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLHooks("//MenuLib/Main/hud/gauge", pStyle);
//   pGauge->SetRenderFn(tMLRenderFunc::FindOrCreate("//func/DrawGauge"));
//   tMLRenderFunc::Create("//func/DrawGauge", ...);             // game code fills the asset
//
// The hook holds pointers to shared function assets, which it does not own;
// an asset with no function answers 0 or false.  Sizes are narrowed to
// signed 16 bits.  Main thread only.
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"

class tMLHooks : public tMLBaseControl {
 public:
  enum tDirection : int32_t { MOVE_Left = 0, MOVE_Right = 1, MOVE_Up = 2, MOVE_Down = 3, MOVE_NumDirections = 4 };

  // A registered control of type HOOKS with that style; no hooks.
  tMLHooks(const char* pName, tMLStyle* pStyle);
  ~tMLHooks() override;

  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // The minimum-width function's answer for (this, 0); without one the
  // control's own.
  int16_t GetMinWidth() override;
  // The minimum-height function's answer for (this, Width); without one the
  // control's own.
  int16_t GetMinHeight(int16_t Width) override;
  // The render function first; the control draws itself after it only when
  // it answers true (or when there is none).
  void Render(uint32_t ModulateColour) override;
  // The control's contents, then, from another hook control, its functions
  // and move entries (shared).
  void CopyFrom(tMLBaseControl* pFrom) override;
  tMLBaseControl* CreateCopy(const char* pName) override;

  // With Recurse the control is set up again first; then no hooks.
  void Init(tMLStyle* pStyle, bool Recurse);
  void SetMinHeightFn(tMLMinSizeFunc* pFn) { m_pMinHeight = pFn; }
  void SetMinWidthFn(tMLMinSizeFunc* pFn) { m_pMinWidth = pFn; }
  void SetRenderFn(tMLRenderFunc* pFn) { m_pRender = pFn; }
  // Where the highlight moves from this control in that direction (null:
  // the ordinary search).  Nothing in the system fills the entries; copies
  // share them.
  tMLBaseControl* PreMove(tDirection Dir) const;

  tMLBaseControl* m_pMoveDirection[MOVE_NumDirections];
  tMLMinSizeFunc* m_pMinHeight;
  tMLMinSizeFunc* m_pMinWidth;
  tMLRenderFunc* m_pRender;
};
