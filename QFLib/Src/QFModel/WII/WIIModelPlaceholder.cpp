// Placeholder of the console model's type start-up until the module exists.
#include "QFModel/WIIModel.h"

void tWIIModel::Initialise() {}
