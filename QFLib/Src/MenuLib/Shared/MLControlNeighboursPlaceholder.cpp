// Placeholder of the control operations that its data types, drawing and
// hit tests provide, until they are built: only registered data types exist,
// no background is drawn and nothing is hit.
#include "MenuLib/MLBaseControl.h"

tMLBaseControl::tDataType* tMLBaseControl::tDataType::GetDataType(int32_t Index) {
  return Index >= 0 && Index < m_NumDataTypes ? m_pDataTypes[Index] : nullptr;
}

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}

void tMLBaseControl::Draw_Background(const tMLAnimTransition&, tMLState, float) {}
