// Placeholder of the 2D layer's screen rectangle until the module exists,
// from the display record's size.
#include "QF2D/QF2D.h"
#include "QFScreen/MSScreenRecord.h"

void QF2D_GetScreenRect(tQF2DBox* pBox) {
  const int32_t Left = (640 - __QFScreen.Width) / 2;
  const int32_t Top = (480 - __QFScreen.Height) / 2;
  pBox->TopLeft = tQF2DCoord{static_cast<float>(Left), static_cast<float>(Top)};
  pBox->BotRight = tQF2DCoord{static_cast<float>(640 - Left), static_cast<float>(480 - Top)};
}
