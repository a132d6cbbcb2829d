// Shader scripts may put any constant in any attribute: random call
// sequences with random arguments go through every pipeline setter, draws
// go to the recording back end, and the resulting state through the shader
// generator.
#include <cstdint>
#include <cstring>
#include <string>

#include "../../Platform/GX/GXCore.h"
#include "../../Platform/GX/GXShaderGen.h"
#include "Platform/GXHost.h"
#include "Platform/HostReport.h"

namespace {

struct Input {
  const uint8_t* p;
  size_t n, pos = 0;
  uint8_t U8() { return pos < n ? p[pos++] : 0; }
  uint32_t U32() { return (uint32_t(U8()) << 24) | (uint32_t(U8()) << 16) | (uint32_t(U8()) << 8) | U8(); }
  // Mostly small values (valid enumerations), sometimes anything.
  uint32_t E() {
    uint8_t b = U8();
    return b < 200 ? b % 40 : U32();
  }
  float F() {
    uint32_t b = U32();
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  bool More() const { return pos < n; }
};

template <typename T>
T As(uint32_t v) {
  return static_cast<T>(v);
}

void Draw(Input& in) {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  if (in.U8() & 1) GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  for (int i = 0; i < 3; ++i) {
    GXPosition3f32(in.F(), in.F(), in.F());
    GXColor1u32(in.U32());
  }
  GXEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    HostSetReportQuiet(true);
    HostGXSetBackend(HostGXBackendKind::Recording);
    static char fifo[64];
    GXInit(fifo, sizeof fifo);
    return true;
  }();
  (void)started;
  gx::ResetState(gx::S());
  Input in{data, size};
  int ops = 0;
  while (in.More() && ops++ < 400) {
    switch (in.U8() % 30) {
      case 0: GXSetNumTevStages(static_cast<uint8_t>(in.E())); break;
      case 1: GXSetTevOrder(As<GXTevStageID>(in.E()), As<GXTexCoordID>(in.E()), As<GXTexMapID>(in.E()), As<GXChannelID>(in.E())); break;
      case 2: GXSetTevColorIn(As<GXTevStageID>(in.E()), As<GXTevColorArg>(in.E()), As<GXTevColorArg>(in.E()), As<GXTevColorArg>(in.E()), As<GXTevColorArg>(in.E())); break;
      case 3: GXSetTevAlphaIn(As<GXTevStageID>(in.E()), As<GXTevAlphaArg>(in.E()), As<GXTevAlphaArg>(in.E()), As<GXTevAlphaArg>(in.E()), As<GXTevAlphaArg>(in.E())); break;
      case 4: GXSetTevColorOp(As<GXTevStageID>(in.E()), As<GXTevOp>(in.E()), As<GXTevBias>(in.E()), As<GXTevScale>(in.E()), static_cast<GXBool>(in.U8()), As<GXTevRegID>(in.E())); break;
      case 5: GXSetTevAlphaOp(As<GXTevStageID>(in.E()), As<GXTevOp>(in.E()), As<GXTevBias>(in.E()), As<GXTevScale>(in.E()), static_cast<GXBool>(in.U8()), As<GXTevRegID>(in.E())); break;
      case 6: GXSetTevKColorSel(As<GXTevStageID>(in.E()), As<GXTevKColorSel>(in.E())); break;
      case 7: GXSetTevKAlphaSel(As<GXTevStageID>(in.E()), As<GXTevKAlphaSel>(in.E())); break;
      case 8: GXSetTevSwapMode(As<GXTevStageID>(in.E()), As<GXTevSwapSel>(in.E()), As<GXTevSwapSel>(in.E())); break;
      case 9: GXSetTevSwapModeTable(As<GXTevSwapSel>(in.E()), As<GXTevColorChan>(in.E()), As<GXTevColorChan>(in.E()), As<GXTevColorChan>(in.E()), As<GXTevColorChan>(in.E())); break;
      case 10: GXSetTevOp(As<GXTevStageID>(in.E()), As<GXTevMode>(in.E())); break;
      case 11: GXSetNumTexGens(static_cast<uint8_t>(in.E())); break;
      case 12: GXSetTexCoordGen2(As<GXTexCoordID>(in.E()), As<GXTexGenType>(in.E()), As<GXTexGenSrc>(in.E()), in.E() * 3, static_cast<GXBool>(in.U8()), in.E() * 3 + 64); break;
      case 13: GXSetNumChans(static_cast<uint8_t>(in.E())); break;
      case 14: GXSetChanCtrl(As<GXChannelID>(in.E()), static_cast<GXBool>(in.U8()), As<GXColorSrc>(in.E()), As<GXColorSrc>(in.E()), in.U32(), As<GXDiffuseFn>(in.E()), As<GXAttnFn>(in.E())); break;
      case 15: GXSetNumIndStages(static_cast<uint8_t>(in.E())); break;
      case 16: GXSetIndTexOrder(As<GXIndTexStageID>(in.E()), As<GXTexCoordID>(in.E()), As<GXTexMapID>(in.E())); break;
      case 17: GXSetIndTexCoordScale(As<GXIndTexStageID>(in.E()), As<GXIndTexScale>(in.E()), As<GXIndTexScale>(in.E())); break;
      case 18: GXSetTevIndirect(As<GXTevStageID>(in.E()), As<GXIndTexStageID>(in.E()), As<GXIndTexFormat>(in.E()), As<GXIndTexBiasSel>(in.E()), As<GXIndTexMtxID>(in.E()), As<GXIndTexWrap>(in.E()), As<GXIndTexWrap>(in.E()), static_cast<GXBool>(in.U8()), static_cast<GXBool>(in.U8()), As<GXIndTexAlphaSel>(in.E())); break;
      case 19: {
        float m[2][3] = {{in.F(), in.F(), in.F()}, {in.F(), in.F(), in.F()}};
        GXSetIndTexMtx(As<GXIndTexMtxID>(in.E()), m, static_cast<int8_t>(in.U8()));
        break;
      }
      case 20: GXSetAlphaCompare(As<GXCompare>(in.E()), in.U8(), As<GXAlphaOp>(in.E()), As<GXCompare>(in.E()), in.U8()); break;
      case 21: GXSetZMode(static_cast<GXBool>(in.U8()), As<GXCompare>(in.E()), static_cast<GXBool>(in.U8())); break;
      case 22: GXSetZTexture(As<GXZTexOp>(in.E()), As<GXTexFmt>(in.E()), in.U32()); break;
      case 23: GXSetBlendMode(As<GXBlendMode>(in.E()), As<GXBlendFactor>(in.E()), As<GXBlendFactor>(in.E()), As<GXLogicOp>(in.E())); break;
      case 24: GXSetFog(As<GXFogType>(in.E()), in.F(), in.F(), in.F(), in.F(), GXColor{in.U8(), in.U8(), in.U8(), in.U8()}); break;
      case 25: GXSetCullMode(As<GXCullMode>(in.E())); break;
      case 26: GXSetTevKColor(As<GXTevKColorID>(in.E()), GXColor{in.U8(), in.U8(), in.U8(), in.U8()}); break;
      case 27: {
        Mtx m;
        for (auto& r : m)
          for (float& v : r) v = in.F();
        GXLoadTexMtxImm(m, in.E() * 3, As<GXTexMtxType>(in.E()));
        break;
      }
      case 28: GXSetVtxAttrFmt(As<GXVtxFmt>(in.E()), As<GXAttr>(in.E()), As<GXCompCnt>(in.E()), As<GXCompType>(in.E()), static_cast<uint8_t>(in.U8())); break;
      default: Draw(in); break;
    }
  }
  Draw(in);
  // The generator on the state the calls left, for every primitive kind.
  for (int mode = 0; mode < 3; ++mode) {
    gx::ProgramKey key;
    gx::MakeProgramKey(gx::S(), in.U32() & ((1u << gx::kSlotCount) - 1), static_cast<gx::DrawMode>(mode), key);
    gx::ShaderSources src = gx::GenerateShaders(key);
    // Only numbers derived from checked enumerations reach the code.
    if (src.fragment.find("nan") != std::string::npos || src.vertex.empty()) __builtin_trap();
  }
  if (HostGXRecording* r = HostGXGetRecording()) r->Clear();
  return 0;
}
