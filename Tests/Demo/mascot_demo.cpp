// mascot_demo: the frog of the sample disc walking round the 3-D controls of
// a world-space screen towards the pointer.  Windowed until the window is
// closed, or headless with a screenshot:
//
//   mascot_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//               [--disc DIR] [--pointer X,Y] [--colour N] [--start-menu]
//
// Three screens are opened in the menu library as the game has them (two
// empty ones below, then the world screen): two overlapping 3-D controls
// near the centre, one alone at the upper right and one drawn in screen
// space (no obstacle).  The controls are drawn as the sample disc's box.
// The frog loads with tMascot::LoadAssets (frames until it is loaded are not
// counted), stands at its default place and walks with its AI on.
// --pointer holds the main pointer at a place of the screen's plane (x to
// the right, y downwards); --colour N re-colours the frog; --start-menu (the
// release build only: the development build refuses it with status 2)
// switches on the title screen's wander between four spots.
//
// It prints a line whenever the command state, the animation state or the
// graph's node changes ("frame command animation node x y heading") and
// one for each path computed ("frame path x,y x,y ...").  Every frame is
// 20 ms at 50 frames a second.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "LoadingManager/LoadingManager.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/StateMachine.h"
#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QF3D/TEV.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Support/DemoRun.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

constexpr float FRAME_MS = 20.0f;
constexpr uint32_t BACKGROUND = 0x2A4A30FF;

// The world screen's controls: name, 3-D, screen space, x, y, width, height.
struct tControl {
  const char* m_pName;
  bool m_bScreenSpace;
  int16_t m_X, m_Y, m_W, m_H;
};
const tControl kControls[] = {
    {"centre_a", false, -250, -150, 300, 200},
    {"centre_b", false, -20, -60, 260, 260},
    {"upper_right", false, 620, -520, 220, 160},
    {"hud", true, -900, 380, 200, 100},
};

void PrintReport(const char* pFile, int32_t Line, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "mascot_demo: %s:%d: %s\n", pFile ? pFile : "?", static_cast<int>(Line),
               pMessage ? pMessage : "");
}

int32_t s_Frame = 0;

void PrintPath(const tMascotAI* pAI, void*) {
  std::printf("%5d path", static_cast<int>(s_Frame));
  const tMascotAI::tPath& rPath = pAI->GetPath();
  for (uint32_t i = 0; i < rPath.m_nPoints; ++i)
    std::printf(" %.1f,%.1f", static_cast<double>(rPath.m_pPoint[i].X), static_cast<double>(rPath.m_pPoint[i].Y));
  std::printf("\n");
}

std::string NodeName(tMascot* pFrog) {
  tQFStateGraph* pGraph = pFrog->GetStateGraph(tMascot::MODE_CURRENT);
  const tQFStateGraph::tState* pLast = pGraph ? pGraph->GetLastState() : nullptr;
  return pLast && pLast->GetStateNode() ? pLast->GetStateNode()->GetName() : "-";
}

// The screens and their controls, made in code as a description would.
struct tMenus {
  std::vector<tMLBaseControl*> m_Controls;
  std::vector<tMLScreen*> m_Screens;
  tMLStyle* m_pStyle = nullptr;

  tMLBaseControl* Open(const char* pName) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//MascotDemo", true);
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
    m_Screens.push_back(pScreen);
    pScreen->AddUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
    tQFAssetPool::CreateGroup(pName, true);
    tMLBaseControl* pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__)
        tMLBaseControl((std::string(pName) + "_root").c_str(), nullptr, tMLBaseControl::BASE, true);
    m_Controls.push_back(pRoot);
    pScreen->SetRoot(pRoot);
    tMenuLib::Get()->InsertScreen(pScreen, tMLScreen::INSERT_LAST, false);
    return pRoot;
  }
  void Add(tMLBaseControl* pRoot, const tControl& r) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup((std::string("//MascotDemo/") + pRoot->GetScreen()->GetName()).c_str(), true);
    tMLControl3* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3(r.m_pName, nullptr);
    m_Controls.push_back(p);
    if (!m_pStyle) m_pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("mascot_demo_plain", "", false, 1, 60);
    p->SetStyle(m_pStyle, false);
    p->AddControlInside(pRoot);
    p->SetPosition(r.m_X, r.m_Y);
    p->SetCurrentWidth(r.m_W);
    p->SetCurrentHeight(r.m_H);
    p->SetVisible(true);
    p->SetScreenSpace(r.m_bScreenSpace);
  }
  ~tMenus() {
    tMenuLib* pLib = tMenuLib::Get();
    while (pLib->GetNumScreens() > 0) pLib->RemoveScreen(0, nullptr);
    for (tMLBaseControl* p : m_Controls) {
      p->Unlink();
      p->m_pChild = nullptr;
    }
    for (tMLBaseControl* p : m_Controls) p->Release();
    for (tMLScreen* p : m_Screens) p->Release();
    if (m_pStyle) m_pStyle->Release();
  }
};

// What is drawn: the boxes of the controls and the frog, under two lights.
struct tWorld {
  tQFAssetBlock m_Textures, m_Models;
  tQFWorldNode_List* m_pRoot = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFModel*> m_Held;
  std::vector<tQFLight*> m_Lights;
  tQFWorldNode_LightList* m_pLights = nullptr;

  tQFWorldNode_List* Hang(tQFWorldProcessAPI* pObject, const msmatrix& rPlace) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List("mascot_demo_node");
    pNode->SetQFWorldProcessAPI(pObject, true);
    pNode->SetFlags(0x10);
    pNode->GetLocator().SetMatrix(&rPlace, 0);
    m_pRoot->AddChildAtEnd(pNode);
    m_Nodes.push_back(pNode);
    return pNode;
  }
  bool Build() {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (!tQFAssetPool::Load("Samples/model_textures", &m_Textures, true) ||
        !tQFAssetPool::Load("Samples/models", &m_Models, true))
      return false;
    tQFAsset::FlushFinaliseList();
    m_pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_List("mascot_demo_root");
    for (const tControl& r : kControls) {
      if (r.m_bScreenSpace) continue;
      tQFModel* pBox = tQFModel::Find("//Samples/box");
      if (!pBox) return false;
      if (!m_Held.empty()) {
        tQFModel* pRef = tQFAssetPool::Reference<tQFModel>(nullptr, *pBox, 0);
        pBox->Release();
        pBox = pRef;
      }
      if (!pBox) return false;
      m_Held.push_back(pBox);
      msmatrix M = *QFMatrix_GetUnity();
      M.mat.m00 = r.m_W;
      M.mat.m11 = r.m_H;
      M.mat.m22 = 60.0f;
      M.mat.X = r.m_X + r.m_W / 2.0f;
      M.mat.Y = r.m_Y + r.m_H / 2.0f;
      M.mat.Z = 30.0f;
      Hang(pBox, M);
    }
    for (const char* pName : {"//Vantrel/Lights/Default01", "//Vantrel/Lights/Default02"}) {
      tQFLight* pLight = tQFLight::Find(pName);
      if (!pLight) continue;
      m_Lights.push_back(pLight);
      Hang(pLight, *QFMatrix_GetUnity());
    }
    m_pLights = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFWorldNode_LightList(m_pRoot);
    return true;
  }
  void Draw(qfcamera* pCamera) {
    QF2D_Clear(BACKGROUND, 7);
    m_pRoot->SetDirty();
    m_pLights->Process(pCamera);
    m_pRoot->ProcessWorld(pCamera, false);
    tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
    tTEV::SetDirty();
  }
  ~tWorld() {
    if (m_pLights) QFDelete(m_pLights);
    if (m_pRoot) {
      while (tQFWorldNode_Base* p = m_pRoot->GetFirst()) m_pRoot->RemoveChild(p);
    }
    for (auto It = m_Nodes.rbegin(); It != m_Nodes.rend(); ++It) QFDelete(*It);
    if (m_pRoot) QFDelete(m_pRoot);
    for (auto It = m_Held.rbegin(); It != m_Held.rend(); ++It) (*It)->Release();
    for (tQFLight* p : m_Lights) p->Release();
    m_Models.Release();
    m_Textures.Release();
  }
};

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("mascot_demo", "[--pointer X,Y] [--colour N] [--start-menu]");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  float PointerX = 900.0f, PointerY = 0.0f;
  int Colour = 0;
  bool bStartMenu = false;
  bool bBadValue = false;
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    const std::string Option = ppArgs[i];
    if (Option == "--start-menu") {
      bStartMenu = true;
      return true;
    }
    if (i + 1 >= Count) return false;
    if (Option == "--pointer") {
      bBadValue |= std::sscanf(ppArgs[++i], "%f,%f", &PointerX, &PointerY) != 2;
      return true;
    }
    if (Option == "--colour") {
      Colour = std::atoi(ppArgs[++i]);
      bBadValue |= Colour < 0 || Colour >= tMascot::MASCOT_MAX;
      return true;
    }
    return false;
  });
  if (Exit >= 0) return Exit;
  if (bBadValue) return Run.Usage("a value of --pointer or --colour is wrong");
#if !ORBIAN_RELEASE_BUILD
  if (bStartMenu) return Run.Usage("--start-menu is the release build's");
#endif
  if (!Run.StartScreen(1500)) return 1;
  QFDebug_SetReportHook(PrintReport);
  QFTrig_Initialise();
  // The menus' camera: looking along +z at the plane, y downwards.
  Run.m_Camera.Location = qfvector(0.0f, 0.0f, -1900.0f);
  Run.m_Camera.Target = qfvector(0.0f, 0.0f, 0.0f);
  Run.m_Camera.Up = qfvector(0.0f, -1.0f, 0.0f);
  Run.m_Camera.NearPlane = 10.0f;
  Run.m_Camera.FarPlane = 10000.0f;
  Run.m_Camera.bUpdateMatrices = true;
  QFCamera_SetCurrent(nullptr, &Run.m_Camera);
  QF3D_Initialise();
  tTEV::Initialise();
  tQFLight::Initialise();
  tWIIModel::Initialise();
  tQFBinSort::InitSort(8, 256, 2048);
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  FPS = 50.0f;
  g_fFrameTime = FRAME_MS;
  QFAlgebra_SetRand(68);
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);

  tMenuLib* pLib = tMenuLib::Get();
  pLib->Initialise(nullptr, true);
  tCursor* pCursor = tCursor::Claim();
  pCursor->SetUser(0);
  pLib->SetCursor(0, pCursor);

  int Status = 1;
  {
    tMenus Menus;
    Menus.Open("mascot_demo_back");
    Menus.Open("mascot_demo_shared");
    tMLBaseControl* pWorldRoot = Menus.Open("mascot_demo_world");
    for (const tControl& r : kControls) Menus.Add(pWorldRoot, r);
    tWorld World;
    if (!World.Build()) {
      std::fprintf(stderr, "mascot_demo: the sample models are not on the disc %s\n", Run.m_Disc.c_str());
    } else {
      tMascot* pFrog = tMascot::GetMascot();
      pFrog->LoadAssets();
      // Loading frames are not counted.
      while (!pFrog->IsLoaded() && g_pLoadingManager->AreFileLoadsPending()) {
        tQFAsset::FlushFinaliseList();
        g_pLoadingManager->Update();
      }
      for (int32_t i = 0; i < 100 && !pFrog->IsLoaded(); ++i) {
        tQFAsset::FlushFinaliseList();
        g_pLoadingManager->Update();
      }
      if (!pFrog->IsLoaded() || !pFrog->GetNode()) {
        std::fprintf(stderr, "mascot_demo: the frog did not load from %s\n", Run.m_Disc.c_str());
      } else {
        World.m_pRoot->AddChildAtEnd(pFrog->GetNode());
        pFrog->SetPosition(tMascot::GetDefaultMascotPosition());
        if (Colour) pFrog->SetMascotColour(static_cast<tMascot::tMascotColour>(Colour));
        tMascotAI::SetPathTrace(PrintPath, nullptr);
        pFrog->GetAI()->RefreshControlList();
#if ORBIAN_RELEASE_BUILD
        pFrog->SetEnableAI(true, bStartMenu);
#else
        pFrog->SetEnableAI(true);
#endif
        // The library made its own camera current: the demo's again.
        Run.m_Camera.bUpdateMatrices = true;
        QFCamera_SetCurrent(nullptr, &Run.m_Camera);
        std::string Last;
        for (s_Frame = 0; Run.Continues(s_Frame); ++s_Frame) {
          pCursor->m_vWorldPos = qfvector(PointerX, PointerY, 0.0f);
          pFrog->UpdateAnimation(nullptr);
          pFrog->Update();
          const qfvector At = pFrog->GetCurrentLocation();
          const qfvector Dir = pFrog->GetCurrentDirection();
          const std::string Now = std::string(pFrog->GetStateMachine()->CurrentState()->Descrip()) + " " +
                                  pFrog->GetAnimStateMachine()->CurrentState()->Descrip() + " " + NodeName(pFrog);
          if (Now != Last) {
            std::printf("%5d %s %.1f %.1f %.1f\n", static_cast<int>(s_Frame), Now.c_str(), static_cast<double>(At.X),
                        static_cast<double>(At.Y),
                        static_cast<double>(std::atan2(Dir.Y, Dir.X) * 57.2958f));
            Last = Now;
          }
          World.Draw(&Run.m_Camera);
          QFScreen_Ready();
        }
        std::fflush(stdout);
        Status = Run.Finish();
        tMascotAI::SetPathTrace(nullptr, nullptr);
        World.m_pRoot->RemoveChild(pFrog->GetNode());
      }
    }
  }
  pLib->SetCursor(0, nullptr);
  tLoadingManager::Shutdown();
  tDemoRun::StopScreen();
  return Status;
}
