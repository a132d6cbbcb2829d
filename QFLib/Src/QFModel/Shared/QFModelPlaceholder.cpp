// Placeholder of the portable model asset's accessors until the model module
// exists: a model has no matrix stack and no bounds, and a scene's start and
// end do nothing.
#include "QFModel/QFModel.h"

msmatrix* tQFModel::GetMatrixStack() { return nullptr; }

tQFModel::tBounds* tQFModel::GetBound() { return nullptr; }

const qfvector& tQFModel::tBounds::GetCentre() const {
  static const qfvector s_Origin(0.0f, 0.0f, 0.0f);
  return s_Origin;
}

void tQFModel::StartScene() {}

void tQFModel::EndScene() {}

