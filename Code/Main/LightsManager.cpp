// The lighting of the menu scenes (see LightsManager.h).
#include "Main/LightsManager.h"

#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/QFScreen.h"
#include "QFWorld/QFWorld.h"

namespace {

tLightsManager* g_pLightsManager = nullptr;

// The colour sets; alpha is not used.  The fill and back colours become the
// light assets' own diffuse colours once the lights are found.
tLightsManager::tColour g_HomeAmbientColour;
tLightsManager::tColour g_GlobeAmbientColour;
tLightsManager::tColour g_HomeFillColour;
tLightsManager::tColour g_GlobeFillColour;
tLightsManager::tColour g_BackColour;

// Run by each construction, so a new manager starts from these defaults even if an earlier one had
// replaced the fill and back colours with those of the light assets.
void SetColourSets() {
  g_HomeAmbientColour = {90.0f / 255.0f, 90.0f / 255.0f, 120.0f / 255.0f, 0.0f};
  g_GlobeAmbientColour = {0.0f, 0.0f, 0.0f, 0.0f};
  g_HomeFillColour = {1.0f, 1.0f, 1.0f, 0.0f};
  g_GlobeFillColour = {0.0f, 0.0f, 0.0f, 0.0f};
  g_BackColour = {149.0f / 255.0f, 149.0f / 255.0f, 149.0f / 255.0f, 0.0f};
}

// A channel as a byte: × 255 truncated, clamped first (NaN as 0).
uint32_t ChannelByte(float Value) {
  if (!(Value > 0.0f)) return 0;
  // Anything above 1 has to stop at 255, because AmbientWord shifts these values into neighbouring
  // bytes and a larger one would spill into the next channel. In between the fraction is cut off:
  // 0.5 gives 127.5 and so 127.
  if (Value >= 1.0f) return 255;
  return static_cast<uint32_t>(Value * 255.0f);
}

// Drops a reference taken by a lookup (null is ignored).
void Drop(tQFAsset* pAsset) {
  if (pAsset) pAsset->DecRef();
}

}  // namespace

// Builds the manager on first use. After DestroyLightsManager the pointer is null again, so the
// next call here makes a fresh one.
tLightsManager* GetLightsManager() {
  if (!g_pLightsManager) g_pLightsManager = new (tLightsManager::CLAIM_FLAGS, __LINE__, __FILE__) tLightsManager();
  return g_pLightsManager;
}

void tLightsManager::DestroyLightsManager() {
  QFDelete(g_pLightsManager);
  g_pLightsManager = nullptr;
}

tLightsManager::tLightsManager()
    : m_pCustomLight(nullptr),
      m_pCustomLightNode(nullptr),
      m_NewCustomLight(),
      m_CustomLight(),
      m_BlendCustomLight(false),
      m_PercentCustomBlend(0.0f),
      m_bCustomAttachedTocamera(false),
      m_pFillLight(nullptr),
      m_pFillLightNode(nullptr),
      m_NewFillLight(),
      m_FillLight(),
      m_BlendFillLight(false),
      m_PercentFillBlend(0.0f),
      m_pBackLight(nullptr),
      m_pBackLightNode(nullptr),
      m_NewBackLight(),
      m_BackLight(),
      m_BlendBackLight(false),
      m_PercentBackBlend(0.0f),
      m_NewAmbientLight(),
      m_AmbientLight(),
      m_BlendAmbientLight(false),
      m_PercentAmbientBlend(0.0f),
      m_CustomLightAttachedTo(ATTACHED_TO_CURSOR),
      m_pCursorNode(nullptr),
      m_bCustomLightCastsShadow(false) {
  // Has to come before the copies below, which read the colour sets. Start and target colours are
  // made equal and no blend is running, so Update shows the home colours until a change is asked
  // for.
  SetColourSets();
  m_AmbientLight = m_NewAmbientLight = g_HomeAmbientColour;
  m_FillLight = m_NewFillLight = g_HomeFillColour;
  m_BackLight = m_NewBackLight = g_BackColour;
}

tLightsManager::~tLightsManager() {
  // Goes first because it still needs the fill light: it may hang the fill node back under the
  // cursor node and it turns the fill light's shadows on again. Only after that are the nodes
  // unhooked and the references dropped.
  RemoveCustomLight();
  if (m_pCursorNode) {
    if (m_pFillLightNode) m_pCursorNode->RemoveChild(m_pFillLightNode);
    if (m_pBackLightNode) m_pCursorNode->RemoveChild(m_pBackLightNode);
  }
  Drop(m_pFillLightNode);
  Drop(m_pFillLight);
  Drop(m_pBackLightNode);
  Drop(m_pBackLight);
}

// ---------------------------------------------------------------------------
// The fill and back lights
// ---------------------------------------------------------------------------
bool tLightsManager::FindLight(const char* pName, bool bCastsShadow, tQFLight*& rpLight, tQFWorldNode_List*& rpNode) {
  rpLight = tQFLight::Find(pName);
  rpNode = nullptr;
  if (!rpLight) {
    // Left out: no node, and its colour keeps its default.
    QFFAILF("Light %s not found: it is left out", pName);
    return false;
  }
  rpLight->SetCastShadows(bCastsShadow);
  rpLight->SetShadowParams(SHADOW_CASCADES, SHADOW_SIZE, tQFLight::SHADOW_TYPE_DISTATT);
  rpNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pName);
  if (rpNode) {
    // The node places the light: its locator starts from the light's
    // placement, and its world matrix is the light's own.
    rpNode->GetLocator().SetMatrix(&rpLight->GetMatrix(), 0);
    rpNode->SetQFWorldProcessAPI(rpLight, true);
  }
  return true;
}

void tLightsManager::CreateLights(tQFWorldNode_List* pCursorNode) {
  m_pCursorNode = pCursorNode;
  InitLights(pCursorNode);
}

void tLightsManager::InitLights(tQFWorldNode_List* pNodeList) {
  // Found again (a second call) the lights leave their old places first.
  if (m_pCursorNode && m_pFillLightNode) m_pCursorNode->RemoveChild(m_pFillLightNode);
  if (m_pCursorNode && m_pBackLightNode) m_pCursorNode->RemoveChild(m_pBackLightNode);
  Drop(m_pFillLightNode);
  Drop(m_pFillLight);
  Drop(m_pBackLightNode);
  Drop(m_pBackLight);
  m_pCursorNode = pNodeList;

  // The fill light is set up to cast shadows and the back light is not. A light that is missing
  // leaves its colour set untouched, so the default from SetColourSets stays in force.
  if (FindLight(FILL_LIGHT, true, m_pFillLight, m_pFillLightNode)) {
    if (m_pFillLightNode) {
      m_pFillLightNode->SetFlags(LIGHT_NODE_FLAGS);
      if (pNodeList) pNodeList->AddChild(m_pFillLightNode);
    }
    // From here on GetHomeFillColour answers the asset's own diffuse colour instead of the default
    // white.
    g_HomeFillColour = m_pFillLight->GetDiffuse();
  }
  if (FindLight(BACK_LIGHT, false, m_pBackLight, m_pBackLightNode)) {
    if (m_pBackLightNode) {
      m_pBackLightNode->SetFlags(LIGHT_NODE_FLAGS);
      if (pNodeList) pNodeList->AddChild(m_pBackLightNode);
    }
    g_BackColour = m_pBackLight->GetDiffuse();
  }
  // Taken after both lookups so that the asset colours are picked up. Only the start colours are
  // set here; targets and blend flags keep their values.
  m_AmbientLight = g_HomeAmbientColour;
  m_FillLight = g_HomeFillColour;
  m_BackLight = g_BackColour;
  tMenuLib::Get()->RefreshLightList();
}

// ---------------------------------------------------------------------------
// Colours and blends
// ---------------------------------------------------------------------------
float tLightsManager::Interpolate(float One, float Two, float Percentage) {
  // A weighted mean: 0 gives One, 1 gives Two. From 0.2 to 1.0 at 0.25 it is 0.15 + 0.25 = 0.4.
  return One * (1.0f - Percentage) + Two * Percentage;
}

uint32_t tLightsManager::AmbientWord(const tColour& rColour) {
  // Red fills the top byte, then green, then blue, and the lowest byte stays 0. Red 1, green 0.5
  // and blue 0 give 0xFF7F0000.
  return ChannelByte(rColour.m_Red) << 24 | ChannelByte(rColour.m_Green) << 16 | ChannelByte(rColour.m_Blue) << 8;
}

void tLightsManager::SetLightColour(tQFLight* pLight, const tColour& rColour) {
  // Update passes its light pointers unchecked, so a light that was not found, or no custom light,
  // ends here.
  if (pLight) pLight->SetDiffuse(rColour);
}

// Advances one blend and answers the colour to show now. While the blend runs, rCurrent keeps the
// start colour and only the returned copy moves; each step is therefore measured from the same
// start, and the result does not compound from frame to frame.
tLightsManager::tColour tLightsManager::StepBlend(tColour& rCurrent, const tColour& rNew, bool& rbBlend,
                                                  float& rPercent) {
  if (!rbBlend) return rCurrent;
  QFASSERT(rPercent >= 0.0f && rPercent <= 1.0f, "5^;Invalid Blend Percent");
  // One step per update: the display's refresh rate over 1000, so a blend
  // lasts about a second's worth of frames.
  rPercent += FPS / 1000.0f;
  if (!(rPercent < 1.0f)) rPercent = 1.0f;  // NaN ends the blend too
  // Copied whole so that alpha comes along from the start colour; only the three channels below
  // are blended.
  tColour Blended = rCurrent;
  Blended.m_Red = Interpolate(rCurrent.m_Red, rNew.m_Red, rPercent);
  Blended.m_Green = Interpolate(rCurrent.m_Green, rNew.m_Green, rPercent);
  Blended.m_Blue = Interpolate(rCurrent.m_Blue, rNew.m_Blue, rPercent);
  // The exact comparison works because the clamp above stores exactly 1. The target then becomes
  // the settled colour, which later calls return unchanged.
  if (rPercent == 1.0f) {
    rbBlend = false;
    rCurrent = Blended;
  }
  return Blended;
}

// Colours are written on every call, blending or not, so a diffuse colour set directly on one of
// these lights lasts only until the next update.
void tLightsManager::Update() {
  const tColour Ambient = StepBlend(m_AmbientLight, m_NewAmbientLight, m_BlendAmbientLight, m_PercentAmbientBlend);
  tQFLight::SetGlobalAmbient(AmbientWord(Ambient));
  const tColour Fill = StepBlend(m_FillLight, m_NewFillLight, m_BlendFillLight, m_PercentFillBlend);
  SetLightColour(m_pFillLight, Fill);
  const tColour Back = StepBlend(m_BackLight, m_NewBackLight, m_BlendBackLight, m_PercentBackBlend);
  SetLightColour(m_pBackLight, Back);
  const tColour Custom = StepBlend(m_CustomLight, m_NewCustomLight, m_BlendCustomLight, m_PercentCustomBlend);
  SetLightColour(m_pCustomLight, Custom);
}

// Only records the target and restarts the percentage; Update does the moving. The start colour is
// left alone, so a change made during a blend begins again from the last settled colour. The fill
// version works the same way.
void tLightsManager::ChangeAmbientLightColour(const tColour& rColour) {
  m_NewAmbientLight = rColour;
  m_BlendAmbientLight = true;
  m_PercentAmbientBlend = 0.0f;
}

void tLightsManager::ChangeFillLightColour(const tColour& rColour) {
  m_NewFillLight = rColour;
  m_BlendFillLight = true;
  m_PercentFillBlend = 0.0f;
}

// These getters return references to the shared sets, so a caller that keeps one for the home fill
// or back colour sees it change when InitLights finds the lights.
const tLightsManager::tColour& tLightsManager::GetHomeAmbientColour() { return g_HomeAmbientColour; }
const tLightsManager::tColour& tLightsManager::GetGlobeAmbientColour() { return g_GlobeAmbientColour; }
const tLightsManager::tColour& tLightsManager::GetHomeFillColour() { return g_HomeFillColour; }
const tLightsManager::tColour& tLightsManager::GetGlobeFillColour() { return g_GlobeFillColour; }
const tLightsManager::tColour& tLightsManager::GetBackColour() { return g_BackColour; }

// Mirrors AddCustomLight, where a shadow-casting custom light takes over from the fill light. The
// answer is null when the fill light is needed but was not found.
tQFLight* tLightsManager::GetShadowCastingLight() {
  if (m_pCustomLight && m_bCustomLightCastsShadow) return m_pCustomLight;
  return m_pFillLight;
}

// ---------------------------------------------------------------------------
// The custom light
// ---------------------------------------------------------------------------
void tLightsManager::AddCustomLight(const char* pName, bool bAttachToCamera, bool bAttachToNothing,
                                    bool bCastsShadow) {
  // One custom light at a time: a second one replaces the first.
  if (m_pCustomLight) RemoveCustomLight();
  tQFLight* pLight = nullptr;
  tQFWorldNode_List* pNode = nullptr;
  // The previous custom light is already gone at this point, so a name that is not found leaves no
  // custom light at all.
  if (!FindLight(pName, bCastsShadow, pLight, pNode)) return;
  m_pCustomLight = pLight;
  m_pCustomLightNode = pNode;
  m_bCustomLightCastsShadow = bCastsShadow;
  // The fill light leaves the scene and stops casting, so that the custom light takes over the
  // shadows. Its references are kept, which lets RemoveCustomLight put it back.
  if (bCastsShadow) {
    if (m_pCursorNode && m_pFillLightNode) m_pCursorNode->RemoveChild(m_pFillLightNode);
    if (m_pFillLight) m_pFillLight->SetCastShadows(false);
  }

  tMenuLib* pLib = tMenuLib::Get();
  m_bCustomAttachedTocamera = bAttachToCamera;
  // Camera wins if both attach flags are set. The mode stored in each branch tells
  // RemoveCustomLight whether the node hangs under the cursor node or in the menu library.
  if (bAttachToCamera) {
    m_CustomLightAttachedTo = ATTACHED_TO_CAMERA;
    pLib->AddNode(pNode);
    // Works only once m_pCustomLight and the camera mode are set, as it returns early without
    // them.
    UpdateCustomLightWithCamera();
  } else if (bAttachToNothing) {
    m_CustomLightAttachedTo = ATTACHED_TO_NOTHING;
    pLib->AddNode(pNode);
  } else {
    m_CustomLightAttachedTo = ATTACHED_TO_CURSOR;
    if (pNode) {
      pNode->SetFlags(LIGHT_NODE_FLAGS);
      if (m_pCursorNode) m_pCursorNode->AddChild(pNode);
    }
  }
  if (pNode) {
    // FindLight did this already, but the camera branch may have moved the light since, so the
    // node is given the placement again.
    pNode->GetLocator().SetMatrix(&pLight->GetMatrix(), 0);
    pNode->SetQFWorldProcessAPI(pLight, true);
  }
  // Start and target both take the asset's colour with no blend pending, so Update keeps showing
  // the light as it was authored.
  m_CustomLight = m_NewCustomLight = pLight->GetDiffuse();
  m_BlendCustomLight = false;
  pLib->RefreshLightList();
}

void tLightsManager::RemoveCustomLight() {
  if (!m_pCustomLight) return;
  tMenuLib* pLib = tMenuLib::Get();
  if (m_pCustomLightNode) {
    // The node must be taken from the same place that AddCustomLight put it.
    if (m_CustomLightAttachedTo == ATTACHED_TO_CURSOR) {
      if (m_pCursorNode) m_pCursorNode->RemoveChild(m_pCustomLightNode);
    } else {
      pLib->RemoveNode(m_pCustomLightNode);
    }
  }
  // Undoes the swap made for a shadow-casting custom light. The flag is tested before it is
  // cleared below; without a swap the fill node never left the cursor node and must not be added
  // twice.
  if (m_bCustomLightCastsShadow && m_pCursorNode && m_pFillLightNode) m_pCursorNode->AddChild(m_pFillLightNode);
  if (m_pFillLight) m_pFillLight->SetCastShadows(true);
  Drop(m_pCustomLightNode);
  Drop(m_pCustomLight);
  m_pCustomLightNode = nullptr;
  m_pCustomLight = nullptr;
  m_bCustomLightCastsShadow = false;
  m_bCustomAttachedTocamera = false;
  m_BlendCustomLight = false;
  pLib->RefreshLightList();
}

void tLightsManager::UpdateCustomLightWithCamera() {
  // Lights attached to the cursor or to nothing keep their own placement.
  if (!m_pCustomLight || m_CustomLightAttachedTo != ATTACHED_TO_CAMERA) return;
  m_pCustomLight->SetPosition(0.0f, 0.0f, CAMERA_LIGHT_Z);
  // Aimed at the origin from straight in front of it.
  m_pCustomLight->SetDirection(0.0f, 0.0f, 1.0f);
}
