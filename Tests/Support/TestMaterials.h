// Console materials with passes made by a test.
//
//   tWIIMaterial Material("mat");
//   tTEV Pass;
//   Pass.AddTexture(nullptr);
//   TestMaterial_SetPasses(Material, {Pass});
//   tTEV* pPass = Material.GetPass(0);       // the material's own copy
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QF3D/TEV.h"
#include "QFMaterial/WIIMaterial.h"

// Gives the material copies of the passes, claimed as the material claims
// its own (the passes it had are released).
void TestMaterial_SetPasses(tWIIMaterial& rMaterial, const std::vector<tTEV>& Passes);

// One effect of a package description.
struct TestEffect {
  std::string m_Shader;
  std::vector<std::string> m_Maps;
  std::vector<std::pair<int32_t, float>> m_Blends;  // the rest (0, 0)
  std::vector<std::pair<int32_t, int32_t>> m_Streams = {{tQFMaterial::DATA_UV, 0}};  // then DATA_END
  int32_t m_Version = 1;
  int32_t m_MapCount = kNameCount;  // or a count of its own
  static constexpr int32_t kNameCount = INT32_MIN;
};

// The record of a package description.
struct TestMaterialRecord {
  uint32_t m_Ambient = 0;
  uint32_t m_Diffuse = 0xFFFFFFFF;
  uint32_t m_Specular = 0;  // black: no specular lookup
  float m_Shininess = 1.0f;
  float m_SpecularPower = 1.0f;
  int32_t m_Cull = tQFMaterial::CULL_CW;
  int32_t m_Version = 4;
  int32_t m_EffectCount = -1;  // -1: the number of effects
};

// The description of a package holding one material.
std::string TestMaterial_Description(const std::string& Name, const TestMaterialRecord& Record,
                                     const std::vector<TestEffect>& Effects);
// The data lines of one 'EFCT' chunk.
std::string TestMaterial_EffectLines(const TestEffect& Effect);
