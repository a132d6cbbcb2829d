// Placeholder of a screen's drawing and geometry until they are built:
// drawing does nothing, a screen's world matrix is the identity, the safe-zone
// setting is only kept and the resize keys are never in use.
#include "MenuLib/MLScreen.h"

void tMLScreen::Render(bool, bool, bool) {}

const msmatrix* tMLScreen::GetMatrix() { return QFMatrix_GetUnity(); }

void tMLScreen::SetSafeZone(bool PlotInsideSafeZoneOnly) { m_sPlotInsideSafeZoneOnly = PlotInsideSafeZoneOnly; }

bool tMLScreen::DebugResize(uint32_t, uint32_t) { return false; }
