#include "MaterialFixture.h"

#include <cstdio>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestBitmaps.h"
#include "XQMem/XQMem.h"

namespace {

std::string Hex(uint32_t Value) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08X", Value);
  return Text;
}

std::string Float(float Value) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(Value));
  return Text;
}

// The engine's own bitmaps, made once for the program (the material module
// keeps the specular bitmap once it has found it).
tWIIBitmap* EngineBitmap(const char* pName) {
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//Vantrel", true);
  std::vector<uint8_t> White(8 * 8 * 4, 0xFF);
  tWIIBitmap* p = tWIIBitmap::CreateBitmap(pName, 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  return p;
}

}  // namespace

std::string TestMaterial_EffectLines(const TestEffect& e) {
  std::string Text = "  str \"" + e.m_Shader + "\"\n";
  const int32_t Count = e.m_MapCount != TestEffect::kNameCount ? e.m_MapCount : static_cast<int32_t>(e.m_Maps.size());
  Text += "  s32 " + std::to_string(Count) + "\n";
  for (const std::string& Map : e.m_Maps) Text += "  str \"" + Map + "\"\n";
  for (size_t i = 0; i < 8; ++i) {
    const std::pair<int32_t, float> b = i < e.m_Blends.size() ? e.m_Blends[i] : std::pair<int32_t, float>{0, 0.0f};
    Text += "  s32 " + std::to_string(b.first) + "\n  f32 " + Float(b.second) + "\n";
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
  Text += "  u32 " + Hex(r.m_Ambient) + " " + Hex(r.m_Diffuse) + " " + Hex(r.m_Specular) + "\n";
  Text += "  f32 " + Float(r.m_Shininess) + "\n";
  if (r.m_Version == 4) {
    Text += "  f32 " + Float(r.m_SpecularPower) + "\n  s32 " + std::to_string(r.m_Cull) + " " + std::to_string(Count) +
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

void MaterialTest::SetUp() {
  PackageTest::SetUp();
  FakeGraphics_Reset();
  static tWIIBitmap* s_pDefault = EngineBitmap("Default");
  static tWIIBitmap* s_pSpecular = EngineBitmap("specular");
  m_pDefault = s_pDefault;
  m_pSpecular = s_pSpecular;
  tTEV::SetDirty();
  Rec().Clear();
}

void MaterialTest::TearDown() {
  // Materials and scripted shaders go before the bitmaps they hold.
  for (;;) {
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pAsset = nullptr;
    while (tQFAsset* p = Assets.GetNext()) {
      const uint32_t Type = p->GetTypeID();
      if (Type == tQFMaterial::TypeID ||
          (Type == tQFShader::TypeID && static_cast<tWIIShader*>(p)->GetShaderID() == tWIIShader::SHADER_SCRIPTED)) {
        pAsset = p;
        break;
      }
    }
    if (!pAsset) break;
    QFDelete(pAsset);
  }
  FakeGraphics_Reset();
  PackageTest::TearDown();
}

tWIIMaterial* MaterialTest::LoadDescription(const std::string& Name, const std::string& Description) {
  const std::string Path = MemoryPath(TestPackage(Description));
  tQFAssetPool::Load(Path.c_str(), nullptr, true);
  tQFMaterial* p = tQFMaterial::Find(Name.c_str());
  if (!p) return nullptr;
  p->DecRef();
  return p->IsValid() ? static_cast<tWIIMaterial*>(p) : nullptr;
}

tWIIMaterial* MaterialTest::Load(const std::string& Name, const TestMaterialRecord& Record,
                                 const std::vector<TestEffect>& Effects) {
  return LoadDescription(Name, TestMaterial_Description(Name, Record, Effects));
}

tWIIBitmap* MaterialTest::Bitmap(const char* pName, bool bAlpha) {
  tWIIBitmap* p = FakeGraphics_NewBitmap(pName, Group());
  if (p && bAlpha) tQFBitmapTestAccess::SetFormatFields(*p, 32, 8, 0);
  return p;
}

void MaterialTest::WriteScript(const std::string& Name, const std::string& Text) {
  WriteBytes("MShader/MS" + Name + ".tev", std::vector<uint8_t>(Text.begin(), Text.end()));
}
