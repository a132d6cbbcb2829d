// The engine's entry: the game's hooks and the start-up order.
//
// The program's main hands over to QFSys_Main with the game's hooks; it starts
// every engine module in a fixed order (a table of named steps that tests
// read) and ends in the game's main hook ("qfmain"), which never returns.
//
//   int main(int argc, char** argv) {
//     QFSys_Main(argc, argv, "orbian", {qfmainpreinit, qfmain});
//   }
//
// The engine never names the game's functions: the game hands them over.  The development build shows the first intro
// screen right after 2D drawing and starts 3D before the input manager; the
// release build starts the input manager, the registry, debug output, the
// random generator and the trigonometry tables first.
#pragma once

#include <cstdint>

// The game's hooks.  m_pPreInit ("qfmainpreinit") runs inside
// MSSys_Initialise, before any file system exists: it joins the game's mount
// callbacks and sets the first intro screen.  m_pMain ("qfmain") is the game
// itself, started last; it never returns.
struct tQFSysGameHooks {
  void (*m_pPreInit)();
  void (*m_pMain)();
};

// The hooks QFSys_Main was given (both null before).
const tQFSysGameHooks& QFSys_GetGameHooks();

// One step of the start-up: its number in the release build's order (1-30)
// and its name.
struct tQFSysStartUpStep {
  int32_t m_Number;
  const char* m_pName;
  void (*m_pFn)();
};

// The steps in the order this build runs them; *pCount receives their count.
const tQFSysStartUpStep* QFSys_GetStartUpOrder(int32_t* pCount);
// The number of the step running now; 0 before the start-up.
int32_t QFSys_GetCurrentStartUpStep();
// The program: runs the start-up with the program's arguments and never
// returns (a refused command line ends the process with its status).
[[noreturn]] void QFSys_Main(int argc, char** argv, const char* pProgramName, const tQFSysGameHooks& Hooks);
