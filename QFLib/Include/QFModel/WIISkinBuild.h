// Skin building of one mesh from plain arrays and counts: what
// tWIIModel::BuildSkinData runs for every mesh of every level, and what the
// tests and the fuzz target drive without a package.
//
//   WIISkin::tMeshSkinSource Src;          // skin-index pairs, sources, weights, list, ...
//   Src.m_pSkinIndices = pPairs; Src.m_NumPairs = n; ...
//   WIISkin::tMeshSkinResult Out;
//   if (WIISkin::BuildMeshSkin(Src, &Out)) { ... Out.m_pSkin, Out.m_pVB ... }
//
// Every value from the files is checked before it indexes anything: a mesh
// that cannot be skinned answers false after its report, with nothing left
// claimed (the caller's mesh keeps no skin block and is not drawn).
#pragma once

#include <cstdint>

#include "QFModel/WIIModel.h"
#include "QFModel/WIISkin.h"

namespace WIISkin {
// Where a vertex's position or normal comes from: element i of a 16-bit
// array (i below m_Count with the format GX_S16), else the floats of the
// vertex-data chunk (tWIIModel::tData::GetData), else floats of the array.
struct tVertexSource {
  const uint8_t* m_pArray = nullptr;
  int32_t m_Stride = 0;
  int32_t m_Count = 0;
  int32_t m_Format = 0;  // GXCompType: GX_S16 or GX_F32
  int32_t m_Precision = 0;
  const tWIIModel::tData* m_pData = nullptr;
  int32_t m_Stream = 0;
};

struct tMeshSkinSource {
  // Skin-index pairs (position, normal) as the list wrote them.
  const uint16_t* m_pSkinIndices = nullptr;
  int32_t m_NumPairs = 0;
  // V (base vertices and morph points of the position chunk) and S (its
  // base vertices: morph points start there).
  int32_t m_NumDataVertices = 0;
  int32_t m_NumStaticPoints = 0;
  tVertexSource m_Position;
  bool m_bNormals = false;
  tVertexSource m_Normal;
  // One weight record per data vertex (null: the weights were not loaded).
  const tQFModel::tQFVertexWeight* m_pWeights = nullptr;
  int32_t m_NumWeights = 0;
  // The level's skeleton bone count and the usable bones (the smaller of it
  // and the model's matrix stack).
  int32_t m_SkelBones = 0;
  int32_t m_NumBones = 0;
  int32_t m_PositionShift = 14;
  // The display list, patched in place up to its written length.
  uint8_t* m_pDisplayList = nullptr;
  uint32_t m_DLLength = 0;
  uint32_t m_VertexFlags = 0;
  const uint8_t* m_pDLAttribSize = nullptr;  // per slot (16)
  // The morph-level entry of the position chunk, or null.
  tWIIModel::tMesh::tMorphLOD::tChunkInfo* m_pChunkInfo = nullptr;
  // For reports.
  const char* m_pModelName = "";
  int32_t m_MeshIndex = 0;
};

struct tMeshSkinResult {
  tSKNHeader* m_pSkin = nullptr;
  tSKOVertex* m_pVB = nullptr;
};

// Builds the skin block, patches the display list and claims the output
// buffer; false (nothing claimed, the list unchanged) when the mesh cannot
// be skinned.
bool BuildMeshSkin(const tMeshSkinSource& rSrc, tMeshSkinResult* pResult);
}  // namespace WIISkin
