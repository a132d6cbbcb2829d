// Models and skeletons loaded from packages that astpack writes, with a
// camera at the origin looking along +y and a bin sort of 8 bins whose queued
// calls the tests read back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/WIIModel.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"

// Description lines of a model record and its chunks (each returns astpack
// lines; a chunk's version and id come first).
namespace ModelDesc {
// "f32 ..." of the values.
std::string Floats(const std::vector<float>& Values);
// A model record of header version Version with the given header lines.
std::string Asset(const std::string& Name, int32_t Version, const std::string& HeaderLines);
// The header of versions 3 to 7 without rest pose and instancing: flags,
// shadow flags, shadow name, (4+) permit flags and groups, (6+) no pose, (7) no
// instances.
std::string Header(int32_t Version, uint32_t Flags = 0, const std::string& Shadow = "", int32_t Permit = 1);
std::string Chunk(const char* pType, int32_t ID, int32_t Version, const std::string& Lines);
// A mesh of version 5 (bounds, counts, biases, 16 data references).
struct Mesh {
  std::string m_Material = "mat";
  std::vector<float> m_Box = {-1, -1, -1, 1, 1, 1};
  int32_t m_BiasZ = 0;
  float m_BiasSort = 0.0f;
  std::vector<std::vector<int32_t>> m_Data;  // (id, offset, index size, platform)
  int32_t m_Version = 5;
  // Counts and the console's primitive stream (default: one empty list of
  // triangles).
  int32_t m_TotalPoints = 8;
  int32_t m_NumPrims = 1;
  std::string m_Prims = "  s32 1 0\n";
};
std::string MeshChunk(int32_t ID, const Mesh& rMesh);
// A data chunk (flags, weights id, stride, points, streams up to 16) with
// zero records of the streams' size and no morph groups.
std::string DataChunk(int32_t ID, int32_t Flags, int32_t Points, const std::vector<int32_t>& Streams,
                      int32_t Version = 1);
// A data chunk with its records (Stride bytes each, one "f32" or "u32" line
// a vertex, say) and morph block lines given; the weight id as named.
std::string DataChunkWith(int32_t ID, int32_t Flags, int32_t Points, const std::vector<int32_t>& Streams,
                          int32_t Stride, const std::string& Records, const std::string& Morph = "  s32 0\n",
                          int32_t WeightID = 0);
// The bytes of a record of those streams as the file holds them.
int32_t RecordSize(const std::vector<int32_t>& Streams);
// A LOD chunk of version 2: distance, skeleton, meshes, groups.
std::string LODChunk(int32_t ID, float Distance, const std::string& Skeleton, const std::vector<int32_t>& Meshes,
                     int32_t Groups = 0, const std::vector<std::vector<int32_t>>& Records = {});
// A bounds chunk of version 2: box, sphere, flags.
std::string BoundsChunk(const std::vector<float>& Box = {-1, -1, -1, 1, 1, 1},
                        const std::vector<float>& Sphere = {0, 0, 0, 1.7320508f}, uint8_t Flags = 0,
                        int32_t Version = 2);
// A one-LOD, one-mesh model with bounds.
std::string Simple(const std::string& Name, uint32_t Flags = 0, const Mesh& rMesh = Mesh(), int32_t HeaderVersion = 5,
                   const std::string& Shadow = "");
// A skeleton record of Bones bones named b0, b1 ... (parent i − 1, bone i
// translated by i along x, length i + 1).
std::string Skeleton(const std::string& Name, int32_t Bones, int32_t Version = 0);
// A material package record "mat" of one untextured effect (its one blend
// of weight 1 on Blend), without the set line (the model's package gives it).
std::string Material(int32_t Blend = 0);

// mdlpack statements of vertex data 1, a triangle (−1, −1, −1), (1, 1, 1),
// (1, −1, 1) of positions, and mesh 1 drawing it in the material "mat".
std::string Triangle();
// The mdlpack source of a model of one LOD (switch distance 10) over that
// mesh, with the bounds mdlpack works out: the box (−1, −1, −1)–(1, 1, 1)
// and the sphere round its centre.  Header is the rest of the model's line.
std::string OneMesh(const std::string& Name, const std::string& Header = "");

// Edits of a description (mdlpack's, to make a file it will not write).
// The text with its first From replaced by To (From must be there).
std::string Edit(const std::string& Text, const std::string& From, const std::string& To);
// The description with the bytes of the part whose line holds Head (a
// record's or a chunk's, up to its next part) handed to Change as
// hexadecimal digits; the writer works the sizes out again.
std::string EditBytes(const std::string& Description, const std::string& Head,
                      const std::function<void(std::string&)>& Change);
// Text as hexadecimal digits, with Zeros zero bytes after it.
std::string HexOf(const std::string& Text, size_t Zeros);
// Replaces the first byte-aligned From in Hex with To (From must be there).
void ReplaceHex(std::string& Hex, const std::string& From, const std::string& To);
}  // namespace ModelDesc

// One call a bin holds: bin, keys and mesh.
struct QueuedCall {
  int32_t m_Bin;
  int32_t m_Low;
  int32_t m_High;
  void* m_pMesh;
};

class ModelTest : public PackageTest {
 protected:
  ModelTest() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override;
  void TearDown() override;

  // Loads a package description ("set QFAS" added first) through a memory
  // path; true when the package read to its end.
  bool Load(const std::string& Records, bool bLittleEndian = false);
  // Packages that mdlpack writes: the description of a model source, which
  // a test may edit to make a broken file, and the loading of a description
  // or of the source itself.  (Materials that no package loads are the
  // pool's placeholders, which draw nothing but are queued like any other.)
  static std::string Describe(const std::string& Source);
  bool LoadDescription(const std::string& Description);
  bool LoadSource(const std::string& Source) { return LoadDescription(Describe(Source)); }
  // The bytes of the description's chunk of that type and id ("MESH", 2).
  static std::vector<uint8_t> ChunkBytes(const std::string& Description, const std::string& Type, int32_t ID);
  // The loaded model or skeleton of that name (no reference kept), or null.
  static tWIIModel* Model(const char* pName);
  static tQFSkeleton* Skel(const char* pName);
  // The calls queued in the bin sort since the last clear, bin by bin and
  // key by key.
  std::vector<QueuedCall> Queued() const;
  // Empties the bin sort's queue.
  void ClearQueue();
  // Places the model's matrix 0 at (X, Y, Z).
  static void Place(tQFModel* pModel, float X, float Y, float Z);

  ScopedTestScreen m_Screen;
  qfcamera m_Camera;
  // One block per load (a block loaded again releases what it held).
  std::vector<std::unique_ptr<tQFAssetBlock>> m_Blocks;
};
