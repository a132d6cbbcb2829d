// Plays a program's window on an X server as a player at the desktop would:
// waits for what the window shows, moves the mouse, clicks and presses keys.
// The window checks of Scripts/programs.sh run it beside the program.
//
//   window_player STEP...
//     window              wait for the top-level window "Orbian Zorvel"
//     wait X Y RRGGBB     wait until the picture's pixel (X, Y) shows that
//                         colour (within 24 a channel)
//     gone X Y RRGGBB     wait until it no longer does
//     click X Y           move the mouse there and click the left button
//     move X Y            move the mouse there
//     key NAME            press and release a key (an X key name: Return, 2)
//     until NAME X Y RRGGBB
//                         press the key every few seconds until the pixel
//                         shows that colour (a press made while the program
//                         still loads, and polls no input, is lost)
//     sleep MS            wait that many milliseconds
//     close               ask the window to close, as a window manager does
//
// X and Y are the program's picture coordinates (640 x 480), taken into the
// window, whose picture fills it at its own shape.  Each wait gives up after
// 120 seconds with status 1, saying what it waited for; a step that cannot
// be read gives status 2.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Support/XWindow.h"

namespace {

constexpr int PICTURE_WIDTH = 640;
constexpr int PICTURE_HEIGHT = 480;
constexpr int CHANNEL_TOLERANCE = 24;
constexpr auto WAIT_LIMIT = std::chrono::seconds(120);
constexpr auto POLL_PERIOD = std::chrono::milliseconds(50);
// A press lasts a few of the program's frames (a software-rendered window
// on a busy machine draws two or three a second), so that its polling sees
// it held and then released.
constexpr auto PRESS_HOLD = std::chrono::milliseconds(800);
// How long an "until" waits for its answer before pressing again.
constexpr auto PRESS_AGAIN = std::chrono::seconds(6);

Display* s_pX = nullptr;
Window s_Window = 0;

void Pause(std::chrono::milliseconds Time) { std::this_thread::sleep_for(Time); }

// Errors of requests on a window that has just gone are not fatal here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool WindowSize(int& rWidth, int& rHeight) {
  XWindowAttributes Attributes;
  if (!s_Window || !XGetWindowAttributes(s_pX, s_Window, &Attributes)) return false;
  rWidth = Attributes.width;
  rHeight = Attributes.height;
  return true;
}

// The window point that shows the picture's (X, Y): the picture fills the
// window at its own shape, centred between bars.
bool ToWindow(int X, int Y, int& rWX, int& rWY) {
  int Width = 0, Height = 0;
  if (!WindowSize(Width, Height)) return false;
  const double Scale = std::min(static_cast<double>(Width) / PICTURE_WIDTH, static_cast<double>(Height) / PICTURE_HEIGHT);
  const double Left = (Width - PICTURE_WIDTH * Scale) / 2.0;
  const double Top = (Height - PICTURE_HEIGHT * Scale) / 2.0;
  rWX = static_cast<int>(Left + (X + 0.5) * Scale);
  rWY = static_cast<int>(Top + (Y + 0.5) * Scale);
  return true;
}

bool PixelMatches(int X, int Y, unsigned long Colour) {
  int WX = 0, WY = 0;
  if (!ToWindow(X, Y, WX, WY)) return false;
  XImage* pImage = XGetImage(s_pX, s_Window, WX, WY, 1, 1, AllPlanes, ZPixmap);
  if (!pImage) return false;
  const unsigned long Pixel = XGetPixel(pImage, 0, 0);
  const unsigned long Masks[3] = {pImage->red_mask, pImage->green_mask, pImage->blue_mask};
  bool bMatch = true;
  for (int k = 0; k < 3; ++k) {
    const int Got = static_cast<int>((Pixel & Masks[k]) >> XWindow_ShiftOf(Masks[k]));
    const int Want = static_cast<int>((Colour >> (16 - 8 * k)) & 0xFF);
    if (std::abs(Got - Want) > CHANNEL_TOLERANCE) bMatch = false;
  }
  XDestroyImage(pImage);
  return bMatch;
}

template <class tCondition>
bool WaitFor(tCondition Condition) {
  const auto End = std::chrono::steady_clock::now() + WAIT_LIMIT;
  while (std::chrono::steady_clock::now() < End) {
    if (Condition()) return true;
    Pause(POLL_PERIOD);
  }
  return Condition();
}

void Move(int X, int Y) {
  int WX = 0, WY = 0;
  if (!ToWindow(X, Y, WX, WY)) return;
  XWarpPointer(s_pX, None, s_Window, 0, 0, 0, 0, WX, WY);
  XSync(s_pX, False);
}

void Button(int X, int Y, bool bDown) {
  int WX = 0, WY = 0;
  if (ToWindow(X, Y, WX, WY)) XWindow_SendButton(s_pX, s_Window, WX, WY, bDown);
}

void Key(KeySym Sym, bool bDown) {
  // Keys go to the window with the input focus; with no window manager
  // nothing gives it, so the player does, as a click on the window would.
  XSetInputFocus(s_pX, s_Window, RevertToPointerRoot, CurrentTime);
  XWindow_SendKey(s_pX, s_Window, Sym, bDown);
}

bool ReadNumber(const char* pText, long Least, long Most, long& rValue, int Base = 10) {
  char* pEnd = nullptr;
  rValue = std::strtol(pText, &pEnd, Base);
  return pEnd != pText && *pEnd == '\0' && rValue >= Least && rValue <= Most;
}

int Usage(const char* pWhy) {
  std::fprintf(stderr, "window_player: %s\n", pWhy);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  s_pX = XOpenDisplay(nullptr);
  if (!s_pX) return Usage("cannot connect to the X server named by DISPLAY");
  XSetErrorHandler(IgnoreXError);
  for (int i = 1; i < argc; ++i) {
    const std::string Step = argv[i];
    const int Left = argc - i - 1;
    long X = 0, Y = 0, Value = 0;
    if (Step != "window" && Step != "sleep" && !s_Window) return Usage("a step before the window was found");
    if (Step == "window") {
      if (!WaitFor([] { return (s_Window = XWindow_Find(s_pX, "Orbian Zorvel")) != 0; })) {
        std::fprintf(stderr, "window_player: no window \"Orbian Zorvel\" appeared\n");
        return 1;
      }
    } else if (Step == "wait" || Step == "gone") {
      if (Left < 3 || !ReadNumber(argv[i + 1], 0, PICTURE_WIDTH - 1, X) ||
          !ReadNumber(argv[i + 2], 0, PICTURE_HEIGHT - 1, Y) || !ReadNumber(argv[i + 3], 0, 0xFFFFFF, Value, 16))
        return Usage("wait and gone take X Y RRGGBB");
      const bool bShown = Step == "wait";
      const unsigned long Colour = static_cast<unsigned long>(Value);
      if (!WaitFor([&] { return PixelMatches(static_cast<int>(X), static_cast<int>(Y), Colour) == bShown; })) {
        std::fprintf(stderr, "window_player: (%ld, %ld) did not %s %06lX\n", X, Y, bShown ? "show" : "stop showing",
                     Colour);
        return 1;
      }
      i += 3;
    } else if (Step == "click" || Step == "move") {
      if (Left < 2 || !ReadNumber(argv[i + 1], 0, PICTURE_WIDTH - 1, X) ||
          !ReadNumber(argv[i + 2], 0, PICTURE_HEIGHT - 1, Y))
        return Usage("click and move take X Y");
      Move(static_cast<int>(X), static_cast<int>(Y));
      if (Step == "click") {
        Pause(PRESS_HOLD);
        Button(static_cast<int>(X), static_cast<int>(Y), true);
        Pause(PRESS_HOLD);
        Button(static_cast<int>(X), static_cast<int>(Y), false);
      }
      i += 2;
    } else if (Step == "until") {
      const KeySym Sym = Left >= 4 ? XStringToKeysym(argv[i + 1]) : NoSymbol;
      if (Sym == NoSymbol || !ReadNumber(argv[i + 2], 0, PICTURE_WIDTH - 1, X) ||
          !ReadNumber(argv[i + 3], 0, PICTURE_HEIGHT - 1, Y) || !ReadNumber(argv[i + 4], 0, 0xFFFFFF, Value, 16))
        return Usage("until takes a key name and X Y RRGGBB");
      const unsigned long Colour = static_cast<unsigned long>(Value);
      auto Shown = [&] { return PixelMatches(static_cast<int>(X), static_cast<int>(Y), Colour); };
      const auto End = std::chrono::steady_clock::now() + WAIT_LIMIT;
      bool bShown = Shown();
      while (!bShown && std::chrono::steady_clock::now() < End) {
        Key(Sym, true);
        Pause(PRESS_HOLD);
        Key(Sym, false);
        const auto Again = std::chrono::steady_clock::now() + PRESS_AGAIN;
        while (!(bShown = Shown()) && std::chrono::steady_clock::now() < Again) Pause(POLL_PERIOD);
      }
      if (!bShown) {
        std::fprintf(stderr, "window_player: (%ld, %ld) did not show %06lX for the key %s\n", X, Y, Colour, argv[i + 1]);
        return 1;
      }
      i += 4;
    } else if (Step == "key") {
      const KeySym Sym = Left >= 1 ? XStringToKeysym(argv[i + 1]) : NoSymbol;
      if (Sym == NoSymbol) return Usage("key takes an X key name");
      Key(Sym, true);
      Pause(PRESS_HOLD);
      Key(Sym, false);
      i += 1;
    } else if (Step == "sleep") {
      if (Left < 1 || !ReadNumber(argv[i + 1], 0, 600000, Value)) return Usage("sleep takes milliseconds");
      Pause(std::chrono::milliseconds(Value));
      i += 1;
    } else if (Step == "close") {
      XWindow_SendDelete(s_pX, s_Window);
    } else {
      return Usage(("unknown step " + Step).c_str());
    }
  }
  XCloseDisplay(s_pX);
  return 0;
}
