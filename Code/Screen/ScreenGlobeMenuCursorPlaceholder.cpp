// Placeholder of the globe menu's cursor entry until the globe menu is
// built: the main cursor's default view of the current screen.
#include "Cursor/Cursor.h"
#include "MenuLib/MLHistory.h"
#include "Screen/ScreenGlobeMenu.h"

void tScreenGlobeMenu::GetCursorScreenEnterParams(tQFWorldNode_Base*, bool, pvector2d* pvPlanePos, pvector* pvCamDir,
                                                  float* pfCamHeight) {
  pvector2d PlanePos;
  pvector CamDir = tCursor::GetDefaultCamDir();
  float CamHeight = 0.0f;
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->GetScreenDefaultPos(tMLHistory::GetCurrentScreen(), PlanePos, CamDir, CamHeight);
  if (pvPlanePos) *pvPlanePos = PlanePos;
  if (pvCamDir) *pvCamDir = CamDir;
  if (pfCamHeight) *pfCamHeight = CamHeight;
}
