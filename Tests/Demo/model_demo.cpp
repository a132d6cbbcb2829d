// model_demo: the sample disc's models in a world tree, drawn with a fixed
// camera the way a game frame draws 3D: the default lights through the
// tree's light list, the world pass, the bin sort and each mesh's
// ProcessSortBin.  Windowed until the window is closed, or headless with a
// screenshot:
//
//   model_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//              [--picking] [--check-memory] [--disc DIR]
//
// The disc is the sample disc beside the programs unless --disc names
// another; the program reads "Samples/model_textures" and "Samples/models"
// from it.
//
// Top row: the checker-textured box (16-bit positions), the two-LOD ball
// near (its fine level) and far (its coarse level), and a square whose
// positions lie beyond 16,384 (floats), placed back into view.  Middle row:
// an unlit square coloured at its corners (two UV sets), a billboard that
// faces the camera, a ball of glass (a blended material) and the rock under
// SetAlpha (128).  Bottom row: the instanced crowd in its five colours.
// --picking draws the same frame in the picking mode, each model in a flat
// colour of its own.  --check-memory compares the memory the heaps hold
// after the first frame with what they hold after the last: a steady frame
// claims nothing that it keeps (the bin sort releases its own claims), and
// the program ends with status 1 when they differ.
#include <cstdio>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Support/DemoRun.h"
#include "XQMem/XQMem.h"

namespace {

// A quarter turn in the engine's integer angles.
constexpr int32_t kQuarterTurn = 0x4000;

struct tPlacement {
  const char* m_pModel;
  float m_X, m_Y, m_Z;
  int32_t m_TurnX, m_TurnZ;
  uint32_t m_Picking;  // the flat colour of the picking mode
};

// Distances are along +y (the camera's view), x to the right, z up.
const tPlacement kScene[] = {
    {"//Samples/box", -3.0f, 9.0f, 1.6f, kQuarterTurn / 3, kQuarterTurn / 2, 0xFF0000FF},
    {"//Samples/ball", -1.0f, 4.5f, 0.8f, 0, 0, 0x00FF00FF},
    {"//Samples/ball", 1.0f, 9.0f, 1.6f, 0, 0, 0x0000FFFF},
    {"//Samples/big", 3.0f - 20000.0f, 9.0f, 1.6f, 0, 0, 0xFFFF00FF},
    {"//Samples/tint", -3.0f, 9.0f, -0.1f, 0, 0, 0xFF00FFFF},
    {"//Samples/sign", -1.0f, 9.0f, -0.1f, 0, kQuarterTurn / 2, 0x00FFFFFF},
    {"//Samples/glass", 1.0f, 9.0f, -0.1f, 0, 0, 0x808080FF},
    {"//Samples/rock", 3.0f, 9.0f, -0.1f, 0, 0, 0xFF8000FF},
    {"//Samples/crowd", 0.0f, 9.0f, -1.8f, 0, 0, 0x8000FFFF},
};

struct tScene {
  tQFAssetBlock m_Textures, m_Models;
  tQFWorldNode_List* m_pRoot = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFModel*> m_Held;
  std::vector<tQFLight*> m_Lights;
  tQFWorldNode_LightList* m_pLights = nullptr;

  tQFWorldNode_List* Hang(tQFWorldProcessAPI* pObject, float X, float Y, float Z) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("node");
    pNode->SetQFWorldProcessAPI(pObject, true);
    pNode->SetFlags(0x10);  // tests its own visibility
    pNode->GetLocator().SetPosition(X, Y, Z);
    m_pRoot->AddChildAtEnd(pNode);
    m_Nodes.push_back(pNode);
    return pNode;
  }

  bool Build(bool bPicking) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (!tQFAssetPool::Load("Samples/model_textures", &m_Textures, true) ||
        !tQFAssetPool::Load("Samples/models", &m_Models, true)) {
      std::fprintf(stderr, "model_demo: the sample models are not on the disc\n");
      return false;
    }
    tQFAsset::FlushFinaliseList();
    m_pRoot = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("root");
    for (const tPlacement& r : kScene) {
      tQFModel* pModel = tQFModel::Find(r.m_pModel);
      if (!pModel) {
        std::fprintf(stderr, "model_demo: no model %s\n", r.m_pModel);
        return false;
      }
      // A model is placed by one node: a second placing draws a reference.
      for (tQFModel* p : m_Held)
        if (p == pModel || (p->ReferenceOf() == pModel)) {
          tQFModel* pRef = tQFAssetPool::Reference<tQFModel>(nullptr, *pModel, 0);
          pModel->Release();
          pModel = pRef;
          break;
        }
      if (!pModel) {
        std::fprintf(stderr, "model_demo: no reference of %s\n", r.m_pModel);
        return false;
      }
      m_Held.push_back(pModel);
      pModel->SetPickingCol(r.m_Picking);
      tQFWorldNode_List* pNode = Hang(pModel, r.m_X, r.m_Y, r.m_Z);
      pNode->GetLocator().SetEulerAngles(r.m_TurnX, 0, r.m_TurnZ);
    }
    static_cast<tWIIModel*>(m_Held[7])->SetAlpha(128);
    for (const char* pName : {"//Vantrel/Lights/Default01", "//Vantrel/Lights/Default02"}) {
      tQFLight* pLight = tQFLight::Find(pName);
      if (!pLight) {
        std::fprintf(stderr, "model_demo: no light %s\n", pName);
        return false;
      }
      m_Lights.push_back(pLight);
      Hang(pLight, 0.0f, 0.0f, 0.0f);
    }
    m_pLights = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_LightList(m_pRoot);
    tQFModel::SetPickingMode(bPicking);
    return true;
  }

  void Draw(qfcamera* pCamera) {
    QF2D_Clear(tQFModel::Picking() ? 0x000000FF : 0x304050FF, 7);
    m_pRoot->SetDirty();
    m_pLights->Process(pCamera);
    m_pRoot->ProcessWorld(pCamera, false);
    tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
    tTEV::SetDirty();
  }

  ~tScene() {
    tQFModel::SetPickingMode(false);
    if (m_pLights) QFDelete(m_pLights);
    for (auto It = m_Nodes.rbegin(); It != m_Nodes.rend(); ++It) QFDelete(*It);
    if (m_pRoot) QFDelete(m_pRoot);
    // References first: they hold what they refer to.
    for (auto It = m_Held.rbegin(); It != m_Held.rend(); ++It) (*It)->Release();
    for (tQFLight* p : m_Lights) p->Release();
    m_Models.Release();
    m_Textures.Release();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool bPicking = false, bCheckMemory = false;
  tDemoRun Run("model_demo", "[--picking] [--check-memory]");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int, char** argv) {
    const std::string Option = argv[i];
    if (Option == "--picking") bPicking = true;
    else if (Option == "--check-memory") bCheckMemory = true;
    else return false;
    return true;
  });
  if (Exit >= 0) return Exit;
  if (!Run.StartScreen()) return 1;
  QFTrig_Initialise();
  // The fixed camera: at the origin looking along +y, with its near plane
  // close enough for models a few units away (set again now that the angle
  // tables exist).
  Run.m_Camera.NearPlane = 1.0f;
  Run.m_Camera.FarPlane = 1000.0f;
  QFCamera_SetCurrent(nullptr, &Run.m_Camera);
  QF3D_Initialise();
  tTEV::Initialise();
  tQFLight::Initialise();
  tWIIModel::Initialise();
  tQFBinSort::InitSort(8, 256, 2048);
  int Status = 1;
  {
    tScene Scene;
    if (Scene.Build(bPicking)) {
      int32_t AfterFirst = 0, AfterLast = 0, Frames = 0;
      for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
        Scene.Draw(&Run.m_Camera);
        QFScreen_Ready();
        AfterLast = tXQMem::UsedMem(XQMEM_NORMAL, true);
        if (Frame == 0) AfterFirst = AfterLast;
        Frames = Frame + 1;
      }
      Status = Run.Finish();
      if (bCheckMemory) {
        std::printf("model_demo: %d bytes held after the first frame, %d after frame %d\n", AfterFirst, AfterLast, Frames);
        if (AfterLast != AfterFirst) Status = 1;
      }
    }
  }
  tQFBinSort::Release();
  tQFLight::Shutdown();
  tTEV::Shutdown();
  tDemoRun::StopScreen();
  return Status;
}
