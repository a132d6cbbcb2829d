// Particle emitters: assets that hold up to thousands of particles in
// parallel arrays and step each one once per processed frame.
//
//   tQFSpriteEmitter* pSparks = tQFSpriteEmitter::Find("//Samples/sparks");  // one reference, or null
//   tQFEmitter* pMine = tQFAssetPool::Reference<tQFSpriteEmitter>("mine", *pSparks, 0);
//   pNode->SetQFWorldProcessAPI(pMine, true);   // culled and stepped by the world pass
//   pMine->SetDormant(false);                   // births on
//   pMine->SetDrag(0.15f);
//   ...
//   pMine->Release();                           // after the node lets go of it
//
// tQFEmitter is the core: the emission settings of the record, the particle
// arrays, the step (birth at a fixed rate, forces, drag, a sine wobble,
// bounces off or deaths on finite planes, rebirth), the cull sphere found by
// simulating the emitter ahead when its particles are claimed, and its two
// faces: a world-process object (IsVisible, then Process: a step and a
// call queued in sort bin 4 with keys 100 and 100) and a sort-bin entry
// (ProcessSortBin draws through the kind's Render).  The kinds add what a
// particle looks like: tQFSpriteEmitter ('PRSP', camera-facing textured
// quads, drawn by its console class tWIISpriteEmitter), tQFPointEmitter
// ('PRPT', one-pixel points, tWIIPointEmitter) and tQFModelEmitter ('PRMD',
// instances of a model).
//
// The simulation is frame-locked: a step ages every particle by one frame of
// the emitter's frame rate (the display's, 60 or 50), whatever time passed,
// and an emitter culled off screen is not stepped.  Ages are seconds:
// negative is not born yet, [0, lifespan) alive (the only particles drawn),
// above dead.
//
// The record (after the asset header; big-endian in a "QFAS" set,
// little-endian in "SAFQ"; every field read by itself through the asset
// file's typed reads, which stop at the record's declared size):
//   location, direction (3 floats each); off axis, off axis variation, off
//   plane, off plane variation (float radians, stored as engine angles of
//   4096 a turn, × 651.8986 truncated toward zero); emit speed, emit
//   variation; respawn (32-bit bool); lifespan, emit rate; particle count,
//   force count, plane count (signed); the force names, the plane names
//   (strings); emit type (signed); the polygon list's name when the type is
//   not 0; from record version 2 the bubble block (amplitude, amplitude
//   variation, period, period variation, phase in radians, phase variation);
//   the spawn emitter's name (read and dropped) and, only when it is not
//   empty, the 40-byte spawn block (three bools, amount, multiplier
//   (signed), variation, speed min and max, time, time spread); then the
//   kind's data.  Strings are zero-terminated and padded to a multiple of 4
//   bytes, at most 255 characters, inside the record.
//
// Decisions of this host:
// - Outside input is bounded: a particle count below 1 or above
//   MAX_PARTICLES claims nothing (the emitter is reported and never
//   visible); a lifespan that is not above 0 or not finite is taken as 1.0
//   (reported), an emit rate that is not finite as 0; force and plane
//   counts below 0 read as 0; a bubble period at or below 0 keeps the
//   wobble still; every float that becomes an integer saturates to the
//   32-bit range, NaN giving 0.
// - Particle arrays are claimed zero-filled, so a point "left as it was" by
//   a bad emit type or edge number is defined.
// - The class-wide seed m_Rand is updated atomically, one compare-and-
//   exchange per draw: loading (the bounds simulation) and the main thread
//   both draw from it, and results still depend on their order.
// - The bounds simulation, which runs on the thread that loads the
//   package, steps each force's turbulence on its own copy of the force's
//   current direction and never writes a force asset; the main thread's
//   steps move the forces' own directions.
// - Type records are built on first use; only the main thread steps,
//   culls, draws and calls the graphics layer.
// - An emitter whose material or model was not found keeps no emit asset:
//   its particles are stepped but nothing is drawn.
// - A model emitter writes at most the model's instance count of records
//   (later live particles are not drawn) and draws its model at once,
//   through a bin sort of its own, with the instance count set to the
//   records written; a model whose instance records are not full matrices
//   is reported when it is set and never drawn.
#pragma once

#include <atomic>
#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFFourCC.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFParticle/QFParticleForce.h"
#include "QFWorld/QFWorldProcessAPI.h"

class tQFAssetFile;
struct qfcamera;

class tQFEmitter : public tQFAssetReferenceable, public tQFWorldProcessAPI, public tQFSortBinAPI {
 public:
  static constexpr int32_t MAX_FORCES = 4;
  static constexpr int32_t MAX_PLANES = 16;
  // Our bound on a record's particle count.
  static constexpr int32_t MAX_PARTICLES = 65536;
  // The longest name a record holds.
  static constexpr int32_t MAX_NAME = 255;
  // Bytes of the bubble and spawn blocks.
  static constexpr int32_t BUBBLE_BYTES = 24;
  static constexpr int32_t SPAWN_BYTES = 40;
  // Engine angle units per radian (4096 / 2π).
  static constexpr float UNITS_PER_RADIAN = 651.8986f;
  // The bounds simulation's work is held to this many particle steps: a
  // lifespan beyond what it covers is not simulated to its end.
  static constexpr int64_t MAX_BOUNDS_STEPS = int64_t(1) << 24;
  // The sort bin and keys of an emitter's draw.
  static constexpr int32_t SORT_BIN = 4;
  static constexpr int32_t SORT_KEY = 100;

  enum : int32_t {
    EMIT_AT_LOCATION = 0,
    EMIT_AT_CORNER = 1,
    EMIT_ON_EDGE = 2,
    EMIT_INSIDE = 3,
  };

  // One particle's wobble.
  struct tBubbleMotion {
    qfvector Direction;  // unit direction of the wobble
    qfvector Motion;     // the offset now added to the position
    float Amplitude;
    float Period;        // seconds
    int32_t Phase;       // engine angle units
  };

  explicit tQFEmitter(const char* pName);
  ~tQFEmitter() override;

  // --- Asset operations ---
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  // The emitter drawn from a camera circling its bounds, and its own lines
  // of the asset browser (then the kind's).
  void Preview(float& rX, float& rY) override;
  // The development build's row "Display particles" (the editor); the
  // release build adds none.
  void DebugSelectAsset(tQFAssetDebugList& rList) override;
  // The emitter's own lines of its page, in order.
  struct tPreviewLines {
    static constexpr int32_t MAX_LINES = 20;
    static constexpr int32_t LINE_LENGTH = 320;
    int32_t m_Count;
    char m_Text[MAX_LINES][LINE_LENGTH];
  };
  void GetPreviewLines(tPreviewLines& rLines) const;
  // The preview camera's angle on its circle (4096 a turn), shared by every
  // emitter's preview and moved one step by each.
  static int32_t Rx;
  // Frees the particle arrays, releases the emit asset, the forces, the
  // planes and the polygon list.
  void Reset() override;
  int32_t DoGetSize() override;
  // Reads the emitter's record (the kind reads its own after it).
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  // Copies the source emitter's settings (not its drag or frame rate) and
  // takes a new reference of each force, plane and polygon list.
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;

  // --- World-process operations ---
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return true; }
  // The cull sphere under the emitter's matrix; QFCULL_CULLED as well for
  // an emitter with no particles, and for a dormant one with none alive.
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;
  // One step, then the draw queued in sort bin 4; 1.
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;
  tQFAsset* GetAsset() override { return this; }

  // --- Sort-bin operations ---
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override;
  void GetHighOrderSort(void* pParam, int16_t& rHighOrderSort) override;

  // --- The kinds' settings (the base keeps none: setters do nothing) ---
  virtual void SetSpin(float Spin);
  virtual void SetSpinVariation(float Variation);
  virtual void SetPhase(float Phase);
  virtual void SetPhaseVariation(float Variation);
  virtual void SetRandomAxis(bool bRandom);
  virtual void SetOrientation(const qfvector* pOrientation);
  virtual void SetOrientationVariation(float Variation);
  // Each component a byte; −1 leaves it as it is.
  virtual void SetStartCol(int32_t R, int32_t G, int32_t B, int32_t A);
  virtual void SetMidCol(int32_t R, int32_t G, int32_t B, int32_t A);
  virtual void SetEndCol(int32_t R, int32_t G, int32_t B, int32_t A);
  virtual void SetColourInterpolate(uint32_t Interpolate);
  virtual void SetMidpoint(float MidPoint);
  virtual void SetSize(float Size);
  virtual void SetSizeVariation(float Variation);
  virtual void SetGrowTime(float Time);
  virtual void SetFadeTime(float Time);
  // The base answers 0, GetSize 1, GetRandomAxis true, no orientation, and
  // leaves the colour outputs untouched.
  virtual float GetSpin();
  virtual float GetSpinVariation();
  virtual float GetPhase();
  virtual float GetPhaseVariation();
  virtual bool GetRandomAxis();
  virtual qfvector* GetOrientation();
  virtual float GetOrientationVariation();
  virtual void GetStartCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA);
  virtual void GetMidCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA);
  virtual void GetEndCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA);
  virtual uint32_t GetColourInterpolate();
  virtual float GetMidpoint();
  virtual float GetSize();
  virtual float GetSizeVariation();
  virtual float GetGrowTime();
  virtual float GetFadeTime();

  // --- Particles ---
  // Claims Count particles (bForReference: for a reference; the same work);
  // a count outside 1 to MAX_PARTICLES claims nothing and is reported.
  virtual void ClaimParticles(int32_t Count, bool bForReference);
  // Draws the live particles (the sort bins' call).
  virtual void Render() = 0;
  // (Re)creates particle Particle, the cursors on it.
  virtual void CreateParticle(int32_t Particle);
  // The cursors: the walked arrays to particle 0, to particle n, on by one;
  // the velocity cursor likewise.
  virtual void ResetDataPointers();
  virtual void SetDataPointers(int32_t Particle);
  virtual void UpdateDataPointers();
  virtual void SetVelocityPointer(int32_t Particle);
  virtual void UpdateVelocityPointer();

  // --- Other operations ---
  void SetDormant(bool bDormant) { m_Dormant = bDormant; }
  bool GetDormant() const { return m_Dormant; }
  // Drag is a fraction of the velocity lost each 1/30 second.
  void SetDrag(float Drag);
  float GetDrag() const { return m_Drag; }
  // Whether any particle is alive.
  bool IsActive() const;
  int32_t GetNumParticles() const { return m_NumParticles; }
  float GetLifespan() const { return m_Lifespan; }
  float GetEmitRate() const { return m_EmitRate; }
  float GetFrameRate() const { return m_FrameRate; }
  // The emitter keeps the caller's reference of what it attaches.  A null
  // force or plane, or one beyond the limit, is refused (and reported); the
  // caller then still owns it.  True when attached.
  bool AttachForce(tQFForce* pForce);
  bool AttachPlane(tQFPlane* pPlane);
  void SetEmitPolygon(tQFPolygon* pPolygon);
  // Keeps the caller's reference (the one held before is released); a
  // model with fewer instances than particles is reported and still used.
  void SetEmitAsset(tQFAsset* pAsset);
  tQFAsset* GetEmitAsset() const { return m_pEmitAsset; }
  int32_t GetNumForces() const { return m_NumForces; }
  int32_t GetNumPlanes() const { return m_NumPlanes; }
  tQFForce* GetAttachedForce(int32_t Index) const { return Index >= 0 && Index < m_NumForces ? m_pForce[Index] : nullptr; }
  tQFPlane* GetPlane(int32_t Index) const { return Index >= 0 && Index < m_NumPlanes ? m_pPlane[Index] : nullptr; }
  tQFPolygon* GetEmitPolygon() const { return m_pEmitPolygon; }
  int32_t GetEmitType() const { return m_EmitType; }
  const tQFCullBox& GetCullBox() const { return m_CullBox; }
  const tQFCullSphere& GetCullSphere() const { return m_CullSphere; }
  tQFCullResult GetCullResult() const { return m_CullResult; }
  const msmatrix& GetAxis() const { return m_Axis; }
  const qfvector& GetLocation() const { return m_Location; }
  // The record's settings, as loaded or copied (the editor's and the tests'
  // reading); angles in engine units.
  const qfvector& GetDirection() const { return m_Direction; }
  int32_t GetOffAxis() const { return m_OffAxis; }
  int32_t GetOffAxisVariation() const { return m_OffAxisVariation; }
  int32_t GetOffPlane() const { return m_OffPlane; }
  int32_t GetOffPlaneVariation() const { return m_OffPlaneVariation; }
  float GetEmitSpeed() const { return m_EmitSpeed; }
  float GetEmitVariation() const { return m_EmitVariation; }
  bool GetRespawn() const { return m_Respawn; }
  bool GetDieOnCollision() const { return m_DieOnCollision; }
  float GetBubbleAmplitude() const { return m_BubbleAmplitude; }
  float GetBubbleAmplitudeVariation() const { return m_BubbleAmplitudeVariation; }
  float GetBubblePeriod() const { return m_BubblePeriod; }
  float GetBubblePeriodVariation() const { return m_BubblePeriodVariation; }
  int32_t GetBubblePhase() const { return m_BubblePhase; }
  float GetBubblePhaseVariation() const { return m_BubblePhaseVariation; }
  // The spawn settings, loaded and copied but read by no step: amount,
  // variation, speed min and max, time and time spread.
  void GetSpawnSettings(float* pValues) const {
    const float Values[6] = {m_SpawnAmount, m_SpawnVariation, m_SpawnSpeedMin, m_SpawnSpeedMax, m_SpawnTime, m_SpawnTimeSpread};
    for (int32_t i = 0; i < 6; ++i) pValues[i] = Values[i];
  }
  int32_t GetSpawnMultiplier() const { return m_SpawnMultiplier; }
  bool GetSpawnOnCollision() const { return m_SpawnOnCollision; }
  bool GetSpawnOnDeath() const { return m_SpawnOnDeath; }
#if !ORBIAN_RELEASE_BUILD
  // --- The particle editor's operations ---
  // Runs the editor on the emitter (user data) until the user leaves it;
  // RETTYPE_NONE.
  static tQFAssetDebugList::RetType DisplayParticles(void* pUserData);
  // Each does nothing for an unchanged value (floats within 0.001).
  // A lifespan not above 0 is reported and changes nothing; a shorter one
  // raises the rate to count / lifespan; the particles restart.
  void SetLifespan(float Lifespan);
  // Held to count × frame rate; below count / lifespan the lifespan becomes
  // whole seconds of count / rate.  A rate not above 0 is reported and
  // changes nothing.  The rate set.
  float SetEmitRate(float Rate);
  // At least 5; the velocities rescaled by old / new.
  void SetFrameRate(float FrameRate);
  // Normalised; the axis matrix rebuilt.
  void SetDirection(const qfvector* pDirection);
  void SetOffAxis(int32_t Angle);
  void SetOffAxisVariation(int32_t Angle);
  void SetOffPlane(int32_t Angle);
  void SetOffPlaneVariation(int32_t Angle);
  void SetEmitVariation(float Variation);
  void SetEmitSpeed(float Speed);
  void SetEmitType(int32_t Type);
  void SetBubbleAmplitude(float Amplitude);
  void SetBubbleAmplitudeVariation(float Variation);
  void SetBubblePeriod(float Period);
  void SetBubblePeriodVariation(float Variation);
  void SetBubblePhase(int32_t Phase);
  void SetBubblePhaseVariation(float Variation);
  // The bounds from the particles not past their life, widened by 100.
  void UpdateBounds();
  // Particles with 0 <= age < lifespan.
  int32_t GetNumActive() const;
  // The attached force; past the count reported (level 4) and null.
  tQFForce* GetForce(int32_t Index) const;
#endif
  // Frames the bounds simulation runs for Count particles: 10000 / Count,
  // raised to the lifespan's frames, else held to 1000.
  static int32_t BoundsFrames(int32_t Count, float Lifespan, float FrameRate);

  void InitialiseParticles();
  // Claims the positions and ages (zero-filled); false when a claim fails.
  bool ClaimParticleMemory(int32_t Count);
  void SetAges();
  void SetBounds();
  void SetBoundingBox(const qfvector& rMin, const qfvector& rMax);
  static void CreateAxisMatrix(msmatrix* pMatrix, const qfvector& rLocation, const qfvector& rDirection);
  static void CreateLookAt(msmatrix* pMatrix, const qfvector& rLocation, const qfvector& rTarget,
                           const qfvector& rUp);
  void CheckLocation();
  // The uniform forces of a step (the non-uniform ones are listed), moving
  // each force's turbulence.
  void GetForce(qfvector* pOut);
  // The listed non-uniform forces on the particle at the cursors.
  void ApplyNonUniformForces();
  // One step (PreRender's), and the bounds simulation's step in the
  // emitter's own space (on copies of the forces' current directions, one
  // per force, when given).
  void ApplyForces();
  void PreApplyForces(qfvector* pDirections = nullptr);
  void PreRender();
  // A point of the emit polygon list by the emit type; the chosen polygon's
  // axis matrix, or null (the point then left as it was).
  const msmatrix* GetEmitPoint(qfvector* pOut);
  void InitialiseBubbleMotion(int32_t Particle, const msmatrix* pFrame);
  static void ApplyBubbleMotion(qfvector* pPosition, tBubbleMotion* pBubble, float Age);
  void UpdateEmitSpeed();

  // The emitters' own generator: the engine's sequence with a seed of its
  // own.  RandF (Max) is in [0, Max) for a positive Max; Rand (0) is 0 and
  // draws nothing.
  static float RandF(float Max);
  static uint32_t Rand(uint32_t Max);
  static uint32_t GetRandSeed() { return m_Rand.load(std::memory_order_relaxed); }
  static void SetRandSeed(uint32_t Seed) { m_Rand.store(Seed, std::memory_order_relaxed); }

  // The particle arrays, for the kinds' drawing and the tools.
  const qfvector* GetPositions() const { return m_pPosition; }
  const qfvector* GetVelocities() const { return m_pVelocity; }
  const float* GetAges() const { return m_pAge; }
  const float* GetSizes() const { return m_pSize; }
  const float* GetRotations() const { return m_pRotationAngle; }
  const float* GetSpins() const { return m_pSpin; }
  const tBubbleMotion* GetBubbles() const { return m_pBubbleMotion; }
  // Test and tool access: one particle's state.
  void SetParticle(int32_t Particle, const qfvector& rPosition, const qfvector& rVelocity, float Age);

 protected:
  // Forces gathered for one step.
  struct tStepForces {
    qfvector m_Uniform;                 // the sum of direction × strength / 900
    int32_t m_NumNonUniform;
    tQFForce* m_pNonUniform[MAX_FORCES];
    qfvector m_Direction[MAX_FORCES];   // each listed force's current direction
  };
  // Gathers the forces, moving each one's current direction by turbulence:
  // the forces' own (pDirections null) or the copies given, one per force.
  void GatherForces(tStepForces& rForces, qfvector* pDirections);
  // The step over every particle; bWorld takes positions, plane distances
  // and normals through the emitter's matrix.
  void StepParticles(const tStepForces& rForces, bool bWorld);
  // Reads the record's string into pName (MAX_NAME + 2 bytes); false when
  // the read fails or the string is too long (reported).
  bool ReadName(tQFAssetFile& rFile, char* pName);
  // Releases what a load left half built; false.
  bool FailLoad();
  // Frees the seven particle arrays; the emitter then has no particles.
  void FreeParticles();
  // A float array of Count particles (zero-filled, default alignment).
  static float* ClaimFloats(int32_t Count);
  // The size of particle Particle over its life (grow and fade).
  float SizeOverLife(float Size, float Age, float GrowTime, float FadeTime) const;
  static void ReleaseAsset(tQFAsset*& rpAsset);

  int32_t m_NonUniformForces;
  tQFAsset* m_pEmitAsset;
  qfvector m_Location;
  qfvector m_Direction;
  int32_t m_OffAxis;
  int32_t m_OffAxisVariation;
  int32_t m_OffPlane;
  int32_t m_OffPlaneVariation;
  float m_EmitSpeed;
  float m_Lifespan;
  float m_EmitRate;
  float m_Drag;
  float m_EmitSpeedFC;
  float m_DragFC;
  float m_FrameRate;
  float m_EmitVariation;
  int32_t m_NumParticles;
  qfvector* m_pPosition;
  qfvector* m_pVelocity;
  float* m_pAge;
  float* m_pSize;
  float* m_pRotationAngle;
  float* m_pSpin;
  tBubbleMotion* m_pBubbleMotion;
  qfvector* m_pCurrentPosition;
  qfvector* m_pCurrentVelocity;
  float* m_pCurrentAge;
  float* m_pCurrentSize;
  float* m_pCurrentRotation;
  msmatrix m_Axis;
  int32_t m_NumForces;
  int32_t m_NumPlanes;
  tQFForce* m_pForce[MAX_FORCES];
  tQFPlane* m_pPlane[MAX_PLANES];
  tQFForce* m_pNUForce[MAX_FORCES];
  tQFCullSphere m_CullSphere;
  tQFCullBox m_CullBox;
  tQFCullResult m_CullResult;
  int32_t m_EmitType;
  tQFPolygon* m_pEmitPolygon;
  float m_BubbleAmplitude;
  float m_BubbleAmplitudeVariation;
  float m_BubblePeriod;
  float m_BubblePeriodVariation;
  int32_t m_BubblePhase;
  float m_BubblePhaseVariation;
  bool m_Respawn;
  bool m_Dormant;
  bool m_DieOnCollision;
  bool m_SpawnOnCollision;
  bool m_SpawnOnDeath;
  bool m_SpawnTrails;
  float m_SpawnAmount;
  int32_t m_SpawnMultiplier;
  float m_SpawnVariation;
  float m_SpawnSpeedMin;
  float m_SpawnSpeedMax;
  float m_SpawnTime;
  float m_SpawnTimeSpread;
  msmatrix m_Matrix;

  static std::atomic<uint32_t> m_Rand;
};

// ---------------------------------------------------------------------------
// Sprite emitter ("SpriteEmitter", 'PRSP'): camera-facing textured quads.
// Its material is found with tQFMaterial::Find; its console class
// (QFParticle/WIIEmitter.h) is the one the asset pool makes.
// ---------------------------------------------------------------------------
class tQFSpriteEmitter : public tQFEmitter {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRSP");
  struct tParticleColour {
    uint8_t R, G, B, A;
  };
  // The portable record, which the console class's record is built on.
  class tType : public tQFAsset::tType {
   public:
    tType() : tQFAsset::tType(TypeID, "SpriteEmitter") {}
  };

  // A loaded sprite emitter of that name (one reference), or null; never
  // makes one.
  static tQFSpriteEmitter* Find(const char* pName);

  explicit tQFSpriteEmitter(const char* pName);
  ~tQFSpriteEmitter() override;

  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  void Reset() override;
  int32_t DoGetSize() override;
  void Preview(float& rX, float& rY) override;
  // The emitter's claims, then the rotations and sizes.
  void ClaimParticles(int32_t Count, bool bForReference) override;
  void CreateParticle(int32_t Particle) override;
  void ResetDataPointers() override;
  void SetDataPointers(int32_t Particle) override;
  void UpdateDataPointers() override;

  void SetSpin(float Spin) override { m_Spin = Spin; }
  void SetSpinVariation(float Variation) override { m_SpinVariation = Variation; }
  void SetPhase(float Phase) override { m_Phase = Phase; }
  void SetPhaseVariation(float Variation) override { m_PhaseVariation = Variation; }
  void SetStartCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetMidCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetEndCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetColourInterpolate(uint32_t Interpolate) override { m_ColourInterpolate = static_cast<int32_t>(Interpolate); }
  void SetMidpoint(float MidPoint) override { m_MidPoint = MidPoint; }
  void SetSize(float Size) override { m_Size = Size; }
  void SetSizeVariation(float Variation) override { m_SizeVariation = Variation; }
  void SetGrowTime(float Time) override { m_GrowTime = Time; }
  void SetFadeTime(float Time) override { m_FadeTime = Time; }
  float GetSpin() override { return m_Spin; }
  float GetSpinVariation() override { return m_SpinVariation; }
  float GetPhase() override { return m_Phase; }
  float GetPhaseVariation() override { return m_PhaseVariation; }
  void GetStartCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  void GetMidCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  void GetEndCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  uint32_t GetColourInterpolate() override { return static_cast<uint32_t>(m_ColourInterpolate); }
  float GetMidpoint() override { return m_MidPoint; }
  float GetSize() override { return m_Size; }
  float GetSizeVariation() override { return m_SizeVariation; }
  float GetGrowTime() override { return m_GrowTime; }
  float GetFadeTime() override { return m_FadeTime; }

  // The colour word (0xRRGGBBAA) of a particle of that age, in the sprite's
  // arithmetic.
  uint32_t ColourAt(float Age) const;
  // A particle's drawn size at that age.
  float DrawnSize(int32_t Particle, float Age) const;
  float GetXScale() const { return m_XScale; }
  float GetYScale() const { return m_YScale; }

 protected:
  tParticleColour m_StartCol;
  tParticleColour m_MidCol;
  tParticleColour m_EndCol;
  float m_MidPoint;
  int32_t m_ColourInterpolate;
  float m_Size;
  float m_SizeVariation;
  float m_GrowTime;
  float m_FadeTime;
  float m_Spin;
  float m_SpinVariation;
  float m_Phase;
  float m_PhaseVariation;
  float m_XScale;
  float m_YScale;
};

// ---------------------------------------------------------------------------
// Point emitter ("PointEmitter", 'PRPT'): one-pixel points.
// ---------------------------------------------------------------------------
class tQFPointEmitter : public tQFEmitter {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRPT");
  struct tParticleColour {
    uint8_t R, G, B, A;
  };
  class tType : public tQFAsset::tType {
   public:
    tType() : tQFAsset::tType(TypeID, "PointEmitter") {}
  };
  // Nearer points are not drawn.
  static constexpr float MIN_DEPTH = 16.0f;

  explicit tQFPointEmitter(const char* pName);
  ~tQFPointEmitter() override;

  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  void Reset() override;
  int32_t DoGetSize() override;
  void Preview(float& rX, float& rY) override;
  void ClaimParticles(int32_t Count, bool bForReference) override;
  // Each live particle as a one-pixel line at its projected point.
  void Render() override;
  void PlotPoint(const qfvector& rPosition, float Age, float Lifespan);

  void SetStartCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetMidCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetEndCol(int32_t R, int32_t G, int32_t B, int32_t A) override;
  void SetColourInterpolate(uint32_t Interpolate) override { m_ColourInterpolate = static_cast<int32_t>(Interpolate); }
  void SetMidpoint(float MidPoint) override { m_MidPoint = MidPoint; }
  void GetStartCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  void GetMidCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  void GetEndCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) override;
  uint32_t GetColourInterpolate() override { return static_cast<uint32_t>(m_ColourInterpolate); }
  float GetMidpoint() override { return m_MidPoint; }

  // The colour word of a particle of that age, in the point's arithmetic.
  uint32_t ColourAt(float Age, float Lifespan) const;

 protected:
  tParticleColour m_StartCol;
  tParticleColour m_MidCol;
  tParticleColour m_EndCol;
  float m_MidPoint;
  int32_t m_ColourInterpolate;
};

// ---------------------------------------------------------------------------
// Model emitter ("ModelEmitter", 'PRMD'): instances of a model, each turning
// about its own axis and scaled over its life.  The model needs an instance
// record per particle that starts with a matrix.
// ---------------------------------------------------------------------------
class tQFModel;

class tQFModelEmitter : public tQFEmitter {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRMD");
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  static void Initialise();

  explicit tQFModelEmitter(const char* pName);
  ~tQFModelEmitter() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  void Reset() override;
  int32_t DoGetSize() override;
  void Preview(float& rX, float& rY) override;
  void ClaimParticles(int32_t Count, bool bForReference) override;
  void CreateParticle(int32_t Particle) override;
  void ResetDataPointers() override;
  void SetDataPointers(int32_t Particle) override;
  void UpdateDataPointers() override;
  // One instance record per live particle, then the model drawn.
  void Render() override;

  void SetSpin(float Spin) override { m_Spin = Spin; }
  void SetSpinVariation(float Variation) override { m_SpinVariation = Variation; }
  void SetPhase(float Phase) override { m_Phase = Phase; }
  void SetPhaseVariation(float Variation) override { m_PhaseVariation = Variation; }
  void SetRandomAxis(bool bRandom) override { m_RandomAxis = bRandom; }
  void SetOrientation(const qfvector* pOrientation) override;
  void SetOrientationVariation(float Variation) override { m_OrientationVariation = Variation; }
  void SetSize(float Size) override { m_Size = Size; }
  void SetSizeVariation(float Variation) override { m_SizeVariation = Variation; }
  void SetGrowTime(float Time) override { m_GrowTime = Time; }
  void SetFadeTime(float Time) override { m_FadeTime = Time; }
  float GetSpin() override { return m_Spin; }
  float GetSpinVariation() override { return m_SpinVariation; }
  float GetPhase() override { return m_Phase; }
  float GetPhaseVariation() override { return m_PhaseVariation; }
  bool GetRandomAxis() override { return m_RandomAxis; }
  qfvector* GetOrientation() override { return &m_Orientation; }
  float GetOrientationVariation() override { return m_OrientationVariation; }
  float GetSize() override { return m_Size; }
  float GetSizeVariation() override { return m_SizeVariation; }
  float GetGrowTime() override { return m_GrowTime; }
  float GetFadeTime() override { return m_FadeTime; }

  const qfvector* GetOrientations() const { return m_pOrientation; }
  // Whether the emit asset is a model this emitter can draw.
  bool CanDrawModel() const { return m_bModelDrawable; }

 protected:
  qfvector* m_pOrientation;
  float m_Spin;
  float m_SpinVariation;
  float m_Phase;
  float m_PhaseVariation;
  bool m_RandomAxis;
  qfvector m_Orientation;
  float m_OrientationVariation;
  float m_Size;
  float m_SizeVariation;
  float m_GrowTime;
  float m_FadeTime;

 private:
  // Sets the model (keeping the caller's reference) and checks its
  // instance records.
  void SetModel(tQFAsset* pModel);
  // The model is drawn at once, inside the sort bins' call, through a bin
  // sort of the emitter's own (claimed with the particles).
  tQFBinSort m_ModelSort;
  bool m_bModelDrawable;
};
