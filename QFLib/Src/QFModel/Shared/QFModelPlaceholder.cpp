// The model's scene hooks, which the bin sort calls when it begins and ends
// drawing its sorted mesh list and which do nothing here, kept in a file of
// their own: the graphics and animation suites link fakes of exactly these
// members in place of this file, to see when the bin sort calls them.
#include "QFModel/QFModel.h"

void tQFModel::StartScene() {}

void tQFModel::EndScene() {}
