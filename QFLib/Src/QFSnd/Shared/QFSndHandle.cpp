// Sound handles: variables, the effective volume, automation and the generic
// 3D model.
#include <cctype>
#include <cmath>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFMaths/QFTrig.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
// Runs a playing sound from the caller's side: it keeps attribute values in slots, works out the
// effective volume and drives a module handle. Setters only record a value and mark it as changed;
// PassVarsToModule later sends what differs from the last values sent. Position and listener feed
// Update3D, whose attenuation is one factor of the volume. Automation writes through SetAttribute
// as well, so its values also wait for the next pass. Initialise resets the handle and claims the
// module handle before anything can play.
constexpr const char* FILE_NAME = "QFSndHandle.cpp";
// The size includes the terminator, so a name may have one character fewer than this.
constexpr size_t AUTO_NAME_SIZE = sizeof(tQFSnd_AutoPoint::cVariable);

bool SameNoCase(const char* pA, const char* pB) {
  for (;; ++pA, ++pB) {
    if (std::toupper(static_cast<unsigned char>(*pA)) != std::toupper(static_cast<unsigned char>(*pB))) return false;
    if (!*pA) return true;
  }
}

// Lets the first handle constructed set the shared channel volumes to 1, while later handles leave
// them as they are.
bool s_bGlobalVolumesSet = false;

// Milliseconds from a chain's base to now, as the chain's stamps count them.
float Since(uint32_t Base) { return static_cast<float>(QFSys_TimeDiff(Base, QFSys_GetTime())); }
}  // namespace

// Converts by cutting off the fraction, so 3.7 becomes 3. Casting a float that does not fit an
// int32_t is undefined, so such values are clamped first, and NaN becomes -1, which
// GetGlobalVolume treats as an invalid channel.
int32_t QFSnd_FloatToInt(float Value) {
  if (std::isnan(Value)) return -1;
  if (Value >= 2147483647.0f) return INT32_MAX;
  if (Value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

float tQFSnd_IHandle::m_GlobalVolumes[tQFSnd::NUM_CHANNELS];

tQFSnd_IHandle::tQFSnd_IHandle() {
  if (!s_bGlobalVolumesSet) {
    s_bGlobalVolumesSet = true;
    for (float& Volume : m_GlobalVolumes) Volume = 1.0f;
  }
}

tQFSnd_IHandle::~tQFSnd_IHandle() { ClearAutomation(); }

float tQFSnd_IHandle::GetGlobalVolume(int32_t Channel) {
  // An invalid channel yields 0, which silences a sound whose VOLCHAN is out of range.
  return Channel >= 0 && Channel < tQFSnd::NUM_CHANNELS ? m_GlobalVolumes[Channel] : 0.0f;
}

tQFSnd::tError tQFSnd_IHandle::SetGlobalVolume(int32_t Channel, float Volume) {
  if (Channel < 0 || Channel >= tQFSnd::NUM_CHANNELS) return tQFSnd::ERR_VALUEOUTOFRANGE;
  m_GlobalVolumes[Channel] = Volume;
  return tQFSnd::ERR_OK;
}

const char* tQFSnd_IHandle::StateString(int32_t State) {
  static const char* const s_Names[] = {"WAITING", "BUFFERING", "READY", "SPOOLING", "PLAYING", "FINISHED", "INTERRUPTED"};
  // The table is indexed by the state's value, so its order must follow the enumeration, with
  // INTERRUPTED last.
  return State >= 0 && State <= tQFSnd::INTERRUPTED ? s_Names[State] : "ERROR";
}

const char* tQFSnd_IHandle::GetStateString() { return StateString(GetState()); }

// Without a module handle the state is reported as READY.
tQFSnd::tState tQFSnd_IHandle::GetState() { return m_pModHandle ? m_pModHandle->GetState() : tQFSnd::READY; }

// Loads the slots with the type's defaults, lets the effect's own values replace or extend them,
// then claims a module handle. The order is important: values must be in place before the first
// pass, and starting comes last.
void tQFSnd_IHandle::Initialise(tQFSnd_Effect* pEffect, float Volume, uint32_t Flags) {
  m_pEffect = pEffect;
  const int32_t TypeVars = pEffect ? pEffect->GetTypeVarCount() : 0;
  for (int32_t Slot = 0; Slot < TypeVars && Slot < QFSND_MAX_SLOTS; ++Slot) {
    const tQFSnd_Variable& v = pEffect->m_pType->m_pVars->m_Vars[Slot];
    m_NewValues[Slot] = (v.m_Flags & QFSND_VAR_STRING) ? 0.0f : v.m_Value.m_Frac;
    // A type default is sent only if it differs from 0, because the last value sent is taken to be
    // 0.
    m_CurValues[Slot] = 0.0f;
  }
  // Variables of the effect's own are numbered after the type's, in file order and skipping
  // overrides, just as PassVarsToModule and FindVar count them.
  int32_t Next = TypeVars;
  for (int32_t i = 0; pEffect && pEffect->m_pVars && i < pEffect->m_pVars->m_NumVars; ++i) {
    const tQFSnd_Variable& v = pEffect->m_pVars->m_Vars[i];
    const bool bString = (v.m_Flags & QFSND_VAR_STRING) != 0;
    int32_t Slot;
    if (v.IsOverride()) {
      Slot = v.GetOverrideSlot();
    } else {
      Slot = Next++;
    }
    if (Slot < 0 || Slot >= QFSND_MAX_SLOTS) continue;
    if (bString && !v.IsOverride()) {
      // Equal values keep the string's slot from ever looking changed at this point; it still uses
      // up a number so that later variables keep theirs.
      m_NewValues[Slot] = m_CurValues[Slot] = 0.0f;
    } else {
      // The sent value differs, so that the first pass sends it.
      m_NewValues[Slot] = bString ? 0.0f : v.m_Value.m_Frac;
      m_CurValues[Slot] = 1.0f + m_NewValues[Slot];
    }
  }
  m_UseGeneric3D = true;
  m_3DPosition = false;
  m_VarsChanged = true;
  m_3DVarsChanged = true;
  m_Repeat = (Flags & tQFSnd::CLAIM_REPEAT) != 0;
  m_pModHandle = pEffect && pEffect->m_pModEffect ? pEffect->m_pModEffect->ClaimSound(this) : nullptr;
  if (m_pModHandle) m_pModHandle->m_pHandle = this;
  PassVarsToModule();
  const int32_t Channel = QFSnd_FloatToInt(m_NewValues[QFSND_SLOT_VOLCHAN]);
  SetAttribute("VOL", Volume * GetGlobalVolume(Channel));
  // No ordinary volume equals -1, so the next SendVolume counts as a change.
  m_Vol = -1.0f;
  m_3DVol = 1.0f;
  // Update3D produces pan indices from 0 to 127, so 128 makes its first result count as new.
  m_3DPan = 128;
  m_uStartTime = 0;
  ClearAutomation();
  QFASSERT(m_pModHandle != nullptr, "No module handle for the sound effect");
  if (m_pModHandle && (Flags & tQFSnd::CLAIM_START)) Start();
}

// Gets everything to the module before it plays. The 3D update runs ahead of the variable pass, so
// the volume sent there already includes the attenuation.
void tQFSnd_IHandle::Start() {
  m_QueueTriggered = false;
  if (!m_pModHandle) return;
  m_pModHandle->ClaimResources();
  if (m_3DPosition && m_3DVarsChanged) Update3D(&tQFSndI::m_Listeners[0]);
  if (m_VarsChanged) PassVarsToModule();
  m_pModHandle->Start();
  m_uStartTime = QFSys_GetTime();
}

// Gives back the module handle and the automation; without a module handle, later calls such as
// Pause and Stop do nothing. The effect's current handle is cleared only if it is this one.
void tQFSnd_IHandle::Release() {
  if (m_pEffect && m_pEffect->m_pCurHandle == this) m_pEffect->m_pCurHandle = nullptr;
  if (m_pModHandle) {
    tQFSnd_ModHandle* pModHandle = m_pModHandle;
    // The member is cleared before the call, so this handle no longer refers to the module handle
    // while that is being released.
    m_pModHandle = nullptr;
    pModHandle->Release();
  }
  ClearAutomation();
}

void tQFSnd_IHandle::Pause(bool bPause) {
  if (m_pModHandle) m_pModHandle->Pause(bPause);
}

void tQFSnd_IHandle::Stop(int32_t FadeTime) {
  if (m_pModHandle) m_pModHandle->Stop(FadeTime);
}

// Turns a name into an index for the value arrays. An override stores its value in the type's
// slot, so the index from FindVar is replaced by that slot in this case.
int32_t tQFSnd_IHandle::SlotOf(const char* pName, tQFSnd_Variable*& rpVar) {
  if (!m_pEffect || !pName) return -1;
  const int32_t Found = m_pEffect->FindVar(pName, rpVar);
  if (Found < 0) return -1;
  const int32_t Slot = rpVar->IsOverride() ? rpVar->GetOverrideSlot() : Found;
  return Slot >= 0 && Slot < QFSND_MAX_SLOTS ? Slot : -1;
}

// Stores the value for the next pass and sends nothing itself. Setting the value already held
// leaves m_VarsChanged as it was. The range checks only report; an out-of-range value is still
// stored.
tQFSnd::tError tQFSnd_IHandle::SetAttribute(const char* pName, float Value) {
  tQFSnd_Variable* pVar = nullptr;
  const int32_t Slot = SlotOf(pName, pVar);
  if (Slot < 0) return tQFSnd::ERR_VARNOTFOUND;
  if (pVar->m_Flags & QFSND_VAR_READONLY) return tQFSnd::ERR_VARREADONLY;
#if !ORBIAN_RELEASE_BUILD
  if (SameNoCase(pName, "VOL"))
    QFASSERTF(Value >= 0.0f && Value <= 1.0f, "Invalid VOL (%.03f) (should be between 0.0f and 1.0f)", Value);
  else if (SameNoCase(pName, "PAN"))
    QFASSERTF(Value >= -1.0f && Value <= 1.0f, "Invalid PAN (%.03f) (should be between -1.0f and 1.0f)", Value);
  else if (SameNoCase(pName, "OFFSET"))
    QFDebug_Printf("Set Offset %f\n", Value);
#endif
  if (Value != m_NewValues[Slot]) {
    m_NewValues[Slot] = Value;
    m_VarsChanged = true;
  }
  return tQFSnd::ERR_OK;
}

// Returns the value last set, which may not have reached the module yet. A null pValue just asks
// whether the variable exists.
bool tQFSnd_IHandle::GetAttribute(const char* pName, float* pValue) {
  tQFSnd_Variable* pVar = nullptr;
  const int32_t Slot = SlotOf(pName, pVar);
  if (Slot < 0) return false;
  if (pValue) *pValue = m_NewValues[Slot];
  return true;
}

// Multiplies all volume factors: VOL 0.8, VOLSCALE 0.5, a channel volume of 1 and an attenuation
// of 0.5 give 0.2.
float tQFSnd_IHandle::EffectiveVolume() {
  const int32_t Channel = QFSnd_FloatToInt(m_NewValues[QFSND_SLOT_VOLCHAN]);
  return m_3DVol * (m_NewValues[QFSND_SLOT_VOLSCALE] * (m_NewValues[QFSND_SLOT_VOL] * GetGlobalVolume(Channel)));
}

// The caller must have checked m_pModHandle. The product goes out under the ID of the type's VOL
// variable, so a type with no variables sends nothing.
void tQFSnd_IHandle::SendVolume() {
  const float Volume = EffectiveVolume();
  if (Volume != m_Vol && m_pEffect && m_pEffect->GetTypeVarCount() > 0) {
    m_Vol = Volume;
    m_pModHandle->SetAttribute(m_pEffect->m_pType->m_pVars->m_Vars[QFSND_SLOT_VOL].m_ID, Volume);
  }
}

// Brings the module up to date with the changed slots. Without a module handle it returns early
// and m_VarsChanged stays set.
void tQFSnd_IHandle::PassVarsToModule() {
  if (!m_pModHandle) return;
  // The slots from VOL to VOLSCALE are not sent one by one: they reach the module only inside the
  // product from SendVolume, so they are simply marked as sent.
  for (int32_t Slot = QFSND_SLOT_VOL; Slot <= QFSND_SLOT_VOLSCALE; ++Slot) m_CurValues[Slot] = m_NewValues[Slot];
  SendVolume();
  m_pModHandle->BatchAttributes();
  const int32_t TypeVars = m_pEffect ? m_pEffect->GetTypeVarCount() : 0;
  auto Send = [this](const tQFSnd_Variable& v, int32_t Slot) {
    if (Slot < 0 || Slot >= QFSND_MAX_SLOTS) return;
    // String variables are never sent as numbers.
    if (!(v.m_Flags & QFSND_VAR_TOMODULE) || (v.m_Flags & QFSND_VAR_STRING)) return;
    if (m_NewValues[Slot] == m_CurValues[Slot]) return;
    m_pModHandle->SetAttribute(v.m_ID, m_NewValues[Slot]);
    m_CurValues[Slot] = m_NewValues[Slot];
  };
  int32_t Slot = TypeVars;
  for (int32_t i = 0; m_pEffect && m_pEffect->m_pVars && i < m_pEffect->m_pVars->m_NumVars; ++i) {
    const tQFSnd_Variable& v = m_pEffect->m_pVars->m_Vars[i];
    // An override's value sits in the type's slot and goes out in the loop below, with the type
    // variable's ID and flags.
    if (v.IsOverride()) continue;
    Send(v, Slot++);
  }
  // Starts at MINDIST because the volume slots before it have been dealt with above.
  for (int32_t t = QFSND_SLOT_MINDIST; t < TypeVars; ++t) Send(m_pEffect->m_pType->m_pVars->m_Vars[t], t);
  m_pModHandle->CloseBatchAttributes();
  m_VarsChanged = false;
}

void tQFSnd_IHandle::SetPosition(qfvector* pPosition) {
  if (!pPosition) return;
  m_Position = *pPosition;
  // Only a position turns on the 3D update in Start; a velocity alone does not.
  m_3DPosition = true;
  m_3DVarsChanged = true;
}

void tQFSnd_IHandle::SetVelocity(qfvector* pVelocity) {
  if (!pVelocity) return;
  m_Velocity = *pVelocity;
  m_3DVarsChanged = true;
}

// Works out how loud the sound is and where it lies as heard by one listener. Without the generic
// model the transformed vectors go to the module, and neither volume nor pan is touched here.
void tQFSnd_IHandle::Update3D(tQFSnd_Listener* pListener) {
  if (!pListener) return;
  qfvector Position, Velocity;
  QFVector_TransformCoord(&Position, &m_Position, &pListener->m_WorldToListener);
  // A velocity is a direction, so it is turned with the listener but not moved by the listener's
  // position.
  QFVector_TransformNorm(&Velocity, &m_Velocity, &pListener->m_WorldToListener);
  Velocity.X += pListener->m_Velocity.X;
  Velocity.Y += pListener->m_Velocity.Y;
  Velocity.Z += pListener->m_Velocity.Z;
  if (!m_UseGeneric3D) {
    if (m_pModHandle) m_pModHandle->Update3D(Position, Velocity);
    m_3DVarsChanged = false;
    return;
  }
  const float MinDist = m_NewValues[QFSND_SLOT_MINDIST];
  const float MaxDist = m_NewValues[QFSND_SLOT_MAXDIST];
  float Distance = std::sqrt(Position.X * Position.X + Position.Y * Position.Y + Position.Z * Position.Z);
  // The sign of MAXDIST chooses what happens beyond the range. With MINDIST 10 and a distance of
  // 500, a MAXDIST of 100 holds the level reached at 100, which is 0.1, while -100 leaves the
  // attenuation at 0 and the pan unchanged.
  const float Range = std::fabs(MaxDist);
  float Attenuation = 0.0f;
  if (Distance < Range || MaxDist > 0.0f) {
    if (Range > 0.0f) {
      // MINDIST bounds the distance only below the range; a range of 0 is silent.
      if (MinDist < Range && Distance < MinDist) Distance = MinDist;
      if (Distance > Range) Distance = Range;
      // With MINDIST 10 and MAXDIST 100, a distance of 55 gives 1 - 45 / 100 = 0.55, and any
      // distance up to 10 gives 1.
      Attenuation = 1.0f - (Distance - MinDist) / Range;
      // Written as a negated test so that NaN also ends up as 0.
      if (!(Attenuation >= 0.0f)) Attenuation = 0.0f;
      if (Attenuation > 1.0f) Attenuation = 1.0f;
    }
    const int32_t Bearing = QFTrig_ATan2(Position.Z, Position.X);
    // A full turn is 4096 units, folded so that both halves share the same pan. Bearings 1024 and
    // 3072 both give index 63, which is a pan of 1/64, almost the centre; bearing 0 gives a pan of
    // 1.
    const int32_t PanIndex = Bearing < 2048 ? 127 * Bearing / 2048 : 127 * (4096 - Bearing) / 2048;
    if (PanIndex != m_3DPan) {
      m_3DPan = PanIndex;
      if (m_pModHandle) m_pModHandle->SetStereoPan(static_cast<float>(64 - PanIndex) / 64.0f);
    }
  }
  if (Attenuation != m_3DVol) {
    m_3DVol = Attenuation;
    // If variables are still waiting, PassVarsToModule will send the volume with the new
    // attenuation, so it is not sent twice.
    if (!m_VarsChanged && m_pModHandle) SendVolume();
  }
  m_3DVarsChanged = false;
}

// Places this handle directly after the given one. Both old links are cut first, so no third
// handle still points at either of them; a null handle or the handle itself is ignored.
void tQFSnd_IHandle::QueueSound(tQFSnd_Handle* pHandle) {
  tQFSnd_IHandle* pOther = static_cast<tQFSnd_IHandle*>(pHandle);
  if (!pOther || pOther == this) return;
  if (m_pPrev) m_pPrev->m_pNext = nullptr;
  if (pOther->m_pNext) pOther->m_pNext->m_pPrev = nullptr;
  pOther->m_pNext = this;
  m_pPrev = pOther;
}

void tQFSnd_IHandle::FreeChain(tQFSnd_AutoPoint*& rpHead, uint32_t& rCount) {
  while (rpHead) {
    // The link has to be read before the point is deleted.
    tQFSnd_AutoPoint* pNext = rpHead->pNext;
    QFDelete(rpHead);
    rpHead = pNext;
  }
  rCount = 0;
}

void tQFSnd_IHandle::ClearAutomation() {
  FreeChain(m_pAutomationPoints, m_nAutomationPoints);
  FreeChain(m_pAutomationKeys, m_nAutomationKeys);
}

// Adds a value to reach, or a command to run, fTimeMS from now. The exact upper-case words STOP,
// START, PAUSE and UNPAUSE go to the key chain and everything else to the point chain.
void tQFSnd_IHandle::AddAutomationPoint(const char* pVariable, float fValue, float fTimeMS,
                                        tQFSnd::tAutomationType iType) {
  if (!pVariable) return;
  if (std::strlen(pVariable) >= AUTO_NAME_SIZE) {
    QFFAILF("Automation name too long (%.40s...): at most 31 characters", pVariable);
    return;
  }
  auto NewPoint = [](const char* pName, float Value, float Stamp, tQFSnd::tAutomationType Type) {
    tQFSnd_AutoPoint* p = new (XQMEM_NORMAL | XQMem_Align(128), __LINE__, FILE_NAME) tQFSnd_AutoPoint();
    if (!p) return p;
    std::strcpy(p->cVariable, pName);
    p->fPointValue = Value;
    p->fTimeStamp = Stamp;
    p->pNext = p->pPrev = nullptr;
    p->iType = Type;
    return p;
  };
  // Points are added at the end and not sorted by time, so callers should add them in the order in
  // which they fall due.
  auto Append = [](tQFSnd_AutoPoint*& rpHead, tQFSnd_AutoPoint* p) {
    if (!rpHead) {
      rpHead = p;
      return;
    }
    tQFSnd_AutoPoint* pLast = rpHead;
    while (pLast->pNext) pLast = pLast->pNext;
    pLast->pNext = p;
    p->pPrev = pLast;
  };
  const bool bKeyword = !std::strcmp(pVariable, "STOP") || !std::strcmp(pVariable, "START") ||
                        !std::strcmp(pVariable, "PAUSE") || !std::strcmp(pVariable, "UNPAUSE");
  if (bKeyword) {
    // An empty chain takes the current time as its base, and later stamps count from there. If the
    // base is 5000 ms, a key added at 5200 with a time of 300 gets the stamp 500.
    if (!m_pAutomationKeys) m_KeysBase = QFSys_GetTime();
    if (tQFSnd_AutoPoint* p = NewPoint(pVariable, fValue, Since(m_KeysBase) + fTimeMS, iType)) {
      Append(m_pAutomationKeys, p);
      ++m_nAutomationKeys;
    }
    return;
  }
  // A new chain first gets a point with the variable's present value at time 0, so that the first
  // requested change has something to start from. For an unknown variable that value is 0.
  if (!m_pAutomationPoints) {
    m_PointsBase = QFSys_GetTime();
    float Current = 0.0f;
    GetAttribute(pVariable, &Current);
    tQFSnd_AutoPoint* pStart = NewPoint(pVariable, Current, 0.0f, tQFSnd::AUTOMATION_LIN);
    if (!pStart) return;
    Append(m_pAutomationPoints, pStart);
    ++m_nAutomationPoints;
  }
  if (tQFSnd_AutoPoint* p = NewPoint(pVariable, fValue, Since(m_PointsBase) + fTimeMS, iType)) {
    Append(m_pAutomationPoints, p);
    ++m_nAutomationPoints;
  }
}

// Runs the keys that are due, then moves the point chain on by at most one segment and sets the
// resulting value.
void tQFSnd_IHandle::UpdateAutomation() {
  if (m_pAutomationKeys) {
    const float Now = Since(m_KeysBase);
    for (tQFSnd_AutoPoint* p = m_pAutomationKeys; p;) {
      // The next key is noted before the action runs, so an action called from this loop must not
      // free the key chain.
      tQFSnd_AutoPoint* pNext = p->pNext;
      if (p->fTimeStamp <= Now) {
        if (p->pPrev) p->pPrev->pNext = p->pNext; else m_pAutomationKeys = p->pNext;
        if (p->pNext) p->pNext->pPrev = p->pPrev;
        --m_nAutomationKeys;
        // The word is copied because the key is already unlinked and deleted when its action runs.
        char Keyword[AUTO_NAME_SIZE];
        std::memcpy(Keyword, p->cVariable, sizeof(Keyword));
        QFDelete(p);
        if (!std::strcmp(Keyword, "PAUSE")) Pause(true);
        else if (!std::strcmp(Keyword, "UNPAUSE")) Pause(false);
        else if (!std::strcmp(Keyword, "START")) Start();
        else if (!std::strcmp(Keyword, "STOP")) Stop(0);
      }
      p = pNext;
    }
  }
  if (m_nAutomationPoints == 0) return;
  if (!m_pAutomationPoints) {
    QFFAIL("Automation points counted but the chain is empty");
    m_nAutomationPoints = 0;
    return;
  }
  const float Now = Since(m_PointsBase);
  float Value = 0.0f;
  tQFSnd_AutoPoint* p = m_pAutomationPoints;
  // Starting with the head's own stamp makes the head pass as the start of the segment. A point
  // whose stamp is not later than the one before is also passed at once.
  float PrevTime = p->fTimeStamp;
  uint32_t Passed = 0;
  bool bFinished = false;
  for (uint32_t Step = 0; Step < m_nAutomationPoints && p; ++Step) {
    if (p->fTimeStamp <= PrevTime || !p->pPrev) {
      Value = p->fPointValue;
      PrevTime = p->fTimeStamp;
      ++Passed;
      if (!p->pNext) break;
      p = p->pNext;
      continue;
    }
    const tQFSnd_AutoPoint* pPrev = p->pPrev;
    // This is above 0, since points with an equal or earlier stamp were passed above, so the
    // divisions below are defined.
    const float dt = p->fTimeStamp - pPrev->fTimeStamp;
    const float dv = p->fPointValue - pPrev->fPointValue;
    const float t = Now - pPrev->fTimeStamp;
    // Going from 1 at time 0 to 0 at time 1000, at 250 ms the linear form gives 0.75 and the
    // other, which uses the square of the elapsed share, gives 0.9375.
    Value = p->iType == tQFSnd::AUTOMATION_EXP ? pPrev->fPointValue + dv * t * t / (dt * dt)
                                               : pPrev->fPointValue + dv * t / dt;
    // Once the end is reached its exact value replaces the computed one, which would otherwise run
    // past it.
    if (p->fTimeStamp <= Now) {
      Value = p->fPointValue;
      ++Passed;
      if (!p->pNext) bFinished = true;
    }
    break;
  }
  char Variable[AUTO_NAME_SIZE];
  // Taken before the removal below, which may delete the point.
  std::memcpy(Variable, p->cVariable, sizeof(Variable));
  SetAttribute(Variable, Value);
  // Passed points but the last passed one leave the head; a finished chain
  // loses that one too.
  uint32_t Remove = Passed > 0 ? Passed - 1 : 0;
  // With the start and one target passed and a third point waiting, only the start is removed, and
  // the target becomes the head from which the next segment runs. If the target was the last
  // point, both go.
  if (bFinished) Remove = Passed;
  for (uint32_t i = 0; i < Remove && m_pAutomationPoints; ++i) {
    tQFSnd_AutoPoint* pHead = m_pAutomationPoints;
    m_pAutomationPoints = pHead->pNext;
    if (m_pAutomationPoints) m_pAutomationPoints->pPrev = nullptr;
    QFDelete(pHead);
    --m_nAutomationPoints;
  }
  if (bFinished) FreeChain(m_pAutomationPoints, m_nAutomationPoints);
}
