// The model's matrix-stack and bounds accessors and the scene hooks, kept in
// a file of their own: the graphics and animation suites still link fakes of
// exactly these members in place of this file.
#include "QFModel/QFModel.h"

msmatrix* tQFModel::GetMatrixStack() { return m_pMatrixStack; }

tQFModel::tBounds* tQFModel::GetBound() { return m_pBounds; }

const qfvector& tQFModel::tBounds::GetCentre() const { return m_Centre; }

void tQFModel::StartScene() {}

void tQFModel::EndScene() {}
