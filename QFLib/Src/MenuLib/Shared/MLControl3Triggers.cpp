// The 3D control's animation triggers: which animation group plays when,
// through the two controllers the game's factory makes, and the reports of
// finished animations and keyed events to the control's select function.
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "MenuLib/MLAnimControlBase.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFLocator.h"
#include "QFWorld/QFWorld.h"

const char* const tMLControl3::tTrigger::TriggerNames[] = {"Norm", "Over", "Clic", "Disa", "Chec", "On", nullptr};
const int32_t tMLControl3::tTrigger::TriggerBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40, -1};

namespace {

// The speed and mode every trigger plays at (the controller reads them).
constexpr float ANIM_SPEED = 30.0f;
constexpr uint32_t ANIM_MODE = 4;
constexpr uint8_t FULLY_SHOWN = 255;

}  // namespace

// ---------------------------------------------------------------------------
// The trigger record
// ---------------------------------------------------------------------------
tMLControl3::tTrigger::tTrigger()
    : m_pAnimGroups(nullptr),
      m_nAnimIndex(0),
#if ORBIAN_RELEASE_BUILD
      m_NumAnims(0),
#endif
      m_pAnimTrees(nullptr),
      m_pDS(nullptr),
      m_pVariable(nullptr),
      m_BlendDuration(500.0f),
      m_Flags(FLAG_EMPTY | (static_cast<uint32_t>(tMLAnimControlBase::BLEND_CONTINUOUS_SMOOTH) << BLEND_SHIFT)),
      m_StartFrame(0.0f),
      m_SelectFnParam(0) {}

void tMLControl3::tTrigger::SetStates(uint32_t States) {
  m_Flags = (m_Flags & ~(STATES_MASK << STATES_SHIFT)) | ((States & STATES_MASK) << STATES_SHIFT);
}

void tMLControl3::tTrigger::SetStates(const char* pText) {
  uint32_t States = 0;
  for (const char* p = pText ? pText : ""; *p;) {
    const char* pEnd = std::strchr(p, ',');
    const size_t Length = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
    char Item[MAX_STATE_ITEM + 1];
    const size_t Kept = Length < MAX_STATE_ITEM ? Length : MAX_STATE_ITEM;
    std::memcpy(Item, p, Kept);
    Item[Kept] = 0;
    if (Kept > 0) {
      bool Matched = false;
      for (int32_t i = 0; TriggerBits[i] != -1; ++i)
        if (strcasecmp(Item, TriggerNames[i]) == 0) {
          States |= static_cast<uint32_t>(TriggerBits[i]);
          Matched = true;
        }
      if (!Matched) QFFAILF("7;Failed to decode '%s' as part of a state '%s'", Item, pText);
    }
    p += Length;
    if (*p == ',') ++p;
  }
  SetStates(States);
}

void tMLControl3::tTrigger::SetVariable(const char* pName) {
  if (m_pDS) m_pDS->DecRef();
  m_pDS = nullptr;
  m_pVariable = nullptr;
  if (!pName) return;
  const char* pOperand = pName;
  SetLogic(tMenuLib::ParseLogic(&pOperand));
  if (!tMLBaseControl::FindVar(pOperand, &m_pDS, &m_pVariable)) {
    m_pDS = nullptr;
    m_pVariable = nullptr;
  }
}

int32_t tMLControl3::tTrigger::GetSelectFnParam(tMLBaseControl* pCtrl) const {
  if (m_Flags & FLAG_OVERRIDE_PARAM) return m_SelectFnParam;
  return pCtrl ? pCtrl->GetSelectFnParam() : 0;
}

void tMLControl3::tTrigger::SetBlendType(uint32_t Type) {
  m_Flags = (m_Flags & ~(BLEND_MASK << BLEND_SHIFT)) | ((Type & BLEND_MASK) << BLEND_SHIFT);
}

void tMLControl3::tTrigger::LookUpAnim(tMLControl3* pCtrl3, const char* pAnimPath) {
  if (m_pAnimTrees) m_pAnimTrees->DecRef();
  m_pAnimTrees = nullptr;
  m_pAnimGroups = nullptr;
  if (!pAnimPath || !*pAnimPath) return;
  const char* pColon = std::strchr(pAnimPath, ':');
  if (!pColon) {
    QFFAILF("7;Animation path '%s' has no ':' between tree and group", pAnimPath);
    return;
  }
  // A tree name or group path beyond the path limit names nothing.
  const size_t TreeLength = static_cast<size_t>(pColon - pAnimPath);
  if (TreeLength > static_cast<size_t>(MAX_PATH) || std::strlen(pColon + 1) > static_cast<size_t>(MAX_PATH)) return;
  char TreeName[MAX_PATH + 1];
  std::memcpy(TreeName, pAnimPath, TreeLength);
  TreeName[TreeLength] = 0;

  tQFAssetGroup* pSaved = tQFAssetPool::GetCurrentGroup();
  if (pCtrl3 && pCtrl3->GetGroup()) tQFAssetPool::SetGroup(pCtrl3->GetGroup());
  tQFAnimTree* pTree = static_cast<tQFAnimTree*>(tQFAssetPool::Find(TreeName, tQFAnimTree::TypeID, false));
  if (!pTree) {
    QFFAILF("7;Failed to find animation tree '%s'", TreeName);
  } else {
    tQFAnimGroup* pGroup = pTree->Get(pColon + 1, false);
    if (!pGroup) QFFAILF("7;Failed to find animation group '%s' in tree '%s'", pColon + 1, TreeName);
    bool Kept = false;
    if (pGroup) {
      const int32_t Count = pGroup->NumAnims();
      if (Count > 0) {
        const int32_t Index = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)));
        if (pGroup->GetAnim(Index)) {
          m_pAnimGroups = pGroup;
          m_pAnimTrees = pTree;
          m_nAnimIndex = Index;
#if ORBIAN_RELEASE_BUILD
          m_NumAnims = Count;
#endif
          Kept = true;
        }
      }
    }
    if (!Kept) pTree->DecRef();
  }
  if (pSaved) tQFAssetPool::SetGroup(pSaved);
}

bool tMLControl3::tTrigger::TestTrigger(tMLControl3* pCtrl) {
  if (!m_pAnimGroups || !pCtrl) return false;
  if (m_pVariable && m_pDS && !pCtrl->GetBoolVal(m_pVariable, m_pDS, GetLogic(), GetSelectFnParam(pCtrl)))
    return false;
  const uint32_t States = GetStates();
  const uint32_t Render = static_cast<uint32_t>(pCtrl->GetRenderState());
  if (!(States & STATE_ON) && pCtrl->GetTransition() != FULLY_SHOWN) return false;
  if ((States & STATE_CHEC) && !(Render & 4)) return false;
  if ((States & STATE_UNCHECKED) && (Render & 4)) return false;
  switch (Render & 3) {
    case NORMAL:
      return (States & STATE_NORM) != 0;
    case OVER:
      return (States & STATE_OVER) != 0;
    case CLICKED:
      return (States & STATE_CLIC) != 0;
    default:
      return (States & STATE_DISA) != 0;
  }
}

// ---------------------------------------------------------------------------
// The control's triggers
// ---------------------------------------------------------------------------
tMLControl3::tTrigger* tMLControl3::AddTrigger(const char* pAnim, const char*) {
  int32_t Index = -1;
  for (int32_t i = 0; i < m_NumTriggers; ++i)
    if (m_Triggers[i].GetEmpty()) {
      Index = i;
      break;
    }
  const bool Next = Index < 0;
  if (Next) Index = m_NumTriggers;
  if (Index >= MAX_TRIGGERS) {
    QFFAILF("7;Trigger overflow - trigger not added");
    return nullptr;
  }
  if (Next) ++m_NumTriggers;
  tTrigger& rTrigger = m_Triggers[Index];
  rTrigger.LookUpAnim(this, pAnim);
  rTrigger.SetEmpty(false);
  return &rTrigger;
}

void tMLControl3::ReleaseAnims() {
  for (int32_t i = 0; i < m_NumTriggers; ++i) m_Triggers[i].LookUpAnim(this, nullptr);
}

#if ORBIAN_RELEASE_BUILD
void tMLControl3::ClearAnimations() {
  if (m_pAnimCtrl_Container) m_pAnimCtrl_Container->ClearBlendQueue();
  if (m_pAnimCtrl_Models) m_pAnimCtrl_Models->ClearBlendQueue();
}

// Defined beside the 3D control's animation code, which it drives.
void tMLBaseControl::ClearControl3Animations() {
  for (tMLBaseControl* pChild = m_pChild; pChild; pChild = pChild->m_pNext) {
    if (tMLControl3* p3D = tMLControl3::Cast(pChild)) p3D->ClearAnimations();
    pChild->ClearControl3Animations();
  }
}
#endif

void tMLControl3::CopyTriggers(tMLControl3* pFrom) {
  if (!pFrom || pFrom == this) return;
  ReleaseAnims();
  for (tTrigger& rTrigger : m_Triggers)
    if (rTrigger.m_pDS) rTrigger.m_pDS->DecRef();
#if ORBIAN_RELEASE_BUILD
  bool ContainerAnimated = false;
#endif
  for (int32_t i = 0; i < MAX_TRIGGERS; ++i) {
    tTrigger& rTrigger = m_Triggers[i];
    rTrigger = pFrom->m_Triggers[i];
    // Every tree and data source a copy points at is one reference of its
    // own, given back once by this control.
    if (rTrigger.m_pAnimTrees) rTrigger.m_pAnimTrees->IncRef();
    if (rTrigger.m_pDS) rTrigger.m_pDS->IncRef();
#if ORBIAN_RELEASE_BUILD
    if (!rTrigger.GetEmpty() && rTrigger.m_pAnimTrees && !rTrigger.GetAnimateModels()) ContainerAnimated = true;
#endif
  }
  m_NumTriggers = pFrom->m_NumTriggers;
  // Trees of slots past the count are no longer held.
  for (int32_t i = m_NumTriggers; i < MAX_TRIGGERS; ++i) m_Triggers[i].LookUpAnim(this, nullptr);
#if ORBIAN_RELEASE_BUILD
  if (ContainerAnimated && m_pAnimNode) {
    tQFLocator& rLocator = m_pAnimNode->GetLocator();
    rLocator.SetNoEulerAngles();
    rLocator.SetNoPosition();
    rLocator.SetNoScale();
  }
#endif
}

tMLAnimControlBase* tMLControl3::ControllerOf(const tTrigger& rTrigger) const {
  return rTrigger.GetAnimateModels() ? m_pAnimCtrl_Models : m_pAnimCtrl_Container;
}

tQFWorldNode_List* tMLControl3::RootNodeOf(const tTrigger& rTrigger) const {
  return rTrigger.GetAnimateModels() ? m_pAnimNode : m_pWorldNode;
}

void tMLControl3::PlayAnim(int32_t Index) {
  if (Index < 0 || Index >= m_NumTriggers) {
    QFFAILF("7;Trigger %d out of range (%d triggers)", Index, m_NumTriggers);
    return;
  }
  tTrigger& rTrigger = m_Triggers[Index];
  tMLAnimControlBase* pCtrl = ControllerOf(rTrigger);
  if (pCtrl && rTrigger.m_pAnimGroups) {
    tQFAnimGroup* pGroup = rTrigger.m_pAnimGroups;
    tQFAnim* pAnim = pGroup->GetAnim(rTrigger.m_nAnimIndex);
    if (!pAnim) QFFAILF("7;anim group should allways contain an animation");
    const int32_t Count = pGroup->NumAnims();
    if (pAnim && Count != 1 && !pCtrl->IsAnimInQueue(pAnim) && Count > 0) {
      rTrigger.m_nAnimIndex = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)));
      pAnim = pGroup->GetAnim(rTrigger.m_nAnimIndex);
    }
    if (pAnim) {
      const bool IsContainer = !rTrigger.GetAnimateModels();
      const auto Blend = static_cast<tMLAnimControlBase::tBlendFlags>(rTrigger.GetBlendType());
#if ORBIAN_RELEASE_BUILD
      pCtrl->SetAnim(pAnim, RootNodeOf(rTrigger), IsContainer, rTrigger.GetStartFrame(), Blend,
                     rTrigger.GetBlendDuration(), Count, pGroup, ANIM_SPEED, ANIM_MODE);
#else
      pCtrl->SetAnim(pAnim, RootNodeOf(rTrigger), IsContainer, rTrigger.GetStartFrame(), Blend,
                     rTrigger.GetBlendDuration(), ANIM_SPEED, ANIM_MODE);
#endif
    }
  }
  m_CurrentAnimType = Index;
}

void tMLControl3::Animate(float fTimeStepMS) {
  bool ContainerTouched = false;
  bool ModelsTouched = false;
  for (int32_t i = 0; i < m_NumTriggers; ++i) {
    tTrigger& rTrigger = m_Triggers[i];
    if (!rTrigger.TestTrigger(this)) continue;
    if (rTrigger.GetStates() & tTrigger::STATE_ON) {
      const uint8_t t = GetTransition();
      tMLAnimControlBase* pCtrl = ControllerOf(rTrigger);
      if (t < FULLY_SHOWN && rTrigger.m_pAnimGroups && pCtrl) {
        tQFAnim* pAnim = rTrigger.m_pAnimGroups->GetAnim(rTrigger.m_nAnimIndex);
        if (!pAnim) {
          QFFAILF("7;anim group should allways contain an animation");
        } else {
          if (!pCtrl->IsInitialised())
            pCtrl->InitialiseAnimation(pAnim, RootNodeOf(rTrigger), !rTrigger.GetAnimateModels());
          pCtrl->SetTransitionFrame(pAnim, t);
        }
      }
    } else {
      PlayAnim(i);
    }
    (rTrigger.GetAnimateModels() ? ModelsTouched : ContainerTouched) = true;
  }
  (void)ModelsTouched;
  if (m_pAnimCtrl_Container && !ContainerTouched && m_pAnimCtrl_Container->IsInitialised())
    m_pAnimCtrl_Container->SetUnityAnimation(true);

  uintptr_t Mask = 0;
  if (m_pAnimCtrl_Container) {
    m_pAnimCtrl_Container->Animate(m_pWorldNode, fTimeStepMS);
    if (m_pAnimCtrl_Container->IsComplete()) Mask |= 1;
  }
  if (m_pAnimCtrl_Models) {
    m_pAnimCtrl_Models->Animate(m_pWorldNode, fTimeStepMS);
    if (m_pAnimCtrl_Models->IsComplete()) Mask |= 2;
  }
  // The select function reads the mask from its control argument.
  if (Mask) CallSelectFn(m_CurrentAnimType, reinterpret_cast<tMLBaseControl*>(Mask), ACTION_ANIMCOMPLETE);

  for (int32_t i = 0; i < m_NumTriggers; ++i) {
    const tTrigger& rTrigger = m_Triggers[i];
    tMLAnimControlBase* pCtrl = ControllerOf(rTrigger);
    if (!rTrigger.m_pAnimGroups || !pCtrl) continue;
    const tQFAnim* pAnim = rTrigger.m_pAnimGroups->GetAnim(rTrigger.m_nAnimIndex);
    if (!pAnim) continue;
    const int32_t Tracks = pAnim->GetNumEventTracks();
    for (int32_t e = 0; e < Tracks; ++e) {
      const int32_t Value = pCtrl->GetEventTriggered(e);
      if (Value == -1) continue;
      const tQFAnimEventTrack* pTrack = pAnim->GetEventTrack(e);
      s_EventInfo.m_TriggerIndex = i;
      s_EventInfo.m_EventIndex = Value;
      s_EventInfo.m_pEventTrackName = pTrack ? pTrack->GetName() : nullptr;
      CallSelectFn(m_CurrentAnimType, reinterpret_cast<tMLBaseControl*>(&s_EventInfo), ACTION_ANIMEVENTTRIGGER);
    }
  }
}
