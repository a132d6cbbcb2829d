// Program entry of both deliverables: the engine's start-up, handed the game's
// hooks.  Compiled into each program only, so that test programs bring their
// own main.
#include "Main/Main.h"
#include "QFSys/QFSysEntry.h"

#ifndef ORBIAN_PROGRAM_NAME
#define ORBIAN_PROGRAM_NAME "orbian"
#endif

int main(int argc, char** argv) { QFSys_Main(argc, argv, ORBIAN_PROGRAM_NAME, {qfmainpreinit, qfmain}); }
