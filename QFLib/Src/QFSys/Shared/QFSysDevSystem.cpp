/*
 * Reports the system kind as a fixed constant, QFSYS_DEVKIT, without detection.
 */
#include "QFSys/QFSys.h"

tQFSysDevSystem QFSys_GetDevSystem() { return QFSYS_DEVKIT; }
