// The emitter core: construction, the record, references, what an emitter
// attaches, its particle claims, its reset, the base's settings and the
// emitters' own random generator.
#include "QFParticle/QFEmitter.h"

#include <cmath>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFModel/QFModel.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

// The class-wide seed, 0 at start-up.
std::atomic<uint32_t> tQFEmitter::m_Rand{0};

namespace {
// The newest record version the emitter knows (2 added the bubble block).
constexpr int32_t EMITTER_RECORD_VERSION = 2;
// The generator's constants: the engine's, with the emitters' own seed.
constexpr uint32_t EMITTER_RAND_MUL = 1103515245u;
constexpr uint32_t EMITTER_RAND_ADD = 0x40584C0Fu;
constexpr uint32_t EMITTER_RAND_MOD = 131071u;

// The next draw, r in [0, 131071): one compare-and-exchange of the seed.
uint32_t EmitterNextDraw(std::atomic<uint32_t>& rSeed) {
  // A failed exchange reloads Old with the seed another thread has just stored, so New is worked
  // out again from it and no two draws consume the same seed step. Relaxed order is enough because
  // the seed guards no other data.
  uint32_t Old = rSeed.load(std::memory_order_relaxed);
  uint32_t New;
  do {
    // From the start-up seed 0 this gives 0x40584C0F, or 1079528463, and the first draw is that
    // modulo 131071, which is 27707.
    New = Old * EMITTER_RAND_MUL + EMITTER_RAND_ADD;  // modulo 2^32
  } while (!rSeed.compare_exchange_weak(Old, New, std::memory_order_relaxed));
  // Only the returned value is reduced; the seed itself keeps all 32 bits.
  return New % EMITTER_RAND_MOD;
}

// Radians stored in a record as engine angle units, toward zero.
int32_t EmitterAngle(float Radians) {
  return QFParticle_ToInt(static_cast<double>(Radians * tQFEmitter::UNITS_PER_RADIAN));
}

// Clears the caller's pointer as well, so freeing twice or freeing an array that was not claimed
// does nothing.
template <class T>
void EmitterFree(T*& rp) {
  if (rp) tXQMem::Release(rp);
  rp = nullptr;
}
}  // namespace

// The result lies in [0, Max) for a positive Max: the largest draw, 131070, is divided by 131071.
// A first draw of 27707 with Max 1 gives about 0.211.
float tQFEmitter::RandF(float Max) {
  const uint32_t r = EmitterNextDraw(m_Rand);
  return static_cast<float>(static_cast<double>(Max) * r / static_cast<double>(EMITTER_RAND_MOD));
}

// A Max of 0 returns before the modulo and leaves the seed where it was. A draw is below 131071,
// so a larger Max does not widen the range of results.
uint32_t tQFEmitter::Rand(uint32_t Max) {
  if (Max == 0) return 0;
  return EmitterNextDraw(m_Rand) % Max;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
tQFEmitter::tQFEmitter(const char* pName)
    : tQFAssetReferenceable(pName),
      m_NonUniformForces(0),
      m_pEmitAsset(nullptr),
      m_Location(0.0f, 0.0f, 0.0f),
      m_Direction(0.0f, 0.0f, 0.0f),
      m_OffAxis(0),
      m_OffAxisVariation(0),
      m_OffPlane(0),
      m_OffPlaneVariation(0),
      m_EmitSpeed(200.0f),
      m_Lifespan(1.0f),
      m_EmitRate(0.0f),
      m_Drag(0.0f),
      m_EmitSpeedFC(200.0f),
      m_DragFC(1.0f),
      m_FrameRate(FPS),
      m_EmitVariation(0.2f),
      m_NumParticles(0),
      m_pPosition(nullptr),
      m_pVelocity(nullptr),
      m_pAge(nullptr),
      m_pSize(nullptr),
      m_pRotationAngle(nullptr),
      m_pSpin(nullptr),
      m_pBubbleMotion(nullptr),
      m_pCurrentPosition(nullptr),
      m_pCurrentVelocity(nullptr),
      m_pCurrentAge(nullptr),
      m_pCurrentSize(nullptr),
      m_pCurrentRotation(nullptr),
      m_NumForces(0),
      m_NumPlanes(0),
      m_CullResult(QFCULL_UNDEFINED),
      m_EmitType(EMIT_AT_LOCATION),
      m_pEmitPolygon(nullptr),
      m_BubbleAmplitude(0.0f),
      m_BubbleAmplitudeVariation(0.0f),
      m_BubblePeriod(0.0f),
      m_BubblePeriodVariation(0.0f),
      m_BubblePhase(0),
      m_BubblePhaseVariation(0.0f),
      m_Respawn(true),
      m_Dormant(true),
      m_DieOnCollision(false),
      m_SpawnOnCollision(false),
      m_SpawnOnDeath(false),
      m_SpawnTrails(false),
      m_SpawnAmount(1.0f),
      m_SpawnMultiplier(1),
      m_SpawnVariation(0.0f),
      m_SpawnSpeedMin(1.0f),
      m_SpawnSpeedMax(1.0f),
      m_SpawnTime(1.0f),
      m_SpawnTimeSpread(0.0f) {
  // Empty slots are null, but the loops go by m_NumForces and m_NumPlanes, which start at 0.
  for (int32_t i = 0; i < MAX_FORCES; ++i) m_pForce[i] = m_pNUForce[i] = nullptr;
  for (int32_t i = 0; i < MAX_PLANES; ++i) m_pPlane[i] = nullptr;
  m_Matrix = *QFMatrix_GetUnity();
  m_Axis = *QFMatrix_GetUnity();
  m_CullBox.m_Min = m_CullBox.m_Max = qfvector(0.0f, 0.0f, 0.0f);
  m_CullSphere.m_Centre = qfvector(0.0f, 0.0f, 0.0f);
  m_CullSphere.m_Radius = 0.0f;
}

// Any derived part is already destroyed at this point, so this gives back only what the base
// holds.
tQFEmitter::~tQFEmitter() { tQFEmitter::Reset(); }

// ---------------------------------------------------------------------------
// Reset and sizes
// ---------------------------------------------------------------------------
void tQFEmitter::ReleaseAsset(tQFAsset*& rpAsset) {
  if (rpAsset) rpAsset->Release();
  rpAsset = nullptr;
}

// Returns the emitter to having no particles. The count goes to 0 together with the arrays,
// because IsActive, SetParticle and DoGetSize trust it as the arrays' length. Sizes and rotation
// angles are freed here too, although the base's own ClaimParticleMemory claims neither.
void tQFEmitter::FreeParticles() {
  EmitterFree(m_pPosition);
  EmitterFree(m_pVelocity);
  EmitterFree(m_pAge);
  EmitterFree(m_pSize);
  EmitterFree(m_pRotationAngle);
  EmitterFree(m_pSpin);
  EmitterFree(m_pBubbleMotion);
  m_NumParticles = 0;
  // The cursors point into the arrays just freed, so they must not outlive them.
  m_pCurrentPosition = m_pCurrentVelocity = nullptr;
  m_pCurrentAge = m_pCurrentSize = m_pCurrentRotation = nullptr;
}

// Drops the particles and every reference the emitter owns, but leaves plain settings such as
// location, speed and lifespan as they are. It can be repeated, since all pointers and counts end
// up null or 0.
void tQFEmitter::Reset() {
  FreeParticles();
  ReleaseAsset(m_pEmitAsset);
  // Releasing has to come before the slots and counts are cleared. The first m_NumForces slots
  // need no null test because AttachForce refuses null and fills them without gaps; the planes
  // work the same way.
  for (int32_t i = 0; i < m_NumForces; ++i) m_pForce[i]->Release();
  for (int32_t i = 0; i < m_NumPlanes; ++i) m_pPlane[i]->Release();
  for (int32_t i = 0; i < MAX_FORCES; ++i) m_pForce[i] = m_pNUForce[i] = nullptr;
  for (int32_t i = 0; i < MAX_PLANES; ++i) m_pPlane[i] = nullptr;
  m_NumForces = m_NumPlanes = 0;
  m_NonUniformForces = 0;
  if (m_pEmitPolygon) m_pEmitPolygon->Release();
  m_pEmitPolygon = nullptr;
}

// Counts the object and the arrays that exist, for example 400 bytes more for the spins of 100
// particles. Attached forces, planes, polygon and emit asset are not included. The sum is kept in
// 64 bits until the final cast.
int32_t tQFEmitter::DoGetSize() {
  const int64_t n = m_NumParticles;
  int64_t Bytes = sizeof(tQFEmitter);
  if (m_pPosition) Bytes += n * static_cast<int64_t>(sizeof(qfvector));
  if (m_pVelocity) Bytes += n * static_cast<int64_t>(sizeof(qfvector));
  if (m_pAge) Bytes += n * static_cast<int64_t>(sizeof(float));
  if (m_pSize) Bytes += n * static_cast<int64_t>(sizeof(float));
  if (m_pRotationAngle) Bytes += n * static_cast<int64_t>(sizeof(float));
  if (m_pSpin) Bytes += n * static_cast<int64_t>(sizeof(float));
  if (m_pBubbleMotion) Bytes += n * static_cast<int64_t>(sizeof(tBubbleMotion));
  return static_cast<int32_t>(Bytes);
}

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------
bool tQFEmitter::ReadName(tQFAssetFile& rFile, char* pName) {
  // A false return covers both a failed read and an overlong name; only the second is reported.
  // The strlen that tells them apart needs pName to be terminated even when the read failed.
  if (QFParticle_ReadString(rFile, pName)) return true;
  if (std::strlen(pName) > static_cast<size_t>(MAX_NAME))
    QFFAILF("Emitter '%s' names an asset of more than %d characters", GetName(), MAX_NAME);
  return false;
}

// Gives back the forces, planes and polygon attached before the record broke off, so a failed load
// holds no references. Plain settings already stored stay, except the particle count, which
// becomes 0.
bool tQFEmitter::FailLoad() {
  Reset();
  return false;
}

bool tQFEmitter::StartLoad(tQFAssetFile& rFile, int32_t, int32_t Version) {
  // Tested before the Reset, so a record that is too new leaves the emitter untouched.
  if (Version > EMITTER_RECORD_VERSION) {
    QFFAILF("tQFEmitter '%s': record version %d is newer than %d", GetName(), Version, EMITTER_RECORD_VERSION);
    return false;
  }
  // Forces and planes are appended below, so those of an earlier load must go first.
  Reset();
  float Angles[4];
  float Speed = 0.0f, Variation = 0.0f, Lifespan = 0.0f, Rate = 0.0f;
  bool bRespawn = true;
  int32_t Count = 0, Forces = 0, Planes = 0;
  // The order of these reads is the layout of the record, and the chain stops at the first one
  // that fails. Apart from location and direction, values go to locals first, so a record cut
  // short here does not half-fill the settings.
  if (!QFParticle_ReadVector(rFile, &m_Location) || !QFParticle_ReadVector(rFile, &m_Direction) ||
      !rFile.Get32s(Angles, 4) || !rFile.Get32(&Speed) || !rFile.Get32(&Variation) || !rFile.GetBool(&bRespawn) ||
      !rFile.Get32(&Lifespan) || !rFile.Get32(&Rate) || !rFile.Get32(&Count) || !rFile.Get32(&Forces) ||
      !rFile.Get32(&Planes))
    return FailLoad();
  m_OffAxis = EmitterAngle(Angles[0]);
  m_OffAxisVariation = EmitterAngle(Angles[1]);
  m_OffPlane = EmitterAngle(Angles[2]);
  m_OffPlaneVariation = EmitterAngle(Angles[3]);
  m_EmitSpeed = Speed;
  m_EmitVariation = Variation;
  m_Respawn = bRespawn;
  m_Lifespan = Lifespan;
  m_EmitRate = Rate;
  // Only the number is stored; no array exists yet. Its range is checked in ClaimParticles.
  m_NumParticles = Count;
  // A negative count is taken as none, so its loop is skipped and reading goes on with the next
  // field.
  if (Forces < 0) Forces = 0;
  if (Planes < 0) Planes = 0;
  // A name takes at least 4 bytes: counts the record cannot hold fail it.
  if (static_cast<int64_t>(Forces) * 4 > QFParticle_BytesLeft(rFile)) return FailLoad();
  char Name[QFPARTICLE_NAME_BUFFER];
  for (int32_t i = 0; i < Forces; ++i) {
    if (!ReadName(rFile, Name)) return FailLoad();
    // Create hands over a reference, which AttachForce keeps on success. When the table is full it
    // is released here instead, and the remaining names are still read so that the file position
    // stays right for the planes. A force that could not be created is skipped without failing the
    // load.
    tQFForce* pForce = tQFForce::Create(Name);
    if (pForce && !AttachForce(pForce)) pForce->Release();
  }
  // Tested after the force names have been consumed, so only the bytes still left count. The
  // 64-bit product matters: 1073741824 planes times 4 is 2^32, which would wrap to 0 in 32 bits.
  if (static_cast<int64_t>(Planes) * 4 > QFParticle_BytesLeft(rFile)) return FailLoad();
  for (int32_t i = 0; i < Planes; ++i) {
    if (!ReadName(rFile, Name)) return FailLoad();
    tQFPlane* pPlane = tQFPlane::Create(Name);
    if (pPlane && !AttachPlane(pPlane)) pPlane->Release();
  }
  if (!rFile.Get32(&m_EmitType)) return FailLoad();
  // The polygon name is in the record only for the other emit types, so reading it for
  // EMIT_AT_LOCATION would shift every later field. A polygon that cannot be created leaves the
  // emitter without one.
  if (m_EmitType != EMIT_AT_LOCATION) {
    if (!ReadName(rFile, Name)) return FailLoad();
    SetEmitPolygon(tQFPolygon::Create(Name));
  }
  // Version 1 has no such block. The bubble settings then keep the values they had, which are the
  // constructor's zeros on a new emitter.
  if (Version >= 2) {
    float Bubble[6];
    if (!rFile.Get32s(Bubble, 6)) return FailLoad();
    m_BubbleAmplitude = Bubble[0];
    m_BubbleAmplitudeVariation = Bubble[1];
    m_BubblePeriod = Bubble[2];
    m_BubblePeriodVariation = Bubble[3];
    m_BubblePhase = EmitterAngle(Bubble[4]);
    m_BubblePhaseVariation = Bubble[5];
  }
  // The spawn emitter's name is read and not kept; its block follows only
  // when the name is not empty.
  if (!ReadName(rFile, Name)) return FailLoad();
  // With an empty name the spawn settings likewise keep their earlier values.
  if (Name[0]) {
    bool Flags[3];
    float Amount = 0.0f, Spawn[5];
    int32_t Multiplier = 0;
    if (!rFile.GetBool(&Flags[0]) || !rFile.GetBool(&Flags[1]) || !rFile.GetBool(&Flags[2]) ||
        !rFile.Get32(&Amount) || !rFile.Get32(&Multiplier) || !rFile.Get32s(Spawn, 5))
      return FailLoad();
    m_DieOnCollision = Flags[0];
    m_SpawnOnCollision = Flags[1];
    m_SpawnOnDeath = Flags[2];
    m_SpawnAmount = Amount;
    m_SpawnMultiplier = Multiplier;
    m_SpawnVariation = Spawn[0];
    m_SpawnSpeedMin = Spawn[1];
    m_SpawnSpeedMax = Spawn[2];
    m_SpawnTime = Spawn[3];
    m_SpawnTimeSpread = Spawn[4];
  }
  // The rate and lifespan are divided by: values no emitter can use are
  // replaced.
  if (!(m_Lifespan > 0.0f) || !std::isfinite(m_Lifespan)) {
    // Reached for zero, negative, infinite and NaN lifespans. The test is written as a negated
    // "greater than" because every comparison with NaN is false.
    QFFAILF("Emitter '%s' has a lifespan of %g seconds: 1 is used", GetName(), static_cast<double>(m_Lifespan));
    m_Lifespan = 1.0f;
  }
  // A rate of 0 makes InitialiseParticles derive one from the count and the lifespan.
  if (!std::isfinite(m_EmitRate)) m_EmitRate = 0.0f;
  m_Dormant = false;
  UpdateEmitSpeed();
  return true;
}

bool tQFEmitter::StartReference(tQFAsset& rFromAsset, uint32_t) {
  // The downcast below is valid only for an asset of the same type, so this test must stay ahead
  // of it.
  if (rFromAsset.GetTypeID() != GetTypeID()) return false;
  const tQFEmitter& rFrom = static_cast<const tQFEmitter&>(static_cast<const tQFAssetReferenceable&>(rFromAsset));
  m_Location = rFrom.m_Location;
  m_Direction = rFrom.m_Direction;
  m_OffAxis = rFrom.m_OffAxis;
  m_OffAxisVariation = rFrom.m_OffAxisVariation;
  m_OffPlane = rFrom.m_OffPlane;
  m_OffPlaneVariation = rFrom.m_OffPlaneVariation;
  m_EmitSpeed = rFrom.m_EmitSpeed;
  m_EmitVariation = rFrom.m_EmitVariation;
  m_Respawn = rFrom.m_Respawn;
  m_Lifespan = rFrom.m_Lifespan;
  m_EmitRate = rFrom.m_EmitRate;
  // The count is copied but the particle arrays are not shared: this emitter has to claim its own
  // through ClaimParticles.
  m_NumParticles = rFrom.m_NumParticles;
  m_EmitType = rFrom.m_EmitType;
  m_BubbleAmplitude = rFrom.m_BubbleAmplitude;
  m_BubbleAmplitudeVariation = rFrom.m_BubbleAmplitudeVariation;
  m_BubblePeriod = rFrom.m_BubblePeriod;
  m_BubblePeriodVariation = rFrom.m_BubblePeriodVariation;
  m_BubblePhase = rFrom.m_BubblePhase;
  m_BubblePhaseVariation = rFrom.m_BubblePhaseVariation;
  m_DieOnCollision = rFrom.m_DieOnCollision;
  m_SpawnOnCollision = rFrom.m_SpawnOnCollision;
  m_SpawnOnDeath = rFrom.m_SpawnOnDeath;
  m_SpawnTrails = rFrom.m_SpawnTrails;
  m_SpawnAmount = rFrom.m_SpawnAmount;
  m_SpawnMultiplier = rFrom.m_SpawnMultiplier;
  m_SpawnVariation = rFrom.m_SpawnVariation;
  m_SpawnSpeedMin = rFrom.m_SpawnSpeedMin;
  m_SpawnSpeedMax = rFrom.m_SpawnSpeedMax;
  m_SpawnTime = rFrom.m_SpawnTime;
  m_SpawnTimeSpread = rFrom.m_SpawnTimeSpread;
  // The same forces, planes and polygon list, each a reference of our own.
  for (int32_t i = 0; i < rFrom.m_NumForces; ++i) {
    // AttachForce takes over one reference and Reset releases it later, so the count is raised
    // first. The attach cannot be refused on an emitter without forces, as the source holds at
    // most MAX_FORCES. Nothing is reset here, so forces already attached would stay in front.
    rFrom.m_pForce[i]->IncRef();
    AttachForce(rFrom.m_pForce[i]);
  }
  for (int32_t i = 0; i < rFrom.m_NumPlanes; ++i) {
    rFrom.m_pPlane[i]->IncRef();
    AttachPlane(rFrom.m_pPlane[i]);
  }
  if (rFrom.m_pEmitPolygon) {
    rFrom.m_pEmitPolygon->IncRef();
    SetEmitPolygon(rFrom.m_pEmitPolygon);
  }
  m_Dormant = false;
  m_Matrix = rFrom.m_Matrix;
  // Worked out again rather than copied, because the frame rate is not taken from the source and
  // may differ.
  UpdateEmitSpeed();
  return true;
}

// ---------------------------------------------------------------------------
// Attaching
// ---------------------------------------------------------------------------
bool tQFEmitter::AttachForce(tQFForce* pForce) {
  // The step reads through every attached force.
  if (!pForce) {
    QFFAIL("6;Attaching NULL force");
    return false;
  }
  // On a false return the caller still owns the force and has to release it.
  if (m_NumForces >= MAX_FORCES) {
    QFFAILF("Max forces (%d) exceeded", MAX_FORCES);
    return false;
  }
  // The caller's reference passes to the emitter without an IncRef.
  m_pForce[m_NumForces++] = pForce;
  return true;
}

// Ownership follows AttachForce: kept on true, left with the caller on false. Null is refused
// because CheckLocation and Reset read through each attached plane.
bool tQFEmitter::AttachPlane(tQFPlane* pPlane) {
  if (!pPlane) {
    QFFAIL("6;Attaching NULL plane");
    return false;
  }
  if (m_NumPlanes >= MAX_PLANES) {
    QFFAILF("Max planes (%d) exceeded", MAX_PLANES);
    return false;
  }
  m_pPlane[m_NumPlanes++] = pPlane;
  return true;
}

// Takes over the caller's reference; null just removes the current polygon. The old one is
// released before the new one is stored, so passing the polygon already held needs an extra
// reference of its own.
void tQFEmitter::SetEmitPolygon(tQFPolygon* pPolygon) {
  if (m_pEmitPolygon) m_pEmitPolygon->Release();
  m_pEmitPolygon = pPolygon;
}

void tQFEmitter::SetEmitAsset(tQFAsset* pAsset) {
  // The old asset goes first, so a rejected pointer leaves the emitter with no emit asset rather
  // than the previous one.
  ReleaseAsset(m_pEmitAsset);
  QFASSERT_POINTER(pAsset);
  if (!QFDebug_IsValidPointer(pAsset)) return;
  m_pEmitAsset = pAsset;
  if (pAsset->GetTypeID() == tQFModel::TypeID) {
    tQFModel* pModel = static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(pAsset));
    // Compares with the count at this moment, so the particle count should be set before the asset
    // for the test to mean anything. A model with too few instances is reported but still kept.
    QFASSERTF(pModel->GetMaxInstances() >= m_NumParticles, "Emit asset has not been sufficiently instanced (%s, %d < %d)",
              pModel->GetName(), static_cast<int32_t>(pModel->GetMaxInstances()), m_NumParticles);
  }
}

// ---------------------------------------------------------------------------
// Claims
// ---------------------------------------------------------------------------
float* tQFEmitter::ClaimFloats(int32_t Count) {
  // The byte count is a 32-bit product; ClaimParticles has already limited Count to MAX_PARTICLES.
  return static_cast<float*>(tXQMem::Claim(static_cast<int32_t>(sizeof(float)) * Count, QFPARTICLE_FLOAT_CLAIM,
                                           __LINE__, QFPARTICLE_CLAIM_NAME));
}

bool tQFEmitter::ClaimParticleMemory(int32_t Count) {
  // Both claims are tried even if the first fails. Whatever was obtained stays in the members,
  // where FreeParticles finds it.
  m_pPosition = static_cast<qfvector*>(tXQMem::Claim(static_cast<int32_t>(sizeof(qfvector)) * Count,
                                                     QFPARTICLE_VECTOR_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME));
  m_pAge = ClaimFloats(Count);
  return m_pPosition && m_pAge;
}

void tQFEmitter::ClaimParticles(int32_t Count, bool) {
  // This zeroes m_NumParticles. Count is passed by value, so a caller may hand in m_NumParticles
  // itself.
  FreeParticles();
  // The step, the bounds and the rates divide by the count: an emitter
  // without particles is never visible and never stepped.
  if (Count < 1 || Count > MAX_PARTICLES) {
    QFFAILF("Emitter '%s' cannot have %d particles (1 to %d): it has none", GetName(), Count, MAX_PARTICLES);
    m_NumParticles = 0;
    return;
  }
  m_NumParticles = Count;
  CreateAxisMatrix(&m_Axis, m_Location, m_Direction);
  CheckLocation();
  bool bClaimed = true;
  m_pVelocity = static_cast<qfvector*>(tXQMem::Claim(static_cast<int32_t>(sizeof(qfvector)) * Count,
                                                     QFPARTICLE_VECTOR_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME));
  bClaimed = bClaimed && m_pVelocity;
  // Optional arrays are claimed only when their setting is above 0, and a null pointer marks them
  // as absent. The base's GetSpin returns 0, which claims no spins.
  if (GetSpin() > 0.0f) {
    m_pSpin = ClaimFloats(Count);
    bClaimed = bClaimed && m_pSpin;
  }
  if (m_BubbleAmplitude > 0.0f) {
    m_pBubbleMotion = static_cast<tBubbleMotion*>(tXQMem::Claim(static_cast<int32_t>(sizeof(tBubbleMotion)) * Count,
                                                                QFPARTICLE_VECTOR_CLAIM, __LINE__,
                                                                QFPARTICLE_CLAIM_NAME));
    bClaimed = bClaimed && m_pBubbleMotion;
  }
  // The call stands on the left of the && so that it runs even after an earlier claim has failed.
  bClaimed = ClaimParticleMemory(Count) && bClaimed;
  if (!bClaimed) {
    QFFAILF("Emitter '%s' could not claim %d particles", GetName(), Count);
    // Claiming is all or nothing: the arrays that did succeed are given back and the count returns
    // to 0.
    FreeParticles();
  }
}

void tQFEmitter::InitialiseParticles() {
  if (m_NumParticles < 1) return;
  const float Count = static_cast<float>(m_NumParticles);
  // The editor can leave a lifespan of 0 (a rate above the count): no rate
  // is then "below count / lifespan", and nothing divides by it.
  const bool bLives = m_Lifespan > 0.0f;
  // Makes rate, count and lifespan agree. With 100 particles and a lifespan of 2, a rate of 0
  // becomes 50 per second, a rate of 20 stretches the lifespan to 5, and a rate of 80 changes
  // nothing. At 30 frames a second the rate is capped at 3000, which is all particles in one
  // frame.
  if (m_EmitRate == 0.0f && bLives)
    m_EmitRate = Count / m_Lifespan;
  else if (m_EmitRate > Count * m_FrameRate)
    m_EmitRate = Count * m_FrameRate;
  else if (bLives && m_EmitRate > 0.0f && m_EmitRate < Count / m_Lifespan)
    m_Lifespan = Count / m_EmitRate;
  // The rate and lifespan must be settled before this point, since SetAges divides by the rate.
  SetBounds();
  SetAges();
}

void tQFEmitter::SetAges() {
  for (int32_t i = 0; i < m_NumParticles; ++i) {
    // The cursors are moved to particle i before CreateParticle is called for it.
    SetDataPointers(i);
    SetVelocityPointer(i);
    CreateParticle(i);
    // A negative age is the wait until birth. At 50 per second particle 0 starts at -0.0001,
    // particle 1 at -0.0201 and particle 99 at -1.9801, so they appear one by one. The small
    // offset keeps particle 0 below 0 as well. It is written after CreateParticle so that this
    // start age is the one that stands.
    m_pAge[i] = -(static_cast<float>(i) / m_EmitRate) - 0.0001f;
  }
  ResetDataPointers();
  SetVelocityPointer(0);
}

void tQFEmitter::SetParticle(int32_t Particle, const qfvector& rPosition, const qfvector& rVelocity, float Age) {
  if (Particle < 0 || Particle >= m_NumParticles) return;
  m_pPosition[Particle] = rPosition;
  m_pVelocity[Particle] = rVelocity;
  m_pAge[Particle] = Age;
}

// ---------------------------------------------------------------------------
// Axes
// ---------------------------------------------------------------------------
void tQFEmitter::CreateAxisMatrix(msmatrix* pMatrix, const qfvector& rLocation, const qfvector& rDirection) {
  // The up vector must not be parallel to the direction, or their cross product vanishes. For a
  // unit direction with Z at 0.8, the cross product with the Z axis still has length 0.6; steeper
  // directions switch to the X axis.
  const qfvector Up = std::fabs(rDirection.Z) > 0.8f ? qfvector(1.0f, 0.0f, 0.0f) : qfvector(0.0f, 0.0f, 1.0f);
  CreateLookAt(pMatrix, rLocation, rLocation + rDirection, Up);
}

void tQFEmitter::CreateLookAt(msmatrix* pMatrix, const qfvector& rLocation, const qfvector& rTarget,
                              const qfvector& rUp) {
  // The target must differ from the location, otherwise there is no direction to normalise.
  qfvector Z = rTarget - rLocation;
  QFVector_Normalise(&Z);
  qfvector X = Z.Cross(rUp);
  QFVector_Normalise(&X);
  // Z and X are perpendicular unit vectors by now, so Y has unit length without normalising.
  const qfvector Y = Z.Cross(X);
  const qfvector* Columns[4] = {&X, &Y, &Z, &rLocation};
  // The axes and the location become the columns of the matrix, with 0, 0, 0, 1 as the bottom row.
  // Direction (0, 0, 1) with up (1, 0, 0) gives X (0, 1, 0) and Y (-1, 0, 0).
  for (int32_t c = 0; c < 4; ++c) {
    pMatrix->m44[0][c] = Columns[c]->X;
    pMatrix->m44[1][c] = Columns[c]->Y;
    pMatrix->m44[2][c] = Columns[c]->Z;
    pMatrix->m44[3][c] = c == 3 ? 1.0f : 0.0f;
  }
}

void tQFEmitter::CheckLocation() {
  // A location exactly on a plane is pushed off it along the normal. Later planes are tested
  // against the moved location; earlier ones are not tested again.
  for (int32_t i = 0; i < m_NumPlanes; ++i)
    if (m_pPlane[i]->GetDistance(m_Location) == 0.0f) m_Location += m_pPlane[i]->GetNormal();
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------
void tQFEmitter::SetDrag(float Drag) {
  m_Drag = Drag;
  // Equals 1 - Drag * 30 / m_FrameRate. A drag of 0.2 gives 0.8 at 30 frames a second and 0.9 at
  // 60; no drag gives 1. It has to be set again when the frame rate changes.
  m_DragFC = (1.0f - Drag) + Drag * (1.0f - 30.0f / m_FrameRate);
}

// Converts speed per second to speed per frame: 200 at 50 frames a second is 4. Call it after
// changing either value, as StartLoad and StartReference do.
void tQFEmitter::UpdateEmitSpeed() { m_EmitSpeedFC = m_EmitSpeed / m_FrameRate; }

bool tQFEmitter::IsActive() const {
  // Ages below 0 are still waiting and ages from m_Lifespan on are over, so an emitter whose
  // particles all wait for birth is not active.
  for (int32_t i = 0; i < m_NumParticles; ++i)
    if (m_pAge[i] >= 0.0f && m_pAge[i] < m_Lifespan) return true;
  return false;
}

// The base keeps none of the kinds' settings.
void tQFEmitter::SetSpin(float) {}
void tQFEmitter::SetSpinVariation(float) {}
void tQFEmitter::SetPhase(float) {}
void tQFEmitter::SetPhaseVariation(float) {}
void tQFEmitter::SetRandomAxis(bool) {}
void tQFEmitter::SetOrientation(const qfvector*) {}
void tQFEmitter::SetOrientationVariation(float) {}
void tQFEmitter::SetStartCol(int32_t, int32_t, int32_t, int32_t) {}
void tQFEmitter::SetMidCol(int32_t, int32_t, int32_t, int32_t) {}
void tQFEmitter::SetEndCol(int32_t, int32_t, int32_t, int32_t) {}
void tQFEmitter::SetColourInterpolate(uint32_t) {}
void tQFEmitter::SetMidpoint(float) {}
void tQFEmitter::SetSize(float) {}
void tQFEmitter::SetSizeVariation(float) {}
void tQFEmitter::SetGrowTime(float) {}
void tQFEmitter::SetFadeTime(float) {}
float tQFEmitter::GetSpin() { return 0.0f; }
float tQFEmitter::GetSpinVariation() { return 0.0f; }
float tQFEmitter::GetPhase() { return 0.0f; }
float tQFEmitter::GetPhaseVariation() { return 0.0f; }
bool tQFEmitter::GetRandomAxis() { return true; }
// The base has no orientation, so callers must be ready for null.
qfvector* tQFEmitter::GetOrientation() { return nullptr; }
float tQFEmitter::GetOrientationVariation() { return 0.0f; }
// The colour getters leave the outputs unwritten, so a caller has to set them beforehand.
void tQFEmitter::GetStartCol(uint8_t*, uint8_t*, uint8_t*, uint8_t*) {}
void tQFEmitter::GetMidCol(uint8_t*, uint8_t*, uint8_t*, uint8_t*) {}
void tQFEmitter::GetEndCol(uint8_t*, uint8_t*, uint8_t*, uint8_t*) {}
uint32_t tQFEmitter::GetColourInterpolate() { return 0; }
float tQFEmitter::GetMidpoint() { return 0.0f; }
float tQFEmitter::GetSize() { return 1.0f; }
float tQFEmitter::GetSizeVariation() { return 0.0f; }
float tQFEmitter::GetGrowTime() { return 0.0f; }
float tQFEmitter::GetFadeTime() { return 0.0f; }

// ---------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------
void tQFEmitter::ResetDataPointers() {
  // Rewinds only position and age. Velocity has its own cursor, which is why SetAges rewinds that
  // separately.
  m_pCurrentPosition = m_pPosition;
  m_pCurrentAge = m_pAge;
}

void tQFEmitter::SetDataPointers(int32_t Particle) {
  // An array that was not claimed gives a null cursor instead of an offset from null.
  m_pCurrentPosition = m_pPosition ? m_pPosition + Particle : nullptr;
  m_pCurrentRotation = m_pRotationAngle ? m_pRotationAngle + Particle : nullptr;
  m_pCurrentAge = m_pAge ? m_pAge + Particle : nullptr;
}

void tQFEmitter::UpdateDataPointers() {
  // Null cursors stay null. There is no end test here, so the caller has to stop after
  // m_NumParticles steps; the rotation cursor does not move.
  if (m_pCurrentPosition) ++m_pCurrentPosition;
  if (m_pCurrentAge) ++m_pCurrentAge;
}

void tQFEmitter::SetVelocityPointer(int32_t Particle) {
  m_pCurrentVelocity = m_pVelocity ? m_pVelocity + Particle : nullptr;
}

void tQFEmitter::UpdateVelocityPointer() {
  if (m_pCurrentVelocity) ++m_pCurrentVelocity;
}

// ---------------------------------------------------------------------------
// Sort bins
// ---------------------------------------------------------------------------
void tQFEmitter::ProcessSortBin(void*, int32_t) { Render(); }

// Leaves the caller's sort value as it was.
void tQFEmitter::GetHighOrderSort(void*, int16_t&) {}
