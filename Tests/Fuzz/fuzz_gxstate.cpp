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
#include "Support/FuzzInput.h"
#include "Support/GXTestSupport.h"

namespace {

// Mostly small values (valid enumerations), sometimes anything.
uint32_t E(FuzzInput& in) {
  // About four bytes in five fall below 200 and are folded to 0 to 39: 85 gives 5 and 199 gives
  // 39. A byte from 200 up is dropped and a fresh 32-bit value is used unreduced, so out-of-range
  // constants turn up in any argument.
  uint8_t b = in.U8();
  return b < 200 ? b % 40 : in.U32();
}

// Casts without a range check, so a setter receives whatever number E produced, even one its
// enumeration does not name.
template <typename T>
T As(uint32_t v) {
  return static_cast<T>(v);
}

// Sends one triangle under whatever pipeline state the earlier calls left. The vertex descriptor
// is cleared first, so each draw starts from position alone.
void Draw(FuzzInput& in) {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  if (in.U8() & 1) GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  // Set again on each draw because operation 28 may have given this format another position
  // layout; the floats sent below need three F32 components.
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  // The count must match the 3 given to GXBegin.
  for (int i = 0; i < 3; ++i) {
    GXPosition3f32(in.F(), in.F(), in.F());
    GXColor1u32(in.U32());
  }
  GXEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartRecordingGXOnce();
  // The pipeline state outlives a call, so without this reset a result would depend on the inputs
  // run before it.
  gx::ResetState(gx::Pipeline());
  FuzzInput in{data, size};
  int ops = 0;
  // The cap bounds the time spent on a long input; bytes left over after 400 operations still feed
  // the final draw and the slot masks.
  while (in.More() && ops++ < 400) {
    // Remainders 0 to 28 pick a setter and only 29 reaches the default draw: 58 gives 28, 59 gives
    // 29.
    switch (in.U8() % 30) {
      // The cast keeps the low byte, so a wide value such as 0x1234 arrives as 0x34.
      case 0: GXSetNumTevStages(static_cast<uint8_t>(E(in))); break;
      case 1: GXSetTevOrder(As<GXTevStageID>(E(in)), As<GXTexCoordID>(E(in)), As<GXTexMapID>(E(in)), As<GXChannelID>(E(in))); break;
      case 2: GXSetTevColorIn(As<GXTevStageID>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in)), As<GXTevColorArg>(E(in))); break;
      case 3: GXSetTevAlphaIn(As<GXTevStageID>(E(in)), As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in)), As<GXTevAlphaArg>(E(in))); break;
      case 4: GXSetTevColorOp(As<GXTevStageID>(E(in)), As<GXTevOp>(E(in)), As<GXTevBias>(E(in)), As<GXTevScale>(E(in)), static_cast<GXBool>(in.U8()), As<GXTevRegID>(E(in))); break;
      case 5: GXSetTevAlphaOp(As<GXTevStageID>(E(in)), As<GXTevOp>(E(in)), As<GXTevBias>(E(in)), As<GXTevScale>(E(in)), static_cast<GXBool>(in.U8()), As<GXTevRegID>(E(in))); break;
      case 6: GXSetTevKColorSel(As<GXTevStageID>(E(in)), As<GXTevKColorSel>(E(in))); break;
      case 7: GXSetTevKAlphaSel(As<GXTevStageID>(E(in)), As<GXTevKAlphaSel>(E(in))); break;
      case 8: GXSetTevSwapMode(As<GXTevStageID>(E(in)), As<GXTevSwapSel>(E(in)), As<GXTevSwapSel>(E(in))); break;
      case 9: GXSetTevSwapModeTable(As<GXTevSwapSel>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in)), As<GXTevColorChan>(E(in))); break;
      case 10: GXSetTevOp(As<GXTevStageID>(E(in)), As<GXTevMode>(E(in))); break;
      case 11: GXSetNumTexGens(static_cast<uint8_t>(E(in))); break;
      // Small values give matrix numbers in steps of 3, from 0 to 117, and from 64 to 181 for the
      // last argument. Wide values wrap as unsigned arithmetic.
      case 12: GXSetTexCoordGen2(As<GXTexCoordID>(E(in)), As<GXTexGenType>(E(in)), As<GXTexGenSrc>(E(in)), E(in) * 3, static_cast<GXBool>(in.U8()), E(in) * 3 + 64); break;
      case 13: GXSetNumChans(static_cast<uint8_t>(E(in))); break;
      case 14: GXSetChanCtrl(As<GXChannelID>(E(in)), static_cast<GXBool>(in.U8()), As<GXColorSrc>(E(in)), As<GXColorSrc>(E(in)), in.U32(), As<GXDiffuseFn>(E(in)), As<GXAttnFn>(E(in))); break;
      case 15: GXSetNumIndStages(static_cast<uint8_t>(E(in))); break;
      case 16: GXSetIndTexOrder(As<GXIndTexStageID>(E(in)), As<GXTexCoordID>(E(in)), As<GXTexMapID>(E(in))); break;
      case 17: GXSetIndTexCoordScale(As<GXIndTexStageID>(E(in)), As<GXIndTexScale>(E(in)), As<GXIndTexScale>(E(in))); break;
      case 18: GXSetTevIndirect(As<GXTevStageID>(E(in)), As<GXIndTexStageID>(E(in)), As<GXIndTexFormat>(E(in)), As<GXIndTexBiasSel>(E(in)), As<GXIndTexMtxID>(E(in)), As<GXIndTexWrap>(E(in)), As<GXIndTexWrap>(E(in)), static_cast<GXBool>(in.U8()), static_cast<GXBool>(in.U8()), As<GXIndTexAlphaSel>(E(in))); break;
      case 19: {
        // Braced initialisers are evaluated left to right, so the matrix fills row by row in input
        // order.
        float m[2][3] = {{in.F(), in.F(), in.F()}, {in.F(), in.F(), in.F()}};
        // The exponent is signed: byte 0xFF becomes -1.
        GXSetIndTexMtx(As<GXIndTexMtxID>(E(in)), m, static_cast<int8_t>(in.U8()));
        break;
      }
      case 20: GXSetAlphaCompare(As<GXCompare>(E(in)), in.U8(), As<GXAlphaOp>(E(in)), As<GXCompare>(E(in)), in.U8()); break;
      case 21: GXSetZMode(static_cast<GXBool>(in.U8()), As<GXCompare>(E(in)), static_cast<GXBool>(in.U8())); break;
      case 22: GXSetZTexture(As<GXZTexOp>(E(in)), As<GXTexFmt>(E(in)), in.U32()); break;
      case 23: GXSetBlendMode(As<GXBlendMode>(E(in)), As<GXBlendFactor>(E(in)), As<GXBlendFactor>(E(in)), As<GXLogicOp>(E(in))); break;
      case 24: GXSetFog(As<GXFogType>(E(in)), in.F(), in.F(), in.F(), in.F(), GXColor{in.U8(), in.U8(), in.U8(), in.U8()}); break;
      case 25: GXSetCullMode(As<GXCullMode>(E(in))); break;
      case 26: GXSetTevKColor(As<GXTevKColorID>(E(in)), GXColor{in.U8(), in.U8(), in.U8(), in.U8()}); break;
      case 27: {
        Mtx m;
        for (auto& r : m)
          for (float& v : r) v = in.F();
        GXLoadTexMtxImm(m, E(in) * 3, As<GXTexMtxType>(E(in)));
        break;
      }
      case 28: GXSetVtxAttrFmt(As<GXVtxFmt>(E(in)), As<GXAttr>(E(in)), As<GXCompCnt>(E(in)), As<GXCompType>(E(in)), static_cast<uint8_t>(in.U8())); break;
      default: Draw(in); break;
    }
  }
  // Guarantees a draw after the last state change, even when the loop ran no draw or no operation
  // at all.
  Draw(in);
  // The generator on the state the calls left, for every primitive kind.
  for (int mode = 0; mode < 3; ++mode) {
    gx::ProgramKey key;
    // The mask keeps only the low kSlotCount bits, so no bit beyond the last slot is set. It is
    // read anew for each mode, while the pipeline state stays the same.
    gx::MakeProgramKey(gx::Pipeline(), in.U32() & ((1u << gx::kSlotCount) - 1), static_cast<gx::DrawMode>(mode), key);
    gx::ShaderSources src = gx::GenerateShaders(key);
    // Only numbers derived from checked enumerations reach the code.
    if (src.fragment.find("nan") != std::string::npos || src.vertex.empty()) __builtin_trap();
  }
  // Empties the recording, where there is one, so that draws do not pile up from input to input.
  if (HostGXRecording* r = HostGXGetRecording()) r->Clear();
  return 0;
}
