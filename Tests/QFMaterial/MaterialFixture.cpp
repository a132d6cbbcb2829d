/*
 * Prepares and clears the state around each material test, and turns package descriptions into
 * loaded materials. SetUp resets the recorded graphics state and fetches two bitmaps shared by the
 * whole program; TearDown deletes the materials and scripted shaders still in the asset tree.
 * Loading goes from description text to package bytes to a memory path, then through the asset
 * pool to a lookup by name. The materials returned carry no reference for the caller.
 */
#include "MaterialFixture.h"

#include <cstdio>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestBitmaps.h"
#include "XQMem/XQMem.h"

namespace {

// The engine's own bitmaps, made once for the program (the material module
// keeps the specular bitmap once it has found it).
tWIIBitmap* EngineBitmap(const char* pName) {
  // Kept so that the group that was current can be put back once the bitmap is made.
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//Vantrel", true);
  std::vector<uint8_t> White(8 * 8 * 4, 0xFF);
  tWIIBitmap* p = tWIIBitmap::CreateBitmap(pName, 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  return p;
}

}  // namespace

void MaterialTest::SetUp() {
  PackageTest::SetUp();
  FakeGraphics_Reset();
  static tWIIBitmap* s_pDefault = EngineBitmap("Default");
  static tWIIBitmap* s_pSpecular = EngineBitmap("specular");
  m_pDefault = s_pDefault;
  m_pSpecular = s_pSpecular;
  tTEV::SetDirty();
  // Cleared last, so that calls made while setting up do not count in a test.
  Rec().Clear();
}

void MaterialTest::TearDown() {
  // Materials and scripted shaders go before the bitmaps they hold.
  for (;;) {
    // The walk starts afresh after each deletion, because deleting an asset changes the tree the
    // iterator is walking.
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
  // Gives back the reference that Find took. The material has to stay alive without it.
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
