/*
 * Gives a material its own copies of passes, and writes the text of a package description that
 * holds one material. The description has the asset's header, a record whose layout depends on the
 * version, and then a chunk for each effect. Counts are not checked against what follows them, so
 * a test can describe a package that contradicts itself.
 */
#include "Support/TestMaterials.h"

#include <cstdio>

#include <new>

#include "XQMem/XQMem.h"

void TestMaterial_SetPasses(tWIIMaterial& rMaterial, const std::vector<tTEV>& Passes) {
  tXQMem::Release(rMaterial.m_WII.pTEVs);
  // Emptied at once, so that an empty list or a failed claim leaves the material without passes
  // instead of with a pointer to released memory.
  rMaterial.m_WII = tWIIMaterial::tPasses{0, nullptr};
  if (Passes.empty()) return;
  const int32_t Count = static_cast<int32_t>(Passes.size());
  void* p = tXQMem::Claim(Count * static_cast<int32_t>(sizeof(tTEV)), XQMEM_NORMAL, __LINE__, "TestMaterials");
  if (!p) return;
  tTEV* pPasses = static_cast<tTEV*>(p);
  // The claimed memory is raw, so each pass is copy-constructed in place, not assigned.
  for (int32_t i = 0; i < Count; ++i) new (&pPasses[i]) tTEV(Passes[static_cast<size_t>(i)]);
  rMaterial.m_WII = tWIIMaterial::tPasses{Count, pPasses};
}

namespace {
std::string MaterialHex(uint32_t Value) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08X", Value);
  return Text;
}

std::string MaterialFloat(float Value) {
  char Text[32];
  // Nine significant digits bring any finite float back unchanged from its text.
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(Value));
  return Text;
}
}  // namespace

std::string TestMaterial_EffectLines(const TestEffect& e) {
  std::string Text = "  str \"" + e.m_Shader + "\"\n";
  // INT32_MIN marks "count the names", which leaves 0 and -1 free to be written as counts of a
  // test's own.
  const int32_t Count = e.m_MapCount != TestEffect::kNameCount ? e.m_MapCount : static_cast<int32_t>(e.m_Maps.size());
  Text += "  s32 " + std::to_string(Count) + "\n";
  for (const std::string& Map : e.m_Maps) Text += "  str \"" + Map + "\"\n";
  for (size_t i = 0; i < 8; ++i) {
    const std::pair<int32_t, float> b = i < e.m_Blends.size() ? e.m_Blends[i] : std::pair<int32_t, float>{0, 0.0f};
    Text += "  s32 " + std::to_string(b.first) + "\n  f32 " + MaterialFloat(b.second) + "\n";
  }
  for (size_t i = 0; i < 16; ++i) {
    if (i < e.m_Streams.size())
      Text += "  s32 " + std::to_string(e.m_Streams[i].first) + " " + std::to_string(e.m_Streams[i].second) + "\n";
    else if (i == e.m_Streams.size())
      Text += "  s32 -128 0\n";
    else
      Text += "  s32 0 0\n";
  }
  Text += "  f32 0 0 0 0 0 0 0 0\n";
  return Text;
}

std::string TestMaterial_Description(const std::string& Name, const TestMaterialRecord& r,
                                     const std::vector<TestEffect>& Effects) {
  const int32_t Count = r.m_EffectCount >= 0 ? r.m_EffectCount : static_cast<int32_t>(Effects.size());
  std::string Text = "set QFAS version=1\nasset MTRL \"" + Name + "\" version=" + std::to_string(r.m_Version) + "\n";
  Text += "  u32 " + MaterialHex(r.m_Ambient) + " " + MaterialHex(r.m_Diffuse) + " " + MaterialHex(r.m_Specular) + "\n";
  Text += "  f32 " + MaterialFloat(r.m_Shininess) + "\n";
  // Version 4 puts the culling and the effect count on one line after the specular power. The
  // others write four zeros instead, and version 1 has no culling at all.
  if (r.m_Version == 4) {
    Text += "  f32 " + MaterialFloat(r.m_SpecularPower) + "\n  s32 " + std::to_string(r.m_Cull) + " " + std::to_string(Count) +
            "\n";
  } else {
    Text += "  f32 0 0 0 0\n";
    if (r.m_Version != 1) Text += "  s32 " + std::to_string(r.m_Cull) + "\n";
    Text += "  s32 " + std::to_string(Count) + "\n";
  }
  for (size_t i = 0; i < Effects.size(); ++i)
    Text += "chunk EFCT id=" + std::to_string(i + 1) + " version=" + std::to_string(Effects[i].m_Version) + "\n" +
            TestMaterial_EffectLines(Effects[i]);
  return Text;
}

