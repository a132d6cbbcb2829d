/*
 * Holds the shared screen record, all zero until other code fills it.
 */
#include "QFScreen/MSScreenRecord.h"

tMSScreen __QFScreen = {0, 0, 0, 0, 0, false};
