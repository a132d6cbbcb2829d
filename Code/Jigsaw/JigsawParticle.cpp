/*
 * Plays bursts of particles from emitters placed around the four edges of the board. LoadResources
 * requests the files and InitParticles records the board's size and raises m_init; the emitters
 * are built by the first UpdateParticles that finds the files ready. EnableParticles starts a
 * blast, and later UpdateParticles calls count it down and switch it off, so they must keep
 * coming. Emitters, nodes and places share one index in three arrays, filled up to
 * m_numparticleemitters.
 */
#include "Jigsaw/JigsawParticle.h"

#include <cstdio>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFParticle/QFEmitter.h"
#include "QFWorld/QFWorld.h"

JigsawParticle g_jigsawparticle;

namespace {
constexpr const char* GROUP = "//gfxfx";
constexpr const char* TEXTURES_FILE = "activities/jigsaw/jigsaw_particles_textures";
constexpr const char* MODELS_FILE = "activities/jigsaw/jigsaw_particles_models";
// The templates of the four edges, in the order the emitters are numbered.
constexpr const char* TEMPLATES[4] = {"//gfxfx/success_top", "//gfxfx/success_bottom", "//gfxfx/success_left",
                                      "//gfxfx/success_right"};
constexpr int32_t BUTTON_BLAST_MS = 500;

// Takes the pointer by reference so that it is null afterwards; a second drop does nothing.
void DropFile(tLMFile*& rpFile) {
  if (rpFile) rpFile->DecRef();
  rpFile = nullptr;
}
}  // namespace

// Reports a call to the observer just when it is the outermost one: InitParticles for a 9 x 6
// board reports "InitParticles 9 6", and the UpdateParticles it makes inside stays silent. The
// depth is counted even without an observer.
JigsawParticle::tOuterCall::tOuterCall(JigsawParticle& rOwner, const char* pName, const std::string& Arguments)
    : m_rOwner(rOwner) {
  if (m_rOwner.m_CallDepth++ == 0 && m_rOwner.m_pObserver)
    m_rOwner.m_pObserver->OnParticleCall(Arguments.empty() ? std::string(pName) : pName + (" " + Arguments));
}

void JigsawParticle::LoadResources(tQFWorldNode_Base* pWorldNode) {
  const tOuterCall Call(*this, "LoadResources");
  if (!m_enabled) return;
  // Stored before the loading manager is checked, so the node is known even if no file can be
  // requested yet.
  m_pWorldNode = pWorldNode;
  if (!g_pLoadingManager) return;
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) pGroup = tQFAssetPool::CreateGroup(GROUP, false);
  // A file already held is not requested again, so each pointer stands for one reference, which
  // ReleaseResources gives back.
  if (!m_pLMFileParticleTextures)
    m_pLMFileParticleTextures = g_pLoadingManager->LoadFile(TEXTURES_FILE, pGroup, nullptr, nullptr, nullptr);
  if (!m_pLMFileParticleModels)
    m_pLMFileParticleModels = g_pLoadingManager->LoadFile(MODELS_FILE, pGroup, nullptr, nullptr, nullptr);
}

bool JigsawParticle::AreResourcesLoaded() const {
  // Switched-off particles count as loaded, so that nobody waits for files that were not
  // requested.
  if (!m_enabled) return true;
  return m_pLMFileParticleTextures && m_pLMFileParticleModels && m_pLMFileParticleTextures->IsReady() &&
         m_pLMFileParticleModels->IsReady();
}

void JigsawParticle::InitParticles(int32_t Width, int32_t Height, float PieceSizeX, float PieceSizeY) {
  const tOuterCall Call(*this, "InitParticles", std::to_string(Width) + " " + std::to_string(Height));
  m_Width = Width;
  m_Height = Height;
  m_PieceSizeX = PieceSizeX;
  m_PieceSizeY = PieceSizeY;
  m_init = true;
  // Builds at once if the files are ready; otherwise m_init stays set for a later update. An
  // elapse of 0 takes nothing off a running blast.
  UpdateParticles(0);
}

void JigsawParticle::BuildEmitters() {
  // Whatever an earlier board left goes first.
  ReleaseParticles();
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  // Without the group nothing is built, and m_init is already cleared, so it takes another
  // InitParticles to try again.
  if (!pGroup) return;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  tQFSpriteEmitter* pTemplates[4] = {};
  for (int32_t t = 0; t < 4; ++t) {
    pTemplates[t] = tQFSpriteEmitter::Find(TEMPLATES[t]);
    // The templates serve as patterns for the copies below and are kept from emitting themselves.
    if (pTemplates[t]) pTemplates[t]->SetDormant(true);
  }
  // Top and bottom edges: one emitter a column; left and right: one a row.
  const int32_t Width = m_Width > 0 ? m_Width : 0;
  const int32_t Height = m_Height > 0 ? m_Height : 0;
  // Half the board's size, as places are measured from the board's centre.
  const float HalfW = 0.5f * static_cast<float>(Width) * m_PieceSizeX;
  const float HalfH = 0.5f * static_cast<float>(Height) * m_PieceSizeY;
  for (int32_t t = 0; t < 4; ++t) {
    const bool bRow = t < 2;
    const int32_t Count = bRow ? Width : Height;
    for (int32_t i = 0; i < Count; ++i) {
      // Once the limit is reached, the remaining edges also stop at their first step.
      if (m_numparticleemitters >= MAX_EMITTERS) break;
      if (!pTemplates[t]) continue;
      pvector vPlace;
      // Emitters sit mid-piece along the edge and half a piece outside it. For 4 x 2 pieces of
      // size 10 the columns are at x = -15, -5, 5 and 15, with the first edge at y = -15 and the
      // second at y = 15.
      if (bRow) {
        vPlace.X = (static_cast<float>(i) + 0.5f) * m_PieceSizeX - HalfW;
        vPlace.Y = t == 0 ? -HalfH - 0.5f * m_PieceSizeY : HalfH + 0.5f * m_PieceSizeY;
      } else {
        vPlace.X = t == 2 ? -HalfW - 0.5f * m_PieceSizeX : HalfW + 0.5f * m_PieceSizeX;
        vPlace.Y = (static_cast<float>(i) + 0.5f) * m_PieceSizeY - HalfH;
      }
      char Name[32];
      // The numbers start at 0 again for each board, so names repeat; that is why the former
      // board's emitters and nodes are released first.
      std::snprintf(Name, sizeof(Name), "success_ref_j%02d_i%02d", 0, m_numparticleemitters);
      tQFSpriteEmitter* pEmitter = tQFAssetPool::Reference<tQFSpriteEmitter>(Name, *pTemplates[t], 0);
      if (!pEmitter) continue;
      pEmitter->SetDormant(true);
      tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(Name);
      if (!pNode) {
        // The emitter is not in the arrays yet, so ReleaseParticles would not find it and it has
        // to be released here.
        pEmitter->Release();
        continue;
      }
      pNode->SetQFWorldProcessAPI(pEmitter, true);
      pNode->SetFlags(tQFWorldNode_Base::FLAG_LOCAL_SPACE);
      if (m_pWorldNode) m_pWorldNode->AddChild(pNode);
      // All three arrays are filled at the same index and the count moves on last, so a skipped
      // emitter leaves no gap.
      m_vPlaces[m_numparticleemitters] = vPlace;
      m_pNodes[m_numparticleemitters] = pNode;
      m_pppuzzelparticels[m_numparticleemitters++] = pEmitter;
    }
  }
  // Gives back the references taken by Find above.
  for (tQFSpriteEmitter* p : pTemplates)
    if (p) p->DecRef();
  PlaceEmitters();
  // The new emitters stay dormant until a blast is asked for.
  EnableParticles(false, 0);
}

void JigsawParticle::PlaceEmitters() {
  for (int32_t i = 0; i < m_numparticleemitters; ++i) {
    tQFWorldNode_List* pNode = m_pNodes[i];
    if (!pNode) continue;
    // Starts from the stored place each time, so repeated calls do not add up the offset.
    pvector vAt = m_vPlaces[i];
#if ORBIAN_RELEASE_BUILD
    vAt += m_vOffset;
#endif
    pNode->GetLocator().SetPosition(vAt);
    pNode->SetDirty();
  }
}

bool JigsawParticle::Button4Pressed() {
  bool bHeld = false;
  if (tQFInput* pInput = tQFInput::Get()) {
    const int32_t Port = tMenuLib::GetCurrentUser(0);
    if (Port >= 0)
      if (tQFInput::tUser* pUser = pInput->GetUser(Port))
        if (const tQFInput::tReadData* pRead = pUser->ReadInput())
          bHeld = (pRead->m_Pressed & tQFInput::ACTION_BUTTON4) != 0;
  }
  // True on the first call that sees the button down after one that saw it up. A missing user or
  // reading counts as up. Each call updates the memory, so a second call in the same update would
  // miss the press.
  const bool bPressed = bHeld && !m_bButton4Held;
  m_bButton4Held = bHeld;
  return bPressed;
}

void JigsawParticle::UpdateParticles(int32_t elapse) {
  const tOuterCall Call(*this, "UpdateParticles", std::to_string(elapse));
  if (m_init && AreResourcesLoaded()) {
    // Cleared before building, so a build that finds no templates is not repeated every update.
    m_init = false;
    BuildEmitters();
  }
  if (m_particleblasttime > 0) {
    // A negative elapse counts as 0. At 16 ms an update, a 500 ms blast ends on the 32nd, when 512
    // ms have passed.
    m_particleblasttime -= elapse > 0 ? elapse : 0;
    if (m_particleblasttime <= 0) {
      m_particleblasttime = 0;
      EnableParticles(false, 0);
    }
  }
  // A development aid kept in both builds: the game's pad mapping leaves
  // this action unassigned.
  if (Button4Pressed()) EnableParticles(true, BUTTON_BLAST_MS);
}

void JigsawParticle::EnableParticles(bool enabled, int32_t time) {
  const tOuterCall Call(*this, "EnableParticles", std::string(enabled ? "1 " : "0 ") + std::to_string(time));
  for (int32_t i = 0; i < m_numparticleemitters; ++i) {
    tQFEmitter* pEmitter = m_pppuzzelparticels[i];
    if (!pEmitter) continue;
    pEmitter->SetDrag(DRAG);
    pEmitter->SetDormant(!enabled);
  }
  // With enabled true and a time of 0 or less there is no countdown, and the emitters run until
  // they are switched off. A new call replaces the time left and does not add to it.
  m_particleblasttime = time > 0 ? time : 0;
}

void JigsawParticle::ReleaseParticles() {
  const tOuterCall Call(*this, "ReleaseParticles");
  for (int32_t i = 0; i < m_numparticleemitters; ++i) {
    tQFEmitter* pEmitter = m_pppuzzelparticels[i];
    tQFWorldNode_List* pNode = m_pNodes[i];
    // The slots are emptied before anything is released, so the arrays do not hold pointers to
    // released objects.
    m_pppuzzelparticels[i] = nullptr;
    m_pNodes[i] = nullptr;
    // The node of the same name lets go of the emitter first.
    if (pNode) {
      // Out of the world first, then parted from the emitter, then released.
      if (tQFWorldNode_Base* pParent = pNode->GetpParent()) pParent->RemoveChild(pNode);
      pNode->SetQFWorldProcessAPI(nullptr, false);
      pNode->Release();
    }
    if (pEmitter) pEmitter->Release();
  }
  m_numparticleemitters = 0;
  m_particleblasttime = 0;
  // Also cancels a build that is still waiting, so InitParticles is needed before emitters appear
  // again.
  clean(false, true);
}

void JigsawParticle::ReleaseResources() {
  const tOuterCall Call(*this, "ReleaseResources");
  // The emitters go before the files their templates were loaded from.
  ReleaseParticles();
  m_init = false;
  DropFile(m_pLMFileParticleModels);
  DropFile(m_pLMFileParticleTextures);
}

void JigsawParticle::clean(bool init, bool kill) {
  m_init = init;
  // Forgets the pointers without releasing them, so the caller must have released the emitters and
  // nodes beforehand, as ReleaseParticles does.
  if (kill) {
    for (tQFEmitter*& rp : m_pppuzzelparticels) rp = nullptr;
    for (tQFWorldNode_List*& rp : m_pNodes) rp = nullptr;
    m_numparticleemitters = 0;
  }
}

#if ORBIAN_RELEASE_BUILD
bool JigsawParticle::MoveParticles(pvector* pvPosition) {
  if (!pvPosition) return true;
  // Replaces the former offset, and is kept for later boards because BuildEmitters places its
  // emitters with it too. A null position leaves everything where it is.
  m_vOffset = pvector(pvPosition->X, pvPosition->Y, pvPosition->Z);
  PlaceEmitters();
  return true;
}
#endif
