// The screen: display size and the frame.
#pragma once

#include "QFScreen/MSScreenRecord.h"
