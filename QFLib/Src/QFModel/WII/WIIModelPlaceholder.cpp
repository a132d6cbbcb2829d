// Placeholder of the console model until the module exists: the type's
// start-up does nothing and a model carries no console flags.
#include "QFModel/WIIModel.h"

void tWIIModel::Initialise() {}

bool tWIIModel::FlagIsSet(uint32_t) const { return false; }
