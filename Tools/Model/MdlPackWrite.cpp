// The mdlpack writer: skeletons and models into records and chunks, and the
// astpack description of them in the form astpack's lister prints.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "AstPack.h"
#include "AstPackCommon.h"
#include "MdlPack.h"
#include "MdlPackSource.h"
#include "Platform/ByteOrder.h"

namespace mdlpack {
namespace {

// Turns a read tSource into the text description that AstPack_Build packs. Describe writes the
// skeletons, then the models, each through a tModelWriter whose chunk methods fill a tBytes of
// their own, and BytesLines prints those bytes as hex. Mesh counts, bounds and the R-tree are all
// derived through Position and Triangles, which look up data chunks and rows unchecked, so
// CheckMesh has to run on a mesh before either is used on it. Any problem is thrown as a tFault
// and unwinds to MdlPack_Describe, which makes the error text.
constexpr uint16_t kNoRecord = 0xFFFF;

// Bytes in the set's byte order.
class tBytes {
 public:
  explicit tBytes(bool bLittle) : m_bLittle(bLittle) {}
  void Word(uint32_t w) {
    uint8_t b[4];
    ByteOrder_Store32(b, w, m_bLittle);
    m_Data.insert(m_Data.end(), b, b + 4);
  }
  void Int(int32_t i) { Word(uint32_t(i)); }
  void Float(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Word(w);
  }
  void Half(uint16_t h) {
    uint8_t b[2];
    ByteOrder_Store16(b, h, m_bLittle);
    m_Data.insert(m_Data.end(), b, b + 2);
  }
  void Byte(uint8_t b) { m_Data.push_back(b); }
  // Text, a zero byte and zero padding to a multiple of 4 bytes of its own
  // (the text may start anywhere: the instancing block is not padded).
  void Text(const std::string& s) {
    // The padding is counted from the text's own length, not from the buffer's end. A text of 3
    // bytes gets 1 zero and takes 4 bytes, one of 4 gets 4 zeros and takes 8, and an empty one
    // takes 4, so at least one zero always ends it.
    m_Data.insert(m_Data.end(), s.begin(), s.end());
    m_Data.insert(m_Data.end(), (s.size() + 1 + 3) / 4 * 4 - s.size(), 0);
  }
  // A row-major matrix column by column, as models and skeletons store it.
  void Matrix(const tMatrix& m) {
    // The k-th float written is row k % 4 of column k / 4: k = 1 reads m[4], the second row of the
    // first column, and k = 4 reads m[1].
    for (int k = 0; k < 16; ++k) Float(m[size_t((k % 4) * 4 + k / 4)]);
  }
  const std::vector<uint8_t>& Data() const { return m_Data; }

 private:
  bool m_bLittle;
  std::vector<uint8_t> m_Data;
};

// "  bytes" lines of 16, as astpack's lister writes them.
void BytesLines(const std::vector<uint8_t>& b, std::string& rOut) {
  static const char kHex[] = "0123456789abcdef";
  // Empty data prints no line at all. The space before every fourth byte also separates the first
  // group from the keyword, and a last line with fewer than 16 bytes simply stops early.
  for (size_t i = 0; i < b.size(); i += 16) {
    rOut += "  bytes";
    for (size_t j = i; j < b.size() && j < i + 16; ++j) {
      if ((j - i) % 4 == 0) rOut += ' ';
      rOut += kHex[b[j] >> 4];
      rOut += kHex[b[j] & 15];
    }
    rOut += '\n';
  }
}

// The rows hold floats as their bit patterns, so the word is copied rather than converted; a cast
// would turn the bits into a number.
float AsFloat(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

struct tPoint {
  float v[3];
  // Exact comparison without a tolerance: corners count as one point only when their coordinates
  // compare equal, so a very thin triangle is still not degenerate.
  bool operator==(const tPoint& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
};

// The axis-aligned box around the points added so far. While bEmpty is set, the first point
// replaces the zeros, which would otherwise pull the origin into the box; a box that never got a
// point stays all zero.
struct tBox {
  float Min[3] = {0, 0, 0}, Max[3] = {0, 0, 0};
  bool bEmpty = true;
  void Add(const tPoint& p) {
    for (int i = 0; i < 3; ++i) {
      Min[i] = bEmpty ? p.v[i] : std::min(Min[i], p.v[i]);
      Max[i] = bEmpty ? p.v[i] : std::max(Max[i], p.v[i]);
    }
    bEmpty = false;
  }
};

// A triangle as the engine's collision builder forms it from a mesh's
// primitives: its emitted number within the mesh and its corners.
struct tTriangle {
  int32_t m_Mesh;     // place in LOD 0's mesh list
  uint32_t m_Number;  // emitted number within the mesh
  tPoint m_Corner[3];
  bool Degenerate() const {
    return m_Corner[0] == m_Corner[1] || m_Corner[1] == m_Corner[2] || m_Corner[2] == m_Corner[0];
  }
};

// Writes one model's record. It keeps references to the model and its source, so both must outlive
// it. Write is the only entry; it calls the chunk methods in the order the source gave the chunks,
// and each returns its finished bytes without changing the model.
class tModelWriter {
 public:
  tModelWriter(tModel& rModel, const tSource& rSource) : m_rModel(rModel), m_rSource(rSource) {}
  // The record's lines: the asset line, its data and its chunks.
  std::string Write();

 private:
  [[noreturn]] void Fail(int32_t Line, const std::string& Text) const { throw tFault{Line, Text}; }
  // Looks a data chunk up by its id, not by its place in m_Data. The first match wins, and null
  // means the model has none.
  const tData* Data(int32_t ID) const {
    for (const tData& d : m_rModel.m_Data)
      if (d.m_ID == ID) return &d;
    return nullptr;
  }
  const tMesh* Mesh(int32_t ID) const {
    for (const tMesh& m : m_rModel.m_Meshes)
      if (m.m_ID == ID) return &m;
    return nullptr;
  }
  void CheckMesh(const tMesh& rMesh) const;
  // The position of a vertex record of a mesh, when the mesh has one.
  bool Position(const tMesh& rMesh, const std::vector<uint32_t>& Record, tPoint& rOut) const;
  // The index a list writes for a vertex of data chunk DataID: the vertex,
  // or its morph point when a "drawn" group holds it.
  uint32_t DrawnIndex(int32_t DataID, uint32_t Vertex, int32_t Line) const;
  // The triangles of a mesh in the builder's order.
  std::vector<tTriangle> Triangles(const tMesh& rMesh, int32_t Number) const;
  // LOD 0 is taken to be the last lod in m_LODs, whatever its id. Bounds and the R-tree are
  // derived from its meshes alone.
  const tLOD* LOD0() const { return m_rModel.m_LODs.empty() ? nullptr : &m_rModel.m_LODs.back(); }

  std::vector<uint8_t> Header() const;
  std::vector<uint8_t> DataChunk(const tData& d) const;
  std::vector<uint8_t> WeightsChunk(const tWeights& w) const;
  std::vector<uint8_t> MeshChunk(const tMesh& m) const;
  std::vector<uint8_t> LODChunk(const tLOD& d) const;
  std::vector<uint8_t> BoundsChunk(const tBounds& b) const;
  std::vector<uint8_t> InfoChunk(const tInfo& n) const;
  std::vector<uint8_t> RTreeChunk(const tRTree& r) const;

  tModel& m_rModel;
  const tSource& m_rSource;
};

// Makes sure that every data reference of the mesh resolves and every index lies within its chunk.
// Position and MeshChunk rely on this when they index rows, so callers run it first.
void tModelWriter::CheckMesh(const tMesh& rMesh) const {
  std::vector<const tData*> Refs;
  for (const tDataRef& r : rMesh.m_Refs) {
    if (!r.m_Data) continue;
    const tData* p = Data(r.m_Data);
    if (!p) Fail(rMesh.m_Line, "mesh " + std::to_string(rMesh.m_ID) + " uses data chunk " + std::to_string(r.m_Data) +
                                   ", which model " + m_rModel.m_Name + " does not have");
    Refs.push_back(p);
  }
  // Counts only the references that have data, since a vertex record holds no index for the
  // others. With references to chunks 5, 0 and 6, v[0] belongs to chunk 5 and v[1] to chunk 6.
  size_t i = 0;
  for (const tDataRef& r : rMesh.m_Refs) {
    if (!r.m_Data) continue;
    // One byte reaches vertex 255 and two bytes reach 65,535; four-byte indices are held to the
    // same 65,536 vertices as two-byte ones.
    const uint64_t Limit = r.m_IndexSize == 4 ? 0x10000u : (uint64_t(1) << (8 * r.m_IndexSize));
    for (const tPrim& p : rMesh.m_Prims)
      for (const std::vector<uint32_t>& v : p.m_Verts) {
        if (v[i] >= Refs[i]->m_Rows.size())
          Fail(p.m_Line, "vertex " + std::to_string(v[i]) + " is not in data chunk " + std::to_string(r.m_Data) +
                             " of " + std::to_string(Refs[i]->m_Rows.size()) + " vertices");
        // An index size of 0 writes no index, so there is no width to check, though the vertex
        // must still exist.
        if (r.m_IndexSize && v[i] >= Limit)
          Fail(p.m_Line, "vertex " + std::to_string(v[i]) + " does not fit an index of " +
                             std::to_string(r.m_IndexSize) + " bytes");
      }
    ++i;
  }
}

uint32_t tModelWriter::DrawnIndex(int32_t DataID, uint32_t Vertex, int32_t Line) const {
  // The morph points follow the chunk's vertices, group after group.
  const tData* p = Data(DataID);
  if (!p) return Vertex;
  // Point is the number of the current group's first morph point. It moves on past undrawn groups
  // too, as their points take up numbers as well. With 100 vertices, an undrawn group of 10 and a
  // drawn group holding vertex 7 at place 2, vertex 7 becomes 100 + 10 + 2 = 112.
  size_t Point = p->m_Rows.size();
  for (const tGroup& g : p->m_Groups) {
    if (g.m_bDrawn)
      for (size_t k = 0; k < g.m_Verts.size(); ++k)
        if (uint32_t(g.m_Verts[k]) == Vertex) {
          if (Point + k >= 0x10000) Fail(Line, "morph point " + std::to_string(Point + k) + " does not fit an index");
          return uint32_t(Point + k);
        }
    Point += g.m_Verts.size();
  }
  // A vertex in no drawn group keeps its own number. When several drawn groups hold it, the first
  // one has already returned.
  return Vertex;
}

bool tModelWriter::Position(const tMesh& rMesh, const std::vector<uint32_t>& Record, tPoint& rOut) const {
  // Data reference i draws stream i of its chunk; the first that is a
  // position gives the point.
  size_t n = 0;
  // Two counters run here: i is the reference's place, which also names the stream it draws, while
  // n is the place of its index in Record and skips references without data. Mixing them up would
  // read another stream's index.
  for (size_t i = 0; i < rMesh.m_Refs.size(); ++i) {
    const tDataRef& r = rMesh.m_Refs[i];
    if (!r.m_Data) continue;
    const tData* p = Data(r.m_Data);
    if (i < p->m_Streams.size() && p->m_Streams[i] == S_POS) {
      const std::vector<uint32_t>& Row = p->m_Rows[Record[n]];
      const size_t At = size_t(p->PositionWord());
      for (int k = 0; k < 3; ++k) rOut.v[k] = AsFloat(Row[At + size_t(k)]);
      return true;
    }
    ++n;
  }
  return false;
}

std::vector<tTriangle> tModelWriter::Triangles(const tMesh& rMesh, int32_t Number) const {
  // A mesh without a position yields no triangles, as the first vertex already ends the walk.
  std::vector<tTriangle> Out;
  // Numbers run on across the mesh's primitives and count degenerate triangles too. Callers may
  // drop those triangles, but the numbers of the rest must not close up.
  uint32_t Emitted = 0;
  for (const tPrim& p : rMesh.m_Prims) {
    // The held corners and the index start afresh with each primitive, so no triangle spans two of
    // them, and fewer than three vertices give none.
    tPoint Held[2];
    int32_t Index = 0;
    for (const std::vector<uint32_t>& v : p.m_Verts) {
      tPoint Point;
      if (!Position(rMesh, v, Point)) return Out;
      if (Index < 2) {
        Held[Index++] = Point;
        continue;
      }
      Out.push_back({Number, Emitted++, {Held[0], Held[1], Point}});
      if (p.m_Kind == 0) {
        // In a strip the new vertex replaces the older of the two held, in alternating slots,
        // which keeps the winding without a swap. Vertices 0 to 4 give (0, 1, 2), (2, 1, 3) and
        // (2, 3, 4).
        Held[Index % 2] = Point;
        ++Index;
      } else {
        // In a list each triangle takes three fresh vertices; one or two left over at the end are
        // dropped.
        Index = 0;
      }
    }
  }
  return Out;
}

// Builds the data that precedes the chunks. Each field depends on the model's version, so both the
// version tests and their order are part of the format: a field written out of turn shifts
// everything after it.
std::vector<uint8_t> tModelWriter::Header() const {
  const tModel& m = m_rModel;
  tBytes b(m_rSource.m_bLittle);
  const int32_t v = m.m_Version;
  if (v >= 7) {
    b.Int(m.m_Instances);
    if (m.m_Instances > 0) {
      // The count includes the end marker, so two kinds are written as 3, followed by the two kind
      // bytes and 0x80.
      b.Int(int32_t(m.m_InstanceKinds.size() + 1));
      for (int8_t k : m.m_InstanceKinds) b.Byte(uint8_t(k));
      b.Byte(0x80);
      const bool bPresent = !m.m_InstanceRows.empty();
      size_t Word = 0;
      // Values are stored kind by kind: a presence byte, then that kind's words for every
      // instance. The rows are held the other way round, one per instance, so Word tracks where
      // the current kind starts within each row.
      for (int8_t k : m.m_InstanceKinds) {
        static const int32_t kWords[7] = {3, 16, 2, 2, 1, 1, 4};
        b.Byte(bPresent ? 1 : 0);
        if (bPresent) {
          for (const std::vector<uint32_t>& Row : m.m_InstanceRows) {
            // Kind 1 is a matrix, held row-major like the others, and has to go through Matrix to
            // come out column by column; the other kinds are copied word for word.
            if (k == 1) {
              tMatrix M;
              for (size_t i = 0; i < 16; ++i) M[i] = AsFloat(Row[Word + i]);
              b.Matrix(M);
            } else {
              for (int32_t i = 0; i < kWords[k]; ++i) b.Word(Row[Word + size_t(i)]);
            }
          }
        }
        Word += size_t(kWords[k]);
      }
    }
  }
  if (v >= 2 && v <= 4) b.Word(0);
  if (v >= 3) {
    b.Word(m.m_Flags);
    b.Word(m.m_ShadowFlags);
  }
  if (v >= 2) b.Text(m.m_Shadow);
  if (v >= 4) {
    b.Int(m.m_Permit);
    b.Word(m.m_Groups);
  }
  if (v >= 6) {
    b.Int(int32_t(m.m_Pose.size()));
    for (const tMatrix& M : m.m_Pose) b.Matrix(M);
  }
  return b.Data();
}

std::vector<uint8_t> tModelWriter::DataChunk(const tData& d) const {
  tBytes b(m_rSource.m_bLittle);
  const int32_t Words = d.RecordWords();
  b.Int(d.m_Flags);
  b.Int(d.m_Weights);
  // The record size is stored in bytes: a position, a normal and a uv make 3 + 3 + 2 = 8 words,
  // written as 32.
  b.Int(Words * 4);
  b.Int(int32_t(d.m_Rows.size()));
  // The stream table always has 16 entries; those after the last stream hold kStreamEnd.
  for (size_t i = 0; i < 16; ++i) b.Byte(uint8_t(i < d.m_Streams.size() ? d.m_Streams[i] : kStreamEnd));
  for (const std::vector<uint32_t>& Row : d.m_Rows)
    for (uint32_t w : Row) b.Word(w);
  b.Int(int32_t(d.m_Groups.size()));
  for (const tGroup& g : d.m_Groups) {
    // Target 0 is the base shape, whose records are copied from the chunk's own rows below, so
    // deltas are needed only for the others. Three targets over 10 vertices need 2 * 10 = 20 delta
    // records.
    const size_t Targets = g.m_Targets.size() - 1;
    if (g.m_Deltas.size() != Targets * g.m_Verts.size())
      Fail(g.m_Line, "the group has " + std::to_string(g.m_Deltas.size()) + " delta records, not " +
                         std::to_string(Targets * g.m_Verts.size()) + " (targets times vertices)");
    for (int8_t s : d.m_Streams)
      if (s == S_BUMP) Fail(g.m_Line, "a morphed data chunk cannot hold a bump-matrix stream");
    b.Int(int32_t(g.m_Targets.size()));
    for (int32_t t : g.m_Targets) b.Int(t);
    b.Int(int32_t(g.m_Verts.size()));
    for (int32_t v : g.m_Verts)
      for (uint32_t w : d.m_Rows[size_t(v)]) b.Word(w);
    for (const std::vector<uint32_t>& Record : g.m_Deltas)
      for (uint32_t w : Record) b.Word(w);
  }
  return b.Data();
}

std::vector<uint8_t> tModelWriter::WeightsChunk(const tWeights& w) const {
  tBytes b(m_rSource.m_bLittle);
  b.Int(int32_t(w.m_Verts.size()));
  // The root exists from version 2 on; a version 1 chunk goes straight from the vertex count to
  // the vertices.
  if (w.m_Version >= 2) b.Int(w.m_Root);
  for (const auto& Vert : w.m_Verts) {
    b.Int(int32_t(Vert.size()));
    // Each vertex stores all its first values, then all its weights, not pairs, hence the two
    // passes.
    for (const auto& p : Vert) b.Int(p.first);
    for (const auto& p : Vert) b.Float(p.second);
  }
  return b.Data();
}

std::vector<uint8_t> tModelWriter::MeshChunk(const tMesh& m) const {
  // Has to come before the counts and bounds, which read vertex positions without checks of their
  // own.
  CheckMesh(m);
  // Counts and bounds from the primitives.
  int32_t Points = 0, Polys = 0, Degens = 0;
  tBox Box;
  for (const tPrim& p : m.m_Prims) {
    Points += int32_t(p.m_Verts.size());
    for (const std::vector<uint32_t>& v : p.m_Verts) {
      tPoint Point;
      if (Position(m, v, Point)) Box.Add(Point);
    }
  }
  // The counter is chosen by the triangle's kind. A strip of n vertices adds n - 2 triangles in
  // all, and those that join two strips by repeated vertices land in Degens.
  for (const tTriangle& t : Triangles(m, 0)) (t.Degenerate() ? Degens : Polys) += 1;
  tBytes b(m_rSource.m_bLittle);
  const int32_t v = m.m_Version;
  b.Text(m.m_Material);
  auto Bounds = [&] {
    for (float f : Box.Min) b.Float(f);
    for (float f : Box.Max) b.Float(f);
  };
  // Up to version 3 the counts come before the bounds, which version 1 lacks, and the bias values
  // come last and only in version 3. From version 4 the bounds lead and the two triangle counts
  // are added.
  if (v <= 3) {
    b.Int(m.m_Wedge);
    b.Int(Points);
    b.Int(int32_t(m.m_Prims.size()));
    if (v >= 2) Bounds();
    if (v == 3) {
      b.Int(m.m_BiasZ);
      b.Float(m.m_BiasSort);
    }
  } else {
    Bounds();
    b.Int(m.m_Wedge);
    b.Int(Points);
    b.Int(int32_t(m.m_Prims.size()));
    b.Int(m.m_BiasZ);
    b.Float(m.m_BiasSort);
    b.Int(Polys);
    b.Int(Degens);
  }
  for (size_t i = 0; i < 16; ++i) {
    // Unused slots are written as all zeros, spelled out because a default tDataRef has an index
    // size of 2 and a platform mask of 0xF.
    const tDataRef r = i < m.m_Refs.size() ? m.m_Refs[i] : tDataRef{0, 0, 0, 0};
    b.Int(r.m_Data);
    b.Half(uint16_t(int16_t(r.m_Offset)));
    b.Byte(uint8_t(r.m_IndexSize));
    b.Byte(uint8_t(r.m_Platform));
  }
  // The primitive stream: kind, count, one index per reference with data,
  // padded to a multiple of 4 bytes.
  int32_t RecordSize = 0;
  for (const tDataRef& r : m.m_Refs)
    if (r.m_Data) RecordSize += r.m_IndexSize;
  for (const tPrim& p : m.m_Prims) {
    b.Int(p.m_Kind);
    b.Int(int32_t(p.m_Verts.size()));
    for (const std::vector<uint32_t>& Record : p.m_Verts) {
      size_t n = 0;
      for (const tDataRef& r : m.m_Refs) {
        if (!r.m_Data) continue;
        // n has to advance for every reference with data, even one whose index size is 0 and which
        // writes nothing, or the following references would take the wrong index.
        const uint32_t Index = DrawnIndex(r.m_Data, Record[n++], p.m_Line);
        if (r.m_IndexSize == 1) b.Byte(uint8_t(Index));
        if (r.m_IndexSize == 2) b.Half(uint16_t(Index));
        if (r.m_IndexSize == 4) b.Word(Index);
      }
    }
    // Padding is worked out per primitive from its index bytes: 5 vertices of 3 bytes take 15 and
    // get 1 zero byte. A multiple of 4 gets none.
    const int64_t Written = int64_t(RecordSize) * int64_t(p.m_Verts.size());
    for (int64_t i = Written % 4 ? 4 - Written % 4 : 0; i > 0; --i) b.Byte(0);
  }
  return b.Data();
}

std::vector<uint8_t> tModelWriter::LODChunk(const tLOD& d) const {
  // The loop variable hides the Mesh method, hence this-> in the call. Meshes and group records
  // are checked before a byte is written, so a lod never names a chunk the model lacks.
  for (int32_t Mesh : d.m_Meshes)
    if (!this->Mesh(Mesh))
      Fail(d.m_Line, "lod " + std::to_string(d.m_ID) + " names mesh " + std::to_string(Mesh) + ", which model " +
                         m_rModel.m_Name + " does not have");
  for (const std::vector<int32_t>& r : d.m_Records)
    if (!Data(r[0]))
      Fail(d.m_Line, "lod " + std::to_string(d.m_ID) + " has a group record of data chunk " + std::to_string(r[0]) +
                         ", which model " + m_rModel.m_Name + " does not have");
  tBytes b(m_rSource.m_bLittle);
  b.Float(d.m_Distance);
  b.Text(d.m_Skeleton);
  b.Int(int32_t(d.m_Meshes.size()));
  for (int32_t m : d.m_Meshes) b.Int(m);
  b.Int(d.m_Groups);
  b.Int(int32_t(d.m_Records.size()));
  for (const std::vector<int32_t>& r : d.m_Records)
    for (int32_t w : r) b.Int(w);
  return b.Data();
}

std::vector<uint8_t> tModelWriter::BoundsChunk(const tBounds& Given) const {
  tBounds Bounds = Given;
  if (!Bounds.m_bGiven) {
    // LOD 0's vertices: the box around them, the sphere around the box's
    // centre through the farthest of them.
    tBox Box;
    std::vector<tPoint> Points;
    if (const tLOD* pLOD = LOD0())
      for (int32_t ID : pLOD->m_Meshes)
        if (const tMesh* pMesh = Mesh(ID)) {
          // A bounds chunk may come before its meshes in source order, so the mesh may not have
          // been checked yet.
          CheckMesh(*pMesh);
          for (const tPrim& p : pMesh->m_Prims)
            for (const std::vector<uint32_t>& v : p.m_Verts) {
              tPoint Point;
              if (Position(*pMesh, v, Point)) {
                Box.Add(Point);
                Points.push_back(Point);
              }
            }
        }
    float c[3];
    // Each bound is halved before adding, so that the sum of two very large coordinates cannot
    // overflow.
    for (int i = 0; i < 3; ++i) c[i] = Box.Min[i] * 0.5f + Box.Max[i] * 0.5f;
    double Radius = 0.0;
    // The radius needs a second pass, as the centre is known only once the box is complete. Points
    // (0, 0, 0), (2, 0, 0) and (0, 2, 0) give the centre (1, 1, 0) and a radius of about 1.414.
    for (const tPoint& p : Points) {
      const double dx = p.v[0] - c[0], dy = p.v[1] - c[1], dz = p.v[2] - c[2];
      Radius = std::max(Radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    Bounds.m_Main = {Box.Min[0], Box.Min[1], Box.Min[2], Box.Max[0], Box.Max[1], Box.Max[2], c[0], c[1], c[2],
                     float(Radius)};
  }
  // Group bounds that were not given repeat the main ones, whether those were given or derived
  // here.
  if (!Bounds.m_bGroupGiven) Bounds.m_Group = Bounds.m_Main;
  tBytes b(m_rSource.m_bLittle);
  for (float f : Bounds.m_Main) b.Float(f);
  // Version 1 holds the main ten floats alone, 40 bytes; version 2 adds the flag byte for 41;
  // version 3 puts the group floats before that byte for 81.
  if (Bounds.m_Version == 3)
    for (float f : Bounds.m_Group) b.Float(f);
  if (Bounds.m_Version >= 2) b.Byte(Bounds.m_Flags);
  return b.Data();
}

std::vector<uint8_t> tModelWriter::InfoChunk(const tInfo& n) const {
  tBytes b(m_rSource.m_bLittle);
  for (const std::string& s : n.m_Texts) b.Text(s);
  return b.Data();
}

std::vector<uint8_t> tModelWriter::RTreeChunk(const tRTree& Given) const {
  // Works on a copy, so a derived tree is not stored back into the model. Given records skip the
  // building and go straight to the link checks.
  tRTree r = Given;
  if (!r.m_bGiven) {
    // A root over every leaf, the leaves chained as its children.
    std::vector<tRTreeRecord> Leaves;
    tBox All;
    if (const tLOD* pLOD = LOD0())
      for (size_t m = 0; m < pLOD->m_Meshes.size(); ++m) {
        const tMesh* pMesh = Mesh(pLOD->m_Meshes[m]);
        if (!pMesh) continue;
        CheckMesh(*pMesh);
        for (const tTriangle& t : Triangles(*pMesh, int32_t(m))) {
          // Skipped without renumbering: m_Number still counts the degenerate triangle, so a
          // leaf's number stays the emitted one.
          if (t.Degenerate()) continue;
          if (m > 255 || t.m_Number > 0xFFFF) Fail(r.m_Line, "the rtree's leaves number meshes to 255 and triangles to 65,535");
          tBox Box;
          for (const tPoint& p : t.m_Corner) Box.Add(p);
          All.Add({{Box.Min[0], Box.Min[1], Box.Min[2]}});
          All.Add({{Box.Max[0], Box.Max[1], Box.Max[2]}});
          tRTreeRecord Leaf;
          std::copy(Box.Min, Box.Min + 3, Leaf.m_Min);
          std::copy(Box.Max, Box.Max + 3, Leaf.m_Max);
          // The mesh's place in the lod's list goes in the top byte and the triangle's number
          // below it: triangle 5 of mesh 2 becomes 0x02000005. The limits checked above keep the
          // two apart.
          Leaf.m_Index = (uint32_t(m) << 24) | t.m_Number;
          Leaves.push_back(Leaf);
        }
      }
    // Counts the root as well. 0xFFFF is the mark for no link, so no record may have that number.
    if (Leaves.size() + 1 >= kNoRecord) Fail(r.m_Line, "the rtree would have more records than 16-bit numbers reach");
    r.m_Records.clear();
    if (!Leaves.empty()) {
      tRTreeRecord Root;
      std::copy(All.Min, All.Min + 3, Root.m_Min);
      std::copy(All.Max, All.Max + 3, Root.m_Max);
      Root.m_Index = 0xFFFFFFFFu;
      // The root is record 0, so the first leaf is record 1. Without leaves no root is made and
      // the tree has no records.
      Root.m_Child = 1;
      r.m_Records.push_back(Root);
      for (size_t i = 0; i < Leaves.size(); ++i) {
        // Leaf i sits at record i + 1, so its sibling is i + 2. Three leaves get the siblings 2, 3
        // and 0xFFFF, the last ending the chain; their child stays 0xFFFF.
        Leaves[i].m_Sibling = i + 1 < Leaves.size() ? uint16_t(i + 2) : kNoRecord;
        r.m_Records.push_back(Leaves[i]);
      }
    }
    r.m_Root = 0;
  }
  const size_t N = r.m_Records.size();
  // These checks cover given trees as well as built ones. An empty tree passes with any root, as
  // there is no record to point at.
  if (N > 0 && r.m_Root >= N) Fail(r.m_Line, "the rtree's root is not one of its records");
  for (const tRTreeRecord& Rec : r.m_Records)
    if ((Rec.m_Sibling != kNoRecord && Rec.m_Sibling >= N) || (Rec.m_Child != kNoRecord && Rec.m_Child >= N))
      Fail(r.m_Line, "an rtree record links past the records");
  tBytes b(m_rSource.m_bLittle);
  b.Word(r.m_Flags);
  b.Word(r.m_Root);
  b.Word(uint32_t(N));
  for (const tRTreeRecord& Rec : r.m_Records) {
    for (float f : Rec.m_Min) b.Float(f);
    b.Word(Rec.m_Index);
    for (float f : Rec.m_Max) b.Float(f);
    b.Half(Rec.m_Sibling);
    b.Half(Rec.m_Child);
  }
  return b.Data();
}

std::string ChunkLine(const char* pType, int32_t ID, int32_t Version) {
  return std::string("  chunk ") + pType + " id=" + std::to_string(ID) + " version=" + std::to_string(Version) + "\n";
}

std::string tModelWriter::Write() {
  tModel& m = m_rModel;
  // Instance lines may be left out altogether, and the header then marks each kind as absent; once
  // there are any, there must be one for each instance.
  if (m.m_InstanceLine && !m.m_InstanceRows.empty() && int32_t(m.m_InstanceRows.size()) != m.m_Instances)
    Fail(m.m_InstanceLine, "instances gives " + std::to_string(m.m_Instances) + " instances but " +
                               std::to_string(m.m_InstanceRows.size()) + " instance lines follow");
  if (m.m_LODs.empty()) Fail(m.m_Line, "model " + m.m_Name + " has no lod");
  std::string Out = "asset 0x4d444c00 " + astpack::QuotedText(m.m_Name) + " version=" + std::to_string(m.m_Version) + "\n";
  BytesLines(Header(), Out);
  auto Chunk = [&](const char* pType, int32_t ID, int32_t Version, const std::vector<uint8_t>& Bytes) {
    Out += ChunkLine(pType, ID, Version);
    BytesLines(Bytes, Out);
  };
  // m_Order keeps the chunks in source order across their separate vectors; c.second is the place
  // within the vector that c.first selects.
  for (const auto& c : m.m_Order) {
    const size_t i = c.second;
    switch (c.first) {
      case C_DATA: Chunk("DATA", m.m_Data[i].m_ID, m.m_Data[i].m_Version, DataChunk(m.m_Data[i])); break;
      case C_WEIGHTS: Chunk("WGHT", m.m_Weights[i].m_ID, m.m_Weights[i].m_Version, WeightsChunk(m.m_Weights[i])); break;
      case C_MESH: Chunk("MESH", m.m_Meshes[i].m_ID, m.m_Meshes[i].m_Version, MeshChunk(m.m_Meshes[i])); break;
      case C_LOD: Chunk("0x4c4f4400", m.m_LODs[i].m_ID, m.m_LODs[i].m_Version, LODChunk(m.m_LODs[i])); break;
      case C_BOUNDS: Chunk("0x424e4400", 1, m.m_Bounds[i].m_Version, BoundsChunk(m.m_Bounds[i])); break;
      case C_INFO: Chunk("INFO", 1, m.m_Infos[i].m_Version, InfoChunk(m.m_Infos[i])); break;
      case C_RTREE: Chunk("RTRE", 1, m.m_RTrees[i].m_Version, RTreeChunk(m.m_RTrees[i])); break;
    }
  }
  return Out;
}

std::string SkeletonRecord(const tSkeleton& s, bool bLittle) {
  tBytes b(bLittle);
  b.Int(int32_t(s.m_Bones.size()));
  // The size of the name block comes before the names, so they are first written to a buffer of
  // their own to measure it, padding included. The bones' fields then follow as separate arrays,
  // one field for all bones at a time.
  tBytes Names(bLittle);
  for (const tBone& Bone : s.m_Bones) Names.Text(Bone.m_Name);
  b.Int(int32_t(Names.Data().size()));
  for (const tBone& Bone : s.m_Bones) b.Text(Bone.m_Name);
  for (const tBone& Bone : s.m_Bones) b.Int(Bone.m_Parent);
  for (const tBone& Bone : s.m_Bones) b.Matrix(Bone.m_Matrix);
  for (const tBone& Bone : s.m_Bones) b.Float(Bone.m_Length);
  std::string Out = "asset SKEL " + astpack::QuotedText(s.m_Name) + " version=" + std::to_string(s.m_Version) + "\n";
  BytesLines(b.Data(), Out);
  return Out;
}

}  // namespace

std::string Describe(tSource& rSource) {
  std::string Out = std::string("set ") + (rSource.m_bLittle ? "SAFQ" : "QFAS") + " version=1\n";
  Out += rSource.m_AstpackRecords;
  for (const tSkeleton& s : rSource.m_Skeletons) Out += SkeletonRecord(s, rSource.m_bLittle);
  // Models in source order, except that a model named as another's shadow
  // comes before it.
  std::map<std::string, size_t> ByName;
  // When two models share a name, the later one takes the entry, so a shadow of that name leads to
  // the later model.
  for (size_t i = 0; i < rSource.m_Models.size(); ++i) ByName[rSource.m_Models[i].m_Name] = i;
  std::vector<int32_t> State(rSource.m_Models.size(), 0);  // 0 unwritten, 1 writing, 2 written
  std::function<void(size_t)> Emit = [&](size_t i) {
    if (State[i] == 2) return;
    tModel& m = rSource.m_Models[i];
    // Reaching a model that is still being written means the chain of shadows has come back to it:
    // A shadowed by B and B by A fails here instead of recursing without end.
    if (State[i] == 1) throw tFault{m.m_Line, "models name each other as shadows in a loop"};
    State[i] = 1;
    auto It = ByName.find(m.m_Shadow);
    // A model may name itself as its shadow without counting as a loop. A name that matches no
    // model in the source affects nothing here and is written as given.
    if (It != ByName.end() && It->second != i) Emit(It->second);
    Out += tModelWriter(m, rSource).Write();
    State[i] = 2;
  };
  for (size_t i = 0; i < rSource.m_Models.size(); ++i) Emit(i);
  return Out;
}

}  // namespace mdlpack

namespace {

std::string BaseDir(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of('/');
  // "art/tree.txt" gives "art", and a bare "tree.txt" gives ".", the current directory.
  return Slash == std::string::npos ? std::string(".") : FileName.substr(0, Slash);
}

}  // namespace

bool MdlPack_Describe(const std::string& Source, const std::string& FileName, std::string& Description,
                      std::string& Error) {
  try {
    mdlpack::tSource Read;
    mdlpack::ReadSource(Source, BaseDir(FileName), Read);
    // Assigned only once Describe has returned, so a fault leaves the caller's Description as it
    // was.
    Description = mdlpack::Describe(Read);
    return true;
  } catch (const mdlpack::tFault& f) {
    // The line number is left out when the fault carries 0, giving "file: text" instead of
    // "file:12: text". Only tFault is caught; other exceptions pass through to the caller.
    Error = FileName + (f.m_Line ? ":" + std::to_string(f.m_Line) : std::string()) + ": " + f.m_Text;
    return false;
  }
}

bool MdlPack_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& Out,
                   std::string& Error) {
  std::string Description;
  if (!MdlPack_Describe(Source, FileName, Description, Error)) return false;
  std::string AstError;
  if (!AstPack_Build(Description, Out, AstError)) {
    // The prefix tells this error from one in the source: AstPack_Build is given the generated
    // description, not the caller's text.
    Error = FileName + ": astpack: " + AstError;
    return false;
  }
  return true;
}
