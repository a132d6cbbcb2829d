// The card game's table props: their loads, their instances, the animations
// the rules play on them and the matrices the screen draws over them.
#include "Zantic/ZanticAnimControl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Cursor/Cursor.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLScreen.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"
#include "Util/Units.h"

namespace {

// Null until CreateZanticAnimControl runs. It then points into that method's static buffer, so it
// must never be passed to delete.
tZanticAnimControl* g_pZanticAnimControl = nullptr;

// World-node flag 16: the node's matrix lies under its parent's.
constexpr uint32_t PROP_NODE_FLAGS = tQFWorldNode_Base::FLAG_LOCAL_SPACE;
// Engine angle units of half a turn.
constexpr int32_t HALF_TURN = 0x800;
// Frame times are in milliseconds while Fps() counts per second; Animate divides by this to bring
// the two together.
constexpr float MS_PER_SECOND = 1000.0f;
// The tables' strides, as plain numbers.
constexpr int32_t CARDS_PER_DECK = tZanticAnimControl::NUM_CARDS_PER_DECK;
// Both animation tables are flat: an entry is found at deck times stride plus animation, so the
// order of the names below has to match the order of the enumerators.
constexpr int32_t ANIMS_PER_DECK = tZanticAnimControl::NUM_ANIMS_PER_DECK;
constexpr int32_t ANIMS_PER_BOX = tZanticAnimControl::NUM_ANIMS_PER_BOX;

// Indexed directly by a team's colour, so the order must follow tTeamColour. InitialiseBoxes
// checks the colour's range before it reads an entry.
const char* const BOX_COLOUR_BITMAPS[4] = {"deck_red", "deck_blue", "deck_yellow", "deck_green"};

// Formats into a name buffer; false (the name is not looked up) when it does not fit.
template <typename... tArgs>
bool FormatName(char (&Name)[tZanticAnimControl::NAME_SIZE], const char* pFormat, tArgs... Args) {
  // snprintf returns the length the whole text needs, without the terminator. A result equal to
  // sizeof(Name) therefore already means that the last character was cut, hence the strict
  // comparison.
  const int Length = std::snprintf(Name, sizeof(Name), pFormat, Args...);
  return Length >= 0 && Length < static_cast<int>(sizeof(Name));
}

// The frame count of an animation, a count of 0 taken as 1.
float FrameCount(const tQFAnim* pAnim) {
  // A null animation also gives 1, so PlayCardAnim and PlayResolveToBox can divide by the result
  // without testing for zero.
  const int32_t Frames = pAnim ? pAnim->NumFrames() : 0;
  return Frames > 0 ? static_cast<float>(Frames) : 1.0f;
}

// Keeps the current asset group and puts it back at the end of the scope.
class tGroupKeeper {
 public:
  // Declare one before a SetGroup or CreateGroup call: the group current at this point is the one
  // restored. If none was current, the destructor changes nothing, and the group set in the scope
  // stays current.
  tGroupKeeper() : m_pKeep(tQFAssetPool::GetCurrentGroup()) {}
  ~tGroupKeeper() {
    if (m_pKeep) tQFAssetPool::SetGroup(m_pKeep);
  }
  // A copy would restore the group a second time, at the end of its own scope, and undo whatever
  // had been set in between.
  tGroupKeeper(const tGroupKeeper&) = delete;
  tGroupKeeper& operator=(const tGroupKeeper&) = delete;

 private:
  tQFAssetGroup* m_pKeep;
};

// Puts the bitmap into map Map of the effect, moving the references.
void ReplaceMap(tQFMaterial* pMaterial, tQFMaterial::tEffect* pEffect, int32_t Map, tQFBitmap* pBitmap) {
  // An empty map stays empty, and a map that already shows this bitmap is skipped, so no reference
  // is taken for it.
  if (!pEffect->GetBitmap(Map) || pEffect->GetBitmap(Map) == pBitmap) return;
  // The effect needs a reference of its own, because the callers drop theirs after the loop. It is
  // taken before Update so that the bitmap is already held when the effect starts to use it.
  // Update hands back the replaced bitmap, whose reference is then dropped here.
  pBitmap->IncRef();
  if (tQFBitmap* pOld = pEffect->Update(pMaterial, Map, pBitmap)) {
    pOld->DecRef();
  } else if (pEffect->GetBitmap(Map) != pBitmap) {
    // The effect refused it: the reference goes back.
    pBitmap->DecRef();
  }
}

}  // namespace

// Thirteen names per deck, in the order of tCardAnimType. For the second deck (index 1) the
// resolve animation is entry 1 * 13 + 7 = 20, "deck_2 resolve". A name inserted for one deck only
// would shift every later entry.
const char* const tZanticAnimControl::s_ppCardAnimGroupNames[NUM_CARD_GROUPS] = {
    "deck_1 in_box", "deck_1 select_front", "deck_1 select_back", "deck_1 non_select_front",
    "deck_1 non_select_back", "deck_1 reveal_front", "deck_1 reveal_back", "deck_1 resolve", "deck_1 reselect",
    "deck_1 resolve_to_box", "deck_1 reveal_from_box", "deck_1 reveal_from_reselect", "deck_1 non_select_to_box",
    "deck_2 in_box", "deck_2 select_front", "deck_2 select_back", "deck_2 non_select_front",
    "deck_2 non_select_back", "deck_2 reveal_front", "deck_2 reveal_back", "deck_2 resolve", "deck_2 reselect",
    "deck_2 resolve_to_box", "deck_2 reveal_from_box", "deck_2 reveal_from_reselect", "deck_2 non_select_to_box",
    "deck_3 in_box", "deck_3 select_front", "deck_3 select_back", "deck_3 non_select_front",
    "deck_3 non_select_back", "deck_3 reveal_front", "deck_3 reveal_back", "deck_3 resolve", "deck_3 reselect",
    "deck_3 resolve_to_box", "deck_3 reveal_from_box", "deck_3 reveal_from_reselect", "deck_3 non_select_to_box",
    "deck_4 in_box", "deck_4 select_front", "deck_4 select_back", "deck_4 non_select_front",
    "deck_4 non_select_back", "deck_4 reveal_front", "deck_4 reveal_back", "deck_4 resolve", "deck_4 reselect",
    "deck_4 resolve_to_box", "deck_4 reveal_from_box", "deck_4 reveal_from_reselect", "deck_4 non_select_to_box",
};

// Mirrored boxes: slots 5 and 6 are the outer flap (left on boxes 1 and 3,
// right on 2 and 4), slots 7 and 8 the inner one.
const char* const tZanticAnimControl::s_ppBoxAnimGroupNames[NUM_BOX_GROUPS] = {
    "box_1 drop", "box_1 game_over", "box_1 game_win", "box_1 select", "box_1 selected",
    "box_1 open_l", "box_1 close_l", "box_1 open_r", "box_1 close_r",
    "box_2 drop", "box_2 game_over", "box_2 game_win", "box_2 select", "box_2 selected",
    "box_2 open_r", "box_2 close_r", "box_2 open_l", "box_2 close_l",
    "box_3 drop", "box_3 game_over", "box_3 game_win", "box_3 select", "box_3 selected",
    "box_3 open_l", "box_3 close_l", "box_3 open_r", "box_3 close_r",
    "box_4 drop", "box_4 game_over", "box_4 game_win", "box_4 select", "box_4 selected",
    "box_4 open_r", "box_4 close_r", "box_4 open_l", "box_4 close_l",
};

// Optional hook that receives the text of each outermost traced call. While it is null, no text is
// formatted.
tZanticAnimControl::tCallTrace tZanticAnimControl::s_pCallTrace = nullptr;

// Only a call entered at depth 0 is reported. PlayReselectToBox runs PlayCardAnim, which reaches
// PlayBoxAnim through TriggerBoxOpenClose, yet the hook sees just "PlayReselectToBox". The depth
// is raised even when no hook is set, because the increment comes first in the condition.
tZanticAnimControl::tTraceScope::tTraceScope(tZanticAnimControl* pOwner, const char* pFormat, ...)
    : m_pOwner(pOwner) {
  if (m_pOwner->m_TraceDepth++ == 0 && s_pCallTrace) {
    char Call[NAME_SIZE];
    va_list Args;
    // A text longer than the buffer is cut by vsnprintf, not dropped as FormatName would do with a
    // name.
    va_start(Args, pFormat);
    std::vsnprintf(Call, sizeof(Call), pFormat, Args);
    va_end(Args);
    s_pCallTrace(Call);
  }
}

// --- One prop ---

tZanticAnimControl::tAnimInstance::tAnimInstance() {}

// ReleaseProps has usually emptied the instance before its array is deleted. This second Release
// then finds only null pointers, which it skips.
tZanticAnimControl::tAnimInstance::~tAnimInstance() { Release(); }

// Puts the instance on frame 0 of the animation and makes its pose buffers on first use. Speed,
// offset, node and card type are left as they were, so a caller that wants other values sets them
// itself. Null is accepted and stops the prop.
void tZanticAnimControl::tAnimInstance::Start(tQFAnim* pAnim) {
  m_fFrame = 0.0f;
  // An animation that cannot be posed counts as none: the prop stays where it is.
  if (pAnim && (pAnim->NumNodes() <= 0 || pAnim->NumNodes() > MAX_PROP_NODES || pAnim->NumRoots() <= 0 ||
                pAnim->NumRoots() > MAX_PROP_NODES)) {
    QFFAILF("Zantic: an animation of %d nodes is more than a prop poses", static_cast<int>(pAnim->NumNodes()));
    pAnim = nullptr;
  }
  m_pAnim = pAnim;
  m_pSkeleton = pAnim ? pAnim->Skeleton() : nullptr;
  // Without an animation, Animate returns early and would never change the flag, so the instance
  // has to be marked COMPLETE here.
  m_AnimFlag = pAnim ? STARTED : COMPLETE;
  if (!pAnim) return;
  // The stack has the largest accepted size, not this animation's, so later Starts reuse it
  // whatever their node count. It is kept until Release.
  if (!m_pInternalStack) {
    m_pInternalStack = new (std::nothrow) msmatrix[MAX_PROP_NODES];
    if (m_pInternalStack)
      for (int32_t i = 0; i < MAX_PROP_NODES; ++i) m_pInternalStack[i] = *QFMatrix_GetUnity();
  }
  if (!m_pDF) {
    m_pDF = new (std::nothrow) tQFDisplayFrame;
    if (m_pDF) m_pDF->Initialise(MAX_PROP_NODES, MAX_PROP_NODES);
  }
  // One of the two allocations may have succeeded. It stays with the instance, and the next Start
  // tries only for the one that is still null.
  if (!m_pInternalStack || !m_pDF) {
    QFFAIL("Zantic: no memory for a prop's pose");
    m_pAnim = nullptr;
    m_pSkeleton = nullptr;
    m_AnimFlag = COMPLETE;
  }
}

// Poses the prop at the current frame and only then advances, so frame 0 is shown before time
// moves on. The pose goes to the world node through the overload that takes a matrix stack.
void tZanticAnimControl::tAnimInstance::Update(float fElapsedTime) {
  if (!m_pAnim || !m_pDF || !m_pInternalStack) return;
  m_pDF->Build(m_pAnim, m_fFrame);
  m_pDF->BuildMatrixStack(m_pInternalStack);
  // The table's props stand turned half a turn about the second and third axes.
  msmatrix Turn;
  // The half turn is applied to the first matrix of the stack only, after BuildMatrixStack has
  // filled it. It has to be repeated on each call because the stack is rebuilt from the animation
  // every time.
  QFMatrix_CreateIR(&Turn, 0, HALF_TURN, HALF_TURN);
  QFMatrix_Multiply(&m_pInternalStack[0], &m_pInternalStack[0], &Turn);
  Update(m_pInternalStack);
  Animate(fElapsedTime);
}

// Carries the pose over to the single world node of the prop. Every visible animation node writes
// to that same world node, so the last visible one decides where the prop stands. If none is
// visible, the node keeps its former matrix.
void tZanticAnimControl::tAnimInstance::Update(msmatrix* pStack) {
  if (!m_pSkeleton || !m_pDF || !pStack || !m_pNode) return;
  for (int32_t Root = 0; Root < m_pSkeleton->NumRoots(); ++Root) {
    const int32_t First = m_pSkeleton->RootOffset(Root);
    const int32_t Size = m_pSkeleton->RootSize(Root);
    // The stack holds MAX_PROP_NODES matrices, so the loop stops there even if a root's range
    // reaches further.
    for (int32_t Node = First; Node < First + Size && Node < MAX_PROP_NODES; ++Node) {
      if (Node < 0 || m_pDF->Visibility(Node) == 0) continue;
      msmatrix Matrix = pStack[Node];
      // The offset is given in the prop's own axes. It is put through the matrix first and only
      // the result is added to the position, so a pile step along Z follows the way the card is
      // turned.
      if (m_pOffSet) {
        qfvector Moved;
        QFVector_TransformNorm(&Moved, m_pOffSet, &Matrix);
        Matrix.mat.X += Moved.X;
        Matrix.mat.Y += Moved.Y;
        Matrix.mat.Z += Moved.Z;
      }
      m_pNode->GetLocator().SetMatrix(&Matrix, 0);
      m_pNode->SetDirty();
    }
  }
}

// Turns elapsed milliseconds into animation frames. At speed 1, 20 ms of a 25 fps animation give 1
// * 20 * 25 / 1000 = 0.5 frame. Speed 0 gives a step of 0, which is how the boxes are held still
// after InitialiseBoxes. NextFrame also updates the flag that tells when the animation is over.
void tZanticAnimControl::tAnimInstance::Animate(float fElapsedTime) {
  if (!m_pAnim) return;
  const float Step = m_Speed * fElapsedTime * m_pAnim->Fps() / MS_PER_SECOND;
  m_fFrame = m_pAnim->NextFrame(m_fFrame, Step, &m_AnimFlag);
}

// Frees what the instance owns: the matrix stack, the display frame and the model reference. Node,
// animation, skeleton and offset are only pointed at, so they are just forgotten. Every pointer is
// cleared, which allows repeated calls and a later Start.
void tZanticAnimControl::tAnimInstance::Release() {
  delete[] m_pInternalStack;
  m_pInternalStack = nullptr;
  if (m_pDF) {
    m_pDF->Release();
    delete m_pDF;
  }
  m_pDF = nullptr;
  // The reference goes with its last holder: a reference only dropped would
  // stay linked to the card model, whose package then cannot let it go.
  if (m_pModelRef) m_pModelRef->Release();
  m_pModelRef = nullptr;
  m_pAnim = nullptr;
  m_pSkeleton = nullptr;
  m_pOffSet = nullptr;
  m_pNode = nullptr;
  m_AnimFlag = COMPLETE;
  m_fFrame = 0.0f;
  m_Speed = 1.0f;
}

// --- The singleton ---

tZanticAnimControl::tZanticAnimControl() {
  for (qfvector& rOffset : m_ResolveStateOffset) rOffset = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
}

// Frees nothing, because the props belong to a game and go in ReleaseProps. The object itself sits
// in static storage under placement new, so its destructor is not run automatically at exit.
tZanticAnimControl::~tZanticAnimControl() {}

// Has to run before anyone uses GetZanticAnimControl, which returns null until then. A second call
// reports the mistake and keeps the first object with its state.
void tZanticAnimControl::CreateZanticAnimControl() {
  if (g_pZanticAnimControl) {
    QFFAIL("Zantic: the card game's animation control is made twice");
    return;
  }
  // Built in static storage and kept for the run.
  alignas(tZanticAnimControl) static unsigned char s_Storage[sizeof(tZanticAnimControl)];
  g_pZanticAnimControl = new (s_Storage) tZanticAnimControl;
}

tZanticAnimControl* tZanticAnimControl::GetZanticAnimControl() { return g_pZanticAnimControl; }

// --- Loading ---

void tZanticAnimControl::LoadAssets(tLoadingIndex Index) { LoadAssets(ASSET_PATH, Index); }

// Loading comes in two steps: FIRST_LOAD asks for the animations, SECOND_LOAD for textures, models
// and mascot animations. The suffix is appended to pPath to make each package name. The method
// only queues; IsLoadComplete tells when the second step is over.
void tZanticAnimControl::LoadAssets(const char* pPath, tLoadingIndex Index) {
  if (!g_pLoadingManager) {
    QFFAIL("Zantic: no loading manager for the table's props");
    return;
  }
  tQFAssetGroup* pGroup = nullptr;
  {
    // The inner scope ends right after CreateGroup, so the caller's group is current again before
    // any file is queued. The files get the new group as an argument instead.
    tGroupKeeper Keep;
    pGroup = tQFAssetPool::CreateGroup(ASSET_GROUP, false);
  }
  char Name[NAME_SIZE];
  auto Queue = [&](const char* pSuffix, tLMFile*& rFile) {
    // A package that already has a handle is not asked for again, so repeated calls are harmless.
    // ReleaseAssets clears three of the handles, and those packages can then be queued anew.
    if (rFile) return;
    if (!FormatName(Name, "%s%s", pPath, pSuffix)) {
      QFFAILF("Zantic: the package name of \"%s\" is too long", pPath);
      return;
    }
    rFile = g_pLoadingManager->LoadFile(Name, pGroup, nullptr, nullptr, nullptr);
  };
  if (Index == FIRST_LOAD) {
    Queue("_anims", m_pFileAnims);
  } else if (Index == SECOND_LOAD) {
    Queue("_textures", m_pFileTextures);
    Queue("_models", m_pFileModels);
    Queue("_mascot_anims", m_pFileMascotAnims);
  }
}

bool tZanticAnimControl::IsLoadComplete() {
  // A value of 0 or more replaces the real answer; a negative one lets the files decide.
  if (m_LoadCompleteForTest >= 0) return m_LoadCompleteForTest != 0;
  if (!m_pFileTextures || !m_pFileModels || !m_pFileMascotAnims) {
    QFFAIL("Zantic: the table's props were never asked for");
    return false;
  }
  // All files must have ended before any failure is reported. True therefore means that nothing is
  // pending, not that everything arrived, and the code that places the props copes with missing
  // models and nodes.
  for (tLMFile* pFile : {m_pFileTextures, m_pFileModels, m_pFileMascotAnims})
    if (pFile->IsPending()) return false;
  // A load that ended without its file leaves its props out; the game goes on.
  for (tLMFile* pFile : {m_pFileTextures, m_pFileModels, m_pFileMascotAnims})
    if (!pFile->IsReady()) QFFAILF("Zantic: the package \"%s\" did not load", pFile->GetFilename());
  return true;
}

// The handle of the "_anims" package is not in this list. It stays set, so a later FIRST_LOAD
// queues nothing for it.
void tZanticAnimControl::ReleaseAssets() {
  for (tLMFile** ppFile : {&m_pFileMascotAnims, &m_pFileTextures, &m_pFileModels}) {
    if (*ppFile) (*ppFile)->DecRef();
    *ppFile = nullptr;
  }
}

// --- A game's props ---

tQFAnim* tZanticAnimControl::CardAnim(tDeckType Deck, tCardAnimType Anim) const {
  // Null covers a deck or animation out of range, a missing group and an empty group alike. Start
  // accepts null, so callers may pass the result straight on.
  if (Deck < DECK1 || Deck >= NUM_DECKS || Anim < IN_BOX || Anim >= NUM_ANIMS_PER_DECK) return nullptr;
  tQFAnimGroup* pGroup = m_pCardAnimGroups[Deck * ANIMS_PER_DECK + Anim];
  return pGroup && pGroup->NumAnims() > 0 ? pGroup->GetAnim(0) : nullptr;
}

// AnimIndex picks the animation of one box part for the kinds up to SELECTED. OPEN and CLOSE
// always use animation 0 of their group, and InnerFlaps chooses the group.
tQFAnim* tZanticAnimControl::BoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps) const {
  if (Deck < DECK1 || Deck >= NUM_DECKS || Anim < DROP || Anim > CLOSE) return nullptr;
  int32_t Slot = Anim;
  // The inner flap's groups lie two slots after the outer one's. For the second box an inner OPEN
  // gives slot 5 + 2 = 7, so entry 1 * 9 + 7 = 16, "box_2 open_l".
  if (InnerFlaps && (Anim == OPEN || Anim == CLOSE)) Slot += 2;
  tQFAnimGroup* pGroup = m_pBoxAnimGroups[Deck * ANIMS_PER_BOX + Slot];
  if (!pGroup) return nullptr;
  const uint32_t Number = Anim <= SELECTED ? AnimIndex : 0;
  // A group with fewer animations than asked for gives none.
  if (Number >= static_cast<uint32_t>(pGroup->NumAnims() > 0 ? pGroup->NumAnims() : 0)) return nullptr;
  return pGroup->GetAnim(static_cast<int32_t>(Number));
}

// Binds one instance to its node in the loaded table scene and gives the node a model to draw. The
// cards share one model, so each asks for its own reference of it (bReference true); the box parts
// draw their models directly. A missing node leaves the instance without one, which the other
// methods test for.
tQFWorldNode_List* tZanticAnimControl::PlaceNode(const char* pName, tQFModel* pModel, tAnimInstance* pInstance,
                                                 bool bReference) {
  tQFWorldNode_List* pNode = tQFAssetPool::Find<tQFWorldNode_List>(pName);
  if (!pNode) {
    QFFAILF("Zantic: the table has no node \"%s\"", pName);
    return nullptr;
  }
  // The pool's reference is enough: the node lives as long as its package.
  pNode->DecRef();
  pNode->SetFlags(PROP_NODE_FLAGS);
  // The nodes outlive a game: one the last game's end hid stands again.
  pNode->SetHidden(false);
  tQFModel* pDrawn = nullptr;
  if (pModel && bReference) {
    pDrawn = tQFAssetPool::Reference<tQFModel>(pName, *pModel, 0);
    if (!pDrawn) QFFAILF("Zantic: no reference of the card model for \"%s\"", pName);
    // The instance becomes the owner of the reference, and its Release lets it go.
    pInstance->m_pModelRef = pDrawn;
  } else {
    pDrawn = pModel;
  }
  // The model draws where the node stands: its matrix stack is the node's world matrix.
  if (pDrawn) pNode->SetQFWorldProcessAPI(pDrawn, true);
  // A node that already has a parent stays where it is. ReleaseInstance takes nodes off their
  // parent, so the next game's Initialise attaches them here again.
  if (m_pScreen && m_pScreen->GetWorldNode() && !pNode->GetpParent()) m_pScreen->GetWorldNode()->AddChild(pNode);
  pInstance->m_pNode = pNode;
  return pNode;
}

// Sets up one game and may be called again without Release, since old props are dropped first. The
// order of the three steps matters: InitialiseCards finds the animation tree that the boxes read
// from, and fills the card groups from which the resolve cards take their first animation.
void tZanticAnimControl::Initialise(int32_t SeriesIdx) {
  tTraceScope Trace(this, "Initialise %d", static_cast<int>(SeriesIdx));
  if (m_CardAnimInitialised || m_BoxAnimInitialised) ReleaseProps();
  m_ppCardAnimInstances = new (std::nothrow) tAnimInstance[NUM_CARD_INSTANCES];
  m_ppBoxAnimInstances = new (std::nothrow) tAnimInstance[NUM_BOX_INSTANCES];
  m_ppResolveStateAnimInstances = new (std::nothrow) tAnimInstance[NUM_RESOLVE_INSTANCES];
  if (!m_ppCardAnimInstances || !m_ppBoxAnimInstances || !m_ppResolveStateAnimInstances) {
    QFFAIL("Zantic: no memory for the table's props");
    // Some of the three arrays may exist at this point; ReleaseProps frees those and skips the
    // null ones.
    ReleaseProps();
    return;
  }
  // Needed before the first PlaceNode, which hangs the nodes under this screen. The reference is
  // given back in ReleaseProps.
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  InitialiseCards(SeriesIdx);
  InitialiseBoxes();
  InitialiseResolveCards();
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck) {
    m_BoxOpened[Deck] = false;
    m_BoxOpened_InnerFlap[Deck] = false;
    m_pLastAnimInstanceToOpenBox[Deck] = nullptr;
    m_pNonSelectedAnimInstance[Deck] = nullptr;
  }
}

void tZanticAnimControl::InitialiseCards(int32_t SeriesIdx) {
  char Name[NAME_SIZE];
  FormatName(Name, "%s/zantic_anims", ASSET_GROUP);
  // The tree's reference is held for the whole game and dropped in ReleaseProps. The animation
  // list is only borrowed from the tree and is not released separately.
  m_pAnimTree = tQFAnimTree::Find(Name);
  m_pAnimList = m_pAnimTree ? m_pAnimTree->GetAnimList() : nullptr;
  if (!m_pAnimTree) QFFAILF("Zantic: the table's animation tree \"%s\" is missing", Name);
  for (int32_t i = 0; i < NUM_CARD_GROUPS; ++i) {
    m_pCardAnimGroups[i] = m_pAnimTree ? m_pAnimTree->Get(s_ppCardAnimGroupNames[i], true) : nullptr;
    if (m_pAnimTree && !m_pCardAnimGroups[i])
      QFFAILF("Zantic: the card animation \"%s\" is missing", s_ppCardAnimGroupNames[i]);
  }
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    for (int32_t Card = FRONT; Card < NUM_CARDS_PER_DECK; ++Card) {
      tAnimInstance& rInstance = m_ppCardAnimInstances[Deck * CARDS_PER_DECK + Card];
      // Every card begins with the in-box animation of its own deck, so it has a pose before the
      // rules play anything.
      rInstance.Start(CardAnim(static_cast<tDeckType>(Deck), IN_BOX));
      rInstance.m_CardType = static_cast<uint32_t>(Card);
    }

  FormatName(Name, "%s/zantic_card", ASSET_GROUP);
  tQFModel* pCard = tQFModel::Find(Name);
  if (!pCard) QFFAILF("Zantic: the card model \"%s\" is missing", Name);
  // The series index counts from 0 and the picture names from 1: index 0 takes "card_s1". The
  // frame is put on the shared model before PlaceNode makes the references from it.
  if (pCard && FormatName(Name, "%s/card_s%d", ASSET_GROUP, static_cast<int>(SeriesIdx + 1))) {
    tQFBitmap* pFrame = tQFBitmap::Find(Name);
    tQFMaterial* pMaterial = pCard->GetNumLODs() > 0 && pCard->GetNumMeshes(0) > 0 ? pCard->GetMaterial(0, 0) : nullptr;
    tQFMaterial::tEffect* pEffect = pMaterial && pMaterial->GetNumEffects() > 0 ? pMaterial->GetEffect(0) : nullptr;
    if (pFrame && pEffect && pEffect->GetNumMaps() > 0) ReplaceMap(pMaterial, pEffect, 0, pFrame);
    else QFFAILF("Zantic: the card frame \"%s\" cannot go on the card model", Name);
    if (pFrame) pFrame->DecRef();
  }

  tGroupKeeper Keep;
  // The node names below carry no group prefix, unlike the names looked up above, so the asset
  // group is made current for them. Keep restores the former group when the method ends.
  tQFAssetPool::SetGroup(ASSET_GROUP);
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    for (int32_t Card = FRONT; Card < NUM_CARDS_PER_DECK; ++Card) {
      const int32_t i = Deck * CARDS_PER_DECK + Card;
      if (!FormatName(Name, Card == FRONT ? "Deck_%d_Front" : "Deck_%d_Back", static_cast<int>(Deck + 1))) continue;
      PlaceNode(Name, pCard, &m_ppCardAnimInstances[i], true);
      // A second pointer to the reference the instance owns. ReleaseProps only clears it and must
      // not release it as well.
      m_pCardModelRef[i] = m_ppCardAnimInstances[i].m_pModelRef;
    }
  if (pCard) pCard->DecRef();
  m_CardAnimInitialised = true;
}

void tZanticAnimControl::InitialiseBoxes() {
  for (int32_t i = 0; i < NUM_BOX_GROUPS; ++i) {
    m_pBoxAnimGroups[i] = m_pAnimTree ? m_pAnimTree->Get(s_ppBoxAnimGroupNames[i], true) : nullptr;
    if (m_pAnimTree && !m_pBoxAnimGroups[i])
      QFFAILF("Zantic: the box animation \"%s\" is missing", s_ppBoxAnimGroupNames[i]);
  }
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    for (int32_t Part = 0; Part < NUM_PARTS_PER_BOX; ++Part) {
      tAnimInstance& rInstance = m_ppBoxAnimInstances[Deck * NUM_PARTS_PER_BOX + Part];
      rInstance.Start(BoxAnim(static_cast<tDeckType>(Deck), DROP, static_cast<uint32_t>(Part), false));
      // Speed 0 holds the box on the first frame of its drop until PlayBoxAnim starts it with a
      // real speed. IsAnyAnimationPlaying leaves out such boxes for the same reason.
      rInstance.m_Speed = 0.0f;
    }

  tGroupKeeper Keep;
  tQFAssetPool::SetGroup(ASSET_GROUP);
  // The order fixes the part numbers: 0 is the body, 1 the right flap, 2 the left one.
  // TriggerBoxOpenClose and the animation index in BoxAnim rely on it.
  static const char* const PART_SUFFIX[NUM_PARTS_PER_BOX] = {"", "_flap_r", "_flap_l"};
  char Name[NAME_SIZE];
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    for (int32_t Part = 0; Part < NUM_PARTS_PER_BOX; ++Part) {
      if (!FormatName(Name, "deck_0%d%s", static_cast<int>(Deck + 1), PART_SUFFIX[Part])) continue;
      tQFModel* pModel = tQFModel::Find(Name);
      if (!pModel) QFFAILF("Zantic: the box model \"%s\" is missing", Name);
      PlaceNode(Name, pModel, &m_ppBoxAnimInstances[Deck * NUM_PARTS_PER_BOX + Part], false);
      if (pModel && Part == 0) {
        // The body in its team's colour, the picture from the model's own group.
        const tGameSessionTeam::tTeamColour Colour = GetColour(static_cast<tDeckType>(Deck));
        // A deck whose colour is outside the table keeps the pictures its model was loaded with.
        if (Colour >= tGameSessionTeam::Red && Colour < tGameSessionTeam::tTeamColour_Max) {
          tGroupKeeper KeepModelGroup;
          // The picture is looked up by bare name, so the model's group is made current for it.
          // KeepModelGroup brings the asset group back before the next part is placed.
          if (pModel->GetGroup()) tQFAssetPool::SetGroup(pModel->GetGroup());
          tQFBitmap* pBitmap = tQFBitmap::Find(BOX_COLOUR_BITMAPS[Colour]);
          if (!pBitmap) QFFAILF("Zantic: the box picture \"%s\" is missing", BOX_COLOUR_BITMAPS[Colour]);
          for (int32_t Lod = 0; pBitmap && Lod < pModel->GetNumLODs(); ++Lod)
            for (int32_t Mesh = 0; Mesh < pModel->GetNumMeshes(Lod); ++Mesh) {
              tQFMaterial* pMaterial = pModel->GetMaterial(Lod, Mesh);
              for (int32_t e = 0; pMaterial && e < pMaterial->GetNumEffects(); ++e) {
                tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(e);
                for (int32_t Map = 0; pEffect && Map < pEffect->GetNumMaps(); ++Map)
                  ReplaceMap(pMaterial, pEffect, Map, pBitmap);
              }
            }
          if (pBitmap) pBitmap->DecRef();
        }
      }
      if (pModel) pModel->DecRef();
    }
  m_BoxAnimInitialised = true;
}

// Prepares the instances that stand in for resolved cards lying on the pile. They start hidden,
// and Update shows each one when its RESOLVE animation is over. The first deck's in-box animation
// merely gives them a pose, since a pile place belongs to no deck.
void tZanticAnimControl::InitialiseResolveCards() {
  m_NumCardsInResolveState = 0;
  m_NumCardsBeingResolved = 0;
  char Name[NAME_SIZE];
  FormatName(Name, "%s/zantic_card", ASSET_GROUP);
  tQFModel* pCard = tQFModel::Find(Name);
  tGroupKeeper Keep;
  tQFAssetPool::SetGroup(ASSET_GROUP);
  for (int32_t i = 0; i < NUM_RESOLVE_INSTANCES; ++i) {
    tAnimInstance& rInstance = m_ppResolveStateAnimInstances[i];
    rInstance.Start(CardAnim(DECK1, IN_BOX));
    m_ResolveStateOffset[i] = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
    if (!FormatName(Name, "resolve_card_%d", static_cast<int>(i))) continue;
    if (tQFWorldNode_List* pNode = PlaceNode(Name, pCard, &rInstance, true)) pNode->SetHidden(true);
    m_pResolveCardModelRef[i] = rInstance.m_pModelRef;
  }
  if (pCard) pCard->DecRef();
}

// Undoes PlaceNode. The node itself is not deleted, only taken off its parent, so the next game
// can find and attach it again.
void tZanticAnimControl::ReleaseInstance(tAnimInstance* pInstance) {
  if (pInstance->m_pNode) {
    if (tQFWorldNode_Base* pParent = pInstance->m_pNode->GetpParent()) pParent->RemoveChild(pInstance->m_pNode);
    // The node no longer draws the reference that goes with the instance.
    if (pInstance->m_pModelRef) pInstance->m_pNode->SetQFWorldProcessAPI(nullptr, false);
  }
  // Comes last because it clears m_pNode and the model reference, both of which are needed above.
  pInstance->Release();
}

// Ends the game from the inside out: first the props, which use nodes and models of the packages,
// then the packages, and finally the session.
void tZanticAnimControl::Release() {
  tTraceScope Trace(this, "Release");
  ReleaseProps();
  ReleaseAssets();
  if (tGameSession* pSession = tGameSession::Get()) pSession->CloseGameSession();
}

// Returns the control to its state before Initialise while the packages stay loaded. It copes with
// a half-finished Initialise, as every pointer is tested before use.
void tZanticAnimControl::ReleaseProps() {
  if (m_pAnimTree) m_pAnimTree->DecRef();
  m_pAnimTree = nullptr;
  m_pAnimList = nullptr;
  for (tAnimInstance** ppInstances : {&m_ppCardAnimInstances, &m_ppBoxAnimInstances, &m_ppResolveStateAnimInstances}) {
    if (!*ppInstances) continue;
    // The count is found by comparing pointers, which works because each array pointer is set to
    // null once freed. A later array can then not match an earlier one.
    const int32_t Count = *ppInstances == m_ppCardAnimInstances  ? NUM_CARD_INSTANCES
                          : *ppInstances == m_ppBoxAnimInstances ? NUM_BOX_INSTANCES
                                                                 : NUM_RESOLVE_INSTANCES;
    for (int32_t i = 0; i < Count; ++i) ReleaseInstance(&(*ppInstances)[i]);
    delete[] *ppInstances;
    *ppInstances = nullptr;
  }
  for (tQFModel*& rRef : m_pCardModelRef) rRef = nullptr;
  for (tQFModel*& rRef : m_pResolveCardModelRef) rRef = nullptr;
  for (tQFAnimGroup*& rGroup : m_pCardAnimGroups) rGroup = nullptr;
  for (tQFAnimGroup*& rGroup : m_pBoxAnimGroups) rGroup = nullptr;
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck) {
    m_BoxOpened[Deck] = false;
    m_BoxOpened_InnerFlap[Deck] = false;
    m_pLastAnimInstanceToOpenBox[Deck] = nullptr;
    m_pNonSelectedAnimInstance[Deck] = nullptr;
  }
  m_NumCardsInResolveState = 0;
  m_NumCardsBeingResolved = 0;
  if (m_pScreen) m_pScreen->DecRef();
  m_pScreen = nullptr;
  m_CardAnimInitialised = false;
  m_BoxAnimInitialised = false;
}

// --- Playing ---

void tZanticAnimControl::PlayCardAnim(tDeckType Deck, tCardType Card, tCardAnimType Anim) {
  tTraceScope Trace(this, "PlayCardAnim %d %d %d", static_cast<int>(Deck), static_cast<int>(Card), static_cast<int>(Anim));
  // Null means an invalid deck or card, or that no game is set up; the call then does nothing.
  tAnimInstance* pInstance = GetCardInstance(Deck, Card);
  if (!pInstance) return;
  pInstance->Start(CardAnim(Deck, Anim));
  pInstance->m_CardType = static_cast<uint32_t>(Card);
  // Remembers the card that was not chosen, so that PlayReselect and PlayReselectToBox can find it
  // later without being told which one it was.
  if (Anim == NON_SELECT_FRONT || Anim == NON_SELECT_BACK) m_pNonSelectedAnimInstance[Deck] = pInstance;
  if (Anim == RESOLVE) {
    if (m_NumCardsBeingResolved >= NUM_RESOLVE_INSTANCES) {
      // The pile holds 20: a card beyond goes without a pile instance and is not counted.
      QFFAIL("Zantic: more cards resolved in a round than the pile holds");
      pInstance->m_bTakesPilePlace = false;
    } else {
      pInstance->m_bTakesPilePlace = true;
      const uint32_t n = m_NumCardsBeingResolved;
      tAnimInstance& rPile = m_ppResolveStateAnimInstances[n];
      // The pile card copies the played card's animation, flag and frame, so both reach the end in
      // step. It stays hidden meanwhile, and Update swaps the two when the flight ends.
      rPile.Start(pInstance->m_pAnim);
      rPile.m_AnimFlag = pInstance->m_AnimFlag;
      rPile.m_fFrame = pInstance->m_fFrame;
      rPile.m_CardType = pInstance->m_CardType;
      if (rPile.m_pNode) rPile.m_pNode->SetHidden(true);
      // Each card lies a little higher than the one before: the step is one over the frame count.
      // For the fourth card (n = 3) and 30 frames the offset is 3 / 30 = 0.1. The played card gets
      // the same offset, so the pile card appears where it landed.
      m_ResolveStateOffset[n] = qfvector(0.0f, 0.0f, static_cast<float>(n) / FrameCount(pInstance->m_pAnim), 0.0f);
      rPile.m_pOffSet = &m_ResolveStateOffset[n];
      pInstance->m_pOffSet = &m_ResolveStateOffset[n];
      ++m_NumCardsBeingResolved;
    }
  }
  // In these animations the card passes through the box, so the outer flap opens with it. The card
  // is noted as the one to wait for, and Update closes the box once it has finished.
  if (Anim == SELECT_FRONT || Anim == SELECT_BACK || Anim == RESOLVE_TO_BOX || Anim == REVEAL_FROM_BOX ||
      Anim == NON_SELECT_TO_BOX) {
    TriggerBoxOpenClose(Deck, OPEN, false);
    m_BoxOpened[Deck] = true;
    m_BoxOpened_InnerFlap[Deck] = false;
    m_pLastAnimInstanceToOpenBox[Deck] = pInstance;
  }
}

void tZanticAnimControl::PlayReselect(tDeckType Deck, bool Winner) {
  tTraceScope Trace(this, "PlayReselect %d %d", static_cast<int>(Deck), Winner ? 1 : 0);
  if (Deck < DECK1 || Deck >= NUM_DECKS || !m_ppCardAnimInstances) return;
  tAnimInstance* pInstance = m_pNonSelectedAnimInstance[Deck];
  if (!pInstance) {
    QFFAIL("Zantic: a reselect without a card that was not chosen");
    return;
  }
  // Started before the swap below, so the running animation moves along with the rest of the
  // card's state.
  pInstance->Start(CardAnim(Deck, Winner ? REVEAL_FROM_RESELECT : RESELECT));
  if (pInstance->m_CardType == BACK) {
    // The former back card becomes the deck's top card on the table.
    tAnimInstance& rFront = m_ppCardAnimInstances[Deck * CARDS_PER_DECK + FRONT];
    tAnimInstance& rBack = m_ppCardAnimInstances[Deck * CARDS_PER_DECK + BACK];
    // The contents change places, not the array slots, because GetCardInstance finds a card by its
    // index. The owned buffers are swapped as pointers, so each still has exactly one owner.
    std::swap(rFront.m_pNode, rBack.m_pNode);
    std::swap(rFront.m_pAnim, rBack.m_pAnim);
    std::swap(rFront.m_pSkeleton, rBack.m_pSkeleton);
    std::swap(rFront.m_pInternalStack, rBack.m_pInternalStack);
    std::swap(rFront.m_pOffSet, rBack.m_pOffSet);
    std::swap(rFront.m_pDF, rBack.m_pDF);
    std::swap(rFront.m_AnimFlag, rBack.m_AnimFlag);
    std::swap(rFront.m_fFrame, rBack.m_fFrame);
    std::swap(rFront.m_Speed, rBack.m_Speed);
    std::swap(rFront.m_pModelRef, rBack.m_pModelRef);
    // The card type names the slot, not the prop, so it is set again after the swap.
    rFront.m_CardType = FRONT;
    rBack.m_CardType = BACK;
    // The records follow the props they name.
    for (int32_t d = DECK1; d < NUM_DECKS; ++d)
      if (m_pLastAnimInstanceToOpenBox[d] == &rFront)
        m_pLastAnimInstanceToOpenBox[d] = &rBack;
      else if (m_pLastAnimInstanceToOpenBox[d] == &rBack)
        m_pLastAnimInstanceToOpenBox[d] = &rFront;
  }
  // The record is used up: another PlayReselect needs a new NON_SELECT animation first.
  m_pNonSelectedAnimInstance[Deck] = nullptr;
}

void tZanticAnimControl::PlayReselectToBox(tDeckType Deck) {
  tTraceScope Trace(this, "PlayReselectToBox %d", static_cast<int>(Deck));
  if (Deck < DECK1 || Deck >= NUM_DECKS) return;
  tAnimInstance* pInstance = m_pNonSelectedAnimInstance[Deck];
  if (!pInstance || !m_ppCardAnimInstances) return;
  // The card at the instance's place on the table; the record stays.
  const tCardType Card = pInstance == &m_ppCardAnimInstances[Deck * CARDS_PER_DECK + BACK] ? BACK : FRONT;
  // NON_SELECT_TO_BOX does not touch the record of the card not chosen, so a PlayReselect can
  // still follow. PlayCardAnim also opens the box for it.
  PlayCardAnim(Deck, Card, NON_SELECT_TO_BOX);
}

// Sends the whole pile into one deck's box. Every pile card plays that deck's animation, whichever
// deck it came from, and the inner flap opens for them.
void tZanticAnimControl::PlayResolveToBox(tDeckType Deck) {
  tTraceScope Trace(this, "PlayResolveToBox %d", static_cast<int>(Deck));
  if (Deck < DECK1 || Deck >= NUM_DECKS || !m_ppResolveStateAnimInstances) return;
  tQFAnim* pAnim = CardAnim(Deck, RESOLVE_TO_BOX);
  const float F = FrameCount(pAnim);
  const uint32_t c = m_NumCardsBeingResolved <= NUM_RESOLVE_INSTANCES ? m_NumCardsBeingResolved : NUM_RESOLVE_INSTANCES;
  for (uint32_t n = 0; n < c; ++n) {
    tAnimInstance& rPile = m_ppResolveStateAnimInstances[n];
    rPile.Start(pAnim);
    // Lowers the pile by its full height while keeping the spacing. With 4 cards and 20 frames in
    // both animations, the offsets 0, 0.05, 0.1 and 0.15 become -0.2, -0.15, -0.1 and -0.05.
    m_ResolveStateOffset[n].Z -= static_cast<float>(c) / F;
  }
  TriggerBoxOpenClose(Deck, OPEN, true);
  m_BoxOpened[Deck] = true;
  m_BoxOpened_InnerFlap[Deck] = true;
  // The box waits for the top card of the pile. With an empty pile there is nothing to wait for,
  // and the null record makes the next Update close it.
  m_pLastAnimInstanceToOpenBox[Deck] = c > 0 ? &m_ppResolveStateAnimInstances[c - 1] : nullptr;
  // The next round fills the pile from place 0 again. The count of cards lying on the pile is
  // separate and falls in Update as each card arrives in the box.
  m_NumCardsBeingResolved = 0;
}

void tZanticAnimControl::TriggerBoxOpenClose(tDeckType Deck, tBoxAnimType BoxAnimType, bool InnerFlaps) {
  if (Deck < DECK1 || Deck >= NUM_DECKS) return;
  // Closing must move the flap that was opened, so the caller's choice is replaced by the recorded
  // one. That is why Update can pass false for either flap.
  if (BoxAnimType == CLOSE) InnerFlaps = m_BoxOpened_InnerFlap[Deck];
  // The inner flap is the right one on DECK1 and DECK3, the left one on DECK2 and DECK4.
  const bool bRightInner = Deck == DECK1 || Deck == DECK3;
  // On the first box the inner flap gives true == true, part 1 (right), and the outer one part 2
  // (left). On the second box bRightInner is false, so the inner flap is part 2 and the outer one
  // part 1.
  const uint32_t Part = (InnerFlaps == bRightInner) ? 1u : 2u;
  PlayBoxAnim(Deck, BoxAnimType, Part, InnerFlaps, 1.0f);
  if (BoxAnimType == CLOSE) {
    m_BoxOpened[Deck] = false;
    m_pLastAnimInstanceToOpenBox[Deck] = nullptr;
  }
}

// AnimIndex has two uses here: it names the box part that moves and, for kinds up to SELECTED, the
// animation inside the group. If the animation is missing, Start receives null and the part stays
// where it is.
void tZanticAnimControl::PlayBoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps,
                                     float Speed) {
  tTraceScope Trace(this, "PlayBoxAnim %d %d %u %d %.3f", static_cast<int>(Deck), static_cast<int>(Anim),
                    static_cast<unsigned>(AnimIndex), InnerFlaps ? 1 : 0, static_cast<double>(Speed));
  tAnimInstance* pInstance = GetBoxInstance(Deck, static_cast<int32_t>(AnimIndex));
  if (!pInstance) return;
  tQFAnim* pAnim = BoxAnim(Deck, Anim, AnimIndex, InnerFlaps);
  if (!pAnim) QFFAILF("Zantic: box %d has no animation %d", static_cast<int>(Deck + 1), static_cast<int>(Anim));
  pInstance->Start(pAnim);
  // Start does not touch the speed, so a part held at 0 since InitialiseBoxes begins to move only
  // through this line.
  pInstance->m_Speed = Speed;
  // At the end of a game the deck's two cards disappear with the box animation. SetDeckVisible or
  // the next Initialise shows them again.
  if (Anim == GAME_OVER || Anim == GAME_WIN)
    for (int32_t Card = FRONT; Card < NUM_CARDS_PER_DECK; ++Card)
      if (tAnimInstance* pCard = GetCardInstance(Deck, static_cast<tCardType>(Card)))
        if (pCard->m_pNode) pCard->m_pNode->SetHidden(true);
}

void tZanticAnimControl::PlayCelebrationCamAnim(uint32_t NumPlayers) {
  tTraceScope Trace(this, "PlayCelebrationCamAnim %u", static_cast<unsigned>(NumPlayers));
  // One or two players get the single-player camera move, three or more the four-player one.
  const char* pGroupName =
      NumPlayers < 3 ? "camera_celebration single_player" : "camera_celebration four_player";
  tQFAnimGroup* pGroup = m_pAnimTree ? m_pAnimTree->Get(pGroupName, true) : nullptr;
  tQFAnim* pAnim = pGroup && pGroup->NumAnims() > 0 ? pGroup->GetAnim(0) : nullptr;
  if (!pAnim) {
    QFFAILF("Zantic: the camera animation \"%s\" is missing", pGroupName);
    return;
  }
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetCameraAnimation(pAnim, false);
}

// --- Every frame ---

bool tZanticAnimControl::IsAnyDecksAnim(const tQFAnim* pAnim, tCardAnimType Anim) const {
  // Without this test a null animation would match any deck whose animation is missing, since
  // CardAnim returns null for it.
  if (!pAnim) return false;
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    if (CardAnim(static_cast<tDeckType>(Deck), Anim) == pAnim) return true;
  return false;
}

// Advances all props by one frame. Boxes are checked first, using the completion state left by the
// previous call, so a flap told to close here already moves in the same call. The cards come
// before the pile, so a resolved card is counted before its pile card is shown.
void tZanticAnimControl::Update() {
  tTraceScope Trace(this, "Update");
  if (!m_ppCardAnimInstances || !m_ppBoxAnimInstances || !m_ppResolveStateAnimInstances) return;
  const float Elapsed = g_fFrameTime;
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    if (m_BoxOpened[Deck] && (!m_pLastAnimInstanceToOpenBox[Deck] || m_pLastAnimInstanceToOpenBox[Deck]->IsComplete()))
      TriggerBoxOpenClose(static_cast<tDeckType>(Deck), CLOSE, false);

  for (int32_t i = 0; i < NUM_CARD_INSTANCES; ++i) {
    tAnimInstance& rCard = m_ppCardAnimInstances[i];
    rCard.Update(Elapsed);
    const tDeckType Deck = static_cast<tDeckType>(i / CARDS_PER_DECK);
    if (rCard.m_pAnim && rCard.m_pAnim == CardAnim(Deck, RESOLVE) && rCard.IsComplete()) {
      // The resolved card returns to its box and drops the pile offset, while its pile instance
      // takes over on the table. A card that found no room on the pile is not counted.
      rCard.Start(CardAnim(Deck, IN_BOX));
      rCard.m_pOffSet = nullptr;
      if (rCard.m_bTakesPilePlace) ++m_NumCardsInResolveState;
      rCard.m_bTakesPilePlace = false;
    }
  }
  for (int32_t i = 0; i < NUM_BOX_INSTANCES; ++i) m_ppBoxAnimInstances[i].Update(Elapsed);
  for (int32_t i = 0; i < NUM_RESOLVE_INSTANCES; ++i) {
    tAnimInstance& rPile = m_ppResolveStateAnimInstances[i];
    rPile.Update(Elapsed);
    // The offset doubles as a marker: clearing it keeps this branch from running again for the
    // same card, which would lower the count twice.
    if (rPile.IsComplete() && rPile.m_pOffSet && IsAnyDecksAnim(rPile.m_pAnim, RESOLVE_TO_BOX)) {
      rPile.m_pOffSet = nullptr;
      if (rPile.m_pNode) rPile.m_pNode->SetHidden(true);
      if (m_NumCardsInResolveState > 0) --m_NumCardsInResolveState;
    } else if (rPile.IsComplete() && rPile.m_pNode && rPile.m_pNode->GetHidden() &&
               IsAnyDecksAnim(rPile.m_pAnim, RESOLVE)) {
      rPile.m_pNode->SetHidden(false);
    }
  }
}

// Tells the rules whether to wait. False is also the answer when no game is set up.
bool tZanticAnimControl::IsAnyAnimationPlaying() {
  if (!m_ppCardAnimInstances || !m_ppBoxAnimInstances || !m_ppResolveStateAnimInstances) return false;
  for (int32_t i = 0; i < NUM_CARD_INSTANCES; ++i)
    if (!m_ppCardAnimInstances[i].IsComplete()) return true;
  // A box at speed 0 never reaches the end of its animation, so counting it would keep the answer
  // true for as long as it is held.
  for (int32_t i = 0; i < NUM_BOX_INSTANCES; ++i)
    if (m_ppBoxAnimInstances[i].m_Speed != 0.0f && !m_ppBoxAnimInstances[i].IsComplete()) return true;
  for (int32_t i = 0; i < NUM_RESOLVE_INSTANCES; ++i)
    if (!m_ppResolveStateAnimInstances[i].IsComplete()) return true;
  for (int32_t Deck = DECK1; Deck < NUM_DECKS; ++Deck)
    if (m_pNonSelectedAnimInstance[Deck] && !m_pNonSelectedAnimInstance[Deck]->IsComplete()) return true;
  return false;
}

// Counts cards that have landed on the pile. A card still flying there is not included, though it
// already holds a place in m_NumCardsBeingResolved.
uint32_t tZanticAnimControl::GetNumCardsInResolvedState() { return m_NumCardsInResolveState; }

// --- Queries ---

tZanticAnimControl::tAnimInstance* tZanticAnimControl::GetCardInstance(tDeckType Deck, tCardType Card) {
  if (!m_ppCardAnimInstances || Deck < DECK1 || Deck >= NUM_DECKS || Card < FRONT || Card >= NUM_CARDS_PER_DECK)
    return nullptr;
  // Points into an array that ReleaseProps deletes, so the result must not be kept across games.
  // PlayReselect may also move another prop into the slot.
  return &m_ppCardAnimInstances[Deck * CARDS_PER_DECK + Card];
}

tZanticAnimControl::tAnimInstance* tZanticAnimControl::GetBoxInstance(tDeckType Deck, int32_t Part) {
  if (!m_ppBoxAnimInstances || Deck < DECK1 || Deck >= NUM_DECKS || Part < 0 || Part >= NUM_PARTS_PER_BOX)
    return nullptr;
  return &m_ppBoxAnimInstances[Deck * NUM_PARTS_PER_BOX + Part];
}

tZanticAnimControl::tAnimInstance* tZanticAnimControl::GetResolveInstance(uint32_t Index) {
  if (!m_ppResolveStateAnimInstances || Index >= NUM_RESOLVE_INSTANCES) return nullptr;
  return &m_ppResolveStateAnimInstances[Index];
}

// Gives the matrix stored on the node itself, which lies under its parent's, whereas GetBoxStack
// returns the world matrix. A hidden card gives null. The matrix belongs to the node.
msmatrix* tZanticAnimControl::GetStack(tDeckType Deck, tCardType Card) {
  tAnimInstance* pInstance = GetCardInstance(Deck, Card);
  if (!pInstance || !pInstance->m_pNode || pInstance->m_pNode->GetHidden()) return nullptr;
  return pInstance->m_pNode->GetLocator().GetMatrix();
}

msmatrix* tZanticAnimControl::GetBoxStack(tDeckType Deck) {
  tAnimInstance* pInstance = GetBoxInstance(Deck, 0);
  if (!pInstance || !pInstance->m_pNode) return nullptr;
  return pInstance->m_pNode->GetWorldMatrix();
}

msmatrix* tZanticAnimControl::GetStack_ResolveState(uint32_t Index) {
  // Only places below the number of landed cards are valid; with 3 cards on the pile these are 0,
  // 1 and 2.
  if (Index >= m_NumCardsInResolveState || Index >= NUM_RESOLVE_INSTANCES) {
    QFFAILF("Zantic: no card %u on the pile", static_cast<unsigned>(Index));
    return nullptr;
  }
  tAnimInstance* pInstance = GetResolveInstance(Index);
  if (!pInstance || !pInstance->m_pNode) return nullptr;
  return pInstance->m_pNode->GetLocator().GetMatrix();
}

// Switches the box with both flaps and the deck's two cards together. An invalid deck changes
// nothing, as the lookups return null. Pile cards are not affected.
void tZanticAnimControl::SetDeckVisible(tDeckType Deck, bool Visible) {
  tTraceScope Trace(this, "SetDeckVisible %d %d", static_cast<int>(Deck), Visible ? 1 : 0);
  for (int32_t Part = 0; Part < NUM_PARTS_PER_BOX; ++Part)
    if (tAnimInstance* pInstance = GetBoxInstance(Deck, Part))
      if (pInstance->m_pNode) pInstance->m_pNode->SetHidden(!Visible);
  for (int32_t Card = FRONT; Card < NUM_CARDS_PER_DECK; ++Card)
    if (tAnimInstance* pInstance = GetCardInstance(Deck, static_cast<tCardType>(Card)))
      if (pInstance->m_pNode) pInstance->m_pNode->SetHidden(!Visible);
}

// Covers the front and back cards of all decks; boxes and pile cards keep their state.
void tZanticAnimControl::SetAllCardsHidden(bool Hidden) {
  tTraceScope Trace(this, "SetAllCardsHidden %d", Hidden ? 1 : 0);
  if (!m_ppCardAnimInstances) return;
  for (int32_t i = 0; i < NUM_CARD_INSTANCES; ++i)
    if (m_ppCardAnimInstances[i].m_pNode) m_ppCardAnimInstances[i].m_pNode->SetHidden(Hidden);
}
