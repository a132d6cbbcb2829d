// Placeholder of the globe menu's cursor entry until the globe menu is
// built: the view that the globe needs, over the globe control's world node
// (its locator's translation on the camera plane), along the default camera
// direction, 298 high for the quiz globe and 427 (the farthest) otherwise.
#include "Cursor/Cursor.h"
#include "QFMaths/QFLocator.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGlobeMenu.h"

namespace {

constexpr float QUIZ_GLOBE_HEIGHT = 298.0f;
constexpr float GLOBE_HEIGHT = 427.0f;

}  // namespace

void tScreenGlobeMenu::GetCursorScreenEnterParams(tQFWorldNode_Base* pNode, bool bQuizGlobe, pvector2d* pvPlanePos,
                                                  pvector* pvCamDir, float* pfCamHeight) {
  pvector2d PlanePos;
  if (pNode) {
    const qfvector* pPos = pNode->GetLocator().GetPosition();
    if (pPos) PlanePos = pvector2d(pPos->X, pPos->Y);
  }
  if (pvPlanePos) *pvPlanePos = PlanePos;
  if (pvCamDir) *pvCamDir = tCursor::GetDefaultCamDir();
  if (pfCamHeight) *pfCamHeight = bQuizGlobe ? QUIZ_GLOBE_HEIGHT : GLOBE_HEIGHT;
}
