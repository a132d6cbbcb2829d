// The three emitter kinds: their records, references, arrays and cursors,
// the draws of a new particle, colour and size over life, the point and
// model drawing and their asset-browser lines.
#include <cmath>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFParticle/QFEmitter.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "QFScreen/MSScreenRecord.h"
#include "XQMem/XQMem.h"

namespace {
// Half a turn in radians. The sprite kind wraps its start angle with it, and the model kind
// converts radians to trigonometry units with it.
constexpr float KIND_PI = 3.14159265358979f;
// Bin sort of a model emitter's own draw: the model's bins, key slots as
// the frame's, and room for its meshes.
constexpr int32_t KIND_MODEL_SORT_KEYS = 256;
constexpr int32_t KIND_MODEL_SORT_ENTRIES = 256;
// Tries at a random axis before the particle takes the Z axis.
constexpr int32_t KIND_AXIS_TRIES = 1000;

// X ± V: X + QFAlgebra_RndF (2 × X × V) − X × V.
float KindVary(float X, float V) { return X + QFAlgebra_RndF(2.0f * X * V) - X * V; }

// A component of SetStartCol and the others: −1 keeps the old byte.
void KindSetByte(uint8_t& rByte, int32_t Value) {
  // Values other than -1 keep their low eight bits and are not clamped: 256 stores 0 and -2 stores
  // 254.
  if (Value != -1) rByte = static_cast<uint8_t>(Value);
}

// A template because each kind passes its own colour type. The channels are independent, so
// passing -1 for three of them changes just the fourth.
template <class tColour>
void KindSetColour(tColour& rColour, int32_t R, int32_t G, int32_t B, int32_t A) {
  KindSetByte(rColour.R, R);
  KindSetByte(rColour.G, G);
  KindSetByte(rColour.B, B);
  KindSetByte(rColour.A, A);
}

// A null pointer skips its channel, so a caller can ask for some of the four.
template <class tColour>
void KindGetColour(const tColour& rColour, uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  if (pR) *pR = rColour.R;
  if (pG) *pG = rColour.G;
  if (pB) *pB = rColour.B;
  if (pA) *pA = rColour.A;
}

// Reads into a local buffer first, so a failed read leaves rColour as it was. The four bytes fill
// the members of tColour in their declared order.
template <class tColour>
bool KindReadColour(tQFAssetFile& rFile, tColour& rColour) {
  uint8_t Bytes[4];
  if (!rFile.Get8s(Bytes, 4)) return false;
  rColour = tColour{Bytes[0], Bytes[1], Bytes[2], Bytes[3]};
  return true;
}

// Colour over life; bSpriteSums picks the sprite's arithmetic of the
// three-colour blend (a fraction first) over the point's (a product first).
template <class tColour>
uint32_t KindColourAt(const tColour& rStart, const tColour& rMid, const tColour& rEnd, int32_t Interpolate,
                      float MidPoint, float Age, float Lifespan, bool bSpriteSums) {
  // The ramp is prepared anew on each call, so a changed colour or mid point shows at once. It is
  // asked for a fraction of life: age 1.5 of a lifespan of 6 asks for 0.25.
  tQFParticleColourRamp Ramp;
  Ramp.Prepare(rStart, rMid, rEnd, Interpolate, MidPoint, bSpriteSums);
  // No particle of a lifespan not above 0 is alive: nothing to colour.
  return Ramp.At(Lifespan > 0.0f ? Age / Lifespan : 0.0f);
}

// Each draw returns the Y for the next line, so rY ends below the block and the caller can go on
// from there.
template <class tColour>
void KindPreviewColours(float& rX, float& rY, const tColour& rStart, const tColour& rMid, const tColour& rEnd,
                        float MidPoint, int32_t Interpolate) {
  rY = QFFont_DrawString(rX, rY, "Start col:\t(%d, %d, %d, %d)", rStart.R, rStart.G, rStart.B, rStart.A);
  rY = QFFont_DrawString(rX, rY, "Mid col:\t\t(%d, %d, %d, %d)", rMid.R, rMid.G, rMid.B, rMid.A);
  rY = QFFont_DrawString(rX, rY, "End col:\t(%d, %d, %d, %d)", rEnd.R, rEnd.G, rEnd.B, rEnd.A);
  rY = QFFont_DrawString(rX, rY, "Mid point:\t%.2f%%", static_cast<double>(MidPoint));
  rY = QFFont_DrawString(rX, rY, "Interpolate:\t%d", Interpolate);
}

// A name that is not found is reported, and null is then what the emitter gets as its asset.
// Nothing is returned, so the load that called this does not fail over a lost material.
template <class tKind>
void KindFindMaterial(tKind& rEmitter, const char* pMaterial) {
  tQFMaterial* pFound = tQFMaterial::Find(pMaterial);
  if (!pFound) QFFAILF("Can't find material '%s' to attach to emitter '%s'\n", pMaterial, rEmitter.GetName());
  rEmitter.SetEmitAsset(pFound);
}

// The model emitter's model registers its record whenever this file is
// linked.
[[maybe_unused]] const bool s_bModelEmitterRegistered = (tQFModelEmitter::GetAssetType(), true);
}  // namespace

// ---------------------------------------------------------------------------
// Sprite kind
// ---------------------------------------------------------------------------
tQFSpriteEmitter* tQFSpriteEmitter::Find(const char* pName) { return tQFAssetPool::Find<tQFSpriteEmitter>(pName); }

// The defaults give a white particle of size 1 through its whole life, with no spin and no
// variation, until a load or a reference replaces them.
tQFSpriteEmitter::tQFSpriteEmitter(const char* pName)
    : tQFEmitter(pName),
      m_StartCol{255, 255, 255, 255},
      m_MidCol{255, 255, 255, 255},
      m_EndCol{255, 255, 255, 255},
      m_MidPoint(0.5f),
      m_ColourInterpolate(1),
      m_Size(1.0f),
      m_SizeVariation(0.0f),
      m_GrowTime(0.0f),
      m_FadeTime(0.0f),
      m_Spin(0.0f),
      m_SpinVariation(0.0f),
      m_Phase(0.0f),
      m_PhaseVariation(0.0f),
      m_XScale(0.0f),
      m_YScale(0.0f) {}

tQFSpriteEmitter::~tQFSpriteEmitter() { tQFSpriteEmitter::Reset(); }

// The sprite's record follows the base record: material name, eight floats, interpolation, three
// colours, mid point. The reads are chained in file order, and the first that fails ends in
// FailLoad before a material is looked up or particles are claimed.
bool tQFSpriteEmitter::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (!tQFEmitter::StartLoad(rFile, DataSize, Version)) return false;
  char Material[QFPARTICLE_NAME_BUFFER];
  float Values[8];
  int32_t Interpolate = 0;
  float MidPoint = 0.0f;
  if (!ReadName(rFile, Material) || !rFile.Get32s(Values, 8) || !rFile.Get32(&Interpolate) ||
      !KindReadColour(rFile, m_StartCol) || !KindReadColour(rFile, m_MidCol) || !KindReadColour(rFile, m_EndCol) ||
      !rFile.Get32(&MidPoint))
    return FailLoad();
  // The eight floats are known by position alone. The model kind uses the same order, so a change
  // here breaks existing records.
  m_Size = Values[0];
  m_SizeVariation = Values[1];
  m_GrowTime = Values[2];
  m_FadeTime = Values[3];
  m_Spin = Values[4];
  m_SpinVariation = Values[5];
  m_Phase = Values[6];
  m_PhaseVariation = Values[7];
  m_ColourInterpolate = Interpolate;
  m_MidPoint = MidPoint;
  KindFindMaterial(*this, Material);
  ClaimParticles(m_NumParticles, false);
  return true;
}

// Copies the settings but not the particles: the reference claims arrays of its own and then lives
// independently of its source.
bool tQFSpriteEmitter::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFEmitter::StartReference(rFromAsset, Flags)) return false;
  // The cast goes down through tQFAssetReferenceable and is not checked at run time, so rFromAsset
  // must be a sprite emitter.
  const tQFSpriteEmitter& rFrom =
      static_cast<const tQFSpriteEmitter&>(static_cast<const tQFAssetReferenceable&>(rFromAsset));
  m_StartCol = rFrom.m_StartCol;
  m_MidCol = rFrom.m_MidCol;
  m_EndCol = rFrom.m_EndCol;
  m_MidPoint = rFrom.m_MidPoint;
  m_ColourInterpolate = rFrom.m_ColourInterpolate;
  m_Size = rFrom.m_Size;
  m_SizeVariation = rFrom.m_SizeVariation;
  m_GrowTime = rFrom.m_GrowTime;
  m_FadeTime = rFrom.m_FadeTime;
  m_Spin = rFrom.m_Spin;
  m_SpinVariation = rFrom.m_SpinVariation;
  m_Phase = rFrom.m_Phase;
  m_PhaseVariation = rFrom.m_PhaseVariation;
  // The count is raised before the asset is handed over, so that this emitter holds its own share
  // beside the source's.
  if (tQFAsset* pAsset = rFrom.GetEmitAsset()) {
    pAsset->IncRef();
    SetEmitAsset(pAsset);
  }
  ClaimParticles(m_NumParticles, true);
  return true;
}

void tQFSpriteEmitter::Reset() { tQFEmitter::Reset(); }

// The base size already includes sizeof(tQFEmitter), so just the difference between the two
// classes is added.
int32_t tQFSpriteEmitter::DoGetSize() {
  return tQFEmitter::DoGetSize() + static_cast<int32_t>(sizeof(tQFSpriteEmitter) - sizeof(tQFEmitter));
}

// After the base call the count is read from m_NumParticles, not from Count, so these arrays match
// the ones the base holds.
void tQFSpriteEmitter::ClaimParticles(int32_t Count, bool bForReference) {
  tQFEmitter::ClaimParticles(Count, bForReference);
  if (m_NumParticles < 1) return;
  m_pRotationAngle = ClaimFloats(m_NumParticles);
  m_pSize = ClaimFloats(m_NumParticles);
  // If either array is missing, everything is given up, so the emitter is not left with half of
  // its arrays.
  if (!m_pRotationAngle || !m_pSize) {
    QFFAILF("Emitter '%s' could not claim %d particles", GetName(), m_NumParticles);
    FreeParticles();
  }
}

// Rotation and size are written through the cursors and spin by index, so the cursors must already
// stand on this particle.
void tQFSpriteEmitter::CreateParticle(int32_t Particle) {
  tQFEmitter::CreateParticle(Particle);
  float Rotation = KindVary(m_Phase, m_PhaseVariation);
  // Takes off one turn above pi: 4.0 becomes about -2.28. Values below -pi are left as drawn.
  if (Rotation > KIND_PI) Rotation -= 2.0f * KIND_PI;
  if (m_pCurrentRotation) *m_pCurrentRotation = Rotation;
  // The variation is a share of the value: size 2 with variation 0.25 gives 1.5 to 2.5. A value of
  // 0 therefore stays 0 whatever its variation.
  const float Size = KindVary(m_Size, m_SizeVariation);
  if (m_pCurrentSize) *m_pCurrentSize = Size;
  if (m_pSpin && Particle >= 0 && Particle < m_NumParticles) m_pSpin[Particle] = KindVary(m_Spin, m_SpinVariation);
}

// Puts the cursors on particle 0. An array that was not claimed gives a null cursor, which
// UpdateDataPointers leaves null.
void tQFSpriteEmitter::ResetDataPointers() {
  tQFEmitter::ResetDataPointers();
  m_pCurrentSize = m_pSize;
  m_pCurrentRotation = m_pRotationAngle;
}

void tQFSpriteEmitter::SetDataPointers(int32_t Particle) {
  tQFEmitter::SetDataPointers(Particle);
  // The null test keeps an offset from being added to a missing array, which would yield a cursor
  // that looks valid.
  m_pCurrentSize = m_pSize ? m_pSize + Particle : nullptr;
}

// Moves this kind's cursors one particle on, in step with the base cursors. There is no end test
// here, so the calling loop must stop at the particle count.
void tQFSpriteEmitter::UpdateDataPointers() {
  tQFEmitter::UpdateDataPointers();
  if (m_pCurrentSize) ++m_pCurrentSize;
  if (m_pCurrentRotation) ++m_pCurrentRotation;
}

void tQFSpriteEmitter::SetStartCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_StartCol, R, G, B, A); }
void tQFSpriteEmitter::SetMidCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_MidCol, R, G, B, A); }
void tQFSpriteEmitter::SetEndCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_EndCol, R, G, B, A); }
void tQFSpriteEmitter::GetStartCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_StartCol, pR, pG, pB, pA);
}
void tQFSpriteEmitter::GetMidCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_MidCol, pR, pG, pB, pA);
}
void tQFSpriteEmitter::GetEndCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_EndCol, pR, pG, pB, pA);
}

// Uses the emitter's own lifespan, and passes true for the sprite's order of sums in the blend.
uint32_t tQFSpriteEmitter::ColourAt(float Age) const {
  return KindColourAt(m_StartCol, m_MidCol, m_EndCol, m_ColourInterpolate, m_MidPoint, Age, m_Lifespan, true);
}

// Without a size array, or for an index outside it, the emitter's base size stands in. Growing and
// fading are applied in either case.
float tQFSpriteEmitter::DrawnSize(int32_t Particle, float Age) const {
  const float Size = m_pSize && Particle >= 0 && Particle < m_NumParticles ? m_pSize[Particle] : m_Size;
  return SizeOverLife(Size, Age, m_GrowTime, m_FadeTime);
}

void tQFSpriteEmitter::Preview(float& rX, float& rY) {
  tQFEmitter::Preview(rX, rY);
  KindPreviewColours(rX, rY, m_StartCol, m_MidCol, m_EndCol, m_MidPoint, m_ColourInterpolate);
}

// ---------------------------------------------------------------------------
// Point kind
// ---------------------------------------------------------------------------
tQFPointEmitter::tQFPointEmitter(const char* pName)
    : tQFEmitter(pName),
      m_StartCol{255, 255, 255, 255},
      m_MidCol{255, 255, 255, 255},
      m_EndCol{255, 255, 255, 255},
      m_MidPoint(0.5f),
      m_ColourInterpolate(1) {}

tQFPointEmitter::~tQFPointEmitter() { tQFPointEmitter::Reset(); }

// The point's record is the sprite's without the eight floats: material name, interpolation, three
// colours, mid point.
bool tQFPointEmitter::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (!tQFEmitter::StartLoad(rFile, DataSize, Version)) return false;
  char Material[QFPARTICLE_NAME_BUFFER];
  int32_t Interpolate = 0;
  float MidPoint = 0.0f;
  if (!ReadName(rFile, Material) || !rFile.Get32(&Interpolate) || !KindReadColour(rFile, m_StartCol) ||
      !KindReadColour(rFile, m_MidCol) || !KindReadColour(rFile, m_EndCol) || !rFile.Get32(&MidPoint))
    return FailLoad();
  m_ColourInterpolate = Interpolate;
  m_MidPoint = MidPoint;
  KindFindMaterial(*this, Material);
  ClaimParticles(m_NumParticles, false);
  return true;
}

// As for the sprite kind, rFromAsset must be a point emitter, its asset gets one more reference,
// and the arrays are claimed afresh.
bool tQFPointEmitter::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFEmitter::StartReference(rFromAsset, Flags)) return false;
  const tQFPointEmitter& rFrom =
      static_cast<const tQFPointEmitter&>(static_cast<const tQFAssetReferenceable&>(rFromAsset));
  m_StartCol = rFrom.m_StartCol;
  m_MidCol = rFrom.m_MidCol;
  m_EndCol = rFrom.m_EndCol;
  m_MidPoint = rFrom.m_MidPoint;
  m_ColourInterpolate = rFrom.m_ColourInterpolate;
  if (tQFAsset* pAsset = rFrom.GetEmitAsset()) {
    pAsset->IncRef();
    SetEmitAsset(pAsset);
  }
  ClaimParticles(m_NumParticles, true);
  return true;
}

void tQFPointEmitter::Reset() { tQFEmitter::Reset(); }

int32_t tQFPointEmitter::DoGetSize() {
  return tQFEmitter::DoGetSize() + static_cast<int32_t>(sizeof(tQFPointEmitter) - sizeof(tQFEmitter));
}

// Points have no size or rotation of their own, so the base arrays of ages and positions are
// enough.
void tQFPointEmitter::ClaimParticles(int32_t Count, bool bForReference) {
  tQFEmitter::ClaimParticles(Count, bForReference);
}

void tQFPointEmitter::SetStartCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_StartCol, R, G, B, A); }
void tQFPointEmitter::SetMidCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_MidCol, R, G, B, A); }
void tQFPointEmitter::SetEndCol(int32_t R, int32_t G, int32_t B, int32_t A) { KindSetColour(m_EndCol, R, G, B, A); }
void tQFPointEmitter::GetStartCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_StartCol, pR, pG, pB, pA);
}
void tQFPointEmitter::GetMidCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_MidCol, pR, pG, pB, pA);
}
void tQFPointEmitter::GetEndCol(uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t* pA) {
  KindGetColour(m_EndCol, pR, pG, pB, pA);
}

// The lifespan comes from the caller, not the member, so PlotPoint can colour a point whose
// lifespan is passed in. False picks the point's order of sums.
uint32_t tQFPointEmitter::ColourAt(float Age, float Lifespan) const {
  return KindColourAt(m_StartCol, m_MidCol, m_EndCol, m_ColourInterpolate, m_MidPoint, Age, Lifespan, false);
}

void tQFPointEmitter::Render() {
  // Without its material the emitter draws nothing.
  if (!m_pEmitAsset || m_NumParticles < 1 || !m_pAge) return;
  for (int32_t i = 0; i < m_NumParticles; ++i) {
    const float Age = m_pAge[i];
    // The age window is the one used elsewhere: 0 is alive, the lifespan itself is not.
    if (Age >= 0.0f && Age < m_Lifespan) PlotPoint(m_pPosition[i], Age, m_Lifespan);
  }
}

void tQFPointEmitter::PlotPoint(const qfvector& rPosition, float Age, float Lifespan) {
  qfvector Screen;
  float InverseW = 0.0f;
  QFCamera_WorldToScreen(&rPosition, &Screen, &InverseW);
  // The sign flips so that points in front of the camera get a positive depth: an InverseW of
  // -0.01 gives 100, and 0.01 gives -100.
  const float Depth = -1.0f / InverseW;
  // Written so that a point of no finite depth is skipped too.
  if (!(Depth >= MIN_DEPTH)) return;
  const float HalfWidth = static_cast<float>(__QFScreen.Width) * 0.5f;
  const float HalfHeight = static_cast<float>(__QFScreen.Height) * 0.5f;
  // Screen positions are centred on (320, 240) whatever the real screen size: a width of 1280
  // accepts X from -320 to 960. Being a negated test, it also drops NaN positions.
  if (!(Screen.X >= 320.0f - HalfWidth && Screen.X <= 320.0f + HalfWidth && Screen.Y >= 240.0f - HalfHeight &&
        Screen.Y <= 240.0f + HalfHeight))
    return;
  // The point is drawn as a horizontal line one unit long.
  const tQF2DCoord Start{Screen.X, Screen.Y};
  const tQF2DCoord End{Screen.X + 1.0f, Screen.Y};
  QF2D_PlotLine(&Start, &End, ColourAt(Age, Lifespan), 1.0f);
}

void tQFPointEmitter::Preview(float& rX, float& rY) {
  tQFEmitter::Preview(rX, rY);
  KindPreviewColours(rX, rY, m_StartCol, m_MidCol, m_EndCol, m_MidPoint, m_ColourInterpolate);
}

// ---------------------------------------------------------------------------
// Model kind
// ---------------------------------------------------------------------------
tQFModelEmitter::tType::tType() : tQFAsset::tType(TypeID, "ModelEmitter") { tQFAssetPool::RegisterAssetType(*this); }

// The object is claimed with the particle system's own claim arguments. The caller receives the
// new emitter.
tQFAsset* tQFModelEmitter::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tQFModelEmitter(pName);
}

// The type object is built on the first call, and its constructor registers it with the asset
// pool. Later calls return the same object, so registration happens once.
tQFAsset::tType* tQFModelEmitter::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

// Nothing is left to do here, since the type registers itself through GetAssetType.
void tQFModelEmitter::Initialise() {}

// Starts as not drawable: Render does nothing until SetModel has accepted a model.
tQFModelEmitter::tQFModelEmitter(const char* pName)
    : tQFEmitter(pName),
      m_pOrientation(nullptr),
      m_Spin(0.0f),
      m_SpinVariation(0.0f),
      m_Phase(0.0f),
      m_PhaseVariation(0.0f),
      m_RandomAxis(true),
      m_Orientation(0.0f, 0.0f, 1.0f),
      m_OrientationVariation(0.0f),
      m_Size(1.0f),
      m_SizeVariation(0.0f),
      m_GrowTime(0.0f),
      m_FadeTime(0.0f),
      m_bModelDrawable(false) {}

tQFModelEmitter::~tQFModelEmitter() { tQFModelEmitter::Reset(); }

// The model's record follows the base record: model name, eight floats in the sprite's order, the
// random axis flag, the orientation and its variation. Values go to locals first, so a failed read
// leaves this class's fields untouched.
bool tQFModelEmitter::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (!tQFEmitter::StartLoad(rFile, DataSize, Version)) return false;
  char Model[QFPARTICLE_NAME_BUFFER];
  float Values[8];
  bool bRandomAxis = true;
  qfvector Orientation;
  float OrientationVariation = 0.0f;
  if (!ReadName(rFile, Model) || !rFile.Get32s(Values, 8) || !rFile.GetBool(&bRandomAxis) ||
      !QFParticle_ReadVector(rFile, &Orientation) || !rFile.Get32(&OrientationVariation))
    return FailLoad();
  m_Size = Values[0];
  m_SizeVariation = Values[1];
  m_GrowTime = Values[2];
  m_FadeTime = Values[3];
  m_Spin = Values[4];
  m_SpinVariation = Values[5];
  m_Phase = Values[6];
  m_PhaseVariation = Values[7];
  m_RandomAxis = bRandomAxis;
  m_Orientation = Orientation;
  m_OrientationVariation = OrientationVariation;
  // The model kind claims before it sets its model.
  ClaimParticles(m_NumParticles, false);
  tQFModel* pModel = tQFModel::Find(Model);
  if (!pModel) QFFAILF("Can't find model '%s' to attach to emitter '%s'", Model, GetName());
  // Called with null too when the model was not found: the emitter then loads but stays
  // undrawable.
  SetModel(pModel);
  return true;
}

bool tQFModelEmitter::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (!tQFEmitter::StartReference(rFromAsset, Flags)) return false;
  const tQFModelEmitter& rFrom =
      static_cast<const tQFModelEmitter&>(static_cast<const tQFAssetReferenceable&>(rFromAsset));
  m_Spin = rFrom.m_Spin;
  m_SpinVariation = rFrom.m_SpinVariation;
  m_Phase = rFrom.m_Phase;
  m_PhaseVariation = rFrom.m_PhaseVariation;
  m_RandomAxis = rFrom.m_RandomAxis;
  m_Orientation = rFrom.m_Orientation;
  m_OrientationVariation = rFrom.m_OrientationVariation;
  m_Size = rFrom.m_Size;
  m_SizeVariation = rFrom.m_SizeVariation;
  m_GrowTime = rFrom.m_GrowTime;
  m_FadeTime = rFrom.m_FadeTime;
  // Claimed after the settings are copied, because ClaimParticles ends by initialising the
  // particles, and their draws read phase, spin, axis and size.
  ClaimParticles(m_NumParticles, true);
  if (tQFAsset* pAsset = rFrom.GetEmitAsset()) {
    pAsset->IncRef();
    // Goes through SetModel, not SetEmitAsset directly, so that this emitter's own drawable flag
    // is worked out.
    SetModel(pAsset);
  }
  return true;
}

void tQFModelEmitter::SetModel(tQFAsset* pModel) {
  SetEmitAsset(pModel);
  // Cleared before the tests, so each early return leaves the emitter undrawable even if the
  // former model was accepted.
  m_bModelDrawable = false;
  if (!m_pEmitAsset || m_pEmitAsset->GetTypeID() != tQFModel::TypeID) return;
  tQFModel* pUse = static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(m_pEmitAsset));
  // Each live particle's record starts with a whole matrix.
  m_bModelDrawable = pUse->GetInstancedStreams() == tQFModel::INSTANCE_STREAM_MATRIX &&
                     pUse->GetInstancedStride() >= static_cast<int32_t>(sizeof(msmatrix)) &&
                     pUse->GetInstancedData() != nullptr;
  if (!m_bModelDrawable) QFFAILF("Emit asset '%s' has no matrix per instance", pUse->GetName());
}

// Releases what this class claimed itself, the orientations and the sort, before the base lets go
// of the rest. The pointer is nulled and the sort is released until its count is 0, so a second
// call, as from the destructor, finds nothing of this class to release.
void tQFModelEmitter::Reset() {
  if (m_pOrientation) tXQMem::Release(m_pOrientation);
  m_pOrientation = nullptr;
  while (m_ModelSort.GetInitialised() > 0) m_ModelSort.DoRelease();
  m_bModelDrawable = false;
  tQFEmitter::Reset();
}

// Summed in 64 bits so that the product of count and vector size does not overflow on the way; the
// result is narrowed at the end.
int32_t tQFModelEmitter::DoGetSize() {
  int64_t Bytes = tQFEmitter::DoGetSize() + static_cast<int64_t>(sizeof(tQFModelEmitter) - sizeof(tQFEmitter));
  if (m_pOrientation) Bytes += static_cast<int64_t>(m_NumParticles) * static_cast<int64_t>(sizeof(qfvector));
  return static_cast<int32_t>(Bytes);
}

// The old orientations go first, because the base call may change the count and this array is not
// among those claimed through ClaimFloats.
void tQFModelEmitter::ClaimParticles(int32_t Count, bool bForReference) {
  if (m_pOrientation) tXQMem::Release(m_pOrientation);
  m_pOrientation = nullptr;
  tQFEmitter::ClaimParticles(Count, bForReference);
  if (m_NumParticles < 1) return;
  m_pOrientation = static_cast<qfvector*>(tXQMem::Claim(static_cast<int32_t>(sizeof(qfvector)) * m_NumParticles,
                                                        QFPARTICLE_VECTOR_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME));
  m_pRotationAngle = ClaimFloats(m_NumParticles);
  m_pSize = ClaimFloats(m_NumParticles);
  // The sort does not depend on the particle count, so it is set up once and kept when particles
  // are claimed again.
  if (m_ModelSort.GetInitialised() == 0)
    m_ModelSort.DoInitSort(tQFModel::tMesh::MAX_SORT_BINS, KIND_MODEL_SORT_KEYS, KIND_MODEL_SORT_ENTRIES);
  // On failure the orientations are released here and the rest through FreeParticles, and the
  // particles are not initialised.
  if (!m_pOrientation || !m_pRotationAngle || !m_pSize) {
    QFFAILF("Emitter '%s' could not claim %d particles", GetName(), m_NumParticles);
    if (m_pOrientation) tXQMem::Release(m_pOrientation);
    m_pOrientation = nullptr;
    FreeParticles();
    return;
  }
  // Must follow the claims: CreateParticle skips this class's draws while one of the three arrays
  // is missing.
  InitialiseParticles();
}

// Writes by index, where the sprite kind uses cursors for rotation and size, so it does not matter
// where the cursors stand.
void tQFModelEmitter::CreateParticle(int32_t Particle) {
  tQFEmitter::CreateParticle(Particle);
  if (Particle < 0 || Particle >= m_NumParticles || !m_pRotationAngle || !m_pOrientation || !m_pSize) return;
  m_pRotationAngle[Particle] = KindVary(m_Phase, m_PhaseVariation);
  if (m_pSpin) m_pSpin[Particle] = KindVary(m_Spin, m_SpinVariation);
  qfvector Axis = m_Orientation;
  // Draws points in a cube of side 2 and keeps those inside the unit sphere, so that directions
  // come out even and do not crowd towards the corners. (0.3, 0, 0.4) has length 0.5 and becomes
  // (0.6, 0, 0.8); (0.9, 0.9, 0) is 1.27 long and is drawn again. The lower limit avoids dividing
  // by nearly nothing. About half the tries succeed.
  if (m_RandomAxis) {
    Axis = qfvector(0.0f, 0.0f, 1.0f);
    for (int32_t Try = 0; Try < KIND_AXIS_TRIES; ++Try) {
      const qfvector a(QFAlgebra_RndF(2.0f) - 1.0f, QFAlgebra_RndF(2.0f) - 1.0f, QFAlgebra_RndF(2.0f) - 1.0f);
      const float Length = a.Length();
      if (Length >= 0.001f && Length <= 1.0f) {
        Axis = a * (1.0f / Length);
        break;
      }
    }
  }
  Axis.pad = 0.0f;
  m_pOrientation[Particle] = Axis;
  m_pSize[Particle] = KindVary(m_Size, m_SizeVariation);
}

// Rotation is the one cursor this class sets; Render reads the sizes by index.
void tQFModelEmitter::ResetDataPointers() {
  tQFEmitter::ResetDataPointers();
  m_pCurrentRotation = m_pRotationAngle;
}

void tQFModelEmitter::SetDataPointers(int32_t Particle) { tQFEmitter::SetDataPointers(Particle); }

void tQFModelEmitter::UpdateDataPointers() {
  tQFEmitter::UpdateDataPointers();
  if (m_pCurrentRotation) ++m_pCurrentRotation;
}

// Stored as given, without normalising. The matrix in Render is a pure rotation just for an axis
// of length 1, so pass a unit vector. Particles already created keep their axis; null changes
// nothing.
void tQFModelEmitter::SetOrientation(const qfvector* pOrientation) {
  if (pOrientation) m_Orientation = *pOrientation;
}

void tQFModelEmitter::Render() {
  // Without a model that takes a matrix per instance nothing is drawn.
  if (!m_pEmitAsset || !m_bModelDrawable || m_NumParticles < 1 || !m_pAge || m_ModelSort.GetInitialised() == 0)
    return;
  // This cast is valid because m_bModelDrawable is set only after SetModel has checked the type.
  tQFModel* pModel = static_cast<tQFModel*>(static_cast<tQFAssetReferenceable*>(m_pEmitAsset));
  uint8_t* pBlock = static_cast<uint8_t*>(pModel->GetInstancedData());
  if (!pBlock) return;
  pModel->SetUpdatedInstanceData();
  const int32_t Stride = pModel->GetInstancedStride();
  // The block holds this many records: later live particles are not drawn.
  const int32_t Slots = pModel->GetMaxInstances();
  // Counts records, not particles, so live ones are packed without gaps: if 0, 2 and 5 are alive,
  // they fill records 0, 1 and 2.
  int32_t Written = 0;
  for (int32_t i = 0; i < m_NumParticles && Written < Slots; ++i) {
    const float Age = m_pAge[i];
    if (!(Age >= 0.0f && Age < m_Lifespan)) continue;
    // The trigonometry tables count 2048 units to pi: a quarter turn gives 1024 and a full turn
    // 4096.
    const int32_t Angle = QFParticle_ToInt(static_cast<double>(2048.0f * m_pRotationAngle[i] / KIND_PI));
    const float c = QFTrig_Cos(Angle), s = QFTrig_Sin(Angle), k = 1.0f - c;
    const float x = m_pOrientation[i].X, y = m_pOrientation[i].Y, z = m_pOrientation[i].Z;
    const qfvector& P = m_pPosition[i];
    // Rotation by the angle about the particle's axis, with the position in the fourth column. For
    // the Z axis and a quarter turn c = 0, s = 1 and k = 1, so the first row starts 0, -1, 0 and
    // the X axis turns onto Y.
    float M[4][4] = {{k * x * x + c, k * x * y - s * z, k * x * z + s * y, P.X},
                     {k * x * y + s * z, k * y * y + c, k * y * z - s * x, P.Y},
                     {k * x * z - s * y, k * y * z + s * x, k * z * z + c, P.Z},
                     {0.0f, 0.0f, 0.0f, 1.0f}};
    const float Size = SizeOverLife(m_pSize[i], Age, m_GrowTime, m_FadeTime);
    // Scales the upper 3 by 3 part alone, so size does not move the particle. A size within 0.001
    // of 1 skips the work.
    if (!(std::fabs(Size - 1.0f) < 0.001f))
      for (int32_t r = 0; r < 3; ++r)
        for (int32_t col = 0; col < 3; ++col) M[r][col] *= Size;
    // Records lie Stride bytes apart, which may be more than the matrix; bytes behind the matrix
    // are left as they are.
    std::memcpy(pBlock + static_cast<int64_t>(Written) * Stride, M, sizeof(M));
    ++Written;
  }
  // Leaves before the instance count and the current sort bin are touched, so there is nothing to
  // restore.
  if (Written == 0) return;
  // The records already carry each particle's place and turn, so the model's own first matrix is
  // set to unity and adds nothing.
  if (msmatrix* pStack = pModel->GetMatrixStack()) pStack[0] = *QFMatrix_GetUnity();
  // Drawn now, through a bin sort of our own: queued into the frame's bin
  // sort, the model's bins (below this one) would be left over after the
  // sort, and another emitter of the same model would overwrite the records
  // before the draw.
  const int32_t Held = pModel->GetMaxInstances();
  // Limits the draw to the records written just now. The old maximum must be put back below, or
  // the next Render would take this frame's live count as the size of the block.
  pModel->SetMaxInstances(Written);
  tQFBinSort* pFrameSort = tQFBinSort::GetSortBin();
  // Process queues into whichever bin sort is current, so ours has to be set before it and stay
  // set until SortMeshList has drawn and cleared it. The frame's sort is then put back for the
  // code that follows.
  tQFBinSort::SetSortBin(&m_ModelSort);
  pModel->Process(QFCamera_GetCurrent(), QFCULL_ONSCREEN);
  tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  tQFBinSort::SetSortBin(pFrameSort);
  pModel->SetMaxInstances(Held);
}

void tQFModelEmitter::Preview(float& rX, float& rY) {
  tQFEmitter::Preview(rX, rY);
  // Variations are stored as fractions and shown as percentages: 0.25 prints as 25.00%.
  rY = QFFont_DrawString(rX, rY, "Spin speed:\t%.2f Rads/Sec", static_cast<double>(m_Spin));
  rY = QFFont_DrawString(rX, rY, "Spin variation:\t%.2f%%", static_cast<double>(m_SpinVariation * 100.0f));
  rY = QFFont_DrawString(rX, rY, "Phase:\t\t%.2f Rads", static_cast<double>(m_Phase));
  rY = QFFont_DrawString(rX, rY, "Phase var:\t%.2f%%", static_cast<double>(m_PhaseVariation * 100.0f));
}
