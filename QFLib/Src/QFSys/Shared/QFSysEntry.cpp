// Program entry of both deliverables: the engine's start-up, ending in the
// game.
#include "QFSys/QFSysEntry.h"

#ifndef ORBIAN_PROGRAM_NAME
#define ORBIAN_PROGRAM_NAME "orbian"
#endif

int main(int argc, char** argv) { QFSys_Main(argc, argv, ORBIAN_PROGRAM_NAME); }
