/*
 * Turns small parameters into the text descriptions the tests load, and gives those tests their
 * engine setup, loading and read-back. The ModelDesc builders each return complete lines ending in
 * a newline, so records and chunks are joined by plain concatenation. Edit and EditBytes then
 * alter such text before TestPackage turns it into package bytes, which the pool loads through a
 * memory path. Each load adds a block to m_Blocks, and those blocks hold the assets until
 * TearDown. Models drawn by a test leave entries in the global bin sort, which Queued walks and
 * ClearQueue empties.
 */
#include "ModelFixture.h"

#include <cstdio>
#include <sstream>

#include "MdlPack.h"

#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFTrig.h"
#include "Support/TestMaterials.h"
#include "Support/TestSettings.h"
#include "QFModel/QFModel.h"

namespace ModelDesc {

std::string Floats(const std::vector<float>& Values) {
  std::string s = "  f32";
  char Buffer[32];
  for (float f : Values) {
    // Nine significant digits are enough for a 32-bit float to read back as exactly the same
    // value. The longest result, such as " -1.17549435e-38", fits the buffer easily.
    std::snprintf(Buffer, sizeof(Buffer), " %.9g", static_cast<double>(f));
    s += Buffer;
  }
  return s + "\n";
}

std::string Asset(const std::string& Name, int32_t Version, const std::string& HeaderLines) {
  return "asset 0x4d444c00 \"" + Name + "\" version=" + std::to_string(Version) + "\n" + HeaderLines;
}

// Each field is gated by the version that holds it, and the order of the lines is the order in the
// record. Version 5 with the defaults gives "u32 0 0", an empty name, "s32 1" and the groups;
// version 4 has the extra "u32 0" in front as well, and version 1 has no header lines.
std::string Header(int32_t Version, uint32_t Flags, const std::string& Shadow, int32_t Permit) {
  std::string s;
  if (Version >= 7) s += "  s32 0\n";
  if (Version >= 2 && Version <= 4) s += "  u32 0\n";
  if (Version >= 3) s += "  u32 " + std::to_string(Flags) + " 0\n";
  if (Version >= 2) s += "  str \"" + Shadow + "\"\n";
  if (Version >= 4) s += "  s32 " + std::to_string(Permit) + "\n  u32 0xFFFFFF\n";
  if (Version >= 6) s += "  s32 0\n";
  return s;
}

std::string Chunk(const char* pType, int32_t ID, int32_t Version, const std::string& Lines) {
  return std::string("chunk ") + pType + " id=" + std::to_string(ID) + " version=" + std::to_string(Version) + "\n" +
         Lines;
}

// The layout depends on the version: up to 3 the counts come before the box, from 4 the box comes
// first. Versions 0 and 1 have neither box nor biases, and version 2 has the box but no biases.
std::string MeshChunk(int32_t ID, const Mesh& rMesh) {
  std::string s = "  str \"" + rMesh.m_Material + "\"\n";
  const int32_t v = rMesh.m_Version;
  if (v <= 3) s += "  u32 0 " + std::to_string(rMesh.m_TotalPoints) + " " + std::to_string(rMesh.m_NumPrims) + "\n";
  if (v == 2 || v == 3) s += Floats(rMesh.m_Box);
  if (v == 3) s += "  s32 " + std::to_string(rMesh.m_BiasZ) + "\n" + Floats({rMesh.m_BiasSort});
  const std::string Counts =
      "  u32 0 " + std::to_string(rMesh.m_TotalPoints) + " " + std::to_string(rMesh.m_NumPrims) + "\n";
  if (v >= 4) {
    s += Floats(rMesh.m_Box);
    s += Counts + "  s32 " + std::to_string(rMesh.m_BiasZ) + "\n" + Floats({rMesh.m_BiasSort}) + "  s32 2 0\n";
  }
  // All 16 references are written whatever m_Data holds, with zeros for those not given. Each is 4
  // + 2 + 1 + 1 = 8 bytes, 128 in all. An entry that is given must have four values, as they are
  // indexed unchecked.
  for (size_t i = 0; i < 16; ++i) {
    std::vector<int32_t> d = i < rMesh.m_Data.size() ? rMesh.m_Data[i] : std::vector<int32_t>{0, 0, 0, 0};
    s += "  u32 " + std::to_string(d[0]) + "\n  u16 " + std::to_string(d[1]) + "\n  u8 " + std::to_string(d[2]) + " " +
         std::to_string(d[3]) + "\n";
  }
  return Chunk("MESH", ID, v, s + rMesh.m_Prims);
}

int32_t RecordSize(const std::vector<int32_t>& Streams) {
  // Indexed by stream kind. Kinds outside 0 to 6, such as the filler -128, add nothing; streams
  // {1, 3, 4} give 12 + 4 + 8 = 24 bytes.
  static const int32_t s_Sizes[7] = {0, 12, 12, 4, 8, 36, 16};
  int32_t Size = 0;
  for (int32_t k : Streams)
    if (k >= 0 && k < 7) Size += s_Sizes[k];
  return Size;
}

std::string DataChunkWith(int32_t ID, int32_t Flags, int32_t Points, const std::vector<int32_t>& Streams,
                          int32_t Stride, const std::string& Records, const std::string& Morph, int32_t WeightID) {
  std::string s = "  s32 " + std::to_string(Flags) + " " + std::to_string(WeightID) + " " + std::to_string(Stride) + " " +
                  std::to_string(Points) + "\n  s8";
  // Slots past the given streams are filled with -128, so the chunk has 16 stream bytes whatever
  // the list's length.
  for (size_t i = 0; i < 16; ++i) s += " " + std::to_string(i < Streams.size() ? Streams[i] : -128);
  return Chunk("DATA", ID, 1, s + "\n" + Records + Morph);
}

std::string DataChunk(int32_t ID, int32_t Flags, int32_t Points, const std::vector<int32_t>& Streams, int32_t Version) {
  const int32_t Size = RecordSize(Streams);
  // With no sized stream the stride falls back to 12, so the records still take up space.
  const int32_t Stride = Size > 0 ? Size : 12;
  std::string Records;
  // Two digits make a byte: 8 points of stride 12 need 12 * 8 * 2 = 192 zeros. The test on Points
  // also keeps a negative count, which may still be written to the chunk, from becoming a huge
  // string length.
  if (Points > 0) Records = "  bytes " + std::string(static_cast<size_t>(Stride) * Points * 2, '0') + "\n";
  std::string s = "  s32 " + std::to_string(Flags) + " 0 " + std::to_string(Stride) + " " + std::to_string(Points) + "\n  s8";
  for (size_t i = 0; i < 16; ++i) s += " " + std::to_string(i < Streams.size() ? Streams[i] : -128);
  return Chunk("DATA", ID, Version, s + "\n" + Records + "  s32 0\n");
}

std::string LODChunk(int32_t ID, float Distance, const std::string& Skeleton, const std::vector<int32_t>& Meshes,
                     int32_t Groups, const std::vector<std::vector<int32_t>>& Records) {
  std::string s = Floats({Distance}) + "  str \"" + Skeleton + "\"\n  s32 " + std::to_string(Meshes.size()) + "\n";
  for (int32_t m : Meshes) s += "  u32 " + std::to_string(m) + "\n";
  // The record count comes from Records, but each record's length is taken as given, so a test can
  // write records of any width.
  s += "  s32 " + std::to_string(Groups) + " " + std::to_string(Records.size()) + "\n";
  for (const auto& r : Records) {
    s += "  s32";
    for (int32_t w : r) s += " " + std::to_string(w);
    s += "\n";
  }
  return Chunk("0x4c4f4400", ID, 2, s);
}

std::string BoundsChunk(const std::vector<float>& Box, const std::vector<float>& Sphere, uint8_t Flags,
                        int32_t Version) {
  // Box and sphere make ten floats, 40 bytes. Version 3 holds them twice and then the flags byte,
  // 81 bytes; versions below 2 end after the floats.
  std::vector<float> Main = Box;
  Main.insert(Main.end(), Sphere.begin(), Sphere.end());
  std::string s = Floats(Main);
  if (Version == 3) s += Floats(Main);
  if (Version >= 2) s += "  u8 " + std::to_string(Flags) + "\n";
  return Chunk("0x424e4400", 1, Version, s);
}

// The ids must agree: LOD 1 names mesh 1, and the mesh chunk is written with that id.
std::string Simple(const std::string& Name, uint32_t Flags, const Mesh& rMesh, int32_t HeaderVersion,
                   const std::string& Shadow) {
  return Asset(Name, HeaderVersion, Header(HeaderVersion, Flags, Shadow)) + LODChunk(1, 10.0f, "", {1}) +
         MeshChunk(1, rMesh) + BoundsChunk();
}

std::string Skeleton(const std::string& Name, int32_t Bones, int32_t Version) {
  std::string Names;
  int32_t Size = 0;
  for (int32_t b = 0; b < Bones; ++b) {
    const std::string n = "b" + std::to_string(b);
    Names += "  str \"" + n + "\"\n";
    // Each name counts with its terminator, rounded up to 4 bytes: "b0" takes 3 and so 4, "b10"
    // exactly 4, "b100" 5 and so 8.
    Size += static_cast<int32_t>((n.size() + 1 + 3) / 4 * 4);
  }
  std::string s = "asset SKEL \"" + Name + "\" version=" + std::to_string(Version) + "\n  s32 " +
                  std::to_string(Bones) + " " + std::to_string(Size) + "\n" + Names;
  // Without bones the line is left out, as it would have a type and no values. The root's parent
  // comes out as -1.
  if (Bones) {
    s += "  s32";
    for (int32_t b = 0; b < Bones; ++b) s += " " + std::to_string(b - 1);
    s += "\n";
  }
  // The translation is in values 13 to 15 here, while an msmatrix in memory has it in the fourth
  // column, as Place shows.
  for (int32_t b = 0; b < Bones; ++b)
    s += Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(b), 0, 0, 1});
  for (int32_t b = 0; b < Bones; ++b) s += Floats({static_cast<float>(b + 1)});
  return s;
}

std::string Material(int32_t Blend) {
  TestEffect Effect;
  Effect.m_Shader = "UNTEXTURED";
  Effect.m_Blends = {{Blend, 1.0f}};
  std::string s = TestMaterial_Description("mat", TestMaterialRecord{}, {Effect});
  // Drops the first line, the set line. Without a newline, npos + 1 wraps to 0 and the whole text
  // is returned.
  return s.substr(s.find('\n') + 1);
}

std::string Triangle() {
  return "  data 1 streams=pos\n    v -1 -1 -1\n    v 1 1 1\n    v 1 -1 1\n"
         "  mesh 1 material=mat\n    use 1\n    tris 0 1 2\n";
}

std::string OneMesh(const std::string& Name, const std::string& Header) {
  return "model " + Name + (Header.empty() ? "" : " " + Header) + "\n" + Triangle() +
         "  lod 1 distance=10 meshes=1\n  bounds\n";
}

std::string Edit(const std::string& Text, const std::string& From, const std::string& To) {
  const size_t At = Text.find(From);
  // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void. The
  // text then goes back unedited and the test is marked as failed.
  EXPECT_NE(At, std::string::npos) << From;
  if (At == std::string::npos) return Text;
  return Text.substr(0, At) + To + Text.substr(At + From.size());
}

std::string EditBytes(const std::string& Description, const std::string& Head,
                      const std::function<void(std::string&)>& Change) {
  std::istringstream In(Description);
  std::string Out, Hex;
  bool bIn = false, bFound = false;
  // Joins the part's consecutive bytes lines into one, so Change can match digits across line
  // breaks. If Change empties the string, no bytes line is written; a part without bytes still
  // reaches Change, as an empty string.
  auto Flush = [&]() {
    Change(Hex);
    if (!Hex.empty()) Out += "  bytes " + Hex + "\n";
    bIn = false;
  };
  for (std::string Line; std::getline(In, Line);) {
    if (bIn && Line.rfind("  bytes ", 0) == 0) {
      for (char c : Line.substr(8))
        if (c != ' ') Hex += c;
      continue;
    }
    // Has to come before the current line is copied, or the edited bytes would land after the next
    // part's heading.
    if (bIn) Flush();
    Out += Line + "\n";
    if (!bFound && Line.find(Head) != std::string::npos) {
      bIn = bFound = true;
      Hex.clear();
    }
  }
  // The edited part may be the last one, with no later line to trigger the flush.
  if (bIn) Flush();
  EXPECT_TRUE(bFound) << Head;
  return Out;
}

std::string HexOf(const std::string& Text, size_t Zeros) {
  static const char kDigits[] = "0123456789abcdef";
  std::string Hex;
  for (char c : Text) {
    // The cast keeps characters from 0x80 up from giving a negative index where char is signed.
    // 's' is 0x73 and becomes "73".
    Hex += kDigits[static_cast<uint8_t>(c) >> 4];
    Hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return Hex + std::string(2 * Zeros, '0');
}

void ReplaceHex(std::string& Hex, const std::string& From, const std::string& To) {
  // A match at an odd offset straddles two bytes: "23" in "1230" is found at 1 and passed over.
  // The search resumes one digit on, so overlapping matches are tried too. Digits compare as text,
  // so From must use the same letter case as Hex.
  size_t At = Hex.find(From);
  while (At != std::string::npos && At % 2) At = Hex.find(From, At + 1);
  EXPECT_NE(At, std::string::npos) << From;
  if (At != std::string::npos) Hex.replace(At, From.size(), To);
}

}  // namespace ModelDesc

void ModelTest::SetUp() {
  PackageTest::SetUp();
  tQFAssetPool::RegisterAssetType(*tWIIMaterial::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tWIIModel::GetAssetType());
  tQFAssetPool::RegisterAssetType(*tQFSkeleton::GetAssetType());
  tQFModel::ResetSettings();
  QFTrig_Initialise();
  TestSettings_SetWideScreen(false);
  QFCamera_Initialise(&m_Camera);
  QFCamera_SetCurrent(nullptr, &m_Camera);
  tQFBinSort::InitSort(8, 256, 2048);
}

// The order matters: queued entries hold mesh pointers, so the queue is emptied while the sort and
// the models still exist. Blocks go in reverse order of loading, so a package that refers to an
// earlier one is released first.
void ModelTest::TearDown() {
  ClearQueue();
  tQFBinSort::Release();
  for (auto It = m_Blocks.rbegin(); It != m_Blocks.rend(); ++It) (*It)->Release();
  m_Blocks.clear();
  tQFModel::ResetSettings();
  PackageTest::TearDown();
}

bool ModelTest::Load(const std::string& Records, bool bLittleEndian) {
  const std::string Description = std::string("set ") + (bLittleEndian ? "SAFQ" : "QFAS") + "\n" + Records;
  // The block is stored before loading, so TearDown releases it even when the load fails.
  m_Blocks.emplace_back(new tQFAssetBlock);
  return tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), m_Blocks.back().get(), true);
}

std::string ModelTest::Describe(const std::string& Source) {
  std::string Description, Error;
  EXPECT_TRUE(MdlPack_Describe(Source, "test.mdl", Description, Error)) << Error;
  return Description;
}

// Unlike Load, adds no set line: the description must already begin with one.
bool ModelTest::LoadDescription(const std::string& Description) {
  m_Blocks.emplace_back(new tQFAssetBlock);
  return tQFAssetPool::Load(MemoryPath(TestPackage(Description)).c_str(), m_Blocks.back().get(), true);
}

std::vector<uint8_t> ModelTest::ChunkBytes(const std::string& Description, const std::string& Type, int32_t ID) {
  std::vector<uint8_t> Bytes;
  std::istringstream Lines(Description);
  // The space at the end keeps id=1 from matching id=10.
  const std::string Head = "chunk " + Type + " id=" + std::to_string(ID) + " ";
  bool bIn = false;
  for (std::string Line; std::getline(Lines, Line);) {
    const size_t First = Line.find_first_not_of(' ');
    const std::string Text = First == std::string::npos ? "" : Line.substr(First);
    if (Text.rfind("chunk ", 0) == 0 || Text.rfind("asset ", 0) == 0 || Text.rfind("ref ", 0) == 0) {
      bIn = Text.rfind(Head, 0) == 0;
      continue;
    }
    if (!bIn || Text.rfind("bytes ", 0) != 0) continue;
    std::istringstream Words(Text.substr(6));
    // Words may hold several bytes, so each is read two digits at a time.
    for (std::string Word; Words >> Word;)
      for (size_t i = 0; i + 1 < Word.size(); i += 2) Bytes.push_back(static_cast<uint8_t>(std::stoul(Word.substr(i, 2), nullptr, 16)));
  }
  EXPECT_FALSE(Bytes.empty()) << Head;
  return Bytes;
}

tWIIModel* ModelTest::Model(const char* pName) {
  tQFModel* p = tQFModel::Find(pName);
  // Gives back the reference Find took. The pointer stays good just as long as a loaded block
  // holds the asset.
  if (p) p->DecRef();
  return static_cast<tWIIModel*>(p);
}

tQFSkeleton* ModelTest::Skel(const char* pName) {
  tQFSkeleton* p = tQFSkeleton::Find(pName);
  if (p) p->DecRef();
  return p;
}

std::vector<QueuedCall> ModelTest::Queued() const {
  std::vector<QueuedCall> Calls;
  const tQFBinSort* pSort = tQFBinSort::GetSortBin();
  for (int32_t b = 0; b < pSort->GetNumBins(); ++b) {
    const tQFBinSort::tMeshBin* pBin = pSort->GetBin(b);
    if (!pBin || !pBin->m_Used) continue;
    // The chain index is the low key. A bin whose first chain is negative yields nothing, and
    // entries within a chain come in link order.
    for (int32_t k = pBin->m_FirstChain; k <= pBin->m_LastChain && k >= 0; ++k)
      for (const tQFBinSort::tSortEntry* e = pBin->m_pChain[k].m_pEntry; e; e = e->m_pNext)
        Calls.push_back({b, k, e->m_HighOrderSort, e->m_Param});
  }
  return Calls;
}

void ModelTest::ClearQueue() { tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR); }

void ModelTest::Place(tQFModel* pModel, float X, float Y, float Z) {
  // Works on a copy, so the shared unity matrix is left unchanged.
  msmatrix M = *QFMatrix_GetUnity();
  M.m[0][3] = X;
  M.m[1][3] = Y;
  M.m[2][3] = Z;
  pModel->GetMatrixStack()[0] = M;
}
