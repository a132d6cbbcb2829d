// Placeholder of the console glue until it is built: nothing is joined.
#include "Main/MainWii.h"

void tMainWii::Initialise() {}
