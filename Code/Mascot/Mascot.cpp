// The frog mascot: loading, set-up, modes, the per-frame steps, looks,
// colours and the queries on its state graphs.
#include "Mascot/Mascot.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Mascot/MascotAI.h"
#include "Mascot/MascotStates.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFAlgebra.h"
#include "QFModel/QFModel.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

// Asset paths per mode: the shared animation tree and the state graph.
const char* const TREE_PATH[tMascot::MODE_MAX] = {
    "//mascot/mascot_anims",
    "//zantic/zantic_mascot_anims",
    "//team_select/team_select_anims",
    "//quiz/mascots/quiz_mascot_anims",
};
// Indexed by tAnimationMode like TREE_PATH, so both tables have to follow the enum's order.
// FindModeGraph appends the frog index when it needs a copy, so frog 2 in the quiz plays
// "//quiz/mascots/Root_2".
const char* const GRAPH_PATH[tMascot::MODE_MAX] = {
    "//mascot/Root",
    "//zantic/Root",
    "//team_select/Root",
    "//quiz/mascots/Root",
};

// Model copies share the original's data but own their materials (so that
// each frog can be re-coloured) and their morphed vertices.
constexpr uint32_t REF_OWN_MATERIALS = 1;
// Initialise adds this bit only when the shared model has morph targets; the flags are then 1 | 4
// = 5, otherwise 1.
constexpr uint32_t REF_MORPHS = 4;
// Material copies own their maps.
constexpr uint32_t REF_MATERIAL_COPY = 1;
// The longest asset path the mascot formats.
constexpr int32_t PATH_BYTES = 128;
// Morph type of a model morphed by weights.
constexpr int32_t MORPH_BY_WEIGHTS = 1;

// The number of mascots holding a reference on each mode's shared tree.
int32_t s_TreeHolders[tMascot::MODE_MAX] = {};

// Formats a path; false (reported) when it does not fit or its asset name
// would be longer than the pool's names, so that a long name never becomes
// another asset's name by being cut.
bool FormatPath(char (&Buffer)[PATH_BYTES], const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
bool FormatPath(char (&Buffer)[PATH_BYTES], const char* pFormat, ...) {
  // vsnprintf returns the length it wanted to write, so a result of PATH_BYTES or more means the
  // text was cut; the longest path that passes has 127 characters.
  va_list Args;
  va_start(Args, pFormat);
  const int Written = std::vsnprintf(Buffer, sizeof(Buffer), pFormat, Args);
  va_end(Args);
  // Only the part after the last slash counts as the asset name: "//mascot/Root_2" is measured as
  // "Root_2", 6 characters. A path without a slash is measured whole.
  const char* pSlash = std::strrchr(Buffer, '/');
  const size_t NameLength = std::strlen(pSlash ? pSlash + 1 : Buffer);
  if (Written < 0 || Written >= PATH_BYTES || NameLength > static_cast<size_t>(tQFAssetName::MAX_LENGTH)) {
    QFFAILF("Mascot: the name '%s' is too long", Buffer);
    return false;
  }
  return true;
}

// A referenced copy of rFrom named pPath, or null.  A name that an asset of
// the type already holds is refused (reported): making it a copy would reset
// that asset (a package's own, or a copy still in use) under its holders.
tQFAssetReferenceable* NewCopy(const char* pPath, uint32_t Type, tQFAssetReferenceable& rFrom, uint32_t Flags) {
  // A successful Find hands over a reference, which goes straight back because only the name's
  // existence matters here.
  if (tQFAsset* pTaken = tQFAssetPool::Find(pPath, Type, false)) {
    pTaken->DecRef();
    QFFAILF("Mascot: the copy's name '%s' is taken", pPath);
    return nullptr;
  }
  return tQFAssetPool::Reference(pPath, Type, rFrom, Flags);
}

// The position of Needle inside the first Length characters of pName, or -1.
int32_t FindInName(const char* pName, const char* pNeedle) {
  // The bound keeps the scan within PATH_BYTES even if the name has no terminator there. The first
  // match counts: "_red" in "skin_red" gives 4.
  const size_t Length = strnlen(pName, PATH_BYTES);
  const size_t NeedleLength = std::strlen(pNeedle);
  if (NeedleLength == 0 || NeedleLength > Length) return -1;
  for (size_t i = 0; i + NeedleLength <= Length; ++i)
    if (std::memcmp(pName + i, pNeedle, NeedleLength) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Moves Value a step towards Target, taking the target when within a step,
// so that it arrives after a whole number of frames.
float StepTowards(float Value, float Target, float Step) {
  // Landing exactly on the target lets UpdateLook and UpdateAnxiety compare floats with ==. With a
  // step of 0.25, 0.9 towards 1.0 gives 1.0 and not 1.15. Step must be positive, or the value
  // would not approach the target.
  if (std::fabs(Target - Value) <= Step) return Target;
  return Value < Target ? Value + Step : Value - Step;
}

// Calls Fn(Lod, Mesh, Material) for every mesh of every level of detail
// that has a material.
template <typename tFn>
void ForEachMeshMaterial(tQFModel* pModel, tFn Fn) {
  // The counts are read before the calls and the material is fetched just before Fn, so Fn may put
  // another material into the slot it was called for, as CopyMarkedMaterials does, but must not
  // change the number of meshes.
  const int32_t Lods = pModel->GetNumLODs();
  for (int32_t Lod = 0; Lod < Lods; ++Lod) {
    const int32_t Meshes = pModel->GetNumMeshes(Lod);
    for (int32_t Mesh = 0; Mesh < Meshes; ++Mesh)
      if (tQFMaterial* pMaterial = pModel->GetMaterial(Lod, Mesh)) Fn(Lod, Mesh, pMaterial);
  }
}

qfquat EulerQuat(int32_t X, int32_t Y, int32_t Z) {
  qfquat Q;
  QFQuat_EulerToQuat(&Q, X, Y, Z);
  return Q;
}

qfquat IdentityQuat() {
  qfquat Q;
  QFQuat_Identity(&Q);
  return Q;
}

}  // namespace

// Indexed by tMascotColour. SetMascotColour searches bitmap names for the entry of the present
// colour and builds the new name from the wanted entry, so these strings must match the names of
// the bitmap assets.
const char* const tMascot::COLOUR_SUFFIX[tMascot::MASCOT_MAX] = {"_!1!", "_red", "_blue", "_yellow", "_green"};
// Created by the first GetMascot and cleared when that mascot is destroyed, after which GetMascot
// makes a new one.
tMascot* tMascot::m_pGlobalMascot = nullptr;
// Counts the mascots between Initialise and Release; its value before the increment becomes the
// new mascot's frog index.
int32_t tMascot::m_iSharedRefCount = 0;
// A lookup slot per mode that holds no reference of its own: the references are in each mascot's
// m_pHeldTree and are counted in s_TreeHolders.
tQFAnimTree* tMascot::m_pAnimTree[tMascot::MODE_MAX] = {};
// While set, it is told of each command and variable just before SendCommand or SetVariable passes
// it to a graph.
tMascot::tGraphTrace tMascot::s_pGraphTrace = nullptr;

// Being a local static, the vector is built at the first call, so it can be used whatever the
// order in which other files' globals are constructed. The two card-game positions work the same
// way.
const qfvector& tMascot::DefaultMascotPosition() {
  static const qfvector s_Position(-697.65f, -150.0f, 0.0f, 0.0f);
  return s_Position;
}
const qfvector& tMascot::ZanticBottom() {
  static const qfvector s_Position(0.196f, 29.3f, -3.0f, 0.0f);
  return s_Position;
}
const qfvector& tMascot::ZanticTop() {
  static const qfvector s_Position(0.196f, -48.0f, -3.0f, 0.0f);
  return s_Position;
}

// --- Class operations ---
tMascot* tMascot::GetMascot() {
  // Creating the mascot loads nothing; LoadAssets is a separate step. The AI's pointer is not kept
  // here, since the destructor deletes whatever SetAI stored in m_pAI. A mascot made through
  // CreateMascot alone gets no AI from it.
  if (!m_pGlobalMascot) {
    m_pGlobalMascot = CreateMascot();
    if (m_pGlobalMascot) new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(m_pGlobalMascot);
  }
  return m_pGlobalMascot;
}

tMascot* tMascot::CreateMascot() { return new (XQMEM_NORMAL, __LINE__, __FILE__) tMascot(); }

qfvector tMascot::GetDefaultMascotPosition() { return DefaultMascotPosition(); }

qfvector tMascot::GetZanticMascotPosition(tZanticMgr::tMascotPosition ePos) {
  // Every value other than MASCOT_POS_BOTTOM gives the top position.
  return ePos == tZanticMgr::MASCOT_POS_BOTTOM ? ZanticBottom() : ZanticTop();
}

tQFAnimTree* tMascot::GetSharedAnimTree(tAnimationMode Mode) {
  // The tree comes without an added reference, so the pointer is good only while some mascot still
  // holds that mode's tree. A mode outside the table gives null.
  return (Mode >= 0 && Mode < MODE_MAX) ? m_pAnimTree[Mode] : nullptr;
}

// Sets defaults only and touches no asset. MODE_MAX stands for "no mode yet", so the first
// DoSetAnimationMode never takes its early exit for an unchanged mode, and the frog index stays -1
// until Initialise.
tMascot::tMascot()
    : m_pAI(nullptr),
      m_RootIndex{-1, -1},
      m_pFSM_AnimStates(nullptr),
      m_pFSM_States(nullptr),
      m_pNode(nullptr),
      m_pModel(nullptr),
      m_pStateGraph{},
      m_CurrentAnimMode(MODE_MAX),
      m_ppSubAnimStack(nullptr),
      m_nModels(0),
      m_nSubAnims(0),
      m_vAnimOrientation(IdentityQuat()),
      m_bLoadingComplete(false),
      m_CurrentLocation(0.0f, 0.0f, 0.0f, 0.0f),
      m_Direction(1.0f, 0.0f, 0.0f, 0.0f),
      m_RotateAngle(0.0f),
      m_pLMFiles{},
      m_CommandState(DO_NOTHING_STATE),
      m_ZanticTestCommand(0),
      m_CommandParameter(0),
      m_TargetLookDirValue(0.0f),
      m_CurrentLookDirValue(0.0f),
      m_PrimaryLookDirection(STRAIGHT),
      m_NextRandomLookTimer(GLANCE_TIMER_MS),
      m_CurrentAnxietyValue(0.0f),
      m_TargetAnxietyValue(0.0f),
      m_AnxietyPercent(0),
      m_FrogIndex(-1),
      m_Colour(MASCOT_DEFAULT),
      m_IsAIEnabled(false),
      m_IsRenderEnabled(true),
      m_bReady(false),
      m_pHeldTree{},
      m_bGraphCopy{},
      m_bOwnModel(false),
      m_bOwnNode(false),
      m_Origin(),
      m_bInitialised(false) {}

tMascot::~tMascot() {
  // The graphs, node and model go before the references on the package loads they came from.
  Release();
  for (tLMFile*& pFile : m_pLMFiles) {
    if (pFile) pFile->DecRef();
    pFile = nullptr;
  }
  if (m_pAI) {
    tMascotAI* pAI = m_pAI;
    // Cleared before the deletion, so that code run by the AI's destructor finds no AI on the
    // mascot.
    m_pAI = nullptr;
    QFDelete(pAI);
  }
  if (m_pGlobalMascot == this) m_pGlobalMascot = nullptr;
}

// Hands the AI's ownership to the mascot, whose destructor deletes it. The first one stays: a
// second is reported and ignored, and its caller still owns it.
void tMascot::SetAI(tMascotAI* pAI) {
  QFASSERT(!m_pAI, "The mascot already has a walking AI");
  if (!m_pAI) m_pAI = pAI;
}

// --- Loading ---
void tMascot::LoadAssets() {
  // Cleared before the old loads are dropped, so IsLoaded answers false throughout a reload.
  // Without a loading manager it then stays false.
  m_bLoadingComplete.store(false, std::memory_order_release);
  for (tLMFile*& pFile : m_pLMFiles) {
    if (pFile) pFile->DecRef();
    pFile = nullptr;
  }
  if (!g_pLoadingManager) {
    QFFAIL("Mascot: no loading manager to load its packages");
    return;
  }
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(ASSET_GROUP, false);
  // Puts the caller's group back, so that assets the caller loads afterwards do not land in the
  // mascot's group.
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  char Name[PATH_BYTES];
  std::snprintf(Name, sizeof(Name), "%s_textures", BASE_PATH);
  m_pLMFiles[0] = g_pLoadingManager->LoadFile(Name, pGroup, nullptr, nullptr, nullptr);
  std::snprintf(Name, sizeof(Name), "%s_models", BASE_PATH);
  m_pLMFiles[1] = g_pLoadingManager->LoadFile(Name, pGroup, nullptr, nullptr, nullptr);
  std::snprintf(Name, sizeof(Name), "%s_anims", BASE_PATH);
  // The set-up runs inside this load and looks up the model as well as the animations, so this
  // package is requested last. The loader receives this mascot as its data, so the mascot must
  // live until the load has run.
  m_pLMFiles[2] = g_pLoadingManager->LoadFileCustom(Name, pGroup, nullptr, CustomMascotLoader, this, nullptr, nullptr);
}

tLMFileResult tMascot::CustomMascotLoader(tLMCustomLoadParams& rParams) {
  tMascot* pMascot = static_cast<tMascot*>(rParams.m_pLoadFnData);
  // The current group is shared state: it is switched for the load, put back, and switched again
  // for the set-up, so that each step leaves the caller's group as it was.
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  if (rParams.m_pAssetGroup) tQFAssetPool::SetGroup(rParams.m_pAssetGroup);
  const bool bLoaded = tQFAssetPool::Load(rParams.m_pFilename, rParams.m_pAssetBlock, true);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  if (pMascot) {
    {
      // The set-up finds its assets from the mascot's group.
      if (rParams.m_pAssetGroup) tQFAssetPool::SetGroup(rParams.m_pAssetGroup);
      // Runs even when the load failed: Initialise then reports the asset it misses and returns
      // without setting m_bReady. The completion flag therefore says that the set-up has been run,
      // not that it succeeded.
      pMascot->Initialise(MODE_GLOBAL);
      if (pKeep) tQFAssetPool::SetGroup(pKeep);
    }
    // Everything the set-up made is published with the flag.
    pMascot->m_bLoadingComplete.store(true, std::memory_order_release);
  }
  return bLoaded ? LM_RESULT_LOADED : LM_RESULT_ERROR;
}

bool tMascot::IsLoaded() {
  // The acquire pairs with the release store in CustomMascotLoader: whoever sees true here also
  // sees everything Initialise wrote on the loading thread. The packages are asked as well,
  // because the flag speaks only for the set-up.
  if (!m_bLoadingComplete.load(std::memory_order_acquire)) return false;
  for (tLMFile* pFile : m_pLMFiles)
    if (pFile && !pFile->IsReady()) return false;
  return true;
}

// --- Set-up ---
void tMascot::Initialise(tAnimationMode Mode) {
  if (m_bInitialised) {
    QFFAIL("Mascot: initialised twice");
    return;
  }
  // Set before the first step that can fail, so that Release also undoes a set-up that stopped
  // halfway.
  m_bInitialised = true;
  // The first mascot becomes frog 0, which uses the shared model; later ones get 1, 2 and so on,
  // which become the suffix of their copies' names.
  m_FrogIndex = m_iSharedRefCount++;
  m_pFSM_States = new (XQMEM_NORMAL, __LINE__, __FILE__) tStateMachine<tMascot>(this);
  m_pFSM_AnimStates = new (XQMEM_NORMAL, __LINE__, __FILE__) tStateMachine<tMascot>(this);
  if (!m_pFSM_States || !m_pFSM_AnimStates) {
    QFFAIL("Mascot: no memory for its state machines");
    return;
  }

  // The model: frog 0 draws the shared one, the others copies with their
  // own re-colourable materials.
  tQFModel* pShared = tQFModel::Find(MODEL_PATH);
  if (!pShared) {
    QFFAILF("Mascot: the model '%s' is missing", MODEL_PATH);
    return;
  }
  if (m_FrogIndex == 0) {
    // Frog 0 keeps the reference that Find returned, and Release gives it back with DecRef.
    m_pModel = pShared;
  } else {
    char Name[PATH_BYTES];
    uint32_t Flags = REF_OWN_MATERIALS;
    if (pShared->GetNumMorphTargets() > 0) Flags |= REF_MORPHS;
    if (FormatPath(Name, "%s_%d", MODEL_PATH, static_cast<int>(m_FrogIndex)))
      m_pModel = static_cast<tQFModel*>(NewCopy(Name, tQFModel::TypeID, *pShared, Flags));
    // A copy does not need the reference from Find, so it is returned here whether or not the
    // copying worked.
    pShared->DecRef();
    if (!m_pModel) {
      QFFAILF("Mascot: no copy of the model for frog %d", static_cast<int>(m_FrogIndex));
      return;
    }
    // Tells Release to release the model as this frog's own rather than drop one reference. It
    // also selects the numbered node name below.
    m_bOwnModel = true;
    CopyMarkedMaterials();
  }

  // The world node named like the model draws it.
  char NodePath[PATH_BYTES];
  // The plain path is written first and replaced only for a frog with its own model, so frog 0
  // uses MODEL_PATH itself and frog 2 the same path with "_2".
  if (FormatPath(NodePath, "%s", MODEL_PATH) && m_bOwnModel)
    FormatPath(NodePath, "%s_%d", MODEL_PATH, static_cast<int>(m_FrogIndex));
  m_pNode = tQFAssetPool::Find<tQFWorldNode_List>(NodePath);
  if (!m_pNode) {
    m_pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(NodePath);
    // Only a node created here is taken from its parent and released in Release; a node that was
    // found merely loses this mascot's reference.
    m_bOwnNode = m_pNode != nullptr;
  }
  if (!m_pNode) {
    QFFAILF("Mascot: no world node '%s'", NodePath);
    return;
  }
  m_pNode->SetQFWorldProcessAPI(m_pModel, true);
  m_pNode->SetFlags(NODE_FLAGS);

  m_RootIndex[0] = -1;
  m_RootIndex[1] = -1;
  // Has to come before the pose is laid out, because setting the global mode fills
  // m_pAnimTree[MODE_GLOBAL], which is read next. A failure leaves the mascot not ready.
  if (!DoSetAnimationMode(Mode)) return;

  // The pose's layout comes from the first animation of the menus' "idle" group.
  tQFAnimTree* pTree = m_pAnimTree[MODE_GLOBAL];
  tQFAnimTree* pFound = nullptr;
  // With another starting mode the menus' tree may not be held by anyone; it is then looked up
  // just for this step, and pFound remembers the reference to give back.
  if (!pTree) pTree = pFound = tQFAnimTree::Find(TREE_PATH[MODE_GLOBAL]);
  tQFAnimGroup* pIdle = pTree ? pTree->Get("idle", true) : nullptr;
  tQFAnim* pAnim = (pIdle && pIdle->NumAnims() > 0) ? pIdle->GetAnim(0) : nullptr;
  const bool bAnimation = pAnim && InitialiseAnimation(pAnim);
  // Given back only now, because pAnim belongs to the tree and InitialiseAnimation was still
  // reading it.
  if (pFound) pFound->DecRef();
  if (!pAnim) {
    QFFAIL("Mascot: the animation group 'idle' is missing");
    return;
  }
  if (!bAnimation) return;

  // The first placement adds a fixed turn to the stored orientation. m_vAnimOrientation itself
  // stays unchanged, as the global mode places the frog with it again later.
  qfquat Turn = EulerQuat(0, ANGLE_UNITS / 2, ANGLE_UNITS / 2);
  qfquat Rotation;
  QFQuat_Multiply(&m_vAnimOrientation, &Turn, &Rotation);
  Place(m_DisplayFrame.m_Position, Rotation);
  // Stored last and with release order, so that a thread which reads it as true with acquire order
  // also sees the finished model, node and pose.
  m_bReady.store(true, std::memory_order_release);
}

// Gives a copied model its own re-colourable materials; frog 0 never comes here and keeps the
// originals. The new name puts the frog index before the marker and drops what followed it: with M
// for the marker, "body_M" becomes "//mascot/body_2_M" for frog 2. Materials without the marker
// are left alone.
void tMascot::CopyMarkedMaterials() {
  ForEachMeshMaterial(m_pModel, [this](int32_t Lod, int32_t Mesh, tQFMaterial* pMaterial) {
    const char* pName = pMaterial->GetName();
    const int32_t Marker = FindInName(pName, COLOUR_MARKER);
    if (Marker < 0) return;
    char Name[PATH_BYTES];
    if (!FormatPath(Name, "//mascot/%.*s%d_%s", static_cast<int>(Marker), pName, static_cast<int>(m_FrogIndex),
                    COLOUR_MARKER))
      return;
    tQFMaterial* pCopy = static_cast<tQFMaterial*>(NewCopy(Name, tQFMaterial::TypeID, *pMaterial, REF_MATERIAL_COPY));
    if (!pCopy) {
      QFFAILF("Mascot: no copy '%s' of the material", Name);
      return;
    }
    // The mesh takes its own reference; the copy goes with the model.
    m_pModel->ChangeMaterial(Lod, Mesh, pCopy);
    pCopy->Release();
  });
}

// Checks that the animation fits the model's matrix stack, points each root at its part of that
// stack and sizes the display frame. True only if all of that worked; Initialise otherwise leaves
// the mascot not ready.
bool tMascot::InitialiseAnimation(tQFAnim* pAnim) {
  const tQFAnimSkel* pSkeleton = pAnim->Skeleton();
  const int32_t Nodes = pAnim->NumNodes();
  const int32_t Roots = pAnim->NumRoots();
  const int32_t StackSize = m_pModel->GetMatrixStackSize();
  msmatrix* pStack = m_pModel->GetMatrixStack();
  // The stack pointers and the matrix build would write past the model's
  // stack: the frog is then left unposed.
  if (!pSkeleton || Nodes <= 0 || Roots <= 0 || !pStack || StackSize < Nodes) {
    QFFAILF("Mascot: the model's matrix stack (%d) is smaller than the animation (%d nodes)",
            static_cast<int>(StackSize), static_cast<int>(Nodes));
    return false;
  }
  for (int32_t Root = 0; Root < Roots; ++Root) {
    // All roots are checked before anything is allocated. In a stack of 60 matrices, a root at
    // offset 50 with 12 nodes would end at 62 and is refused.
    const int32_t First = pSkeleton->RootOffset(Root);
    if (First + pSkeleton->RootSize(Root) > StackSize) {
      QFFAILF("Mascot: animation root %d lies beyond the model's matrix stack", static_cast<int>(Root));
      return false;
    }
  }
  m_ppSubAnimStack = static_cast<msmatrix**>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(msmatrix*)) * Roots, XQMEM_NORMAL, __LINE__, __FILE__));
  if (!m_ppSubAnimStack) {
    QFFAIL("Mascot: no memory for its matrix stack pointers");
    return false;
  }
  for (int32_t Root = 0; Root < Roots; ++Root) {
    // These point into the model's own stack, so the pose is built straight into what the model
    // draws with, and they are valid only as long as the model.
    m_ppSubAnimStack[Root] = pStack + pSkeleton->RootOffset(Root);
    const msnode* pNode = pSkeleton->RootNode(Root);
    const char* pName = pNode ? pNode->m_Name : "";
    // Slot 1 of m_RootIndex is the pelvis and slot 0 is "c_loc". The comparison ignores case, and
    // sizeof does not read through pNode, so a null node is fine here: its empty name ends in the
    // report below. An unknown root is reported but does not stop the set-up.
    if (strncasecmp(pName, "pelvis", sizeof(pNode->m_Name)) == 0)
      m_RootIndex[1] = Root;
    else if (strncasecmp(pName, "c_loc", sizeof(pNode->m_Name)) == 0)
      m_RootIndex[0] = Root;
    else
      QFFAILF("Mascot: unknown animation root '%.32s'", pName);
  }
  // Morphing and the body's pose hang on the pelvis root.
  if (m_RootIndex[1] < 0) {
    QFFAIL("Mascot: no pelvis root in the animation");
    return false;
  }
  pStack[0] = *m_pNode->GetLocator().GetMatrix();
  // Animate compares every pose with these two limits before it builds matrices.
  m_nModels = Nodes;
  m_nSubAnims = Roots;
  m_DisplayFrame.Initialise(Nodes, Roots);
  // The frame's node capacity shows whether its initialisation worked.
  return m_DisplayFrame.GetMaxNodes() == Nodes;
}

// Position and rotation are set as a pair; a caller that changes only one passes the frame's
// present value for the other, as SetPosition does with the rotation.
void tMascot::Place(const qfvector& rPosition, const qfquat& rRotation) {
  m_DisplayFrame.m_Position = rPosition;
  m_DisplayFrame.m_RotationQuat = rRotation;
  m_DisplayFrame.SetPosition(rPosition, rRotation);
}

// --- Modes ---
tQFStateGraph* tMascot::GetStateGraph(tAnimationMode Mode) {
  // Before the first mode is set, the current mode is MODE_MAX, so asking for MODE_CURRENT then
  // gives null.
  if (Mode == MODE_CURRENT) Mode = m_CurrentAnimMode;
  return (Mode >= 0 && Mode < MODE_MAX) ? m_pStateGraph[Mode] : nullptr;
}

void tMascot::SetAnimationMode(tAnimationMode Mode) {
  // Initialise calls DoSetAnimationMode directly, because m_bReady is not yet set at that point.
  if (!Ready()) return;
  DoSetAnimationMode(Mode);
}

// Returns a graph that the caller must give back: with Release when m_bGraphCopy[Mode] is set,
// with DecRef when not.
tQFStateGraph* tMascot::FindModeGraph(tAnimationMode Mode) {
  tQFStateGraph* pFound = tQFStateGraph::Find(GRAPH_PATH[Mode]);
  if (!pFound) return nullptr;
  m_bGraphCopy[Mode] = false;
  // A graph drawn by several frogs at once: each of the later ones plays its own copy.
  if (pFound->GetReferenceCount() < 3) return pFound;
  char Name[PATH_BYTES];
  tQFStateGraph* pCopy = nullptr;
  if (FormatPath(Name, "%s_%d", GRAPH_PATH[Mode], static_cast<int>(m_FrogIndex)))
    pCopy = static_cast<tQFStateGraph*>(NewCopy(Name, tQFStateGraph::TypeID, *pFound, 0));
  // The shared graph's reference is returned even if the copy failed; the null result then makes
  // the caller refuse the mode.
  pFound->DecRef();
  if (pCopy) m_bGraphCopy[Mode] = true;
  return pCopy;
}

bool tMascot::DoSetAnimationMode(tAnimationMode Mode) {
  if (Mode < 0 || Mode >= MODE_MAX) {
    QFFAILF("Mascot: no animation mode %d", static_cast<int>(Mode));
    return false;
  }
  // Setting the present mode again changes nothing, except in the quiz, where it sends the frog
  // back to "hidden".
  if (Mode == m_CurrentAnimMode) {
    if (Mode == MODE_QUIZ) SetUpMode(Mode);
    return true;
  }
  // The menus' graph stays from its first use; the others are found anew.
  tQFAnimTree* pTree = m_pHeldTree[Mode] ? m_pHeldTree[Mode] : tQFAnimTree::Find(TREE_PATH[Mode]);
  tQFStateGraph* pGraph = m_pStateGraph[Mode] ? m_pStateGraph[Mode] : FindModeGraph(Mode);
  if (!pTree || !pGraph) {
    QFFAILF("Mascot: the tree or state graph of mode %d is missing", static_cast<int>(Mode));
    // The current mode stays in force, and only what this call itself looked up is given back; a
    // tree or graph already held is left alone.
    if (pTree && !m_pHeldTree[Mode]) pTree->DecRef();
    if (pGraph && !m_pStateGraph[Mode]) {
      if (m_bGraphCopy[Mode])
        pGraph->Release();
      else
        pGraph->DecRef();
    }
    return false;
  }
  if (!m_pHeldTree[Mode]) {
    // Each mascot holds at most one reference per mode and is counted once for it, however often
    // it returns to the mode.
    m_pHeldTree[Mode] = pTree;
    ++s_TreeHolders[Mode];
  }
  m_pAnimTree[Mode] = pTree;
  // Stored before SetUpMode, which reads the new mode's graph from this slot.
  m_pStateGraph[Mode] = pGraph;

  const tAnimationMode Old = m_CurrentAnimMode;
  m_CurrentAnimMode = Mode;
  SetUpMode(Mode);
  // The old mode goes only after SetUpMode has changed the state machine, so whatever the old
  // state does on leaving still finds its graph. The global mode is never released here, only in
  // Release.
  if (Old != MODE_GLOBAL && Old != MODE_MAX) ReleaseMode(Old);
  // Needs the new current mode, and runs on each change because a newly found graph may not have
  // the colour yet.
  UpdateColourAnimVariable();
  return true;
}

void tMascot::SetUpMode(tAnimationMode Mode) {
  switch (Mode) {
    case MODE_GLOBAL:
      m_pFSM_States->ChangeState(tMascotStates::tMascotIdle::Instance());
      m_pFSM_AnimStates->ChangeState(tMascotAnimStates::tIdle::Instance());
      // Returns the frog to its last place in the menus: Animate updates m_CurrentLocation only in
      // this mode, and the card game saved the rotation on entry.
      Place(m_CurrentLocation, m_vAnimOrientation);
      break;
    case MODE_ZANTIC: {
      // Saved before Place overwrites the frame's rotation, so that the global mode can restore
      // it.
      m_vAnimOrientation = m_DisplayFrame.m_RotationQuat;
      Place(ZanticBottom(), EulerQuat(0, ANGLE_UNITS / 2, ANGLE_UNITS * 3 / 4));
      m_ZanticTestCommand = 0;
      m_CommandState = DO_NOTHING_STATE;
      // With this start value CanTriggerOffCard asks for "card_5_idle_1" and "card_5_idle_2" until
      // Play stores another parameter.
      m_CommandParameter = 4;
      m_TargetLookDirValue = 0.0f;
      m_CurrentLookDirValue = 0.0f;
      // DoLook rather than Look, because this can run during Initialise, before the mascot is
      // ready. It also resets the primary direction and the glance timer.
      DoLook(STRAIGHT, false);
      m_AnxietyPercent = 0;
      m_CurrentAnxietyValue = 0.0f;
      m_TargetAnxietyValue = 0.0f;
      m_pFSM_States->ChangeState(tMascotStates::tZanticState::Instance());
      break;
    }
    case MODE_TEAMSELECT:
      m_pFSM_States->ChangeState(tMascotStates::tTeamSelect::Instance());
      m_ZanticTestCommand = 0;
      m_CommandState = DO_NOTHING_STATE;
      m_CommandParameter = 0;
      Place(qfvector(0.0f, 0.0f, 0.0f, 0.0f), IdentityQuat());
      // Gives each frog its own value: frogs 0 to 3 get 0, 0.25, 0.5 and 0.75.
      SetVariable(m_pStateGraph[MODE_TEAMSELECT], "idle", static_cast<float>(m_FrogIndex) * 0.25f);
      break;
    case MODE_QUIZ:
      m_CommandState = DO_NOTHING_STATE;
      if (m_pStateGraph[MODE_QUIZ]) m_pStateGraph[MODE_QUIZ]->ChangeState("hidden", 0.0f);
      m_pFSM_States->ChangeState(tMascotStates::tQuizState::Instance());
      break;
    default:
      break;
  }
}

// Drops this mascot's hold on one mode. Empty slots are skipped, so calling it for a mode that was
// never used, or twice, does nothing.
void tMascot::ReleaseMode(int32_t Mode) {
  if (Mode < 0 || Mode >= MODE_MAX) return;
  if (tQFStateGraph* pGraph = m_pStateGraph[Mode]) {
    m_pStateGraph[Mode] = nullptr;
    // A copy is this frog's own and goes; the shared graph stays loaded.
    if (m_bGraphCopy[Mode])
      pGraph->Release();
    else
      pGraph->DecRef();
    m_bGraphCopy[Mode] = false;
  }
  if (tQFAnimTree* pTree = m_pHeldTree[Mode]) {
    m_pHeldTree[Mode] = nullptr;
    // The shared slot is cleared with its last holder, and never released twice.
    if (--s_TreeHolders[Mode] <= 0) {
      s_TreeHolders[Mode] = 0;
      // The slot is cleared only if it still shows this very tree.
      if (m_pAnimTree[Mode] == pTree) m_pAnimTree[Mode] = nullptr;
    }
    pTree->DecRef();
  }
}

void tMascot::UpdateColourAnimVariable() {
  // Called both on a mode change and on a colour change, so the graph learns the colour whichever
  // comes first. The default colour sends nothing and leaves the graph's own value.
  if (m_Colour != MASCOT_DEFAULT && m_CurrentAnimMode == MODE_TEAMSELECT)
    SetVariable(m_pStateGraph[MODE_TEAMSELECT], "colour", static_cast<float>(m_Colour));
}

// --- Per frame ---
void tMascot::UpdateAnimation(const msmatrix* pMatrix) {
  if (!Ready()) return;
  // Evaluating the graph fills the pose and its morph weights, so morphing has to follow it.
  Animate(pMatrix);
  ApplyMorphTargets();
}

void tMascot::Animate(const msmatrix* pMatrix) {
  // The frame time is cut to whole units before it becomes a float again: 16.67 is passed on as
  // 16.0.
  const float StepMS = static_cast<float>(static_cast<int32_t>(g_fFrameTime));
  if (m_CurrentAnimMode == MODE_ZANTIC) {
    // The look and anxiety variables are set before the graph is evaluated, so they take effect in
    // this same frame.
    UpdateLook();
    UpdateAnxiety();
  }
  tQFStateGraph* pGraph = GetStateGraph(MODE_CURRENT);
  if (pGraph) pGraph->Evaluate(&m_DisplayFrame, StepMS);

  // The origin is copied: the node's world matrix is the model's first
  // stack matrix, which the build below overwrites.
  if (pMatrix) {
    m_Origin = *pMatrix;
  } else {
    // The last build overwrote the matrix that GetWorldMatrix returns, so the node is marked to
    // have it worked out again.
    m_pNode->SetDirty();
    m_Origin = *m_pNode->GetWorldMatrix();
  }
  // The frame keeps a pointer, which is why the origin is a member and not a local variable.
  m_DisplayFrame.SetOriginPositionPointer(&m_Origin);
  // A pose with more roots than the set-up's animation has no stack to go to.
  if (m_DisplayFrame.GetNumSubAnims() <= m_nSubAnims && m_DisplayFrame.GetNumNodesUsed() <= m_nModels)
    m_DisplayFrame.BuildMatrixStack(m_ppSubAnimStack, nullptr, nullptr);
  else
    QFFAIL("Mascot: the pose does not fit the model's matrix stack");

  // The other modes put the frog at places of their own; storing those would lose the menu
  // position that the global mode returns to.
  if (m_CurrentAnimMode == MODE_GLOBAL) m_CurrentLocation = m_DisplayFrame.m_Position;
  const qfvector Forward(1.0f, 0.0f, 0.0f, 0.0f);
  // The facing direction is the x axis turned by the pose's rotation; without rotation it is (1,
  // 0, 0).
  QFQuat_Multiply(&m_DisplayFrame.m_RotationQuat, &Forward, &m_Direction);
  m_Direction.pad = 0.0f;
}

void tMascot::ApplyMorphTargets() {
  const int32_t Pelvis = m_RootIndex[1];
  if (Pelvis < 0 || Pelvis >= m_DisplayFrame.GetNumSubAnims() || !m_DisplayFrame.m_pMorph) {
    QFFAIL("Mascot: no pelvis root to morph by");
    return;
  }
  // The weights for the whole model are taken from the first node of the pelvis root.
  const int32_t Node = m_DisplayFrame.GetSubAnimStart(Pelvis);
  if (Node < 0 || Node >= m_DisplayFrame.GetMaxNodes()) return;
  const tQFDisplayFrame::tMorph& rMorph = m_DisplayFrame.m_pMorph[Node];
  // A pose without morph weights is normal and is not reported.
  if (rMorph.m_NumTargets == 0) return;
  // Morph receives the weights without a count, so the numbers must agree before it is called.
  if (rMorph.m_NumTargets != m_pModel->GetNumMorphTargets()) {
    QFFAILF("Mascot: %d morph weights for %d morph targets", static_cast<int>(rMorph.m_NumTargets),
            static_cast<int>(m_pModel->GetNumMorphTargets()));
    return;
  }
  if (m_pModel->GetMorphType() == MORPH_BY_WEIGHTS) m_pModel->Morph(rMorph.m_Weights);
}

void tMascot::Update() {
  if (!Ready()) return;
  // Hiding and showing below are applied only to a node that has a parent.
  tQFWorldNode_Base* pParent = m_pNode->GetpParent();
  if (m_IsAIEnabled && m_pAI) {
    m_pAI->Update(g_fFrameTime);
    // A walking mascot is always drawn.
    if (pParent && m_pNode->GetHidden()) {
      m_pNode->SetHidden(false);
      m_IsRenderEnabled = true;
    }
  }
  // Comes after the AI step, which has already switched drawing back on for a hidden walking frog,
  // so that frog is not hidden again. This line only hides; it never shows the node.
  if (!m_IsRenderEnabled && pParent && !m_pNode->GetHidden()) m_pNode->SetHidden(true);
  m_pFSM_States->Update();
  m_pFSM_AnimStates->Update();
  m_MascotSound.Update();
}

// --- Looks and anxiety (card-game graph) ---
void tMascot::Look(tLookDirection Direction, bool bRandom) {
  if (!Ready()) return;
  DoLook(Direction, bRandom);
}

// Only sets the goal, -1 for left, 0 for straight and 1 for right; UpdateLook moves the current
// value there over the next frames.
void tMascot::DoLook(tLookDirection Direction, bool bRandom) {
  tQFStateGraph* pGraph = m_pStateGraph[MODE_ZANTIC];
  if (!pGraph) {
    QFFAIL("Mascot: a look needs the card game's graph");
    return;
  }
  SetVariable(pGraph, "look", 1.0f);
  m_TargetLookDirValue = Direction == LEFT ? -1.0f : (Direction == RIGHT ? 1.0f : 0.0f);
  if (!bRandom) {
    // A random glance leaves the primary direction and the timer alone, so UpdateLook knows where
    // to return, and the timer restarts with that return.
    m_PrimaryLookDirection = Direction;
    m_NextRandomLookTimer = GLANCE_TIMER_MS;
  }
}

void tMascot::UpdateLook() {
  tQFStateGraph* pGraph = m_pStateGraph[MODE_ZANTIC];
  if (!pGraph) {
    QFFAIL("Mascot: the look needs the card game's graph");
    return;
  }
  // Kept to tell from which side the target is reached.
  const float Before = m_CurrentLookDirValue;
  if (Before != m_TargetLookDirValue) {
    m_CurrentLookDirValue = StepTowards(Before, m_TargetLookDirValue, LOOK_STEP);
    if (m_CurrentLookDirValue == m_TargetLookDirValue) {
      // A glance ends by looking at the primary direction again.
      const bool bFromBelow = Before < m_TargetLookDirValue;
      // With STRAIGHT as primary, a glance to the left runs from 0 down to -1, arrives from above
      // and sets the target back to 0. With LEFT as primary, a glance straight ahead runs from -1
      // up to 0, arrives from below and turns back to -1; arriving there from above matches
      // neither case, so the look rests.
      if ((bFromBelow && (m_PrimaryLookDirection == LEFT || m_PrimaryLookDirection == STRAIGHT)) ||
          (!bFromBelow && (m_PrimaryLookDirection == RIGHT || m_PrimaryLookDirection == STRAIGHT)))
        DoLook(m_PrimaryLookDirection, false);
    }
  }
  SetVariable(pGraph, "look_direction", m_CurrentLookDirValue);
  if (m_CurrentLookDirValue == m_TargetLookDirValue && m_AnxietyPercent == 0) {
    // Counts down only while the look is at rest and the anxiety percentage is 0. One frame takes
    // off 1000 / FPS milliseconds, so 20 if FPS were 50.
    m_NextRandomLookTimer -= 1000.0f / FPS;
    if (m_NextRandomLookTimer <= 0.0f) {
      const uint32_t Draw = QFAlgebra_Rnd(2);
      tLookDirection Glance = STRAIGHT;
      // No case picks the primary direction itself, so a glance always moves the look and its
      // arrival brings it back.
      switch (m_PrimaryLookDirection) {
        case LEFT: Glance = Draw == 0 ? RIGHT : STRAIGHT; break;
        case RIGHT: Glance = Draw == 0 ? LEFT : STRAIGHT; break;
        default: Glance = Draw == 0 ? LEFT : RIGHT; break;
      }
      DoLook(Glance, true);
    }
  }
}

void tMascot::UpdateAnxiety() {
  tQFStateGraph* pGraph = m_pStateGraph[MODE_ZANTIC];
  if (!pGraph) {
    QFFAIL("Mascot: the anxiety needs the card game's graph");
    return;
  }
  m_CurrentAnxietyValue = StepTowards(m_CurrentAnxietyValue, m_TargetAnxietyValue, ANXIETY_STEP);
  // The two variables exclude each other: "idle" is non-zero only while the anxiety is exactly 0,
  // a value StepTowards reaches without rounding error.
  SetVariable(pGraph, "idle", m_CurrentAnxietyValue == 0.0f ? ZANTIC_IDLE_VALUE : 0.0f);
  SetVariable(pGraph, "anxiety", m_CurrentAnxietyValue);
}

// --- Commands and graph helpers ---
void tMascot::Play(tCommandState State, int32_t Parameter) {
  if (!Ready()) return;
  // Only records the command; nothing is sent to a graph here.
  m_CommandState = State;
  m_CommandParameter = Parameter;
}

// Compares the node of the graph's last state with the named node by address. A null argument, a
// graph without a last state or an unknown name gives false.
bool tMascot::IsNode(tQFStateGraph* pGraph, const char* pNodeName) const {
  if (!pGraph || !pNodeName) return false;
  const tQFStateGraph::tState* pLast = pGraph->GetLastState();
  if (!pLast || !pLast->GetStateNode()) return false;
  const tQFStateNode* pNode = pGraph->GetStateNode(pNodeName);
  return pNode && pNode == pLast->GetStateNode();
}

void tMascot::SendCommand(tQFStateGraph* pGraph, const char* pCommand) const {
  if (!pGraph || !pCommand) return;
  // The trace sees the command before the graph does, and a null graph produces no trace.
  if (s_pGraphTrace) s_pGraphTrace(this, "command", pCommand, 0.0f);
  pGraph->Command(pCommand);
}

void tMascot::SetVariable(tQFStateGraph* pGraph, const char* pName, float Value) const {
  if (!pGraph || !pName) return;
  if (s_pGraphTrace) s_pGraphTrace(this, "variable", pName, Value);
  tQFGraphValue* pVariable = pGraph->GetVariable(pName);
  // An unknown name is reported and its value dropped, though the trace has already seen it.
  if (!pVariable) {
    QFFAILF("Mascot: the state graph '%s' has no variable '%s'", pGraph->GetName(), pName);
    return;
  }
  pVariable->SetValue(Value);
}

// Gives 0 when there is no current graph or no such variable, so a caller cannot tell that from a
// real 0. GetVariableMax does the same.
float tMascot::GetVariable(const char* pName) {
  tQFStateGraph* pGraph = CurrentGraph();
  tQFGraphValue* pVariable = pGraph ? pGraph->GetVariable(pName) : nullptr;
  return pVariable ? pVariable->Value() : 0.0f;
}

float tMascot::GetVariableMax(const char* pName) {
  tQFStateGraph* pGraph = CurrentGraph();
  tQFGraphValue* pVariable = pGraph ? pGraph->GetVariable(pName) : nullptr;
  return pVariable ? pVariable->MaxValue() : 0.0f;
}

// --- Queries ---
bool tMascot::QueryNode(tAnimationMode Mode, const char* pNodeName) {
  if (!Ready()) return false;
  // Indexed directly, so Mode must be a real mode, not MODE_CURRENT or MODE_MAX. Apart from the
  // global one, a graph is held only while its mode is current; asking about another mode is
  // reported and gives false.
  tQFStateGraph* pGraph = m_pStateGraph[Mode];
  if (!pGraph) {
    QFFAILF("Mascot: no state graph of mode %d to ask", static_cast<int>(Mode));
    return false;
  }
  return IsNode(pGraph, pNodeName);
}

// Only the card game and the quiz can answer true; bGameWon matters only in the card game, where
// it asks for the idle that follows a won game.
bool tMascot::IsIdling(tAnimationMode Mode, bool bGameWon) {
  if (Mode == MODE_ZANTIC) return QueryNode(MODE_ZANTIC, bGameWon ? "game_win_idle" : "idle");
  if (Mode == MODE_QUIZ) return QueryNode(MODE_QUIZ, "idle");
  return false;
}
bool tMascot::IsHidden() { return QueryNode(MODE_QUIZ, "hidden"); }
bool tMascot::IsSad() { return QueryNode(MODE_ZANTIC, "hand_lose_idle"); }
bool tMascot::CanSwapMascot() { return QueryNode(MODE_ZANTIC, "jump_on"); }

bool tMascot::CanTriggerOffCard() {
  if (!Ready()) return false;
  char Name[32];
  for (int32_t Idle = 1; Idle <= 2; ++Idle) {
    // The stored parameter counts cards from 0 and the node names from 1: parameter 0 asks for
    // "card_1_idle_1", then "card_1_idle_2".
    std::snprintf(Name, sizeof(Name), "card_%d_idle_%d", static_cast<int>(m_CommandParameter + 1),
                  static_cast<int>(Idle));
    if (QueryNode(MODE_ZANTIC, Name)) return true;
  }
  return false;
}

// --- Colour ---
void tMascot::SetMascotColour(tMascotColour Colour) {
  if (!Ready() || Colour == m_Colour) return;
  // Checked before the colour is used as an index into COLOUR_SUFFIX.
  if (Colour < MASCOT_DEFAULT || Colour >= MASCOT_MAX) {
    QFFAILF("Mascot: no colour %d", static_cast<int>(Colour));
    return;
  }
  const char* pOld = COLOUR_SUFFIX[m_Colour];
  const char* pNew = COLOUR_SUFFIX[Colour];
  // Swaps bitmaps by name. From default to red, "frog_!1!" becomes "//mascot/frog_red"; a later
  // change to blue looks for "_red" and finds "//mascot/frog_blue". Text after the suffix is
  // dropped, and bitmaps without the old suffix stay. Frog 0 has no material copies, so here it
  // changes the shared model's own materials.
  ForEachMeshMaterial(m_pModel, [pOld, pNew](int32_t, int32_t, tQFMaterial* pMaterial) {
    for (int32_t Effect = 0; Effect < pMaterial->GetNumEffects(); ++Effect) {
      tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(Effect);
      if (!pEffect) continue;
      for (int32_t Map = 0; Map < pEffect->GetNumMaps(); ++Map) {
        tQFBitmap* pBitmap = pEffect->GetBitmap(Map);
        if (!pBitmap) continue;
        const char* pName = pBitmap->GetName();
        const int32_t At = FindInName(pName, pOld);
        if (At < 0) continue;
        char Name[PATH_BYTES];
        if (!FormatPath(Name, "//mascot/%.*s%s%s", static_cast<int>(At), pName, pNew, "")) continue;
        tQFBitmap* pReplacement = tQFBitmap::Find(Name);
        if (!pReplacement) {
          QFFAILF("Mascot: the colour bitmap '%s' is missing", Name);
          continue;
        }
        pMaterial->ChangeBitmap(Effect, Map, pReplacement);
        // Returns the reference from Find once the material has been given the bitmap.
        pReplacement->DecRef();
      }
    }
  });
  m_Colour = Colour;
  // Reads m_Colour, so it has to follow the assignment.
  UpdateColourAnimVariable();
}

// --- Switches and placement ---
void tMascot::SetEnableAI(bool bEnable) {
  // The switch is stored even without an AI, and Update tests both. Enabling a mascot that has no
  // AI takes the other branch and stops it.
  m_IsAIEnabled = bEnable;
  if (bEnable && m_pAI)
    m_pAI->Reset();
  else
    Stop();
}

void tMascot::StopAIAndHide() {
  // The AI goes off first, because Update turns drawing back on for a hidden frog whose AI is
  // running.
  SetEnableAI(false);
  SetEnableRender(false);
}

#if ORBIAN_RELEASE_BUILD
void tMascot::SetEnableAI(bool bEnable, bool bStartMenu) {
  m_IsAIEnabled = bEnable;
  if (bEnable && m_pAI) {
    m_pAI->Reset();
    // Passed on only when the AI is really switched on; otherwise bStartMenu has no effect.
    m_pAI->SetEnableStartMenuAI(bStartMenu);
  } else {
    Stop();
  }
}
#endif

void tMascot::SetPosition(const qfvector& rPos) {
  // Stored before the readiness test, so a position given while the assets still load is used when
  // the set-up enters the global mode.
  m_CurrentLocation = rPos;
  m_CurrentLocation.pad = 0.0f;
  if (!Ready()) return;
  Place(m_CurrentLocation, m_DisplayFrame.m_RotationQuat);
  // The AI starts afresh from the new place instead of continuing a walk planned from the old one.
  if (m_pAI) m_pAI->Reset();
}

void tMascot::Stop() {
  if (!Ready() || m_CurrentAnimMode != MODE_GLOBAL) return;
  tQFStateGraph* pGraph = m_pStateGraph[MODE_GLOBAL];
  // A walking frog gets "Stop" and a jumping one "CancelJump"; at other nodes no command is sent.
  // Both state machines return to idle in each case.
  if (IsNode(pGraph, "movement"))
    SendCommand(pGraph, "Stop");
  else if (IsNode(pGraph, "jump"))
    SendCommand(pGraph, "CancelJump");
  m_pFSM_AnimStates->ChangeState(tMascotAnimStates::tIdle::Instance());
  m_pFSM_States->ChangeState(tMascotStates::tMascotIdle::Instance());
}

// --- Release ---
void tMascot::Release() {
  // Makes a second call harmless, for example when the destructor follows an explicit Release. The
  // package loads are not dropped here but in the destructor or by the next LoadAssets.
  if (!m_bInitialised) return;
  m_bInitialised = false;
  // Cleared before anything is torn down, so that the readiness tests turn calls away from here
  // on.
  m_bReady.store(false, std::memory_order_release);
  --m_iSharedRefCount;
  m_DisplayFrame.Release();
  // Frees only the array of pointers; the matrices belong to the model.
  if (m_ppSubAnimStack) tXQMem::Release(m_ppSubAnimStack);
  m_ppSubAnimStack = nullptr;
  // The state machines go while the graphs, node and model they work on still exist.
  QFDelete(m_pFSM_States);
  QFDelete(m_pFSM_AnimStates);
  m_pFSM_States = nullptr;
  m_pFSM_AnimStates = nullptr;
  // Includes the global mode, which mode changes leave held.
  for (int32_t Mode = 0; Mode < MODE_MAX; ++Mode) ReleaseMode(Mode);
  m_CurrentAnimMode = MODE_MAX;
  if (m_pNode) {
    // The node lets go of the model before the model's reference is dropped below.
    m_pNode->SetQFWorldProcessAPI(nullptr, false);
    if (m_bOwnNode) {
      // A node of the mascot's own is taken out of its parent first, so that the parent does not
      // keep a pointer to a released child.
      if (tQFWorldNode_Base* pParent = m_pNode->GetpParent()) pParent->RemoveChild(m_pNode);
      m_pNode->Release();
    } else {
      m_pNode->DecRef();
    }
    m_pNode = nullptr;
  }
  m_bOwnNode = false;
  if (m_pModel) {
    if (m_bOwnModel)
      m_pModel->Release();
    else
      m_pModel->DecRef();
    m_pModel = nullptr;
  }
  m_bOwnModel = false;
  // Back to the constructor's values, so that a later Initialise starts from a clean state.
  m_RootIndex[0] = m_RootIndex[1] = -1;
  m_nModels = m_nSubAnims = 0;
#if ORBIAN_RELEASE_BUILD
  m_MascotSound.Release();
#endif
}
