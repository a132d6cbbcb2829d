// The blend tree's base node and its inner node with children.
#include <cstring>

#include "Animation/BlendTree.h"
#include "QFDebug/QFDebug.h"

// --- tBlendNode ---
tBlendNode::tBlendNode() : m_Spare(0), m_Pause(0), m_BlendWeight(1.0f) { SetDescrip("undefined"); }

tBlendNode::~tBlendNode() {}

bool tBlendNode::IsAnimation() const { return false; }

void tBlendNode::SetDescrip(const char* pDescrip) {
  if (!pDescrip) pDescrip = "undefined";
  std::strncpy(m_Descrip, pDescrip, DESCRIP_BYTES - 1);
  // strncpy writes no terminator when the text has 31 characters or more, so the last byte is set
  // by hand.
  m_Descrip[DESCRIP_BYTES - 1] = '\0';
}

void tBlendNode::SaveImage(void* pDest, int32_t Bytes) const {
  if (pDest && Bytes > 0) std::memcpy(pDest, static_cast<const void*>(this), static_cast<size_t>(Bytes));
}

void tBlendNode::LoadImage(const void* pSrc, int32_t Bytes) {
  // The nodes derive singly from one polymorphic base, so the object starts
  // with its virtual-table pointer and every data member lies after it.
  constexpr int32_t VTABLE_BYTES = static_cast<int32_t>(sizeof(void*));
  // An image no longer than the pointer holds no member data, and this check also keeps the copy
  // length below positive.
  if (!pSrc || Bytes <= VTABLE_BYTES) return;
  std::memcpy(reinterpret_cast<unsigned char*>(this) + VTABLE_BYTES,
              static_cast<const unsigned char*>(pSrc) + VTABLE_BYTES, static_cast<size_t>(Bytes - VTABLE_BYTES));
}

// --- tBlendFunc ---
tBlendFunc::tBlendFunc() : m_NumChildren(0) {
  for (tBlendNode*& pChild : m_pChildren) pChild = nullptr;
}

tBlendFunc::~tBlendFunc() {}

// Scales the children's weights so that they sum to the node's own. Weights 1 and 3 under a
// CurrentWeight of 0.5 have shares 0.25 and 0.75, so the children are flattened with 0.125 and
// 0.375.
void tBlendFunc::Flatten(float CurrentWeight, tAnimList* pList) {
  QFASSERTF(CurrentWeight >= 0.0f && CurrentWeight <= 1.0f, "Invalid CurrentWeight (%.03f)", CurrentWeight);
  m_BlendWeight = CurrentWeight;
  float Sum = 0.0f;
  // The sum needs its own pass, because flattening a child overwrites the weight that its share is
  // computed from.
  for (int32_t i = 0; i < m_NumChildren; ++i) Sum += m_pChildren[i]->GetBlendWeight();
  for (int32_t i = 0; i < m_NumChildren; ++i) {
    // When the weights sum to 0, each child gets 0 instead of the result of a division by zero.
    float Share = Sum > 0.0f ? m_pChildren[i]->GetBlendWeight() / Sum : 0.0f;
    QFASSERTF(Share >= 0.0f && Share <= 1.0f, "Invalid ChildNodeWeight (%.03f)", Share);
    m_pChildren[i]->Flatten(Share * CurrentWeight, pList);
  }
}

void tBlendFunc::Animate(float TimeStepMS) { AnimateChildren(TimeStepMS); }

void tBlendFunc::SetDirection(float Direction) {
  for (int32_t i = 0; i < m_NumChildren; ++i) m_pChildren[i]->SetDirection(Direction);
}

void tBlendFunc::AnimateChildren(float TimeStepMS) {
  for (int32_t i = 0; i < m_NumChildren; ++i) m_pChildren[i]->Animate(TimeStepMS);
}

void tBlendFunc::AddChild(tBlendNode* pNode, int32_t, uint32_t) {
  QFASSERT(pNode, "Null blend node");
  if (!pNode) return;
  QFASSERTF(FindChild(pNode) < 0, "6;Blend node has been added twice - strange things will happen! (%s)",
            pNode->GetDescrip());
  QFASSERT(m_NumChildren < MAX_CHILDREN, "8;Too many child nodes for BlendNode");
  // A leaf without an animation is still appended; building a frame passes
  // over it.
  QFASSERTF(!pNode->IsAnimation() || static_cast<tBlendAnim*>(pNode)->GetAnim(), "8;BlendAnim has no QFAnim (%s)",
            pNode->GetDescrip());
  // This return, not the assert above, keeps the write below inside the array.
  if (m_NumChildren >= MAX_CHILDREN) return;
  m_pChildren[m_NumChildren++] = pNode;
}

int32_t tBlendFunc::Size() { return static_cast<int32_t>(sizeof(tBlendFunc)); }

// Size is virtual, so an override of it changes how many bytes are copied here.
void tBlendFunc::Save(void* pDest) { SaveImage(pDest, Size()); }

void tBlendFunc::Load(const void* pSrc) { LoadImage(pSrc, Size()); }

void tBlendFunc::RemoveChild(tBlendNode* pNode) {
  int32_t Index = FindChild(pNode);
  if (Index < 0) return;
  // The order by age is kept: removing B from A, B, C, D leaves A, C, D. The last slot keeps its
  // old pointer, and only the lower count hides it.
  for (int32_t i = Index; i + 1 < m_NumChildren; ++i) {
    m_pChildren[i] = m_pChildren[i + 1];
    m_Blend[i] = m_Blend[i + 1];
  }
  --m_NumChildren;
}

void tBlendFunc::RemoveOldest(int32_t Count) {
  if (Count <= 0) return;
  // Without the clamp, a Count above the number of children would leave a negative count.
  if (Count > m_NumChildren) Count = m_NumChildren;
  // With five children and a Count of 2, entries 2, 3 and 4 move to 0, 1 and 2. Each target lies
  // below its source, so going upwards overwrites nothing still needed.
  for (int32_t i = Count; i < m_NumChildren; ++i) {
    m_pChildren[i - Count] = m_pChildren[i];
    m_Blend[i - Count] = m_Blend[i];
  }
  m_NumChildren -= Count;
}

int32_t tBlendFunc::FindChild(const tBlendNode* pNode) const {
  for (int32_t i = 0; i < m_NumChildren; ++i)
    if (m_pChildren[i] == pNode) return i;
  return -1;
}

tBlendNode* tBlendFunc::GetChild(int32_t Index) const {
  return (Index >= 0 && Index < m_NumChildren) ? m_pChildren[Index] : nullptr;
}
