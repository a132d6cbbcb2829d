// The skin block of one skinned console mesh and the per-frame skinning.
//
//   // At load (any thread), for every mesh of a skinned model:
//   pModel->BuildSkinData();                        // lists, patched display list, output buffer
//   // Each frame, on the graphics thread, before the mesh is drawn:
//   pSkin->SkinVerts(pMesh->m_pSkinVB, pModel->GetROPlotStack(), pModel->GetROPlotStackSize());
//
// A skin block is one zero-filled, 32-byte aligned claim: the header, the list
// records (SK1, SK2, SKAcc1, SKAcc2), the 12-byte input vertices, the 16-bit
// weights and the 16-bit output numbers of the accumulate lists, each section
// on a 32-byte boundary.  Input positions are 16-bit with the block's position
// shift, normals and weights 16-bit with 14 fractional bits, all host order.
// The lists are streamed through the locked cache (the layer's scratch block)
// double-buffered, moved by the plot matrices of their bones and stored into
// the output array of 20-byte vertices, which the mesh's position and normal
// slots read with a stride of 20.
//
// Contract: SkinVerts runs on the graphics thread only (the scratch block is
// one); the matrices are twelve floats a bone in the reordered layout
// (columns, then the translation).  A list whose bone has no matrix is not
// skinned.  Nothing is claimed per frame.
#pragma once

#include <cstdint>

namespace WIISkin {
// One input vertex: position with the block's shift, normal with 14
// fractional bits.
struct tSKIVertex {
  int16_t X, Y, Z;
  int16_t NX, NY, NZ;
};
static_assert(sizeof(tSKIVertex) == 12, "an input vertex is 12 bytes (moved by whole 32-byte blocks)");

// One skinned output vertex: position as floats, normal as 16-bit values
// with 14 fractional bits, one pad (20 bytes).
struct tSKOVertex {
  float m_Pos[3];
  int16_t m_Nrm[3];
  uint16_t m_Pad;
};
static_assert(sizeof(tSKOVertex) == 20, "a skinned output vertex is 20 bytes");
static_assert(__builtin_offsetof(tSKOVertex, m_Nrm) == 12, "the normal slot reads the output from byte 12");

// List records.  Addresses are host addresses rounded down to 32 bytes; the
// offsets give the first element's distance from them.
struct tSK1List {
  uint8_t Bone;
  uint8_t pad;
  uint16_t NumVertices;  // 1 to MAX_SK1
  uint8_t* pVertices;
  uint32_t OutputBase;   // byte offset of the first output vertex (a multiple of 32)
  uint16_t IVertexOffset;
  uint16_t OVertexOffset;
};
struct tSK2List {
  uint8_t Bone1, Bone2;  // Bone1 <= Bone2
  uint16_t NumVertices;  // 1 to MAX_SK2
  uint8_t* pVertices;
  uint8_t* pWeights;
  uint32_t OutputBase;
  uint16_t IVertexOffset;
  uint16_t WeightOffset;
  uint16_t OVertexOffset;
  uint16_t pad2[3];
};
struct tSKAccList {
  uint8_t Bone1;
  uint8_t Bone2;  // 0xFF in one-bone accumulate lists
  uint16_t NumVertices;  // 1 to MAX_SKACC
  uint8_t* pVertices;
  uint8_t* pWeights;
  uint8_t* pIndices;
  uint16_t IVertexOffset;
  uint16_t WeightOffset;
  uint16_t IndexOffset;
  uint16_t pad2;
};

// The most vertices a list holds: its data must fit its locked-cache areas.
constexpr int32_t MAX_SK1 = 254;
constexpr int32_t MAX_SK2 = 203;
constexpr int32_t MAX_SKACC = 203;
// Output lists start on 32-byte boundaries: every 8 output vertices.
constexpr int32_t OUTPUT_ALIGN_VERTS = 8;
// The most bones a skin names (bone numbers are signed 8-bit, the used
// marks 128).
constexpr int32_t MAX_SKIN_BONES = 128;
// Normals and weights carry 14 fractional bits (a weight of 1.0 is 16384).
constexpr int32_t UNIT_SHIFT = 14;

// The locked-cache buffers of one list kind: the console's addresses
// (0xE0000000 plus an offset, 0 for none) of the outputs, inputs, weights and
// indices.
struct tSKBuffer {
  uint32_t pDst;
  uint32_t pSrc;
  uint32_t pWeights;
  uint32_t pIndices;
};
// The console address of the locked cache; the host's scratch block stands
// for it (LCGetBase).
constexpr uint32_t LOCKED_CACHE_ADDRESS = 0xE0000000u;

// The skin lists of one mesh.
class tSKNHeader {
 public:
  // A new block with its sections laid out (null when it cannot be claimed).
  static tSKNHeader* Create(int32_t PositionShift, int32_t NumVertices, int32_t NumSK1List, int32_t NumSK2List,
                            int32_t NumSKAcc1List, int32_t NumSKAcc2List, int32_t NumSK1Vert, int32_t NumSK2Vert,
                            int32_t NumSKAcc1Vert, int32_t NumSKAcc2Vert);
  // Releases the block.
  void Release();
  // A copy whose lists address its own sections (null when it cannot be
  // claimed).
  tSKNHeader* Clone() const;
  // Skins every list into pOut with the reordered plot matrices (twelve
  // floats a bone, NumMatrices of them).
  void SkinVerts(tSKOVertex* pOut, const float* pStack, int32_t NumMatrices);

  tSK1List* GetSK1List(int32_t nIndex);
  const tSK1List* GetSK1List(int32_t nIndex) const;
  tSK2List* GetSK2List(int32_t nIndex);
  const tSK2List* GetSK2List(int32_t nIndex) const;
  tSKAccList* GetSKAcc1List(int32_t nIndex);
  const tSKAccList* GetSKAcc1List(int32_t nIndex) const;
  tSKAccList* GetSKAcc2List(int32_t nIndex);
  const tSKAccList* GetSKAcc2List(int32_t nIndex) const;
  int32_t GetNumSK1List() const { return m_NumSK1List; }
  int32_t GetNumSK2List() const { return m_NumSK2List; }
  int32_t GetNumSKAcc1List() const { return m_NumSKAcc1List; }
  int32_t GetNumSKAcc2List() const { return m_NumSKAcc2List; }
  int32_t GetNumSK1Vert() const { return m_NumSK1Vert; }
  int32_t GetNumSK2Vert() const { return m_NumSK2Vert; }
  int32_t GetNumSKAcc1Vert() const { return m_NumSKAcc1Vert; }
  int32_t GetPositionShift() const { return m_PositionShift; }
  tSKIVertex* GetVertices() { return m_pVertices; }
  const tSKIVertex* GetVertices() const { return m_pVertices; }
  int16_t* GetWeights() { return m_pWeights; }
  const int16_t* GetWeights() const { return m_pWeights; }
  uint16_t* GetIndices() { return m_pIndices; }
  const uint16_t* GetIndices() const { return m_pIndices; }
  int32_t GetNumVertices() const { return static_cast<int32_t>(m_NumVertices); }
  void SetNumVertices(int32_t n) { m_NumVertices = static_cast<uint32_t>(n); }
  int32_t GetSingleBone() const { return m_SingleBoneIndex; }
  void SetSingleBone(int32_t Bone) { m_SingleBoneIndex = Bone; }
  // The bytes of the block.
  int32_t GetSize() const;
  // The highest bone any list names (−1 without lists).
  int32_t GetMaxBone() const;

  uint16_t m_NumSK1List;
  uint16_t m_NumSK2List;
  uint16_t m_NumSKAcc1List;
  uint16_t m_NumSKAcc2List;
  uint8_t m_PositionShift;
  uint32_t m_NumVertices;
  uint16_t m_NumSK1Vert;
  uint16_t m_NumSK2Vert;
  uint16_t m_NumSKAcc1Vert;
  uint16_t m_NumSKAcc2Vert;
  tSK1List* m_pSK1Lists;
  tSK2List* m_pSK2Lists;
  tSKAccList* m_pSKAcc1Lists;
  tSKAccList* m_pSKAcc2Lists;
  tSKIVertex* m_pVertices;
  int16_t* m_pWeights;
  uint16_t* m_pIndices;
  int32_t m_SingleBoneIndex;
};

// Skin building's work record: one per vertex the mesh uses.
struct tWeightedVertex {
  int16_t X, Y, Z;
  int16_t NX, NY, NZ;
  int8_t BoneID[4];  // −1: none
  int16_t Weight[4];
  uint16_t VertexID;  // output number
  uint16_t iPos;      // the data vertex it stands for
};

// The module's buffers and its one-time set-up.
extern tSKBuffer s_SK1Buffers[2];
extern tSKBuffer s_SK2Buffers[2];
extern tSKBuffer s_SKAcc1Buffers[2];
extern bool s_bInitialised;
void SKN_Init();

// The kernels (counts of vertices; matrices of twelve floats).  They read
// the quantisation registers 6 (normals, weights) and 7 (positions) once.
void SKN_ProcessSK1(tSKOVertex* pOut, const float* pMatrix, const tSKIVertex* pIn, uint32_t Count);
void SKN_ProcessSK2(tSKOVertex* pOut, const float* pMatrix1, const float* pMatrix2, const tSKIVertex* pIn,
                    const int16_t* pWeights, uint32_t Count);
// Adds into pOut[index] for each vertex; indices at or past NumOut are passed
// over.
void SKN_ProcessSKAcc1(tSKOVertex* pOut, uint32_t NumOut, const float* pMatrix, const tSKIVertex* pIn,
                       const int16_t* pWeights, const uint16_t* pIndices, uint32_t Count);

// The locked-cache steps of one list in buffer Buffer.
void SKN_LC_TouchSK1(int32_t Buffer, const tSK1List& rList);
void SKN_LC_TouchSK2(int32_t Buffer, const tSK2List& rList);
void SKN_LC_TouchSKAcc1(int32_t Buffer, const tSKAccList& rList);
void SKN_LC_ProcessSK1(int32_t Buffer, tSKOVertex* pOut, const tSK1List& rList, const float* pMatrix);
void SKN_LC_ProcessSK2(int32_t Buffer, tSKOVertex* pOut, const tSK2List& rList, const float* pMatrix1,
                       const float* pMatrix2);
void SKN_LC_ProcessSKAcc1(int32_t Buffer, tSKOVertex* pOut, uint32_t NumOut, const tSKAccList& rList,
                          const float* pMatrix);

// Fixed-point conversions with exactly the rules of the layer's quantised
// loads and stores (scale, round to nearest, saturation, NaN to 0).
// A value already scaled (a float times 2^scale is exact) as the layer
// stores it.
inline int16_t SaturateS16(float Scaled) {
  const float v = __builtin_nearbyintf(Scaled);
  if (v != v) return 0;
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}
int16_t QuantiseS16(float Value, int32_t Scale);
inline float DequantiseS16(int16_t Value, int32_t Scale) {
  // 2^−Scale as a float without a library call per value.
  return static_cast<float>(Value) * (Scale >= 0 ? 1.0f / static_cast<float>(1u << Scale) : static_cast<float>(1u << -Scale));
}
// The position shift of a largest coordinate (15 − p with 2^p ≥ its ceiling).
int32_t PositionShiftFor(float Largest);
}  // namespace WIISkin
