// devtools_demo: the engine's development tools over the sample disc, one
// tool a run, started on the engine's own start-up with hooks of its own (no
// game, no intro screens):
//
//   devtools_demo [--tool browser|heap|scene|model|mesh|skeleton|particles]
//                 [--asset PATH] [--seed N]
//                 [the programs' options: --disc, --headless, --frames N,
//                  --draw-from M, --screenshot FILE.png, --input-script FILE ...]
//   devtools_demo --compare SHOT.png STORED.png
//
// The sample packages are loaded on the main thread before the tool opens,
// so nothing loads in the background while it shows and two runs draw the
// same.  --tool browser (the default) opens the asset browser; heap fills
// heap 1 with a fixed set of named, marked and unmarked claims and gaps,
// makes it current and opens the heap display at one of them; scene opens
// the scene-graph viewer of the container --asset names (culled by a camera
// at the origin looking along +Y); model opens the model viewer on the
// model --asset names, mesh on its first level's first mesh alone, skeleton
// the skeleton viewer on the skeleton --asset names; particles opens the
// particle editor
// (development build) on the emitter --asset names.  --seed N seeds the
// random generator (1 by default).  Each tool ends its own frames; when the
// user leaves it the demo keeps showing a cleared screen until power
// (--frames).  --compare compares a screenshot with a stored image
// (Support/StoredImage.h), status 0 when they match.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFSkeleton.h"
#include "QFParticle/QFEmitter.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSysEntry.h"
#include "QFWorld/QFWorld.h"
#include "Support/DemoGameStart.h"
#include "Support/StoredImage.h"
#include "XQMem/Shared/XQMemDebug.h"
#include "XQMem/XQMem.h"

namespace {

const char* const s_pProgram = "devtools_demo";

struct tOptions {
  std::string m_Tool = "browser";
  std::string m_Asset;
  int32_t m_Seed = 1;
} s_Options;

// The packages every run loads, in this order, into the root group.
const char* const kSamplePackages[] = {
    "Samples/model_textures",  "Samples/models",    "Samples/skin",          "Samples/particle_textures",
    "Samples/particle_models", "Samples/particles", "Samples/particle_edit", "Samples/scene_tree",
};

int Usage(const char* pProblem) {
  if (pProblem) std::fprintf(stderr, "%s: %s\n", s_pProgram, pProblem);
  std::fprintf(pProblem ? stderr : stdout,
               "usage: %s [--tool browser|heap|scene|model|mesh|skeleton|particles] [--asset PATH] [--seed N]\n"
               "       [program options]\n"
               "       %s --compare SHOT.png STORED.png\n",
               s_pProgram, s_pProgram);
  return pProblem ? 2 : 0;
}

void ReportToStandardError(const char* pFile, int32_t Line, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  std::fprintf(stderr, "%s: %s:%d: %s\n", s_pProgram, pFile ? pFile : "?", static_cast<int>(Line),
               pMessage ? pMessage : "");
}

// Nothing to join before the file system: no archives, no intro screens.
void PreInit() {}

bool LoadSamples() {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  for (const char* pPackage : kSamplePackages) {
    if (!tQFAssetPool::Load(pPackage, nullptr, true)) {
      std::fprintf(stderr, "%s: the package %s did not load\n", s_pProgram, pPackage);
      return false;
    }
  }
  tQFAsset::FlushFinaliseList();
  return true;
}

// The asset --asset names, of the first of the types that has one; the
// caller owns one reference.
tQFAsset* FindAsset(std::initializer_list<uint32_t> Types) {
  const std::string Name = "//" + s_Options.m_Asset;
  for (uint32_t Type : Types)
    if (tQFAsset* pAsset = tQFAssetPool::Find(Name.c_str(), Type)) return pAsset;
  std::fprintf(stderr, "%s: no asset %s of the tool's types\n", s_pProgram, s_Options.m_Asset.c_str());
  return nullptr;
}

// Heap 1 with claims of shared and distinct names, some marked, and gaps
// where claims were released between them; then heap 1 is current and the
// display's first frame centres on the start of the 333-byte claim, after
// the 12-byte gap.
void FillHeap1() {
  struct tClaim {
    int32_t m_Bytes;
    int32_t m_ID;
    const char* m_pName;
    bool m_bKeep;
  };
  static const tClaim kClaims[] = {
      {96, 10, "Tools/Sprites.cpp", true}, {200, 11, "Tools/Sprites.cpp", false}, {40, 12, "Tools/Sound.cpp", true},
      {1024, 20, "Tools/Sound.cpp", true}, {12, 21, "Tools/Text.cpp", false},     {333, 22, "Tools/Text.cpp", true},
      {64, 30, "Tools/Tree.cpp", true},    {4096, 31, "Tools/Tree.cpp", false},   {8, 32, "Tools/Tree.cpp", true},
      {500, 40, "Tools/Grid.cpp", true},   {72, 41, "Tools/Grid.cpp", false},     {2048, 42, "Tools/Grid.cpp", true},
  };
  std::vector<void*> Gaps;
  int32_t Index = 0;
  for (const tClaim& r : kClaims) {
    // The first half are marked: they stand for what was there before.
    if (Index++ == 6) tXQMem::Mark(true);
    void* p = tXQMem::Claim(r.m_Bytes, XQMEM_NORMAL | XQMem_Heap(1), r.m_ID, r.m_pName);
    if (p) std::memset(p, static_cast<int>(0x11 * Index), static_cast<size_t>(r.m_Bytes));
    if (!r.m_bKeep) Gaps.push_back(p);
    if (r.m_Bytes == 333) g_MemJump = reinterpret_cast<uintptr_t>(p);
  }
  for (void* p : Gaps) tXQMem::Release(p);
  tXQMem::SetCurrentHeap(1);
}

// Until power: a cleared screen each frame.
[[noreturn]] void ShowUntilPower() {
  for (;;) {
    QF2D_Clear(0x000000FF, 7);
    QFScreen_Ready();
  }
}

void OpenTool() {
  const std::string& Tool = s_Options.m_Tool;
  if (Tool == "browser") {
    tQFAssetDebug Browser;
    Browser.Display();
    return;
  }
  if (Tool == "heap") {
    FillHeap1();
    tXQMem::Debug();
    tXQMem::SetCurrentHeap(0);
    return;
  }
  if (Tool == "scene") {
    // The viewer marks what this camera culls: at the origin, looking
    // along +Y.
    static qfcamera s_Camera;
    QFCamera_Initialise(&s_Camera);
    QFCamera_SetCurrent(nullptr, &s_Camera);
    tQFAsset* pAsset = FindAsset({tQFWorldNode_List::TypeID});
    if (!pAsset) DemoGame_End(1);
    tQFWorldNode_List::DisplayTree(static_cast<tQFWorldNode_List*>(pAsset));
    pAsset->Release();
    return;
  }
  if (Tool == "model" || Tool == "mesh") {
    tQFAsset* pAsset = FindAsset({tQFModel::TypeID});
    if (!pAsset) DemoGame_End(1);
    tQFModel* pModel = static_cast<tQFModel*>(pAsset->GetAssetReferenceable());
    tQFModel::tLOD* pLOD = pModel->GetNumLODs() > 0 ? pModel->GetLOD(0) : nullptr;
    if (Tool == "model")
      tQFModel::DisplayModel(pModel);
    else if (pLOD && pLOD->GetNumMeshes() > 0)
      tQFModel::DisplayMesh(pLOD->GetMesh(0));
    pAsset->Release();
    return;
  }
  if (Tool == "skeleton") {
    tQFAsset* pAsset = FindAsset({tQFSkeleton::TypeID});
    if (!pAsset) DemoGame_End(1);
    tQFSkeleton::DisplaySkeleton(pAsset->GetAssetReferenceable());
    pAsset->Release();
    return;
  }
#if !ORBIAN_RELEASE_BUILD
  if (Tool == "particles") {
    tQFAsset* pAsset = FindAsset({tQFSpriteEmitter::TypeID, tQFPointEmitter::TypeID, tQFModelEmitter::TypeID});
    if (!pAsset) DemoGame_End(1);
    tQFEmitter::DisplayParticles(static_cast<tQFEmitter*>(pAsset->GetAssetReferenceable()));
    pAsset->Release();
  }
#endif
}

void Tools() {
  QFAlgebra_SetRand(static_cast<uint32_t>(s_Options.m_Seed));
  if (!LoadSamples()) DemoGame_End(1);
  OpenTool();
  std::printf("%s: the tool closed\n", s_pProgram);
  std::fflush(stdout);
  ShowUntilPower();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return StoredImage_CompareFile(s_pProgram, argv[2], argv[3]);
  std::vector<char*> Program = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string Option = argv[i];
    if (Option == "--help") return Usage(nullptr);
    if (Option != "--tool" && Option != "--asset" && Option != "--seed") {
      Program.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value of " + Option).c_str());
    const char* pValue = argv[++i];
    if (Option == "--tool") {
      s_Options.m_Tool = pValue;
    } else if (Option == "--asset") {
      s_Options.m_Asset = pValue;
    } else if (!DemoGame_ReadNumber(pValue, s_Options.m_Seed)) {
      return Usage("--seed takes a number");
    }
  }
  const std::string& Tool = s_Options.m_Tool;
#if ORBIAN_RELEASE_BUILD
  if (Tool == "particles") return Usage("the particle editor is the development build's");
#endif
  if (Tool != "browser" && Tool != "heap" && Tool != "scene" && Tool != "model" && Tool != "mesh" &&
      Tool != "skeleton" && Tool != "particles")
    return Usage("--tool takes browser, heap, scene, model, mesh, skeleton or particles");
  if (Tool != "browser" && Tool != "heap" && s_Options.m_Asset.empty())
    return Usage(("--tool " + Tool + " needs --asset PATH").c_str());
  QFDebug_SetReportHook(ReportToStandardError);
  DemoGame_Run(Program, ORBIAN_DEMO_DISC, s_pProgram, {PreInit, Tools});
}
