// inputdemo: the controllers as the engine sees them, through the engine's
// calls only.  Windowed until the window is closed, or headless (with an
// input script to play):
//
//   inputdemo [--headless] [--frames N] [--aspect 4:3|16:9] [--input-script FILE]
//             [--screenshot FILE.png]
//
// Each connected remote channel gets a marker at its user's pointer (channel
// 0 the mouse, or the first game controller's right stick), in its own
// colour, with its stick extension's stick as a short line from it; the held
// actions of each user are printed whenever they change; A on a game
// controller rumbles it briefly.  The picture keeps the console's aspect in a
// window of any size: the marker stays under the mouse.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/WPAD.h"
#include "QF2D/QF2D.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"

namespace {

constexpr uint32_t BACKGROUND = 0x182030FF;
constexpr uint32_t FRAME_COLOUR = 0x607090FF;
constexpr uint32_t MARKER_COLOURS[4] = {0xF0F0F0FF, 0x40C0FFFF, 0xFFB030FF, 0x60E060FF};
constexpr float MARKER_HALF = 6.0f;
constexpr int32_t CHANNELS = 4;
constexpr int32_t RUMBLE_MS = 150;

const char* const ACTION_NAMES[tQFInput::NUM_DIGITAL] = {
    "LEFT",     "RIGHT",     "UP",        "DOWN",       "BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4",  "BUTTON5",
    "BUTTON6",  "BUTTON7",   "BUTTON8",   "WINGLEFT",   "WINGRIGHT", "WINGLLEFT", "WINGLRIGHT", "START", "STOP",
    "LEFT2",    "RIGHT2",    "UP2",       "DOWN2",      "SELECT",  "BACK",    "STICK",   "STICK2"};

std::string ActionNames(uint32_t Pressed) {
  std::string Names;
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    if (Pressed & (1u << i)) Names += std::string(Names.empty() ? "" : " ") + ACTION_NAMES[i];
  return Names.empty() ? "nothing" : Names;
}

void Box(float x0, float y0, float x1, float y1, uint32_t Colour) {
  const tQF2DCoordCol Quad[4] = {{x0, y0, Colour}, {x1, y0, Colour}, {x0, y1, Colour}, {x1, y1, Colour}};
  QF2D_PlotQuad(Quad, QF2D_PLOTSOLID);
}

void Line(float x0, float y0, float x1, float y1, uint32_t Colour) {
  const tQF2DCoord From = {x0, y0}, To = {x1, y1};
  QF2D_PlotLine(&From, &To, Colour, 2.0f);
}

// The screen's edge, so that a letterboxed picture shows where it ends.
void DrawFrame() {
  QF2D_Clear(BACKGROUND, 7);
  Line(1, 1, 639, 1, FRAME_COLOUR);
  Line(639, 1, 639, 479, FRAME_COLOUR);
  Line(639, 479, 1, 479, FRAME_COLOUR);
  Line(1, 479, 1, 1, FRAME_COLOUR);
  Line(310, 240, 330, 240, FRAME_COLOUR);
  Line(320, 230, 320, 250, FRAME_COLOUR);
}

void DrawUser(int32_t Channel, const tQFInput::tReadData& Read) {
  if (!Read.m_ValidCursorRead) return;
  const float x = Read.m_XCursor, y = Read.m_YCursor;
  const uint32_t Colour = Read.m_Pressed ? 0xFF4040FF : MARKER_COLOURS[Channel];
  Box(x - MARKER_HALF, y - MARKER_HALF, x + MARKER_HALF, y + MARKER_HALF, Colour);
  Box(x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f, BACKGROUND);
  if (Read.m_XOffset != 0.0f || Read.m_YOffset != 0.0f)
    Line(x, y, x + Read.m_XOffset * 24.0f, y - Read.m_YOffset * 24.0f, MARKER_COLOURS[Channel]);
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("inputdemo", "[--input-script FILE]",
               "The mouse over the picture is remote 0's pointer; keys and game controllers are\n"
               "the remotes' buttons (see orbian_debug --help).  Closing the window ends it.\n");
  std::string Script;
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    if (std::string(ppArgs[i]) != "--input-script" || i + 1 >= Count) return false;
    Script = ppArgs[++i];
    return true;
  });
  if (Exit >= 0) return Exit;
  if (Script.empty() && std::getenv("ORBIAN_INPUT_SCRIPT")) Script = std::getenv("ORBIAN_INPUT_SCRIPT");
  if (!Run.PlayInputScript(Script)) return 2;
  // A headless run shows 120 frames unless told otherwise; a window stays
  // until it is closed.
  if (!Run.StartScreen(120)) return 1;
  tQFInput* pInput = tQFInput::Get();

  uint32_t Held[CHANNELS] = {};
  bool bConnected[CHANNELS] = {};
  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    DrawFrame();
    for (int32_t Channel = 0; Channel < CHANNELS; ++Channel) {
      tQFInput::tPort* pPort = pInput->GetPort(Channel);
      tQFInput::tUser* pUser = pInput->GetUser(Channel);
      const bool bNow = pPort->IsDeviceConnected();
      if (bNow != bConnected[Channel]) {
        std::printf("frame %d: remote %d %s\n", Frame, Channel, bNow ? "connected" : "removed");
        bConnected[Channel] = bNow;
      }
      if (!bNow) continue;
      const tQFInput::tReadData& Read = *pUser->ReadInput();
      DrawUser(Channel, Read);
      if (Read.m_Pressed != Held[Channel]) {
        std::printf("frame %d: user %d holds %s\n", Frame, Channel, ActionNames(Read.m_Pressed).c_str());
        // A on a game controller (the stick extension's device type) rumbles.
        uint32_t Type = 0;
        const bool bNewA = (Read.m_Pressed & ~Held[Channel]) & tQFInput::ACTION_BUTTON1;
        if (bNewA && WPADProbe(Channel, &Type) == WPAD_ERR_NONE && Type == WPAD_DEV_STICK_EXTENSION)
          pUser->Vibrate(1.0f, RUMBLE_MS);
        Held[Channel] = Read.m_Pressed;
      }
    }
    std::fflush(stdout);
    QFScreen_Ready();
  }

  const int Status = Run.Finish();
  QFInput_DestroyForTests();
  FakeGraphics_Reset();
  tDemoRun::StopScreen();
  return Status;
}
