// material_demo: one rectangle per material over a checker, each drawn by
// tWIIMaterial::Render, the materials built in memory by the engine's own
// calls.  Windowed until the window is closed, or headless with a
// screenshot:
//
//   material_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//                 [--disc DIR]
//
// The disc is material_disc beside the program (the sample disc with the
// demo's scripts, Tests/Demo/Material) unless --disc names another.
//
// Top row: UNTEXTURED in its diffuse colour, TEXTURED, DUALPASS averaged
// 0.5, TRIPASS, BLEND_BLENDED 0.5.  Middle row: BLEND_ADDITIVE,
// BLEND_SUBTRACTIVE, BLEND_MODULATEADD, a UV transform (a quarter turn,
// scale 2), an alpha test (greater or equal 128) over a gradient.  Bottom
// row: DEPTHSHADER, a scripted two-pass shader, and the menus'
// "2DTexturedAlpha" with a round mask as its second texture.  TRIPASS
// lights its average of stripes and dots with a ramp (BLEND_LIGHTMAP).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"

namespace {

using tBlendPair = tQFMaterial::tBlendPair;
constexpr int32_t kStreams[3] = {tQFMaterial::DATA_RGBA, tQFMaterial::DATA_UV, tQFMaterial::DATA_END};

// A run-time RGBA8 bitmap from a colour function (x, y in 0..1).
template <class F>
tWIIBitmap* MakeBitmap(const char* pName, int32_t Size, F Colour) {
  std::vector<uint8_t> Texels(static_cast<size_t>(Size * Size * 4));
  // RGBA8 tiles of 4 × 4: alpha-red pairs, then green-blue pairs.
  for (int32_t y = 0; y < Size; ++y)
    for (int32_t x = 0; x < Size; ++x) {
      const uint32_t c = Colour((x + 0.5f) / Size, (y + 0.5f) / Size);
      const int32_t Tile = (y / 4) * (Size / 4) + x / 4, Texel = (y % 4) * 4 + x % 4;
      uint8_t* p = Texels.data() + Tile * 64 + Texel * 2;
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 24);
      p[32] = static_cast<uint8_t>(c >> 16);
      p[33] = static_cast<uint8_t>(c >> 8);
    }
  tWIIBitmap* p = tWIIBitmap::CreateBitmap(pName, Size, Size, GX_TF_RGBA8, false, Texels.data(), nullptr);
  if (!p) {
    std::fprintf(stderr, "material_demo: cannot make the bitmap %s\n", pName);
    std::exit(1);
  }
  return p;
}

// A material of one effect built in memory; colours as a file holds them
// (alpha, blue, green, red).
tWIIMaterial* Build(const char* pName, const char* pShader, std::vector<const char*> Maps,
                    std::vector<tBlendPair> Blends, uint32_t Diffuse = 0xFFFFFFFF) {
  tQFMaterial* p = tQFMaterial::Create(pName);
  if (!p) {
    std::fprintf(stderr, "material_demo: cannot make the material %s\n", pName);
    std::exit(1);
  }
  Blends.push_back(tBlendPair{0, 0});
  p->ClaimData(1);
  p->AddEffect(pShader, static_cast<int32_t>(Maps.size()), Maps.data(), kStreams, Blends.data());
  p->SetCullMode(tQFMaterial::CULL_NONE);
  p->SetDiffuse(Diffuse);
  p->SetSpecular(0);
  p->Process();
  p->DecRef();
  return static_cast<tWIIMaterial*>(p);
}

struct tSheet {
  std::vector<tWIIMaterial*> m_Materials;
  std::vector<tWIIBitmap*> m_Bitmaps;
};

void Load(tSheet& s) {
  s.m_Bitmaps.push_back(MakeBitmap("stripes", 32, [](float x, float y) -> uint32_t {
    const int32_t Band = static_cast<int32_t>((x + y) * 4.0f) % 4;
    static const uint32_t Colours[4] = {0xE04040FF, 0xF0C040FF, 0x40B060FF, 0x4060E0FF};
    return Colours[Band];
  }));
  s.m_Bitmaps.push_back(MakeBitmap("dots", 32, [](float x, float y) -> uint32_t {
    const float dx = std::fmod(x * 4.0f, 1.0f) - 0.5f, dy = std::fmod(y * 4.0f, 1.0f) - 0.5f;
    // Half opaque: DUALPASS averages it with the stripes by its alpha.
    return dx * dx + dy * dy < 0.09f ? 0xFFFFFF80 : 0x20202080;
  }));
  s.m_Bitmaps.push_back(MakeBitmap("ramp", 32, [](float x, float) -> uint32_t {
    return 0xFFFFFF00u | static_cast<uint32_t>(x * 255.0f);
  }));
  s.m_Bitmaps.push_back(MakeBitmap("light", 32, [](float x, float) -> uint32_t {
    const uint32_t v = 64 + static_cast<uint32_t>(x * 191.0f);
    return (v << 24) | (v << 16) | (v << 8) | 0xFF;
  }));
  s.m_Bitmaps.push_back(MakeBitmap("mask", 32, [](float x, float y) -> uint32_t {
    const float d = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f));
    return d < 0.45f ? 0xFFFFFFFF : 0xFFFFFF00;
  }));

  const int32_t Full = 256, Half = 128;
  s.m_Materials = {
      Build("untextured", "UNTEXTURED", {}, {}, 0xFFE08030),
      Build("textured", "TEXTURED", {"stripes"}, {}),
      Build("dualpass", "DUALPASS", {"stripes", "dots"}, {{0, Full}, {tQFMaterial::tEffect::BLEND_AVERAGED, Half}}),
      Build("tripass", "TRIPASS", {"stripes", "dots", "light"},
            {{0, Full}, {tQFMaterial::tEffect::BLEND_AVERAGED, Half}, {tQFMaterial::tEffect::BLEND_LIGHTMAP, Full}}),
      Build("blended", "TEXTURED", {"stripes"}, {{tQFMaterial::tEffect::BLEND_BLENDED, Half}}),
      Build("additive", "TEXTURED", {"stripes"}, {{tQFMaterial::tEffect::BLEND_ADDITIVE, Full}}),
      Build("subtractive", "TEXTURED", {"stripes"}, {{tQFMaterial::tEffect::BLEND_SUBTRACTIVE, Full}}),
      Build("modulateadd", "TEXTURED", {"stripes"}, {{tQFMaterial::tEffect::BLEND_MODULATEADD, Full}}),
      Build("uvtransform", "TEXTURED", {"stripes"}, {}),
      Build("alphatest", "TEXTURED", {"ramp"}, {}),
      Build("depthshader", "DEPTHSHADER", {}, {}),
      Build("glow$DemoTwoPass", "TEXTURED", {"stripes", "dots"}, {}),
  };
  // A rectangle carries one set of texture coordinates, where a mesh for
  // DUALPASS and TRIPASS has one per map: their generators read the one set.
  for (tWIIMaterial* p : {s.m_Materials[2], s.m_Materials[3]})
    for (int32_t Pass = 0; Pass < p->GetNumPasses(); ++Pass)
      for (int32_t i = 0; i < p->GetPass(Pass)->GetNumTexGens(); ++i)
        p->GetPass(Pass)->GetTexGen(i)->SetSrcParam(GX_TG_TEX0);
  // The stripes repeat, so that the transformed coordinates beyond 0 to 1
  // show them again.
  s.m_Bitmaps[0]->SetClamp(0, 0);
  s.m_Materials[8]->SetTransformUV(true, nullptr, 1);
  s.m_Materials[8]->SetTransformUVParam(1024, 0.0f, 0.0f, 2.0f, 2.0f, nullptr);
  s.m_Materials[9]->SetAlphaTest(128, 7);

  // The menus' material, by the menu library's calls, with the mask.
  tQFMaterial* pMenu = tQFMaterial::Create("//MenuLib/2DMaterials/2DTexturedAlpha");
  const char* const Maps[2] = {"//Vantrel/Default", "//Vantrel/Default"};
  const tBlendPair Blends[2] = {{tQFMaterial::tEffect::BLEND_AVERAGED, 0}, {0, 0}};
  pMenu->ClaimData(1);
  pMenu->AddEffect("//MShader/MS2dTexturedAlpha", 2, Maps, kStreams, Blends);
  pMenu->SetCullMode(tQFMaterial::CULL_NONE);
  pMenu->SetDiffuse(0xFFFFFFFF);
  pMenu->SetAmbient(0xFFFFFFFF);
  pMenu->SetSpecular(0xFFFFFFFF);
  pMenu->Process();
  pMenu->DecRef();
  pMenu->ChangeBitmap(0, 0, s.m_Bitmaps[0]);
  pMenu->ChangeBitmap(0, 1, s.m_Bitmaps[4]);
  s.m_Materials.push_back(static_cast<tWIIMaterial*>(pMenu));
}

void Rectangle(float x0, float y0, float x1, float y1, uint32_t Colour) {
  const tQF2DCoordCol Corners[4] = {{x0, y0, Colour}, {x1, y0, Colour}, {x0, y1, Colour}, {x1, y1, Colour}};
  QF2D_PlotQuad(Corners, QF2D_PLOTSOLID);
}

void DrawFrame(tSheet& s) {
  QF2D_Clear(0x283040FF, 7);
  for (int32_t y = 0; y < 480; y += 20)
    for (int32_t x = 0; x < 640; x += 20)
      Rectangle(static_cast<float>(x), static_cast<float>(y), x + 20.0f, y + 20.0f,
                ((x + y) / 20) % 2 ? 0x606870FF : 0x90989FFF);
  for (size_t i = 0; i < s.m_Materials.size(); ++i) {
    const float x = 20.0f + static_cast<float>(i % 5) * 122.0f, y = 30.0f + static_cast<float>(i / 5) * 150.0f;
    s.m_Materials[i]->Render(x, y, 100.0f, 100.0f);
  }
  tTEV::SetDirty();
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("material_demo");
  Run.m_Disc = tDemoRun::BesideProgram("material_disc");
  if (const int Exit = Run.ReadOptions(argc, argv); Exit >= 0) return Exit;
  if (!Run.StartScreen()) return 1;
  tTEV::Initialise();
  tQFAssetPool::CreateGroup("demo", true);
  tSheet Sheet;
  Load(Sheet);

  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    DrawFrame(Sheet);
    QFScreen_Ready();
  }

  const int Status = Run.Finish();
  for (tWIIMaterial* p : Sheet.m_Materials) p->Release();
  for (tWIIBitmap* p : Sheet.m_Bitmaps) p->Release();
  tTEV::Shutdown();
  tDemoRun::StopScreen();
  return Status;
}
