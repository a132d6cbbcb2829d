#include "QFScreen/QFScreen.h"

tMSScreen __QFScreen = {0, 0};
