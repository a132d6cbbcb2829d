// 2D drawing.
#pragma once

#include "QF2D/QF2DTypes.h"

void QF2D_Initialise();
