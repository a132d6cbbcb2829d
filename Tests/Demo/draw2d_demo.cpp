// draw2d_demo: what 2D drawing, the camera and culling draw, through the
// engine's calls only.  Windowed until the window is closed, or headless
// with a screenshot:
//
//   draw2d_demo [--headless] [--frames N] [--screenshot FILE.png] [--aspect 4:3|16:9]
//               [--expect STORED.png]
//
// --expect compares the last frame with a stored image (Support/StoredImage.h)
// and exits with status 1 when they differ.
//
// The picture: the five plot types as untextured strips over a checker and
// as sprites of an RGB5A3 texture with alpha; an arrow sprite in its four
// quarter turns; lines of widths 1, 2.5 and 4; a clip zone and a software
// clip zone cutting textured strips; a panel in a tilted plane seen by the
// default camera with the depth test on; and a row of boxes marked at their
// projected centres, green on screen, yellow crossing the view's edge, red
// culled.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QF2D/QF2D.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"

namespace {

constexpr uint32_t BACKGROUND = 0x203048FF;

// A 32 × 32 ball: colour fading outwards, alpha falling to 0 at the rim.
std::vector<uint8_t> BallTexels() {
  std::vector<uint8_t> Rgba(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const float dx = (x + 0.5f - 16.0f) / 16.0f, dy = (y + 0.5f - 16.0f) / 16.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &Rgba[(y * 32 + x) * 4];
      p[0] = 255;
      p[1] = static_cast<uint8_t>(220 - 120 * (r > 1 ? 1 : r));
      p[2] = static_cast<uint8_t>(40 + 60 * (x / 16));
      p[3] = static_cast<uint8_t>(r >= 1.0f ? 0 : 255 * (1.0f - r * r));
    }
  }
  return Rgba;
}

// A 32 × 16 arrow pointing right, in the top-left of a 32 × 32 texture.
std::vector<uint8_t> ArrowTexels() {
  std::vector<uint8_t> Rgba(32 * 32 * 4, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool bShaft = x < 20 && y >= 5 && y < 11;
      const bool bHead = x >= 20 && std::abs(y - 8) * 12 <= (32 - x) * 8 - 4;
      uint8_t* p = &Rgba[(y * 32 + x) * 4];
      if (bShaft || bHead) {
        p[0] = 240;
        p[1] = 240;
        p[2] = static_cast<uint8_t>(x * 7);
        p[3] = 255;
      }
    }
  }
  return Rgba;
}

// A 32 × 32 checker of 8-texel squares, for the clipped quad and strip.
std::vector<uint8_t> CheckerTexels() {
  std::vector<uint8_t> Rgba(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &Rgba[(y * 32 + x) * 4];
      const bool bLight = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = bLight ? 250 : 30;
      p[1] = bLight ? 200 : 90;
      p[2] = bLight ? 120 : 160;
      p[3] = 255;
    }
  return Rgba;
}

void Rectangle(float x0, float y0, float x1, float y1, uint32_t Colour, tQF2DPlotType Type) {
  const tQF2DCoordCol Quad[4] = {{x0, y0, Colour}, {x1, y0, Colour}, {x0, y1, Colour}, {x1, y1, Colour}};
  QF2D_PlotQuad(Quad, Type);
}

void Checker(float x0, float y0, float x1, float y1) {
  for (float y = y0; y < y1; y += 10.0f)
    for (float x = x0; x < x1; x += 10.0f) {
      const bool bLight = static_cast<int>((x - x0) / 10.0f + (y - y0) / 10.0f) % 2 == 0;
      Rectangle(x, y, x + 10.0f, y + 10.0f, bLight ? 0xC8C8C8FF : 0x505050FF, QF2D_PLOTSOLID);
    }
}

struct tScene {
  tWIIBitmap* m_pBall;
  tWIIBitmap* m_pArrow;
  tWIIBitmap* m_pStripes;
};

void DrawPlotTypes(const tScene& s) {
  Checker(20, 16, 620, 156);
  const tQF2DPlotType Types[5] = {QF2D_PLOTSOLID, QF2D_PLOTMODULATE, QF2D_PLOTMODULATEALPHA, QF2D_PLOTADDMODULATE,
                                   QF2D_PLOTADDMODULATEALPHA};
  for (int i = 0; i < 5; ++i) {
    const float x = 30.0f + i * 120.0f;
    // A strip with a colour per corner, half transparent at the bottom.
    const tQF2DCoordCol Strip[4] = {{x, 24, 0xE04020FF}, {x + 100, 24, 0x20C040FF},
                                    {x, 80, 0x2040E080}, {x + 100, 80, 0xE0E02080}};
    QF2D_PlotStrip(Strip, 4, Types[i]);
    const tQF2DBox Box = {{x + 18, 86}, {x + 82, 150}};
    QF2D_SpriteScale(s.m_pBall, &Box, Types[i], 0xFF8040C0);
  }
}

void DrawArrowsAndLines(const tScene& s) {
  for (int Rotate = 0; Rotate < 4; ++Rotate) {
    const float x = 30.0f + Rotate * 60.0f;
    Rectangle(x - 2, 168, x + 50, 220, 0x101828FF, QF2D_PLOTSOLID);
    QF2D_SpritePlot(s.m_pArrow, x, 170, QF2D_PLOTMODULATE, 0xFFFFFFFF, Rotate);
  }
  const float Widths[3] = {1.0f, 2.5f, 4.0f};
  for (int i = 0; i < 3; ++i) {
    const tQF2DCoord From = {280.0f, 172.0f + i * 18.0f}, To = {400.0f, 180.0f + i * 18.0f};
    QF2D_PlotLine(&From, &To, 0xF0F0A0FF, Widths[i]);
  }
  const tQF2DCoordCol A = {420, 170, 0xFF0000FF}, B = {520, 220, 0x00FFFFFF};
  QF2D_PlotLine(&A, &B, QF2D_PLOTSOLID);
}

void DrawClipping(const tScene& s) {
  // The hardware clip zone cuts a large textured quad.
  const tQF2DBox Zone = {{30, 240}, {170, 330}};
  QF2D_SetClipZone(&Zone);
  const tQF2DBox Large = {{10, 230}, {190, 350}};
  QF2D_SpriteScale(s.m_pStripes, &Large, QF2D_PLOTSOLID, 0xFFFFFFFF);
  QF2D_SetClipZone(nullptr);
  // The software clip zone cuts a textured strip exactly: the texture is cut,
  // not squeezed.
  const tQF2DBox Soft = {{210, 250}, {330, 320}};
  Rectangle(205, 245, 335, 325, 0x405060FF, QF2D_PLOTSOLID);
  QF2D_SetSoftwareClipZone(&Soft);
  const tQF2DCoordColUV Strip[6] = {{180, 230, 0xFFFFFFFF, 0.0f, 0.0f}, {180, 340, 0xFFFFFFFF, 0.0f, 1.0f},
                                    {270, 230, 0xFFFFFFFF, 0.5f, 0.0f}, {270, 340, 0xFFFFFFFF, 0.5f, 1.0f},
                                    {360, 230, 0xFFFFFFFF, 1.0f, 0.0f}, {360, 340, 0xFFFFFFFF, 1.0f, 1.0f}};
  QF2D_PlotTexturedStrip(s.m_pStripes, Strip, 6, QF2D_PLOTMODULATE);
  QF2D_SetSoftwareClipZone(nullptr);
}

// A 200 × 120 unit panel leaning back from the upright, 600 ahead of the
// default camera (which looks along +Y with +Z up), right of centre.
void DrawPanel(const tScene& s) {
  const float Tilt = 1.0f;  // radians from upright
  msmatrix Plane = *QFMatrix_GetUnity();
  // 2D x runs along world +X; 2D y (down the screen) along −Z, leaning away.
  Plane.m[0][0] = 1.0f;
  Plane.m[1][1] = std::sin(Tilt);
  Plane.m[2][1] = -std::cos(Tilt);
  Plane.m[0][3] = 40.0f;
  Plane.m[1][3] = 600.0f;
  Plane.m[2][3] = -20.0f;
  QF2D_Set3D(&Plane);
  QF2D_SetDepthTest(true);
  Checker(0, 0, 200, 120);
  const tQF2DBox Box = {{60, 20}, {140, 100}};
  QF2D_SpriteScale(s.m_pBall, &Box, QF2D_PLOTMODULATEALPHA, 0xFFFFFFFF);
  QF2D_SetDepthTest(false);
  QF2D_Set3D(nullptr);
}

void DrawCulledBoxes(const tScene& s) {
  (void)s;
  // Boxes low in the view: two on screen, one across its right edge, one
  // beyond the far plane and one off to the left (its mark falls off screen).
  const qfvector Centres[5] = {qfvector(-120, 500, -160), qfvector(0, 500, -160), qfvector(265, 500, -160),
                               qfvector(-200, 2600, -700), qfvector(-900, 500, -160)};
  for (const qfvector& Centre : Centres) {
    tQFCullBox Box;
    Box.m_Min = Centre - qfvector(20, 20, 20);
    Box.m_Max = Centre + qfvector(20, 20, 20);
    const tQFCullResult Result = QFCull_BoxInFrustum(QFMatrix_GetUnity(), &Box, 0);
    const uint32_t Colour =
        Result == QFCULL_ONSCREEN ? 0x30E040FF : (Result == QFCULL_SCISSORED ? 0xF0E030FF : 0xF03030FF);
    qfvector Screen;
    float InverseW = 0.0f;
    QFCamera_WorldToScreen(&Centre, &Screen, &InverseW);
    Rectangle(Screen.X - 6, Screen.Y - 6, Screen.X + 6, Screen.Y + 6, Colour, QF2D_PLOTSOLID);
  }
}

void DrawFrame(const tScene& s) {
  QF2D_Clear(BACKGROUND, 7);
  DrawPlotTypes(s);
  DrawArrowsAndLines(s);
  DrawClipping(s);
  DrawPanel(s);
  DrawCulledBoxes(s);
}

tWIIBitmap* MakeBitmap(const char* pName, const std::vector<uint8_t>& Rgba, int32_t Width, int32_t Height,
                       int32_t SpriteWidth = 0, int32_t SpriteHeight = 0) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap(pName, nullptr);
  if (!pBitmap ||
      !FakeGraphics_SetBitmapTexture(pBitmap, GX_TF_RGB5A3, Rgba.data(), Width, Height, SpriteWidth, SpriteHeight)) {
    std::fprintf(stderr, "draw2d_demo: cannot make the texture %s\n", pName);
    std::exit(1);
  }
  return pBitmap;
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("draw2d_demo");
  if (const int Exit = Run.ReadOptions(argc, argv); Exit >= 0) return Exit;
  if (!Run.StartScreen()) return 1;
  tScene Scene;
  Scene.m_pBall = MakeBitmap("ball", BallTexels(), 32, 32);
  Scene.m_pArrow = MakeBitmap("arrow", ArrowTexels(), 32, 32, 32, 16);
  Scene.m_pStripes = MakeBitmap("checker", CheckerTexels(), 32, 32);
  Run.m_Camera.FarPlane = 2000.0f;
  QFCamera_SetCurrent(nullptr, &Run.m_Camera);

  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    DrawFrame(Scene);
    QFScreen_Ready();
  }

  const int Status = Run.Finish();
  FakeGraphics_Reset();
  tDemoRun::StopScreen();
  return Status;
}
