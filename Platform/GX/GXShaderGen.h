// The TEV-to-GLSL generator: a pure function from the code-relevant part of
// the pipeline state (packed into a ProgramKey, compared whole) to GLSL 330
// sources.  Konstants, registers, matrices, lights, channel colours, alpha
// references and fog parameters are uniforms, so changing them needs no new
// program.  Every value in a key has been checked by the setters; the
// generator writes only numbers it derives from the key's enumerations.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "GXState.h"

namespace gx {

struct KeyStage {
  uint8_t colorIn[4], alphaIn[4];
  uint8_t colorOp, colorBias, colorScale, colorClamp, colorReg;
  uint8_t alphaOp, alphaBias, alphaScale, alphaClamp, alphaReg;
  uint8_t kcsel, kasel;
  uint8_t texCoord, texMap, channel;
  uint8_t rasSwap[4], texSwap[4];  // the swap tables' contents
  uint8_t indirect;                // 1 when the stage's coordinate is indirect
  uint8_t indStage, indFormat, indBias, indMtx, indWrapS, indWrapT, indAddPrev, indAlpha;
};

struct KeyTexGen {
  uint8_t type, src, normalize, hasMtx, hasPost;
};

struct KeyChan {
  uint8_t enable, ambSrc, matSrc, lightMask, diffFn, attnFn;
};

struct KeyInd {
  uint8_t texCoord, texMap, scaleS, scaleT;
};

struct ProgramKey {
  uint32_t present;  // vertex attributes (VertexSlot bits)
  uint8_t mode;      // DrawMode
  uint8_t numStages, numTexGens, numChans, numIndStages;
  uint8_t alphaComp0, alphaOp, alphaComp1;
  uint8_t zTexOp, fogType;
  uint8_t pad[2];
  KeyStage stages[kMaxTevStages];
  KeyTexGen gens[kMaxTexGens];
  KeyChan chans[4];
  KeyInd ind[kMaxIndStages];

  bool operator==(const ProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct ProgramKeyHash {
  size_t operator()(const ProgramKey& k) const;
};

// Packs the code-relevant state; unused stages, generators and channels are
// zero so that equal pipelines give equal keys.
void MakeProgramKey(const State& s, uint32_t present, DrawMode mode, ProgramKey& key);

struct ShaderSources {
  std::string vertex, geometry, fragment;  // geometry only for lines
};

ShaderSources GenerateShaders(const ProgramKey& key);

// Uniform names the generated code declares (the back end looks them up).
// Vectors in 0..1 (channel colours) or 0..255 (konstants, registers, fog).
namespace uniforms {
constexpr const char* kProj = "u_Proj";              // mat4
constexpr const char* kPosMtx = "u_PosMtx";          // vec4[3] rows
constexpr const char* kNrmMtx = "u_NrmMtx";          // mat3
constexpr const char* kTexMtx = "u_TexMtx";          // vec4[24]: 3 rows per generator
constexpr const char* kPostMtx = "u_PostMtx";        // vec4[24]
constexpr const char* kLightPos = "u_LightPos";      // vec3[8]
constexpr const char* kLightDir = "u_LightDir";      // vec3[8]
constexpr const char* kLightColor = "u_LightColor";  // vec4[8], 0..1
constexpr const char* kLightA = "u_LightA";          // vec4[8]: a0, a1, a2, cut-off cosine
constexpr const char* kLightK = "u_LightK";          // vec3[8]
constexpr const char* kAmb = "u_Amb";                // vec4[2]
constexpr const char* kMat = "u_Mat";                // vec4[2]
constexpr const char* kKonst = "u_Konst";            // vec4[4]
constexpr const char* kReg = "u_Reg";                // vec4[4]
constexpr const char* kAlphaRef = "u_AlphaRef";      // vec2
constexpr const char* kFog = "u_Fog";                // vec4: start, end, near, far
constexpr const char* kFogColor = "u_FogColor";      // vec3
constexpr const char* kIndMtx = "u_IndMtx";          // vec4[6]: two rows per matrix, row 0 w = exponent
constexpr const char* kTexSize = "u_TexSize";        // vec2[8]
constexpr const char* kZBias = "u_ZBias";            // float, 24-bit units
constexpr const char* kViewport = "u_Viewport";      // vec4: width, height, ndc offset x, y
constexpr const char* kLine = "u_Line";              // vec2: line width, point size (pixels)
constexpr const char* kTex = "u_Tex";                // sampler2D[8]
}  // namespace uniforms

}  // namespace gx
