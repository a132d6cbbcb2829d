// What the mdlpack source reader makes of a source: skeletons and models with
// their chunks, as the writer (MdlPackWrite.cpp) turns them into records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mdlpack {

// Raised by the reader and the writer; Line 0 when no line is to blame.
struct tFault {
  int32_t m_Line;
  std::string m_Text;
};

// Stream kinds of a data chunk and the words one element holds in the file.
enum tStream : int8_t { S_NONE = 0, S_POS = 1, S_NORM = 2, S_RGBA = 3, S_UV = 4, S_BUMP = 5, S_TAN = 6 };
constexpr int8_t kStreamEnd = -128;
constexpr int32_t kStreamWords[7] = {0, 3, 3, 1, 2, 9, 4};

// A row-major 4x4 matrix.
using tMatrix = std::array<float, 16>;
tMatrix Identity();

struct tBone {
  std::string m_Name;
  int32_t m_Parent = -1;
  float m_Length = 0.0f;
  tMatrix m_Matrix = Identity();
};
struct tSkeleton {
  std::string m_Name;
  int32_t m_Version = 1;
  std::vector<tBone> m_Bones;
  int32_t m_Line = 0;
};

// A delta group: target ids (target 0 first), its vertices, and the records
// of targets 1 and up (target by target, vertex by vertex), each a record's
// words.
struct tGroup {
  std::vector<int32_t> m_Targets;
  std::vector<int32_t> m_Verts;
  std::vector<std::vector<uint32_t>> m_Deltas;
  int32_t m_Moves = 0;  // "move" lines given
  bool m_bDrawn = false;  // the meshes draw the group's morph points
  int32_t m_Line = 0;
};
struct tData {
  int32_t m_ID = 0, m_Version = 1, m_Flags = 0, m_Weights = 0;
  std::vector<int8_t> m_Streams;
  std::vector<std::vector<uint32_t>> m_Rows;  // one record's words a vertex
  std::vector<tGroup> m_Groups;
  int32_t m_Line = 0;
  // Words of one record, and the word where the position starts (-1: none).
  int32_t RecordWords() const;
  int32_t PositionWord() const;
  // The first word of the first stream of that kind in a record; −1 without.
  int32_t StreamWord(int8_t Kind) const;
};
struct tWeights {
  int32_t m_ID = 0, m_Version = 2, m_Root = 0;
  std::vector<std::vector<std::pair<int32_t, float>>> m_Verts;
  int32_t m_Bands = 0;  // "band" lines given (they fill m_Verts)
  int32_t m_Line = 0;
};
struct tDataRef {
  int32_t m_Data = 0;
  int32_t m_Offset = 0;
  int32_t m_IndexSize = 2;
  int32_t m_Platform = 0xF;
};
struct tPrim {
  int32_t m_Kind = 0;                          // 0 strip, 1 list
  std::vector<std::vector<uint32_t>> m_Verts;  // per vertex record: one index per reference
  int32_t m_Line = 0;
};
struct tMesh {
  int32_t m_ID = 0, m_Version = 5;
  std::string m_Material;
  int32_t m_BiasZ = 0, m_Wedge = 0;
  float m_BiasSort = 0.0f;
  std::vector<tDataRef> m_Refs;
  std::vector<tPrim> m_Prims;
  int32_t m_Line = 0;
};
struct tLOD {
  int32_t m_ID = 0, m_Version = 2;
  float m_Distance = 0.0f;
  std::string m_Skeleton;
  std::vector<int32_t> m_Meshes;
  int32_t m_Groups = 0;
  std::vector<std::vector<int32_t>> m_Records;
  int32_t m_Line = 0;
};
struct tBounds {
  int32_t m_ID = 1, m_Version = 3;
  uint8_t m_Flags = 0;
  bool m_bGiven = false, m_bGroupGiven = false;
  std::array<float, 10> m_Main{};   // box min, box max, centre, radius
  std::array<float, 10> m_Group{};
  int32_t m_Line = 0;
};
struct tInfo {
  int32_t m_ID = 1, m_Version = 1;
  std::array<std::string, 6> m_Texts;
  int32_t m_Line = 0;
};
struct tRTreeRecord {
  float m_Min[3] = {0, 0, 0};
  uint32_t m_Index = 0;
  float m_Max[3] = {0, 0, 0};
  uint16_t m_Sibling = 0xFFFF, m_Child = 0xFFFF;
};
struct tRTree {
  int32_t m_ID = 1, m_Version = 1;
  uint32_t m_Flags = 0, m_Root = 0;
  bool m_bGiven = false;
  std::vector<tRTreeRecord> m_Records;
  int32_t m_Line = 0;
};

enum tChunkKind { C_DATA, C_WEIGHTS, C_MESH, C_LOD, C_BOUNDS, C_INFO, C_RTREE };
struct tModel {
  std::string m_Name;
  int32_t m_Version = 7;
  uint32_t m_Flags = 0, m_ShadowFlags = 0;
  std::string m_Shadow;
  int32_t m_Permit = 1;
  uint32_t m_Groups = 0x00FFFFFF;
  std::vector<tMatrix> m_Pose;
  int32_t m_Instances = 0;
  std::vector<int8_t> m_InstanceKinds;
  std::vector<std::vector<uint32_t>> m_InstanceRows;
  std::vector<tData> m_Data;
  std::vector<tWeights> m_Weights;
  std::vector<tMesh> m_Meshes;
  std::vector<tLOD> m_LODs;
  std::vector<tBounds> m_Bounds;
  std::vector<tInfo> m_Infos;
  std::vector<tRTree> m_RTrees;
  // The chunks in source order: kind and index into its vector.
  std::vector<std::pair<tChunkKind, size_t>> m_Order;
  int32_t m_Line = 0;
  // Set by some statements that need later versions, for the checks.
  int32_t m_FlagsLine = 0, m_PoseLine = 0, m_InstanceLine = 0;
};

struct tSource {
  bool m_bLittle = false;
  std::string m_AstpackRecords;  // canonical astpack lines of the copied records
  std::vector<tSkeleton> m_Skeletons;
  std::vector<tModel> m_Models;
};

// Reads a source; throws tFault.
void ReadSource(const std::string& Text, const std::string& BaseDir, tSource& rOut);
// The description of a read source; throws tFault.
std::string Describe(tSource& rSource);

}  // namespace mdlpack
