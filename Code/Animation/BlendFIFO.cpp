// The first-in-first-out blend node.
#include "Animation/AnimUtil.h"
#include "Animation/BlendTree.h"
#include "QFDebug/QFDebug.h"

tBlendFIFO::tBlendFIFO(const char* pDescrip, tMode Mode) : m_Mode(Mode) { SetDescrip(pDescrip); }

tBlendFIFO::~tBlendFIFO() {}

void tBlendFIFO::AddChild(tBlendNode* pNode, int32_t BlendTimeMS, uint32_t BlendType) {
  if (!pNode) {
    tBlendFunc::AddChild(pNode, BlendTimeMS, BlendType);
    return;
  }
  if (m_NumChildren >= MAX_CHILDREN) {
    QFFAIL("Added too many nodes to FIFO, removing oldest");
    RemoveOldest(1);
  }
  // Blend times come from description files: a negative one blends at once,
  // so that no blend value or weight runs below 0.
  float Duration = BlendTimeMS > 0 ? static_cast<float>(BlendTimeMS) : 0.0f;
  m_Blend[m_NumChildren] = tBlend(Duration, BlendType, 0.0f, 0.0f);
  pNode->SetBlendWeight(0.0f);
  if (m_Mode == tMode_Queue && m_NumChildren > 0) pNode->SetPause(true);
  tBlendFunc::AddChild(pNode, BlendTimeMS, BlendType);
}

void tBlendFIFO::AdvanceBlend(tBlend& rBlend, float TimeStepMS) {
  rBlend.m_Time += rBlend.m_Time == 0.0f ? TimeStepMS * 0.5f : TimeStepMS;
  rBlend.m_Value = rBlend.m_Duration != 0.0f ? rBlend.m_Time / rBlend.m_Duration : 1.0f;
}

void tBlendFIFO::QueueSteps(float TimeStepMS, float* pSteps) {
  if (m_NumChildren <= 1) {
    m_Blend[0].m_Value = 1.0f;
    return;
  }
  QFASSERT(m_pChildren[0]->IsAnimation(), "8;Queue mode only supports animations in the FIFO");
  if (!m_pChildren[0]->IsAnimation()) {
    // Goes on as with one child: no successor starts.
    m_Blend[0].m_Value = 1.0f;
    return;
  }
  const tBlendAnim* pCurrent = static_cast<const tBlendAnim*>(m_pChildren[0]);
  float r = pCurrent->TimeRemainingMS() - TimeStepMS - m_Blend[1].m_Duration;
  if (r > 0.0f) {
    m_Blend[0].m_Value = 1.0f;
    return;
  }
  bool bFirstStep = m_Blend[1].m_Time == 0.0f;
  AdvanceBlend(m_Blend[1], TimeStepMS);
  // On its first blend step the new leaf plays only the part of the step
  // after the blend-out point; a successor added later than that point would
  // be stepped backwards, so it plays nothing of this step.
  float Step = bFirstStep ? TimeStepMS + r : TimeStepMS;
  pSteps[1] = Step > 0.0f ? Step : 0.0f;
}

void tBlendFIFO::Retire() {
  for (int32_t i = 1; i < m_NumChildren; ++i) {
    if (m_Blend[i].m_Value < 1.0f) continue;
    m_Blend[i].m_Value = 1.0f;
    if (m_Mode == tMode_Queue) {
      // Only a leaf can finish: another node before it keeps it waiting.
      const tBlendNode* pOlder = m_pChildren[i - 1];
      if (!pOlder->IsAnimation() || !static_cast<const tBlendAnim*>(pOlder)->IsComplete()) continue;
    }
    RemoveOldest(i);
    i = 0;  // the scan starts again
  }
}

void tBlendFIFO::Weigh() {
  if (m_NumChildren == 1) {
    m_Blend[0].m_Value = 1.0f;
    m_Blend[0].m_Type = 0;
    m_pChildren[0]->SetBlendWeight(1.0f);
    m_pChildren[0]->SetPause(false);
    return;
  }
  if (m_Mode == tMode_Queue) m_pChildren[0]->SetPause(false);
  int32_t Top = m_NumChildren - 1;
  if (m_Mode == tMode_Queue && Top > 1) Top = 1;
  float Remaining = 1.0f;
  for (int32_t i = Top; i >= 0; --i) {
    const tBlend& rBlend = m_Blend[i];
    float w = Remaining * rBlend.m_Value;
    QFASSERTF(w >= 0.0f && w <= 1.0f, "Invalid Weight (%.03f)", w);
    if (rBlend.m_Type & tMLAnimControlBase::BLEND_SMOOTH) w = tAnimUtil::EaseInOut(w);
    m_pChildren[i]->SetBlendWeight(w);
    if (i > 0 && !(m_Mode == tMode_Queue && w == 0.0f)) {
      bool bPauseOld, bPauseNew;
      if (rBlend.m_Type & tMLAnimControlBase::BLEND_CONTINUOUS) {
        bPauseOld = false;
        bPauseNew = false;
      } else if (rBlend.m_Type & tMLAnimControlBase::BLEND_PAUSE_NEW) {
        bPauseOld = false;
        bPauseNew = true;
      } else if (rBlend.m_Type & tMLAnimControlBase::BLEND_PAUSE_OLD) {
        bPauseOld = true;
        bPauseNew = false;
      } else {
        bPauseOld = true;
        bPauseNew = true;
      }
      m_pChildren[i - 1]->SetPause(bPauseOld);
      m_pChildren[i]->SetPause(bPauseNew);
    }
    Remaining -= w;
    if (Remaining < 0.0f) Remaining = 0.0f;
  }
}

void tBlendFIFO::Animate(float TimeStepMS) {
  float Step = GetPause() ? 0.0f : TimeStepMS;
  float Steps[MAX_CHILDREN] = {};
  Steps[0] = Step;
  switch (m_Mode) {
    case tMode_Immediate:
      for (int32_t i = m_NumChildren - 1; i >= 1; --i) {
        Steps[i] = Step;
        AdvanceBlend(m_Blend[i], Step);
      }
      break;
    case tMode_Queue:
      QueueSteps(Step, Steps);
      break;
    default:
      QFFAILF("8;Invalid m_Mode (%d)", static_cast<int>(m_Mode));
      break;
  }
  Retire();
  if (m_NumChildren > 0) Weigh();
  // The steps stay by position: a child that moved down takes the step of
  // its new index.
  for (int32_t i = 0; i < m_NumChildren; ++i) m_pChildren[i]->Animate(Steps[i]);
}

int32_t tBlendFIFO::Size() { return static_cast<int32_t>(sizeof(tBlendFIFO)); }

void tBlendFIFO::Save(void* pDest) { SaveImage(pDest, Size()); }

void tBlendFIFO::Load(const void* pSrc) { LoadImage(pSrc, Size()); }
