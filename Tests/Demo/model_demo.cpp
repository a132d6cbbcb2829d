// model_demo: the sample disc's models in a world tree, drawn with a fixed
// camera the way a game frame draws 3D: the default lights through the
// tree's light list, the world pass, the bin sort and each mesh's
// ProcessSortBin.  Windowed until the window is closed, or headless with a
// screenshot:
//
//   model_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//              [--picking] [--check-memory] [--check-arm] [--effects [--post]] [--particles]
//              [--shadows [--shadow-quality N] [--show-light-buffers]] [--disc DIR]
//
// The disc is the sample disc beside the programs unless --disc names
// another; the program reads "Samples/model_textures", "Samples/models",
// "Samples/skin_anims" and "Samples/skin" from it, and the two packages of
// the "main" screen set that hold models: "cursor/lights" (into "//Cursor")
// and "backgrounds/curtain" (into "//Backgrounds/series_shared").
//
// Top row: the checker-textured box (16-bit positions), the two-LOD ball
// near (its fine level) and far (its coarse level), and a square whose
// positions lie beyond 16,384 (floats), placed back into view.  Middle row:
// an unlit square coloured at its corners (two UV sets), a billboard that
// faces the camera, a ball of glass (a blended material) and the rock under
// SetAlpha (128).  Bottom row: the instanced crowd in its five colours.
// Around them the skinned and morphing models, moving frame by frame: on
// the left the tube bending through its animation "bend" with the hat on
// its last bone, and the arm waving ("wave"); on the right a reference of
// the tube with its own vertices (MODIFY_VERTS) a third of the loop ahead,
// and the blob, skinned and squashed and stretched by its two sliders; at
// the top the flag, key-framed round its four keys, and the menus' cursor
// pointer; at the bottom the curtain, drawn aside and back by its sliders.
// Each animation's frame follows from the number of frames presented
// (NextFrame at the display's 60 frames a second), so a picture after N
// frames is the same at every run.
// --particles draws the sample particles instead ("Samples/particles", with
// "Samples/particle_textures" and "Samples/particle_models" before it): the
// four emitters hung under nodes of the tree, stepped by the world pass and
// drawn from the bin sort, with the same camera and lights: on the left the
// sparks falling from their fountain and bouncing on the floor, below them
// the bubbles rising and wobbling, on the right the dots drifting up from
// their strip and the cubes thrown up, turning as they fall.  Their random
// draws start from fixed seeds, so a picture after N frames is the same at
// every run.
// --picking draws the same frame in the picking mode, each model in a flat
// colour of its own.  --check-memory compares the memory the heaps hold
// after the first frame with what they hold after the last: a steady frame
// claims nothing that it keeps (the bin sort releases its own claims), and
// the program ends with status 1 when they differ.  --check-arm draws on the
// recording back end instead and, after the last frame, compares every
// vertex the arm was drawn with against a double-precision sum over its
// weighted bones of pose matrix × inverse bind matrix × position, from the
// matrix stack that the display frame's BuildMatrixStack wrote, the
// skeleton's inverse bind matrices and the 16-bit positions and weights
// its skin holds: each within 1e−5 × (1 + its magnitude), or status 1.
// --effects draws a scene of its own under the same camera: three ribbon
// trails through the world pass and the bin sort (in the middle a red arc of
// 12 points that faces the camera and fades at both ends; at the bottom a
// white ribbon lying flat, with a fixed face direction, the checker
// multiplied over it as its second texture; at the top, far off, a blue
// trail of constant width, as wide on screen as a near one) and the spline
// model "sample_splines" of "Samples/splines" hung beside them, which a
// world pass never draws.  With --post the frame is drawn into a
// post-processing chain's 640 × 480 input target and runs through one 640 ×
// 480 stage whose material draws that input, which the chain then draws to
// the screen: the same picture.
// --shadows draws the shadow scene of "Samples/models" instead: the pillar
// standing on the light-grey ground, lit by the sun ("Samples/sun", from the
// back left and above) and, below the highest shadow quality, by the spot
// ("Samples/spot", from the front right), each of which casts the pillar's
// shadow onto the ground away from itself.  --shadow-quality N (default 3,
// the game's) picks how: at 3 the program runs the game's shadow pass itself
// (the sun begins LightBuffer0 over a box round the pillar, the casters'
// shadow list is drawn with its camera, and the buffer is copied when the
// sun ends it) before the world pass; below 3 the pillar's shadow model
// waits in sort bin 0, once per light, and switches the buffers while the
// bins are drawn (the sun LightBuffer0, the spot LightBuffer1).
// --show-light-buffers draws the three light buffers, 160 × 120 each, along
// the top edge.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QF3D/TEV.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFLight/QFLight.h"
#include "QFLight/WIILight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "Platform/GXHost.h"
#include "QFModel/QFSkeleton.h"
#include "QFMaths/QFAlgebra.h"
#include "QFParticle/QFParticle.h"
#include "QFPostProcess/QFPostProcess.h"
#include "QFSwoosh/QFSwoosh.h"
#include "QFWorld/QFWorld.h"
#include "Support/DemoRun.h"
#include "XQMem/XQMem.h"
#include "ZNSpline/ZNSplineModel.h"

namespace {

// A quarter turn in the engine's integer angles.
constexpr int32_t kQuarterTurn = 0x4000;

constexpr int32_t kNumRows = 9;  // the models of kScene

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

// A model posed every frame by a looping animation of a tree's group; its
// node keeps its own world matrix, and the pose is built from it into the
// model's matrix stack before the world pass.
struct tPosed {
  tQFModel* m_pModel;
  tQFWorldNode_List* m_pNode;
  const tQFAnim* m_pAnim;
  float m_Frame;
  uint32_t m_State;
  tQFDisplayFrame m_Pose;
};

// The skinned, morphing and menu models (beside the rows above).
struct tMoving {
  const char* m_pModel;
  const char* m_pGroup;  // the animation tree's group that poses it, or null
  float m_X, m_Y, m_Z, m_Scale;
  float m_StartFrame;    // the animation's first frame
  uint32_t m_Picking;
};
const tMoving kMoving[] = {
    {"//Samples/tube", "//Samples/tube_anims/bend", -7.8f, 18.0f, -6.3f, 1.0f, 0.0f, 0x40C0FFFF},
    {"//Samples/hat", "//Samples/tube_anims/bend", -7.8f, 18.0f, -6.3f, 1.0f, 0.0f, 0xFFC040FF},
    {"//Samples/arm", "//Samples/arm_anims/wave", -7.6f, 18.0f, 0.4f, 1.0f, 0.0f, 0xC0C040FF},
    {"//Samples/tube", "//Samples/tube_anims/bend", 7.6f, 18.0f, -6.3f, 1.0f, 20.0f, 0x4040FFFF},
    {"//Samples/blob", "//Samples/tube_anims/bend", 7.6f, 18.0f, 1.2f, 1.0f, 10.0f, 0x60E060FF},
    {"//Samples/flag", nullptr, -2.0f, 18.0f, 5.4f, 1.0f, 0.0f, 0xE03030FF},
    {"//Cursor/cursor", nullptr, 7.5f, 18.0f, 5.3f, 0.06f, 0.0f, 0xFFE040FF},
    {"//Backgrounds/series_shared/curtain", nullptr, 0.0f, 18.0f, -5.3f, 0.001f, 0.0f, 0xA01818FF},
};
// Their places in tScene::m_Held after the rows.
enum { MOVING_ARM = 2, MOVING_BLOB = 4, MOVING_FLAG = 5, MOVING_CURTAIN = 7 };

// The sample particles' emitters, each hung at the origin (their positions
// are where they are drawn).
const char* const kEmitters[] = {"//Samples/sparks", "//Samples/dots", "//Samples/cubes", "//Samples/bubbles"};

struct tScene {
  tQFAssetBlock m_Textures, m_Models, m_SkinAnims, m_Skin, m_Cursor, m_Curtain;
  tQFAssetBlock m_ParticleTextures, m_ParticleModels, m_Particles;
  std::vector<tQFEmitter*> m_Emitters;
  std::vector<tPosed*> m_Posed;
  int32_t m_Frame = 0;
  tQFWorldNode_List* m_pRoot = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFModel*> m_Held;
  std::vector<tQFLight*> m_Lights;
  tQFWorldNode_LightList* m_pLights = nullptr;

  tQFWorldNode_List* Hang(tQFWorldProcessAPI* pObject, float X, float Y, float Z, bool bStack = true) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("node");
    pNode->SetQFWorldProcessAPI(pObject, bStack);
    pNode->SetFlags(0x10);  // tests its own visibility
    pNode->GetLocator().SetPosition(X, Y, Z);
    m_pRoot->AddChildAtEnd(pNode);
    m_Nodes.push_back(pNode);
    return pNode;
  }

  // The model of that name, held: the model itself, or a reference made
  // with RefFlags when it is held already.  Null (reported) when missing.
  tQFModel* Held(const char* pName, uint32_t RefFlags) {
    tQFModel* pModel = tQFModel::Find(pName);
    if (!pModel) {
      std::fprintf(stderr, "model_demo: no model %s\n", pName);
      return nullptr;
    }
    for (tQFModel* p : m_Held)
      if (p == pModel || p->ReferenceOf() == pModel) {
        tQFModel* pRef = tQFAssetPool::Reference<tQFModel>(nullptr, *pModel, RefFlags);
        pModel->Release();
        pModel = pRef;
        if (!pModel) std::fprintf(stderr, "model_demo: no reference of %s\n", pName);
        break;
      }
    if (pModel) m_Held.push_back(pModel);
    return pModel;
  }

  // The lights through the tree's light list.
  bool HangLights() {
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
    return true;
  }

  // --particles: the four sample emitters under nodes of the tree.
  bool BuildParticles() {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFEmitter::SetRandSeed(0);
    QFAlgebra_SetRand(0);
    if (!tQFAssetPool::Load("Samples/particle_textures", &m_ParticleTextures, true) ||
        !tQFAssetPool::Load("Samples/particle_models", &m_ParticleModels, true) ||
        !tQFAssetPool::Load("Samples/particles", &m_Particles, true)) {
      std::fprintf(stderr, "model_demo: the sample particles are not on the disc\n");
      return false;
    }
    tQFAsset::FlushFinaliseList();
    m_pRoot = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("root");
    for (const char* pName : kEmitters) {
      tQFAsset* pAsset = nullptr;
      for (uint32_t Type : {tQFSpriteEmitter::TypeID, tQFPointEmitter::TypeID, tQFModelEmitter::TypeID})
        if (!pAsset) pAsset = tQFAssetPool::Find(pName, Type);
      if (!pAsset) {
        std::fprintf(stderr, "model_demo: no emitter %s\n", pName);
        return false;
      }
      tQFEmitter* pEmitter = static_cast<tQFEmitter*>(pAsset->GetAssetReferenceable());
      m_Emitters.push_back(pEmitter);
      Hang(pEmitter, 0.0f, 0.0f, 0.0f);
    }
    return HangLights();
  }

  bool Build(bool bPicking) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (!tQFAssetPool::Load("Samples/model_textures", &m_Textures, true) ||
        !tQFAssetPool::Load("Samples/models", &m_Models, true) ||
        !tQFAssetPool::Load("Samples/skin", &m_Skin, true)) {
      std::fprintf(stderr, "model_demo: the sample models are not on the disc\n");
      return false;
    }
    // The animations beside the models they pose ("//Samples/tube_anims"),
    // and the menus' models in the groups the "main" screen set loads them
    // into.
    const struct {
      const char* m_pFile;
      const char* m_pGroup;
      tQFAssetBlock* m_pBlock;
    } kMenuPackages[] = {{"Samples/skin_anims", "//Samples", &m_SkinAnims},
                         {"cursor/lights", "//Cursor", &m_Cursor},
                         {"backgrounds/curtain", "//Backgrounds/series_shared", &m_Curtain}};
    for (const auto& r : kMenuPackages) {
      tQFAssetPool::CreateGroup(r.m_pGroup, true);
      const bool bLoaded = tQFAssetPool::Load(r.m_pFile, r.m_pBlock, true);
      tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
      if (!bLoaded) {
        std::fprintf(stderr, "model_demo: %s is not on the disc\n", r.m_pFile);
        return false;
      }
    }
    tQFAsset::FlushFinaliseList();
    m_pRoot = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("root");
    for (const tPlacement& r : kScene) {
      // A model is placed by one node: a second placing draws a reference.
      tQFModel* pModel = Held(r.m_pModel, 0);
      if (!pModel) return false;
      pModel->SetPickingCol(r.m_Picking);
      tQFWorldNode_List* pNode = Hang(pModel, r.m_X, r.m_Y, r.m_Z);
      pNode->GetLocator().SetEulerAngles(r.m_TurnX, 0, r.m_TurnZ);
    }
    static_cast<tWIIModel*>(m_Held[7])->SetAlpha(128);
    for (const tMoving& r : kMoving) {
      // The second tube is a reference with vertices of its own: its skin
      // block is a clone of the first's, skinned with its own pose.
      tQFModel* pModel = Held(r.m_pModel, tQFModel::MODIFY_VERTS);
      if (!pModel) return false;
      pModel->SetPickingCol(r.m_Picking);
      tQFWorldNode_List* pNode = Hang(pModel, r.m_X, r.m_Y, r.m_Z, r.m_pGroup == nullptr);
      // The menus' models are in menu units (the cursor a cone 24 long, the
      // curtain 1,920 wide): scaled down to the scene.
      pNode->GetLocator().SetScale(r.m_Scale, r.m_Scale, r.m_Scale);
      if (!r.m_pGroup) continue;
      tQFAnimTree* pTree = nullptr;
      const tQFAnim* pAnim = nullptr;
      {
        // "//Samples/tube_anims/bend": the tree's path, then its group.
        std::string Path = r.m_pGroup;
        const size_t Slash = Path.rfind('/');
        pTree = tQFAnimTree::Find(Path.substr(0, Slash).c_str());
        tQFAnimGroup* pGroup = pTree ? pTree->Get(Path.substr(Slash + 1).c_str(), false) : nullptr;
        pAnim = pGroup && pGroup->NumAnims() > 0 ? pGroup->GetAnim(0) : nullptr;
      }
      if (pTree) pTree->DecRef();
      if (!pAnim || pAnim->NumNodes() != pModel->GetMatrixStackSize()) {
        std::fprintf(stderr, "model_demo: no animation %s for %s\n", r.m_pGroup, r.m_pModel);
        return false;
      }
      tPosed* pPosed = new (XQMEM_NORMAL, __LINE__, "model_demo") tPosed{pModel, pNode, pAnim, r.m_StartFrame, 1 | 4, {}};
      pPosed->m_Pose.Initialise(pAnim->NumNodes(), -1);
      m_Posed.push_back(pPosed);
    }
    if (!HangLights()) return false;
    tQFModel::SetPickingMode(bPicking);
    return true;
  }

  // The frame's poses and morphs: each animation one display frame on.
  void Animate() {
    m_pRoot->SetDirty();
    if (!m_Emitters.empty()) return;
    for (tPosed* p : m_Posed) {
      p->m_Frame = p->m_pAnim->NextFrame(p->m_Frame, p->m_pAnim->Fps() / 60.0f, &p->m_State);
      p->m_Pose.Build(p->m_pAnim, p->m_Frame);
      p->m_Pose.SetPosition(*p->m_pNode->GetWorldMatrix());
      p->m_Pose.BuildMatrixStack(p->m_pModel->GetMatrixStack());
    }
    // One cycle a second: the blob squashes then stretches, the flag goes
    // round its keys 0, 1, 2, 3 and back to 0, the curtain draws aside to
    // each side in turn and closes again.
    const float Phase = static_cast<float>(m_Frame % 60) / 60.0f;
    const float Wave = 0.5f - 0.5f * std::cos(Phase * 6.2831853f);
    const float Blob[2] = {Phase < 0.5f ? Wave : 0.0f, Phase < 0.5f ? 0.0f : Wave};
    m_Held[kNumRows + MOVING_BLOB]->Morph(Blob);
    const float Keys = Phase * 4.0f;
    const int32_t Key = static_cast<int32_t>(Keys);
    m_Held[kNumRows + MOVING_FLAG]->KeyFrameMorph(Key, (Key + 1) % 4, Keys - static_cast<float>(Key));
    float Curtain[7] = {};
    Curtain[(m_Frame / 60) % 6] = Wave;
    m_Held[kNumRows + MOVING_CURTAIN]->Morph(Curtain);
    ++m_Frame;
  }

  void Draw(qfcamera* pCamera) {
    QF2D_Clear(tQFModel::Picking() ? 0x000000FF : 0x304050FF, 7);
    Animate();
    m_pLights->Process(pCamera);
    m_pRoot->ProcessWorld(pCamera, false);
    tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
    tTEV::SetDirty();
  }

  // --check-arm: each drawn vertex of the arm's meshes against its
  // reference (see the top); false, said on standard error, when a mesh has
  // no draw that matches.
  bool CheckArm() const {
    tQFModel* pArm = m_Held[kNumRows + MOVING_ARM];
    const HostGXRecording* pRecording = HostGXGetRecording();
    const tQFModel::tLOD* pLOD = pArm->GetLOD(0);
    const tQFSkeleton* pSkel = pLOD ? pLOD->GetSkel() : nullptr;
    if (!pRecording || !pSkel) {
      std::fprintf(stderr, "model_demo: no recording or no skeleton for the arm\n");
      return false;
    }
    for (int32_t i = 0; i < pLOD->GetNumMeshes(); ++i) {
      const auto* pMesh = static_cast<const tWIIModel::tMesh*>(pLOD->GetMesh(i));
      const WIISkin::tSKNHeader* pSkin = pMesh->GetSkinData();
      const tWIIModel::tData* pData = pMesh->m_pAttribData[tWIIModel::tMesh::SLOT_POS];
      if (!pSkin || !pData || !pMesh->m_pWeightChunk) {
        std::fprintf(stderr, "model_demo: the arm's mesh %d is not skinned\n", i);
        return false;
      }
      // The reference of each vertex the list draws, in the list's order.
      const int32_t Stream = pMesh->m_AttribStream[tWIIModel::tMesh::SLOT_POS];
      const int32_t Shift = pSkin->GetPositionShift();
      std::vector<double> Want;
      for (int32_t k = 0; k < pMesh->GetNumSkinPairs(); ++k) {
        const int32_t v = pMesh->GetSkinIndices()[2 * k];
        const uint8_t* pElement = pData->GetStreamData(Stream) + static_cast<int64_t>(pData->GetStride(Stream)) * v;
        double p[3];
        for (int32_t c = 0; c < 3; ++c) {
          float f;
          if (pData->GetStreamFormat(Stream) == GX_S16) {
            int16_t h;
            std::memcpy(&h, pElement + 2 * c, 2);
            f = std::ldexp(static_cast<float>(h), -pData->GetStreamPrecision(Stream));
          } else {
            std::memcpy(&f, pElement + 4 * c, 4);
          }
          p[c] = std::ldexp(static_cast<double>(WIISkin::QuantiseS16(f, Shift)), -Shift);
        }
        const tQFModel::tQFVertexWeight* w = pMesh->m_pWeightChunk->GetVertWeight(v);
        double World[3] = {0, 0, 0};
        for (int32_t j = 0; w && j < w->m_NumBones; ++j) {
          const int32_t b = w->m_BoneIndex[j];
          const msmatrix& M = pArm->GetMatrixStack()[b];
          const msmatrix& I = *pSkel->GetInvBone(b);
          const double Weight = std::ldexp(static_cast<double>(WIISkin::QuantiseS16(w->m_Weight[j], WIISkin::UNIT_SHIFT)), -WIISkin::UNIT_SHIFT);
          double Local[3];
          for (int32_t r = 0; r < 3; ++r) Local[r] = I.m[r][0] * p[0] + I.m[r][1] * p[1] + I.m[r][2] * p[2] + I.m[r][3];
          for (int32_t r = 0; r < 3; ++r)
            World[r] += Weight * (M.m[r][0] * Local[0] + M.m[r][1] * Local[1] + M.m[r][2] * Local[2] + M.m[r][3]);
        }
        Want.insert(Want.end(), World, World + 3);
      }
      // The draw of the mesh: one of as many vertices whose every position
      // lies within the bound.
      double Closest = INFINITY;
      for (const HostGXRecordedDraw& d : pRecording->draws) {
        if (d.vertices.size() * 3 != Want.size()) continue;
        double Worst = 0.0;
        for (size_t k = 0; k < Want.size(); ++k) {
          const double Off = std::fabs(d.vertices[k / 3].pos[k % 3] - Want[k]) / (1.0 + std::fabs(Want[k]));
          Worst = Off > Worst ? Off : Worst;
        }
        Closest = Worst < Closest ? Worst : Closest;
      }
      std::printf("model_demo: the arm's mesh %d, %d vertices: largest difference %g of 1e-05 x (1 + magnitude)\n", i,
                  static_cast<int32_t>(Want.size() / 3), Closest);
      if (!(Closest <= 1e-5)) {
        std::fprintf(stderr, "model_demo: the arm's mesh %d is not drawn where its bones put it\n", i);
        return false;
      }
    }
    return true;
  }

  ~tScene() {
    tQFModel::SetPickingMode(false);
    for (tPosed* p : m_Posed) {
      p->m_Pose.Release();
      QFDelete(p);
    }
    if (m_pLights) QFDelete(m_pLights);
    for (auto It = m_Nodes.rbegin(); It != m_Nodes.rend(); ++It) QFDelete(*It);
    if (m_pRoot) QFDelete(m_pRoot);
    // References first: they hold what they refer to.
    for (auto It = m_Held.rbegin(); It != m_Held.rend(); ++It) (*It)->Release();
    for (tQFEmitter* p : m_Emitters) p->Release();
    for (tQFLight* p : m_Lights) p->Release();
    m_Particles.Release();
    m_ParticleModels.Release();
    m_ParticleTextures.Release();
    m_Curtain.Release();
    m_Cursor.Release();
    m_Skin.Release();
    m_SkinAnims.Release();
    m_Models.Release();
    m_Textures.Release();
  }
};

// --effects: the trails and the spline model (see the top).
struct tEffects {
  tQFAssetBlock m_Splines, m_Textures;
  tQFWorldNode_List* m_pRoot = nullptr;
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFSwoosh*> m_Trails;
  tZNSplineModel* m_pSplines = nullptr;
  tQFBitmap* m_pChecker = nullptr;
  tQFPostProcess m_Chain;
  tQFMaterial* m_pCopy = nullptr;  // the stage's material: the input, as it is

  tQFWorldNode_List* Hang(tQFWorldProcessAPI* pObject, float X, float Y, float Z) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("effect");
    pNode->SetQFWorldProcessAPI(pObject, true);
    pNode->GetLocator().SetPosition(X, Y, Z);
    m_pRoot->AddChildAtEnd(pNode);
    m_Nodes.push_back(pNode);
    return pNode;
  }
  // A trail of the points given (in its node's space) at (X, Y, Z).
  tQFSwoosh* Trail(const std::vector<qfvector>& Points, float HalfWidth, uint32_t Colour, bool bConstWidth, float X,
                   float Y, float Z) {
    tQFSwoosh* p = tQFSwoosh::Create(static_cast<uint16_t>(Points.size()));
    for (const qfvector& v : Points) p->AddPoint(v, HalfWidth, Colour, false, bConstWidth);
    m_Trails.push_back(p);
    Hang(p, X, Y, Z);
    return p;
  }

  bool Build(bool bPost) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (!tQFAssetPool::Load("Samples/splines", &m_Splines, true) ||
        !tQFAssetPool::Load("Samples/model_textures", &m_Textures, true)) {
      std::fprintf(stderr, "model_demo: the sample splines are not on the disc\n");
      return false;
    }
    tQFAsset::FlushFinaliseList();
    m_pSplines = tQFAssetPool::Find<tZNSplineModel>("//sample_splines");
    m_pChecker = tQFBitmap::Find("//Samples/checker");
    if (!m_pSplines || !m_pChecker) {
      std::fprintf(stderr, "model_demo: no %s\n", m_pSplines ? "checker" : "spline model \"sample_splines\"");
      return false;
    }
    m_pRoot = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("effects");
    // The arc: half an ellipse over the middle, fading over its first and
    // last quarters.
    std::vector<qfvector> Arc;
    for (int32_t k = 0; k < 12; ++k) {
      const float Angle = 3.14159265f * static_cast<float>(k) / 11.0f;
      Arc.push_back(qfvector(-4.0f * std::cos(Angle), 0.0f, 3.2f * std::sin(Angle) - 1.0f));
    }
    tQFSwoosh* pArc = Trail(Arc, 0.25f, 0xE03030FF, false, 0.0f, 12.0f, 0.0f);
    pArc->SetFadeIn(0.0f, 0.25f);
    pArc->SetFadeOut(0.75f, 1.0f);
    // The ribbon: facing up whatever the camera does, the checker repeated
    // along it.
    std::vector<qfvector> Ribbon;
    for (int32_t k = 0; k < 9; ++k) {
      const float x = -4.5f + 1.125f * static_cast<float>(k);
      Ribbon.push_back(qfvector(x, 0.6f * std::sin(x * 1.2f), 0.0f));
    }
    tQFSwoosh* pRibbon = Trail(Ribbon, 1.0f, 0xFFFFFFFF, false, 0.0f, 12.0f, -3.2f);
    pRibbon->SetFaceDirection(qfvector(0.0f, 0.0f, 1.0f));
    pRibbon->SetBitmap(m_pChecker);
    pRibbon->SetTextureRepeat(6.0f);
    // Far off at the top: its width in screen terms.
    std::vector<qfvector> Far;
    for (int32_t k = 0; k < 10; ++k) {
      const float x = -150.0f + 300.0f * static_cast<float>(k) / 9.0f;
      Far.push_back(qfvector(x, 0.0f, 15.0f * std::sin(x * 0.03f)));
    }
    Trail(Far, 25.0f, 0x40C0FFFF, true, 0.0f, 400.0f, 110.0f);
    Hang(m_pSplines, 0.0f, 12.0f, 0.0f);
    if (bPost && !BuildPost()) return false;
    return true;
  }

  bool BuildPost() {
    m_Chain.Init(640, 480, 1, nullptr);
    tQFBitmap* pInput = m_Chain.GetInputRenderTarget();
    if (!pInput) {
      std::fprintf(stderr, "model_demo: no input target for the chain\n");
      return false;
    }
    const std::string Map = std::string("//PostProcess/") + pInput->GetName();
    const char* const Maps[1] = {Map.c_str()};
    const int32_t Streams[3] = {tQFMaterial::DATA_RGBA, tQFMaterial::DATA_UV, tQFMaterial::DATA_END};
    const tQFMaterial::tBlendPair Blends[1] = {{0, 0}};
    m_pCopy = tQFMaterial::Create("//PostProcess/model_demo_copy");
    if (!m_pCopy) return false;
    m_pCopy->ClaimData(1);
    m_pCopy->AddEffect("TEXTURED", 1, Maps, Streams, Blends);
    m_pCopy->SetCullMode(tQFMaterial::CULL_NONE);
    m_pCopy->SetDiffuse(0xFFFFFFFF);
    m_pCopy->SetSpecular(0);
    m_pCopy->Process();
    if (!m_Chain.AddStage(m_pCopy, 640, 480)) {
      std::fprintf(stderr, "model_demo: no stage for the chain\n");
      return false;
    }
    return true;
  }

  void Draw(qfcamera* pCamera) {
    const bool bPost = m_pCopy != nullptr;
    if (bPost)
      m_Chain.BeginInput(0x304050FF);
    else
      QF2D_Clear(0x304050FF, 7);
    m_pRoot->SetDirty();
    m_pRoot->ProcessWorld(pCamera, false);
    tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
    tTEV::SetDirty();
    if (!bPost) return;
    m_Chain.EndInput();
    m_Chain.Process();
    m_Chain.Render();
    tTEV::SetDirty();
  }

  ~tEffects() {
    for (auto It = m_Nodes.rbegin(); It != m_Nodes.rend(); ++It) QFDelete(*It);
    if (m_pRoot) QFDelete(m_pRoot);
    for (tQFSwoosh* p : m_Trails) {
      p->Release();
      QFDelete(p);
    }
    m_Chain.Release();
    if (m_pCopy) m_pCopy->Release();
    if (m_pChecker) m_pChecker->Release();
    if (m_pSplines) m_pSplines->Release();
    m_Textures.Release();
    m_Splines.Release();
  }
};


// --shadows: the shadow scene (see the top).
struct tShadowScene {
  tQFAssetBlock m_Textures, m_Models;
  tQFWorldNode_List* m_pRoot = nullptr;     // the world: the ground, the pillar, the lights
  tQFWorldNode_List* m_pCasters = nullptr;  // the casters' shadow list: the pillar
  std::vector<tQFWorldNode_List*> m_Nodes;
  std::vector<tQFModel*> m_Held;
  std::vector<tQFLight*> m_Lights;
  tQFWorldNode_LightList* m_pLights = nullptr;
  qfcamera m_Camera;
  int32_t m_Quality = tQFModel::SHADOW_QUALITY_HIGHEST;
  bool m_bShowBuffers = false;
  uint32_t m_SavedClear = 0;
  static constexpr uint32_t kBackground = 0x304050FF;

  // A node of the object; with bStack its world matrix places the object (a
  // light keeps the placement of its record).
  tQFWorldNode_List* Hang(tQFWorldNode_List* pParent, tQFWorldProcessAPI* pObject, bool bStack = true) {
    tQFWorldNode_List* pNode = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("shadow_scene");
    pNode->SetQFWorldProcessAPI(pObject, bStack);
    pNode->SetFlags(0x10);  // tests its own visibility
    pParent->AddChildAtEnd(pNode);
    m_Nodes.push_back(pNode);
    return pNode;
  }

  tQFModel* Held(const char* pName) {
    tQFModel* p = tQFModel::Find(pName);
    if (!p) std::fprintf(stderr, "model_demo: no model %s\n", pName);
    if (p) m_Held.push_back(p);
    return p;
  }

  bool Build(int32_t Quality, bool bShowBuffers) {
    m_Quality = Quality;
    m_bShowBuffers = bShowBuffers;
    // The quality decides at load whether shadow models are made.
    tQFModel::SetShadowQuality(Quality);
    tQFModel::SetRenderShadows(true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    if (!tQFAssetPool::Load("Samples/model_textures", &m_Textures, true) ||
        !tQFAssetPool::Load("Samples/models", &m_Models, true)) {
      std::fprintf(stderr, "model_demo: the sample models are not on the disc\n");
      return false;
    }
    tQFAsset::FlushFinaliseList();
    m_pRoot = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("shadow_world");
    m_pCasters = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_List("shadow_casters");
    tQFModel* pGround = Held("//Samples/ground");
    tQFModel* pPillar = Held("//Samples/pillar");
    if (!pGround || !pPillar) return false;
    // The ground lies in the x-z plane facing −y: turned a quarter turn
    // (1,024 of the locator's 4,096 units) to face up.
    Hang(m_pRoot, pGround)->GetLocator().SetEulerAngles(-1024, 0, 0);
    Hang(m_pRoot, pPillar);
    Hang(m_pCasters, pPillar);
    std::vector<const char*> Lights = {"//Samples/sun"};
    if (Quality < tQFModel::SHADOW_QUALITY_HIGHEST) Lights.push_back("//Samples/spot");
    for (const char* pName : Lights) {
      tQFLight* pLight = tQFLight::Find(pName);
      if (!tWIILight::FromLight(pLight)) {
        std::fprintf(stderr, "model_demo: no light %s\n", pName);
        if (pLight) pLight->Release();
        return false;
      }
      m_Lights.push_back(pLight);
      Hang(m_pRoot, pLight, false);
    }
    m_pLights = new (XQMEM_NORMAL, __LINE__, "model_demo") tQFWorldNode_LightList(m_pRoot);
    // The copy into a light buffer clears the frame to the screen's clear
    // colour: the scene's background.
    m_SavedClear = __QFScreen.Colour;
    QFScreen_Clear(kBackground, 1, 1);
    // Above and in front of the pillar, a little to its right, looking down
    // at its foot.
    QFCamera_Initialise(&m_Camera);
    m_Camera.Location = qfvector(500.0f, -2400.0f, 1600.0f);
    m_Camera.Target = qfvector(50.0f, 150.0f, 150.0f);
    m_Camera.NearPlane = 32.0f;
    m_Camera.FarPlane = 15000.0f;
    QFCamera_SetCurrent(nullptr, &m_Camera);
    return true;
  }

  // The game's shadow pass at the highest quality: the casters into
  // LightBuffer0 through the sun's shadow camera over a box round them.
  void ShadowPass() {
    static const tQFScene_Extents kCasterBox = {qfvector(-150.0f, -150.0f, 0.0f), qfvector(150.0f, 150.0f, 650.0f)};
    tQFLight* pSun = m_Lights[0];
    m_pCasters->SetDirty();
    if (qfcamera* pShadowCamera = pSun->BeginShadowRendering(0, &kCasterBox, 32.0f, 15000.0f)) {
      m_pCasters->ProcessWorld(pShadowCamera, true);
      tQFBinSort::SortMeshList(0);
    }
    pSun->EndShadowRendering();
    QFCamera_SetCurrent(nullptr, &m_Camera);
  }

  void Draw() {
    if (m_Quality >= tQFModel::SHADOW_QUALITY_HIGHEST) ShadowPass();
    QF2D_Clear(kBackground, 7);
    m_pRoot->SetDirty();
    m_pLights->Process(&m_Camera);
    m_pRoot->ProcessWorld(&m_Camera, false);
    tQFBinSort::SortMeshList(tQFBinSort::START_SCENE | tQFBinSort::END_SCENE | tQFBinSort::SORT | tQFBinSort::CLEAR);
    tTEV::SetDirty();
    if (!m_bShowBuffers) return;
    // The buffers along the top edge, 160 × 120 each.
    MSScreen_Set2D(false, true);
    for (int32_t i = 0; i < 3; ++i) {
      tQFBitmap* pBuffer = QFScreen_GetLightBuffer(i);
      if (!pBuffer) continue;
      const float x0 = 160.0f * static_cast<float>(i), x1 = x0 + 160.0f;
      // On black: the buffer's alpha is its intensity.
      tQF2DBox Back;
      Back.Set(x0, 0.0f, x1, 120.0f);
      QF2D_ClearRegion(&Back, 0x000000FF, 1);
      const tQF2DCoordColUV Quad[4] = {{x0, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f},
                                       {x0, 120.0f, 0xFFFFFFFF, 0.0f, 1.0f},
                                       {x1, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f},
                                       {x1, 120.0f, 0xFFFFFFFF, 1.0f, 1.0f}};
      QF2D_PlotTexturedQuad(pBuffer, Quad, tQFBitmap::PLOTSOLID);
    }
    tTEV::SetDirty();
  }

  ~tShadowScene() {
    if (m_pLights) QFDelete(m_pLights);
    for (auto It = m_Nodes.rbegin(); It != m_Nodes.rend(); ++It) QFDelete(*It);
    if (m_pCasters) QFDelete(m_pCasters);
    if (m_pRoot) QFDelete(m_pRoot);
    for (auto It = m_Held.rbegin(); It != m_Held.rend(); ++It) (*It)->Release();
    for (tQFLight* p : m_Lights) p->Release();
    m_Models.Release();
    m_Textures.Release();
    tQFModel::SetShadowQuality(tQFModel::SHADOW_QUALITY_LOW);
    QFScreen_Clear(m_SavedClear, 1, 1);
  }
};
}  // namespace

int main(int argc, char** argv) {
  bool bPicking = false, bCheckMemory = false, bCheckArm = false, bEffects = false, bPost = false,
       bParticles = false, bShadows = false, bShowBuffers = false;
  int32_t ShadowQuality = tQFModel::SHADOW_QUALITY_HIGHEST;
  tDemoRun Run("model_demo",
               "[--picking] [--check-memory] [--check-arm] [--effects [--post]] [--particles]\n"
               "       [--shadows [--shadow-quality 0-3] [--show-light-buffers]]");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Argc, char** argv) {
    const std::string Option = argv[i];
    if (Option == "--picking") bPicking = true;
    else if (Option == "--check-memory") bCheckMemory = true;
    else if (Option == "--check-arm") bCheckArm = true;
    else if (Option == "--effects") bEffects = true;
    else if (Option == "--post") bPost = true;
    else if (Option == "--particles") bParticles = true;
    else if (Option == "--shadows") bShadows = true;
    else if (Option == "--show-light-buffers") bShowBuffers = true;
    else if (Option == "--shadow-quality" && i + 1 < Argc) ShadowQuality = std::atoi(argv[++i]);
    else return false;
    return true;
  });
  if (Exit >= 0) return Exit;
  if (bPost && !bEffects) return Run.Usage("--post draws the effects scene (--effects)");
  if ((bShowBuffers || ShadowQuality != tQFModel::SHADOW_QUALITY_HIGHEST) && !bShadows)
    return Run.Usage("--shadow-quality and --show-light-buffers draw the shadow scene (--shadows)");
  if (ShadowQuality < tQFModel::SHADOW_QUALITY_LOW || ShadowQuality > tQFModel::SHADOW_QUALITY_HIGHEST)
    return Run.Usage("--shadow-quality is 0 to 3");
  if (bCheckArm) HostGXSetBackend(HostGXBackendKind::Recording);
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
  tZNSplineModel::Initialise();
  QFAnim_Initialise();
  tQFBinSort::InitSort(8, 256, 2048);
  int Status = 1;
  if (bShadows) {
    tShadowScene Shadows;
    if (Shadows.Build(ShadowQuality, bShowBuffers)) {
      int32_t AfterFirst = 0, AfterLast = 0, Frames = 0;
      for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
        Shadows.Draw();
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
  } else if (bEffects) {
    tEffects Effects;
    if (Effects.Build(bPost)) {
      for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
        Effects.Draw(&Run.m_Camera);
        QFScreen_Ready();
      }
      Status = Run.Finish();
    }
  } else {
    tScene Scene;
    if (bParticles ? Scene.BuildParticles() : Scene.Build(bPicking)) {
      int32_t AfterFirst = 0, AfterLast = 0, Frames = 0;
      for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
        // The recording keeps the frame being drawn only.
        if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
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
      if (bCheckArm && !Scene.CheckArm()) Status = 1;
    }
  }
  tQFBinSort::Release();
  tQFLight::Shutdown();
  tTEV::Shutdown();
  tDemoRun::StopScreen();
  return Status;
}
