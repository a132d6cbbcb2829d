// bitmap_demo: a sheet of what bitmaps draw, from the package that bmpack
// writes from one picture (Tests/Demo/Bitmap), through the engine's calls
// only.  Windowed until the window is closed, or headless with a screenshot:
//
//   bitmap_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//               [--package FILE.ast]
//
// --expect compares the last frame with a stored image (Support/StoredImage.h)
// and exits with status 1 when they differ.  The package is bitmap_demo.ast
// beside the program unless --package names another.
//
// The sheet, top to bottom: the picture in every colour and index format
// (RGBA8, RGB5A3, RGB565, IA8, I8, I4, IA4, C4, C8, C14X2, CMPR); a
// mip-mapped texture drawn small, and the repeat, clamp and mirror wrap modes
// on quads with texture coordinates 0 to 3; a nine-slice frame at three
// sizes and a three-slice bar; a picture in two slices, a sub-set half off
// the sprite with four corner colours, texels of a 24-bit PC chunk, and a
// run-time RGBA8 bitmap whose texels the CPU writes each frame; in the
// development build, the picture compressed by the run-time compressor.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "Platform/Settings.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t BACKGROUND = 0x283040FF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
const char* const FORMATS[] = {"RGBA8", "RGB5A3", "RGB565", "IA8", "I8", "I4", "IA4", "C4", "C8", "C14X2", "CMPR"};
constexpr int32_t NUM_FORMATS = sizeof(FORMATS) / sizeof(FORMATS[0]);

struct tSheet {
  tQFAssetBlock m_Block;
  tWIIBitmap* m_pFormats[NUM_FORMATS] = {};
  tWIIBitmap* m_pMips = nullptr;
  tWIIBitmap* m_pWrap[3] = {};
  tWIIBitmap* m_pFrame = nullptr;
  tWIIBitmap* m_pBar = nullptr;
  tWIIBitmap* m_pSliced = nullptr;
  tWIIBitmap* m_pPC = nullptr;
  tWIIBitmap* m_pCPU = nullptr;
  tWIIBitmap* m_pCompressed = nullptr;
  std::vector<tWIIBitmap*> m_Made;  // run-time bitmaps, released at the end
};

tWIIBitmap* Find(const char* pName) {
  tQFAsset* p = tQFAssetPool::Find(pName, tQFBitmap::TypeID, false);
  if (!p || !static_cast<tWIIBitmap*>(p)->GetImageData()) {
    std::fprintf(stderr, "bitmap_demo: the package has no bitmap \"%s\"\n", pName);
    std::exit(1);
  }
  p->DecRef();  // the block holds it
  return static_cast<tWIIBitmap*>(p);
}

// The headers of a package cannot name I4, IA4 and C14X2 (they load as the
// formats their depth and alpha name): the demo shows their texels as what
// they are through run-time bitmaps of those formats.
tWIIBitmap* AsFormat(tSheet& s, tWIIBitmap* pLoaded, const char* pName, GXTexFmt Format) {
  const bool bIndexed = Format == GX_TF_C14X2;
  uint16_t* pPalette = nullptr;
  if (bIndexed) {
    const int32_t Entries = 1 << 16;
    pPalette = static_cast<uint16_t*>(
        tXQMem::Claim(Entries * 2, XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32), __LINE__, "bitmap_demo"));
    if (pPalette && pLoaded->GetPalette())
      std::memcpy(pPalette, pLoaded->GetPalette(), static_cast<size_t>(pLoaded->GetPaletteSize()) * 2);
  }
  tWIIBitmap* p = tWIIBitmap::CreateBitmap(pName, pLoaded->GetWidth(), pLoaded->GetHeight(), Format, bIndexed,
                                           pLoaded->GetImageData(), pPalette);
  if (!p) {
    std::fprintf(stderr, "bitmap_demo: cannot make the %s bitmap\n", pName);
    std::exit(1);
  }
  s.m_Made.push_back(p);
  return p;
}

// The CPU's texels for this frame: rings moving outwards, in the RGBA8
// tiles (alpha-red pairs, then green-blue pairs of each 4 × 4 tile).
void WriteTexels(tWIIBitmap& rBitmap, int32_t Frame) {
  uint8_t* pTexels = static_cast<uint8_t*>(rBitmap.GetImageData());
  const int32_t W = rBitmap.GetWidth(), H = rBitmap.GetHeight();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t Tile = (y / 4) * (W / 4) + x / 4, Texel = (y % 4) * 4 + x % 4;
      uint8_t* p = pTexels + Tile * 64 + Texel * 2;
      const float r = std::sqrt(static_cast<float>((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)));
      const int32_t Ring = (static_cast<int32_t>(r) - Frame * 2) & 15;
      p[0] = 255;
      p[1] = static_cast<uint8_t>(Ring * 16);
      p[32] = static_cast<uint8_t>(255 - Ring * 12);
      p[33] = static_cast<uint8_t>(x * 4);
    }
  DCFlushRange(pTexels, rBitmap.GetImageSize(false));
}

void Load(tSheet& s, const std::string& Package) {
  if (!tQFAssetPool::Load(Package.c_str(), &s.m_Block, true)) {
    std::fprintf(stderr, "bitmap_demo: cannot load %s\n", Package.c_str());
    std::exit(1);
  }
  for (int32_t i = 0; i < NUM_FORMATS; ++i) s.m_pFormats[i] = Find(FORMATS[i]);
  s.m_pFormats[5] = AsFormat(s, s.m_pFormats[5], "as I4", GX_TF_I4);
  s.m_pFormats[6] = AsFormat(s, s.m_pFormats[6], "as IA4", GX_TF_IA4);
  s.m_pFormats[9] = AsFormat(s, s.m_pFormats[9], "as C14X2", GX_TF_C14X2);
  s.m_pMips = Find("mips");
  s.m_pWrap[0] = Find("repeat");
  s.m_pWrap[1] = Find("clamp");
  s.m_pWrap[2] = Find("mirror");
  s.m_pFrame = Find("frame");
  s.m_pBar = Find("bar");
  s.m_pSliced = Find("sliced");
  s.m_pPC = Find("pc24");
  s.m_pCPU = tWIIBitmap::CreateBitmap("cpu", 64, 64, GX_TF_RGBA8, false, nullptr, nullptr);
  if (s.m_pCPU) s.m_Made.push_back(s.m_pCPU);
#if !ORBIAN_RELEASE_BUILD
  tWIIBitmap* pRGBA8 = s.m_pFormats[0];
  s.m_pCompressed = tWIIBitmap::CreateBitmap("compressed", 64, 64, GX_TF_RGBA8, false, pRGBA8->GetImageData(), nullptr);
  if (s.m_pCompressed) {
    s.m_Made.push_back(s.m_pCompressed);
    s.m_pCompressed->Compress();
  }
#endif
}

// A quad of one bitmap with texture coordinates 0 to Range.
void Quad(tWIIBitmap* pBitmap, float x0, float y0, float x1, float y1, float Range) {
  const tQF2DCoordColUV Strip[4] = {{x0, y0, WHITE, 0.0f, 0.0f},
                                    {x1, y0, WHITE, Range, 0.0f},
                                    {x0, y1, WHITE, 0.0f, Range},
                                    {x1, y1, WHITE, Range, Range}};
  QF2D_PlotTexturedStrip(pBitmap, Strip, 4, QF2D_PLOTMODULATEALPHA);
}

void Rectangle(float x0, float y0, float x1, float y1, uint32_t Colour) {
  const tQF2DCoordCol Corners[4] = {{x0, y0, Colour}, {x1, y0, Colour}, {x0, y1, Colour}, {x1, y1, Colour}};
  QF2D_PlotQuad(Corners, QF2D_PLOTSOLID);
}

void DrawFrame(tSheet& s, int32_t Frame) {
  QF2D_Clear(BACKGROUND, 7);
  // A checker behind the first row shows the pictures' transparency.
  for (int32_t i = 0; i < 60; ++i)
    Rectangle(12.0f + i * 10.0f, 12.0f, 22.0f + i * 10.0f, 72.0f, i % 2 ? 0x606870FF : 0x90989FFF);
  for (int32_t i = 0; i < NUM_FORMATS; ++i)
    s.m_pFormats[i]->PlotScaled(tQF2DBox{{16.0f + i * 55.0f, 16.0f}, {68.0f + i * 55.0f, 68.0f}},
                                tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);

  // The mip-mapped texture at 32, 16 and 8 units; the wrap modes.
  s.m_pMips->PlotScaled(tQF2DBox{{16, 90}, {48, 122}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  s.m_pMips->PlotScaled(tQF2DBox{{56, 90}, {72, 106}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  s.m_pMips->PlotScaled(tQF2DBox{{80, 90}, {88, 98}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  for (int32_t i = 0; i < 3; ++i) Quad(s.m_pWrap[i], 110.0f + i * 100.0f, 84.0f, 200.0f + i * 100.0f, 174.0f, 3.0f);

  // The nine-slice frame at three sizes and the three-slice bar.
  s.m_pFrame->PlotScaled(tQF2DBox{{420, 84}, {484, 148}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  s.m_pFrame->PlotScaled(tQF2DBox{{492, 84}, {624, 174}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  s.m_pFrame->PlotScaled(tQF2DBox{{16, 190}, {400, 300}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 2.0f);
  s.m_pBar->PlotScaled(tQF2DBox{{420, 190}, {624, 222}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 0.5f);
  s.m_pBar->PlotScaled(tQF2DBox{{420, 236}, {560, 300}}, tQFBitmap::PLOTMODULATEALPHA, 0xFFC080FF, 1.0f);

  // Two slices of one picture, and a sub-set half off the left of the
  // sprite whose corners blend four colours.
  s.m_pSliced->Plot(16.0f, 320.0f, tQFBitmap::PLOTMODULATEALPHA, WHITE);
  const tQFBitmap::tSubSet SubSet = {-32.0f, 0.0f, 32.0f, 64.0f, 0xFF4040FF, 0x4040FFFF, 0xFFFF40FF, 0x40FF40FF};
  const tQF2DBox SubBox = {{160, 320}, {288, 448}};
  Rectangle(160, 320, 288, 448, 0x181C24FF);
  s.m_pFormats[0]->PlotSubSet(&SubSet, &SubBox, tQFBitmap::PLOTMODULATEALPHA);

  // The PC chunk, the CPU's texels and the compressed picture.
  s.m_pPC->PlotScaled(tQF2DBox{{304, 320}, {400, 416}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
  if (s.m_pCPU) {
    WriteTexels(*s.m_pCPU, Frame);
    s.m_pCPU->PlotScaled(tQF2DBox{{416, 320}, {512, 416}}, tQFBitmap::PLOTMODULATE, WHITE, 1.0f);
  }
  if (s.m_pCompressed)
    s.m_pCompressed->PlotScaled(tQF2DBox{{528, 320}, {624, 416}}, tQFBitmap::PLOTMODULATEALPHA, WHITE, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("bitmap_demo", "[--package FILE.ast]");
  std::string Package = tDemoRun::BesideProgram("bitmap_demo.ast");
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    if (std::string(ppArgs[i]) != "--package" || i + 1 >= Count) return false;
    Package = ppArgs[++i];
    return true;
  });
  if (Exit >= 0) return Exit;
  // The package is read through the file layer, from its own folder.
  const size_t Slash = Package.rfind('/');
  Run.m_Disc = Slash == std::string::npos ? "." : Package.substr(0, Slash);
  if (!Run.StartScreen()) return 1;
  tQFAssetPool::CreateGroup("demo", true);
  tSheet Sheet;
  Load(Sheet, Package.substr(Slash == std::string::npos ? 0 : Slash + 1));

  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    DrawFrame(Sheet, Frame);
    QFScreen_Ready();
  }

  const int Status = Run.Finish();
  for (tWIIBitmap* p : Sheet.m_Made) p->Release();
  Sheet.m_Block.Release();
  tDemoRun::StopScreen();
  return Status;
}
