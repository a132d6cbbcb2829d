// frame_demo: what the screen module does with a frame, through the engine's
// calls only.  Windowed until the window is closed, or headless with a
// screenshot:
//
//   frame_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//              [--aspect 4:3|16:9] [--disc DIR] [--show picture|disc-error|reset-fade]
//
// --expect compares the last frame with a stored image (Support/StoredImage.h)
// and exits with status 1 when they differ.  The disc is the sample disc the
// build writes (../disc beside the program) unless --disc names another.
//
// picture (the default): the screen's clear colour behind 2D quads and text;
// a 320 × 240 RGBA8 render target drawn into each frame (quads and text of
// its own), copied back and drawn on the screen as a sprite, upright and
// scaled down; the display gamma at 1.5.  A headless run shows 3 frames (the
// clear colour takes effect from the copy that ends the first).
//
// disc-error: the screen the disc check shows while the drive retries
// (status 11), in the sample font, presented as the disc-error loop does.
//
// reset-fade: the same screen with the fade before a reset over it; a
// headless run ends at the fifth step of the fade.
#include <cstdio>
#include <string>

#include "Platform/DVD.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"

namespace {

constexpr uint32_t CLEAR_COLOUR = 0x2A4C6EFF;
constexpr uint32_t TARGET_COLOUR = 0x603050FF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr int32_t RGBA8 = 2;  // tQFBitmap::CreateBitmap's format number
constexpr float GAMMA = 1.5f;
constexpr int32_t FADE_FRAMES = 5;

// The disc-error texts: no disc, wrong disc, cannot read, fatal.
const char* DISC_ERROR_TEXTS[4] = {
    "Please insert the game disc.",
    "This is not the game disc. Please insert the game disc.",
    "The disc could not be read. Please clean the disc and try again.",
    "An error has occurred. Press the Eject Button, remove the disc, and turn the power off.",
};

void Quad(float x0, float y0, float x1, float y1, uint32_t TopLeft, uint32_t TopRight, uint32_t BottomLeft,
          uint32_t BottomRight) {
  const tQF2DCoordCol Corners[4] = {{x0, y0, TopLeft}, {x1, y0, TopRight}, {x0, y1, BottomLeft}, {x1, y1, BottomRight}};
  QF2D_PlotQuad(Corners, QF2D_PLOTMODULATEALPHA);
}

void Text(float x, float y, float Width, uint32_t Colour, float Scale, const char* pText) {
  qffontstyle s;
  s.FGColour = Colour;
  s.m_XScale = s.m_YScale = Scale;
  QFFont_Plot(&s, Width, x, y, pText, true, nullptr);
}

// The render target's picture: a background, rows of quads, bars along two
// edges and a line of text, moving a little each frame.  The 2D units keep
// their size in a render target, centred on it: the target shows the middle
// of the 640 × 480 units (QF2D_GetScreenRect).
void DrawTarget(int32_t Frame) {
  tQF2DBox Rect;
  QF2D_GetScreenRect(&Rect);
  const float x0 = Rect.TopLeft.X, y0 = Rect.TopLeft.Y, x1 = Rect.BotRight.X, y1 = Rect.BotRight.Y;
  QF2D_Clear(TARGET_COLOUR, 7);
  for (int32_t i = 0; i < 8; ++i) {
    const float x = x0 + 20.0f + static_cast<float>(i) * 36.0f;
    const float y = y0 + 120.0f + static_cast<float>((i + Frame) % 4) * 20.0f;
    Quad(x, y, x + 28.0f, y + 28.0f, 0xFFD040FF, 0x40FFD0FF, 0xD040FFFF, WHITE);
  }
  Quad(x0, y0, x1, y0 + 8.0f, WHITE, WHITE, WHITE, WHITE);
  Quad(x0, y1 - 8.0f, x1, y1, WHITE, WHITE, WHITE, WHITE);
  Quad(x0, y0, x0 + 8.0f, y1, 0xFF4040FF, 0xFF4040FF, 0xFF4040FF, 0xFF4040FF);
  Text(x0 + 20.0f, y0 + 30.0f, 280.0f, WHITE, 1.0f, "Drawn into a 320 x 240 render target, copied back and drawn as a sprite.");
}

void DrawPicture(tQFBitmap* pTarget, int32_t Frame) {
  // Into the render target first: its copy clears that corner of the
  // embedded frame buffer to the clear colour again.
  QFScreen_SetRenderBuffer(pTarget, false, nullptr, 0);
  DrawTarget(Frame);
  QFScreen_RenderBufferReady();
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);

  // On the screen: the clear colour shows between a few quads, solid,
  // shaded and translucent, and text.
  Quad(20.0f, 20.0f, 300.0f, 60.0f, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, WHITE);
  Quad(20.0f, 70.0f, 140.0f, 180.0f, 0xE0E0E0FF, 0xE0E0E0FF, 0xE0E0E0FF, 0xE0E0E0FF);
  Quad(100.0f, 120.0f, 220.0f, 230.0f, 0xFF804080, 0xFF804080, 0xFF804080, 0xFF804080);
  for (int32_t i = 0; i < 16; ++i) {
    const uint8_t Level = static_cast<uint8_t>(i * 17);
    const uint32_t Grey = (static_cast<uint32_t>(Level) * 0x01010100u) | 0xFF;
    const float x = 20.0f + static_cast<float>(i) * 17.5f;
    Quad(x, 250.0f, x + 17.5f, 290.0f, Grey, Grey, Grey, Grey);
  }
  Text(20.0f, 310.0f, 260.0f, WHITE, 1.0f, "The screen module's frame: a clear colour, quads, text, a render target and gamma 1.5.");
  Text(20.0f, 400.0f, 260.0f, 0xF0D060FF, 2.0f, "Frame");

  // The target back as a sprite, at its size and at half its size.
  pTarget->PlotScaled(tQF2DBox{{310.0f, 20.0f}, {630.0f, 260.0f}}, tQFBitmap::PLOTMODULATE, WHITE, 1.0f);
  pTarget->PlotScaled(tQF2DBox{{310.0f, 280.0f}, {470.0f, 400.0f}}, tQFBitmap::PLOTMODULATE, WHITE, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("frame_demo", "[--show picture|disc-error|reset-fade]");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  std::string Show = "picture";
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    if (std::string(ppArgs[i]) != "--show" || i + 1 >= Count) return false;
    Show = ppArgs[++i];
    return true;
  });
  if (Exit >= 0) return Exit;
  const bool bPicture = Show == "picture";
  const bool bFade = Show == "reset-fade";
  if (!bPicture && !bFade && Show != "disc-error") return Run.Usage(("no picture called " + Show).c_str());

  if (!Run.StartScreen(bFade ? FADE_FRAMES : bPicture ? 3 : 1)) return 1;
  QFFont_Initialise(2048);
  if (!gMSFont.pDefaultFont) {
    std::fprintf(stderr, "frame_demo: no font on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }
  tQFAssetPool::CreateGroup("demo", true);
  tQFBitmap* pTarget = nullptr;
  if (bPicture) {
    pTarget = tQFBitmap::CreateBitmap("target", 320, 240, tQFBitmap::BITMAP_RENDERBUFFER, RGBA8, nullptr, nullptr);
    if (!pTarget) {
      std::fprintf(stderr, "frame_demo: cannot make the render target\n");
      return 1;
    }
    QFScreen_Clear(CLEAR_COLOUR, 1, 1);
    QFScreen_SetGamma(GAMMA, false);
  } else {
    MSScreen_SetDiskErrorMessages(DISC_ERROR_TEXTS);
  }

  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    if (bPicture) {
      DrawPicture(pTarget, Frame);
      QFScreen_Ready();
      continue;
    }
    // The disc-error loop's frame; with the fade, its step over it (as the
    // reset check of the short present draws it).
    MSScreen_DisplayDriveStatusErrorMessage(DVD_STATE_RETRY);
    if (bFade && MSScreen_ResetFade(false)) break;
    MSScreen_Ready();
  }

  const int Status = Run.Finish();
  if (pTarget) pTarget->Release();
  tDemoRun::StopScreen();
  return Status;
}
