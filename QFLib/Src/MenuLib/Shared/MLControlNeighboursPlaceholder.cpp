// Placeholder of the control operations that its text, layout, drawing and
// hit tests provide, until they are built: only registered data types exist,
// no text is laid out, nothing is measured, drawn or hit, and the scroll-bar
// styles stay unset.
#include "MenuLib/MLBaseControl.h"

tMLBaseControl::tDataType* tMLBaseControl::tDataType::GetDataType(int32_t Index) {
  return Index >= 0 && Index < m_NumDataTypes ? m_pDataTypes[Index] : nullptr;
}

void tMLBaseControl::Initialise() {}

tMLBaseControl* tMLBaseControl::HitTest(const tMLCursorInfo&, bool, int32_t) { return nullptr; }

bool tMLBaseControl::IsPointInside(const tMLCursorInfo&) { return false; }

void tMLBaseControl::TransformCursor(tMLCursorInfo&) {}

int16_t tMLBaseControl::GetMinWidth() { return 0; }

int16_t tMLBaseControl::GetMinHeight(int16_t) { return 0; }

void tMLBaseControl::Render(uint32_t) {}

bool tMLBaseControl::SetVerticalPosition() { return false; }

void tMLBaseControl::SetHorizontalSize() {}

void tMLBaseControl::CalcMinHorizontalSize() {}

void tMLBaseControl::CalculateFormatting(bool, int32_t, uint32_t) {}

void tMLBaseControl::DrawBoundary(uint32_t) {}
