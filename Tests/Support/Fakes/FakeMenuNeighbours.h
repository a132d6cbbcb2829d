// Recording fakes of what the menu library calls of the screen's
// post-processing: the real drawing target (QFScreen/WII/MSScreenTarget.cpp)
// reports to this log, through its test observer, in place of drawing.
//
//   FakeMenu_Reset();
//   FakeMenu_SetPostProcessTarget(pBitmap);        // Render draws two passes
//   pLib->Update(16.0f);
//   EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"Global PreFrame null 0 0 0", ..., "SetTextFromData a_root 0"}));
//
// Every call appends one line to one log, with the number of draws the
// graphics layer's recording back end holds at that moment (0 without one),
// so that tests can place 2D drawing among the calls.  Tests append their own
// lines (from event handlers) with FakeMenu_Record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tQFBitmap;

struct tFakeMenuEntry {
  std::string m_Text;
  size_t m_Draws;
};

// Empty log, no post-processing target, screen colour 0x102030FF.
void FakeMenu_Reset();
void FakeMenu_Record(const std::string& Text);
// The lines of the log.
std::vector<std::string> FakeMenu_Log();
const std::vector<tFakeMenuEntry>& FakeMenu_Entries();
void FakeMenu_ClearLog();

// What QFScreen_GetPostProcessRT answers (null: none).
void FakeMenu_SetPostProcessTarget(tQFBitmap* pTarget);
// What QFScreen_GetColour answers.
void FakeMenu_SetScreenColour(uint32_t Colour);
