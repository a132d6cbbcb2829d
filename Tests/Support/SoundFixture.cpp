/*
 * Logs what the sound manager asks of its modules and voices, and builds a manager over those
 * recorders. MakeManager leaves the test's platform and modules in two file-level variables, from
 * which MakeFakePlatform, given nothing but the manager, registers and returns them. A claim then
 * runs from an effect's ClaimSound to FakeModule::Claim, which hands out a fresh recording handle.
 * Handles and effects belong to the module and outlive their Release, so a test can read their
 * logs afterwards.
 */
#include "Support/SoundFixture.h"

#include <cmath>
#include <cstdio>

#include "Platform/AI.h"
#include "Platform/HostAudio.h"
#include "QFMaths/QFTrig.h"
#include "QFSnd/QFSndData.h"
#include "XQMem/XQMem.h"

namespace {
FakePlatform* s_pPlatform = nullptr;
std::vector<FakeModule*> s_Modules;

tQFSnd_Platform* MakeFakePlatform(tQFSndI* pSnd) {
  if (!s_pPlatform) return nullptr;
  for (FakeModule* pModule : s_Modules) pSnd->RegisterModule(pModule);
  return s_pPlatform;
}
}  // namespace

void FakeModHandle::Start() {
  m_Calls.push_back("Start");
  ++m_Starts;
  m_State = tQFSnd::PLAYING;
}

void FakeModHandle::Release() {
  m_Calls.push_back("Release");
  ++m_Releases;
  m_bInUse = false;
}

// The fade time is ignored: the voice is INTERRUPTED at once, so no test has to wait for a fade.
void FakeModHandle::Stop(int32_t) {
  m_Calls.push_back("Stop");
  ++m_Stops;
  m_State = tQFSnd::INTERRUPTED;
}

void FakeModHandle::Pause(bool bPause) {
  m_Calls.push_back(bPause ? "Pause" : "Unpause");
  m_Pauses.push_back(bPause);
}

void FakeModHandle::SetAttribute(int32_t ID, float Value) {
  char Text[64];
  std::snprintf(Text, sizeof(Text), "Attr:%08X=%g", static_cast<uint32_t>(ID), static_cast<double>(Value));
  m_Calls.push_back(Text);
  m_Attributes.emplace_back(static_cast<uint32_t>(ID), Value);
}

float FakeModHandle::LastValue(uint32_t ID) const {
  // Searched from the back, so the newest value wins: after 0.5 and then 0.8 under one id the
  // answer is 0.8.
  for (auto it = m_Attributes.rbegin(); it != m_Attributes.rend(); ++it)
    if (it->first == ID) return it->second;
  // NaN equals nothing, not even itself, so an equality check on an id that was never sent fails.
  return std::nanf("");
}

tQFSnd_ModHandle* FakeModEffect::ClaimSound(tQFSnd_IHandle*) { return m_pModule->Claim(); }
void FakeModEffect::Release() { m_bReleased = true; }

tQFSnd_ModEffect* FakeModule::Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) {
  // Counted and logged before the failure test, so a refused load shows in m_Loads but not in
  // EffectsLoaded.
  ++m_Loads;
  m_LoadedFiles.push_back(pFile ? pFile : "");
  if (Index == m_FailAt) return nullptr;
  m_Effects.push_back(std::make_unique<FakeModEffect>(this, pEffect));
  return m_Effects.back().get();
}

FakeModHandle* FakeModule::Claim() {
  if (!m_bVoices) return nullptr;
  // A new record for every claim, so that a released one keeps its log.
  FakeModHandle* pHandle = &m_Handles.emplace_back(this);
  // Growing a deque at its end leaves its elements in place, so pointers to earlier handles stay
  // good.
  pHandle->m_bInUse = true;
  pHandle->m_State = m_NewVoiceState;
  m_pLast = pHandle;
  return pHandle;
}

int32_t FakeModule::EffectsReleased() const {
  int32_t Count = 0;
  for (const auto& pEffect : m_Effects) Count += pEffect->m_bReleased ? 1 : 0;
  return Count;
}

sndtool::Var SoundVar(const std::string& Name, uint32_t Flags, const std::string& Id, float Value) {
  sndtool::Var v;
  v.m_Name = Name;
  v.m_Flags = Flags;
  sndtool::ParseId(Id, v.m_ID);
  v.m_Value = Value;
  return v;
}

std::vector<sndtool::Var> SoundFirstVars(float Vol, float VolChan, float VolScale, float MinDist, float MaxDist) {
  return {SoundVar("VOL", 0, "VOL", Vol), SoundVar("VOLCHAN", 0, "VCHN", VolChan),
          SoundVar("VOLSCALE", 0, "VSCL", VolScale), SoundVar("MINDIST", 0x10, "MIND", MinDist),
          SoundVar("MAXDIST", 0x10, "MAXD", MaxDist)};
}

sndtool::Qff StandardQff(const std::vector<uint32_t>& Ids) {
  sndtool::Qff Qff;
  for (uint32_t Id : Ids) {
    sndtool::Type Type;
    Type.m_ID = Id;
    Type.m_Vars.m_Vars = SoundFirstVars();
    Qff.m_Types.push_back(Type);
  }
  return Qff;
}

sndtool::Eid SimpleEid(const std::vector<std::string>& Names, uint32_t Type) {
  sndtool::Eid Eid;
  for (const std::string& Name : Names) {
    sndtool::Effect Effect;
    Effect.m_Name = Name;
    Effect.m_Type = Type;
    Eid.m_Effects.push_back(Effect);
  }
  return Eid;
}

void SoundTest::SetUp() {
  FileLayerTest::SetUp();
  QFTrig_Initialise();
  m_pClock = std::make_unique<FakeClock>(OSSecondsToTicks(10));
  HostAudioSetOutput(HostAudioOutput::NullManual);
  // The volumes are static and would otherwise carry over from the test before.
  for (int32_t c = 0; c < tQFSnd::NUM_CHANNELS; ++c) tQFSnd_IHandle::SetGlobalVolume(c, 1.0f);
}

void SoundTest::TearDown() {
  // The manager goes first, while the clock and the disc it was made with still exist.
  DeleteManager();
  m_pClock.reset();
  FileLayerTest::TearDown();
}

void SoundTest::WriteQff(const sndtool::Qff& Qff, bool bLittle) {
  const std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, bLittle);
  m_Disc.WriteBytes("Vantrel/WII.QFF", Bytes.data(), Bytes.size());
  RefreshDisc();
}

void SoundTest::WriteEid(const std::string& Name, const sndtool::Eid& Eid, bool bLittle) {
  const std::vector<uint8_t> Bytes = sndtool::WriteEid(Eid, bLittle);
  m_Disc.WriteBytes(Name + ".EID", Bytes.data(), Bytes.size());
  RefreshDisc();
}

tQFSndI* SoundTest::MakeManager() {
  DeleteManager();
  s_pPlatform = &m_Platform;
  s_Modules = {&m_Module, &m_Extra};
  tQFSnd_Platform::tFactory pOld = tQFSnd_Platform::SetFactory(MakeFakePlatform);
  // A static flag: a failure in an earlier test would still be set here.
  tQFSnd::m_InitialisationFailed = false;
  m_pSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "SoundFixture.cpp") tQFSndI();
  // The factory is needed during construction alone, so the former one is put back straight after
  // it.
  tQFSnd_Platform::SetFactory(pOld);
  return m_pSnd;
}

void SoundTest::DeleteManager() {
  if (!m_pSnd) return;
  // Read out now, because the member is gone once the manager is deleted.
  tQFSnd_QFFHeader* pQFF = m_pSnd->m_pQFF;
  QFDelete(m_pSnd);
  m_pSnd = nullptr;
  // The manager keeps its definition file for the run; a test's goes with it.
  tQFSnd_QFFHeader::Release(pQFF);
}
