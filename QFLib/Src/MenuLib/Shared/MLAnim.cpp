// Key-frame animations: the transition record, the keys, and applying an
// animation to a control's transition at a time of 0-255.
#include "MenuLib/MLAnim.h"

#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// The end of an animation's time.
constexpr int32_t TIME_END = 255;
// The colour that Init gives both colours.
constexpr uint32_t WHITE = 0xFFFFFFFF;

// A colour channel between two keys, truncated toward zero.  A fraction
// outside 0-1 (keys out of time order) would wrap the byte: it is held to
// the channel's range instead.
uint8_t MixChannel(uint8_t Before, uint8_t After, float Fraction) {
  // A step from 100 to 200 at fraction 0.25 gives 125; one from 10 to 20 at 0.55 gives 15.5, which
  // the cast cuts to 15.
  const float Value = static_cast<float>(Before) + (static_cast<float>(After) - static_cast<float>(Before)) * Fraction;
  if (!(Value > 0.0f)) return 0;  // also NaN
  if (Value >= 255.0f) return 255;
  return static_cast<uint8_t>(Value);
}

}  // namespace

// ---------------------------------------------------------------------------
// The transition record
// ---------------------------------------------------------------------------
void tMLAnimTransition::Init() {
  // The unit box is the neutral input: in FindKey its base is 0 and its size 1, so a key's
  // fractions come out unchanged.
  for (tQF2DBox* pBox : {&m_Combined.m_Box, &m_Combined.m_ClipBox, &m_Combined.m_ChildBox, &m_Combined.m_ChildClipBox})
    pBox->Set(0.0f, 0.0f, 1.0f, 1.0f);
  m_Combined.m_Modulate = WHITE;
  m_Combined.m_ChildModulate = WHITE;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
tMLAnimKey::tMLAnimKey() : m_Time(0), m_Pixels(0) { m_Transition.Init(); }

// Expects the keys from this one on in rising time order, since the walk stops at the first later
// key. With keys at 0, 100 and 200 and Time 100, Before finds the key at 100 and otherwise the one
// at 200 is found. When no key fits, rOutput is left as the caller filled it, and DoAnim depends
// on that.
tMLAnimKey* tMLAnimKey::FindKey(int32_t Time, bool Before, tMLBaseControl*, tMLAnimTransition& rInput,
                                tMLAnimTransition& rOutput, uint32_t Parts) {
  tMLAnimKey* pLastAtOrBefore = nullptr;
  tMLAnimKey* pKey = this;
  // A key exactly at Time counts as before; of several keys at the same time the last one wins.
  while (pKey && pKey->m_Time <= Time) {
    pLastAtOrBefore = pKey;
    pKey = pKey->GetNext();
  }
  tMLAnimKey* pFound = Before ? pLastAtOrBefore : pKey;
  if (!pFound) return nullptr;

  const float* pIn = rInput.m_Values.m_Coords;
  const float* pValue = pFound->m_Transition.m_Values.m_Coords;
  float* pOut = rOutput.m_Values.m_Coords;
  for (int32_t Part = 0; Part < tMLAnim::ANIMPART_NumParts; ++Part) {
    if (!(Parts & (1u << Part))) continue;
    for (int32_t Axis = 0; Axis < 2; ++Axis) {
      // The two start coordinates of a box come first and the matching ends lie two places later,
      // so i and i + 2 span one axis.
      const int32_t i = Part * tMLAnimTransition::COORDS_PER_BOX + Axis;
      const float Base = pIn[i];
      const float Size = pIn[i + 2] - Base;
      // m_Pixels holds one bit per coordinate, numbered like the coordinate array; a set bit means
      // an absolute amount instead of a share of the input box's size.
      const bool PixelsStart = (pFound->m_Pixels & (1u << i)) != 0;
      const bool PixelsEnd = (pFound->m_Pixels & (1u << (i + 2))) != 0;
      // For an input axis from 100 to 300, a start value of 0.25 gives 150, while a start of 10 in
      // pixels gives 110.
      pOut[i] = Base + (PixelsStart ? pValue[i] : pValue[i] * Size);
      // The end value is an extent measured from the new start, so moving the start carries the
      // end along: from a start of 150, an end value of 0.5 on a size of 200 gives 250.
      pOut[i + 2] = pOut[i] + (PixelsEnd ? pValue[i + 2] : pValue[i + 2] * Size);
    }
  }
  // The colours are combined whatever Parts selects; the mask covers the boxes only.
  rOutput.m_Combined.m_Modulate = tMLStyle::Modulate(rInput.m_Combined.m_Modulate, pFound->m_Transition.m_Combined.m_Modulate);
  rOutput.m_Combined.m_ChildModulate =
      tMLStyle::Modulate(rInput.m_Combined.m_ChildModulate, pFound->m_Transition.m_Combined.m_ChildModulate);
  return pFound;
}

void tMLAnimKey::Interpolate(tMLAnimKey* pPrevKey, tMLAnimKey* pNextKey, int32_t Time, tMLAnimTransition& rBefore,
                             tMLAnimTransition& rAfter, tMLAnimTransition& rTransition, uint32_t Parts) {
  // A missing previous key stands for time 0 and a missing next key for TIME_END. With a first key
  // at 50 and Time 20 the fraction is 20 / 50 = 0.4.
  const int32_t Start = pPrevKey ? pPrevKey->m_Time : 0;
  int32_t Span = pNextKey ? pNextKey->m_Time - Start : TIME_END - Start;
  int32_t Rel = Time - Start;
  QFASSERT(Rel >= 0 && Rel <= Span, "Time is not between keyframes");
  // This happens with a last key at 255 and Time 255, or a first key at 0 that is not yet passed.
  // Rel 0 over Span 1 avoids a division by zero and gives exactly the Before values.
  if (Span == 0) {
    Span = 1;
    Rel = 0;
  }
  const float Fraction = static_cast<float>(Rel) / static_cast<float>(Span);
  float* pOut = rTransition.m_Values.m_Coords;
  const float* pBefore = rBefore.m_Values.m_Coords;
  const float* pAfter = rAfter.m_Values.m_Coords;
  for (int32_t Part = 0; Part < tMLAnim::ANIMPART_NumParts; ++Part) {
    if (!(Parts & (1u << Part))) continue;
    for (int32_t c = 0; c < tMLAnimTransition::COORDS_PER_BOX; ++c) {
      const int32_t i = Part * tMLAnimTransition::COORDS_PER_BOX + c;
      pOut[i] = pBefore[i] + (pAfter[i] - pBefore[i]) * Fraction;
    }
  }
  for (int32_t i = 0; i < tMLAnimTransition::NUM_COLOUR_COMPONENTS; ++i)
    rTransition.m_Values.m_ColourComponents[i] =
        MixChannel(rBefore.m_Values.m_ColourComponents[i], rAfter.m_Values.m_ColourComponents[i], Fraction);
}

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------
tMLAnim::tType tMLAnim::m_Type;

// The static m_Type runs this constructor during static initialisation, which makes the type known
// to the pool.
tMLAnim::tType::tType() : tQFAsset::tType(TypeID, "MLAnim") { tQFAssetPool::RegisterAssetType(*this); }

// Register is false, so the constructor neither enters the new animation in the pool nor takes a
// reference for it.
tQFAsset* tMLAnim::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim(pName, false);
}

tMLAnim::tMLAnim(const char* pName, bool Register)
    : tQFAsset(pName), m_pKeys(nullptr), m_Parts(0), m_LoopPoint(NO_LOOP), m_AllwaysPlay(0) {
  Init();
  if (Register) RegisterAsset(pName);
}

// The animation owns its keys. Each successor is read before its predecessor is deleted, because
// the link goes with the node.
tMLAnim::~tMLAnim() {
  tMLAnimKey* pKey = m_pKeys;
  m_pKeys = nullptr;
  while (pKey) {
    tMLAnimKey* pNext = pKey->GetNext();
    QFDelete(pKey);
    pKey = pNext;
  }
}

void tMLAnim::Init() {
  m_pKeys = nullptr;
  // A fresh animation moves the control's own box only; DoAnim uses this mask when its caller
  // passes no parts.
  m_Parts = 1u << ANIMPART_Box;
  m_LoopPoint = NO_LOOP;
}

// A successful lookup adds a reference that the caller has to give back.
tMLAnim* tMLAnim::Find(const char* pName, bool PlaceHolder) {
  return static_cast<tMLAnim*>(tQFAssetPool::Find(pName, TypeID, PlaceHolder));
}

void tMLAnim::RegisterAsset(const char* pName) {
  // The lookup's reference on the existing asset is returned here. If the report comes back, the
  // new animation is registered under the same name all the same.
  if (tQFAsset* pExisting = tQFAssetPool::Find(pName, TypeID, false)) {
    QFFAILL(ASSERT_FATAL, "Anim name already exists");
    pExisting->DecRef();
  }
  tQFAssetPool::RegisterAsset(*this, pName);
  IncRef();
}

// pBefore is the key that the new one follows; null makes the new key the head. Nothing is sorted
// here, so the caller must keep the time order that FindKey relies on.
void tMLAnim::InsertKey(tMLAnimKey* pBefore, tMLAnimKey* pKey) {
  if (!pKey) return;
  if (pBefore) {
    pKey->LinkNodeAfter(*pBefore);
  } else {
    if (m_pKeys) pKey->LinkNodeBefore(*m_pKeys);
    m_pKeys = pKey;
  }
}

void tMLAnim::InsertKeyAtEnd(tMLAnimKey* pKey) {
  if (!pKey) return;
  if (!m_pKeys) {
    m_pKeys = pKey;
    return;
  }
  // The tail is found by walking the list, so the cost grows with the number of keys. The new key
  // should not be earlier than the last one.
  tMLAnimKey* pLast = m_pKeys;
  while (pLast->GetNext()) pLast = pLast->GetNext();
  pKey->LinkNodeAfter(*pLast);
}

// Applies the keys on either side of Time to rTransition, which is both the input and the result.
// Parts of 0 selects the animation's own parts.
void tMLAnim::DoAnim(tMLBaseControl* pCtrl, tMLAnimTransition& rTransition, int32_t Time, uint32_t Parts) {
  if (m_pKeys) {
    if (Parts == 0) Parts = m_Parts;
    // Both copies start as the control's own transition, so a missing key on one side means
    // gliding from or to the unanimated state. rTransition itself stays unchanged until both
    // lookups have read it.
    tMLAnimTransition Before = rTransition;
    tMLAnimTransition After = rTransition;
    tMLAnimKey* pBefore = m_pKeys->FindKey(Time, true, pCtrl, rTransition, Before, Parts);
    tMLAnimKey* pAfter = m_pKeys->FindKey(Time, false, pCtrl, rTransition, After, Parts);
    tMLAnimKey::Interpolate(pBefore, pAfter, Time, Before, After, rTransition, Parts);
  }
  // The clip flags are set even without keys and do not depend on the Parts argument. They are
  // only switched on here, not cleared.
  if (GetPart(ANIMPART_ClipBox)) rTransition.m_ClipControl = true;
  if (GetPart(ANIMPART_ClipChildren)) rTransition.m_ClipChildren = true;
}

// Without a loop point the time stays at 255. With one at 100, position 250 and step 10 reach 260,
// and 100 + (160 % 156) gives 104; the loop covers 100 to 255 inclusive, which is 156 values.
uint8_t tMLAnim::Advance(int32_t Position, int32_t Step) const {
  const int32_t Next = Position + Step;
  if (Next <= TIME_END) return static_cast<uint8_t>(Next < 0 ? 0 : Next);
  if (m_LoopPoint == NO_LOOP) return TIME_END;
  const int32_t Loop = m_LoopPoint;
  return static_cast<uint8_t>(Loop + (Next - Loop) % (TIME_END + 1 - Loop));
}
