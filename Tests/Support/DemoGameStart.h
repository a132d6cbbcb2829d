// What the demo programs that run the whole game share (frontend_demo,
// quiz_demo): the program's command line with the build's sample disc, the
// game's start-up with the saved game loaded, and the end of a run.
//
//   void MyGame() {
//     DemoGame_StartUp(Frame);          // the game is up, the saved game read
//     ...                                // the demo's frames
//     DemoGame_End(0);
//   }
//   int main(int argc, char** argv) {
//     std::vector<char*> Program = {argv[0]};   // the program's own options
//     DemoGame_Run(Program, ORBIAN_DEMO_DISC, "my_demo", {qfmainpreinit, MyGame});
//   }
#pragma once

#include <cstdint>
#include <vector>

#include "QFSys/QFSysEntry.h"

// Reads a whole decimal number; false (rOut unchanged) for anything else.
bool DemoGame_ReadNumber(const char* pText, int32_t& rOut);

// Standard output and error written out, then the process ends at once
// (nothing of the game is shut down).
[[noreturn]] void DemoGame_End(int Status);

// The game's start-up as the game's own main hook runs it (the local
// settings, the language, tMain's start-up with the saved-game driver polled
// by the frame swap), then the saved game: saving enabled and the autoload,
// each waited for by running pFrame until the driver is idle (at most
// MaxFrames frames a wait).  Headless, its frames draw no picture (their
// draws discarded: nothing sees them).  Headless, the game's clock follows real time
// only after DEMO_CLOCK_STALL_MS without a frame: the demos' runs are
// compared with stored outputs, and on a busy machine (or under the
// sanitizers) one frame can take longer than the usual second.
constexpr int64_t DEMO_CLOCK_STALL_MS = 60000;
void DemoGame_StartUp(void (*pFrame)(), int32_t MaxFrames);

// Before a frame: the loading manager finishes what is queued, so a load
// takes the same frames on every machine.  A load that waits for the main
// thread is given up after ten seconds, said on standard error as
// "<pProgram>: loads still pending after 10 s, the frame goes on" (on a busy
// machine a slow load given up changes what the frames see).  Headless, the
// game's clock stands still while this waits, so a slow load does not move
// the game's time against its frames.  On the virtual clock it also waits
// for the internal memory's requests (the saved game's), which the save
// driver polls once a frame: a save or the autoload then takes the same
// frames on every machine too.
void DemoGame_WaitForLoads(const char* pProgram);

// Hands Program (argv[0] and the options for the program's start-up) to
// QFSys_Main with Hooks, adding "--disc pDisc" unless Program or the
// environment (ORBIAN_DISC) names a disc.  Program's strings must live for
// the run.
[[noreturn]] void DemoGame_Run(std::vector<char*> Program, const char* pDisc, const char* pProgramName,
                               const tQFSysGameHooks& Hooks);
