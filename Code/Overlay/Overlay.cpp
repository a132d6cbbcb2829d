/*
 * Turns the bytes of an overlay file into a tOverlay whose materials, nodes and groups point at
 * each other, and works out where the overlay sits on the virtual screen. A bounded reader pulls
 * the fields out in file order, and its first failure stops the load. The stored numbers are kept
 * as plain indices until everything has been read, because linking takes addresses inside arrays
 * that must already have their final size. Bitmaps, fonts and texts are looked up last, on a
 * complete overlay. The viewport fit is separate from loading and can be run again at any time.
 */
#include "Overlay/Overlay.h"

#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

// LoadFromMemory uses both hooks at its end and skips a null one, so a hook set afterwards does
// not reach overlays already loaded unless FindFonts or LocaliseText is called again.
tOverlay::tFontCallback tOverlay::m_pFontCallback = nullptr;
tOverlay::tLocalisationCallback tOverlay::m_pLocalisationCallback = nullptr;

namespace {
// The blend mode a texture instance is drawn with: bits 4 or 2 add, any
// other mode blends.
constexpr uint16_t BLEND_ADD = 4;
constexpr uint16_t BLEND_ALPHA = 3;
// A mask tested against the stored mode, not a mode itself: 0x10, 0x04 and 0x14 all become
// BLEND_ADD, while 0 or 3 becomes BLEND_ALPHA.
constexpr uint16_t BLEND_ADD_BITS = 0x10 | 0x04;
// Bytes that follow the node records and are not kept.
constexpr uint32_t NODE_TRAILER_SIZE = 32;
}  // namespace

// A bounded little-endian reader over the file's bytes: every read checks
// the bytes left, and the first failure names the field for the report.
class tOverlay::tReader {
 public:
  tReader(const uint8_t* pData, uint32_t Size) : m_pData(pData), m_Size(Size) {}
  // Keeps the first name, since later failures only follow from it, and answers false so that a
  // caller can return the call directly.
  bool Fail(const char* pField) {
    if (!m_pFailed) m_pFailed = pField;
    return false;
  }
  const char* Failed() const { return m_pFailed; }
  // Cannot wrap below zero: Bytes and Skip move m_Pos only after checking the count against what
  // is left.
  uint64_t Left() const { return m_Size - m_Pos; }
  // True when Count records of Each bytes fit in what is left.
  bool Fits(uint64_t Count, uint64_t Each, const char* pField) {
    if (m_pFailed) return false;
    // Dividing avoids a product that could overflow. With 100 bytes left and records of 52, the
    // quotient is 1, so a count of 1 passes and 2 fails.
    if (Each != 0 && Count > Left() / Each) return Fail(pField);
    return true;
  }
  bool Bytes(void* pOut, uint32_t Count, const char* pField) {
    // After one failure every further read is refused, so a chain of reads cannot resume at a
    // wrong position.
    if (m_pFailed || Count > Left()) return Fail(pField);
    // An empty array's storage may be null: nothing to copy then.
    if (Count > 0) std::memcpy(pOut, m_pData + m_Pos, Count);
    m_Pos += Count;
    return true;
  }
  bool U32(uint32_t& rOut, const char* pField) {
    uint8_t b[4];
    if (!Bytes(b, 4, pField)) return false;
    rOut = ByteOrder_LoadLE32(b);
    return true;
  }
  bool S32(int32_t& rOut, const char* pField) {
    uint32_t v = 0;
    if (!U32(v, pField)) return false;
    // Stored 0xFFFFFFFF becomes -1, the number that means "none" in the link fields.
    rOut = static_cast<int32_t>(v);
    return true;
  }
  bool F32(float& rOut, const char* pField) {
    uint32_t v = 0;
    if (!U32(v, pField)) return false;
    // Copies the bit pattern; a cast of the value would convert the integer to a float instead.
    std::memcpy(&rOut, &v, 4);
    return true;
  }
  bool U16(uint16_t& rOut, const char* pField) {
    uint8_t b[2];
    if (!Bytes(b, 2, pField)) return false;
    rOut = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool S16(int16_t& rOut, const char* pField) {
    uint16_t v = 0;
    if (!U16(v, pField)) return false;
    rOut = static_cast<int16_t>(v);
    return true;
  }
  bool U64(uint64_t& rOut, const char* pField) {
    uint32_t Lo = 0, Hi = 0;
    // The low word comes first in the file, and || guarantees that it is also read first.
    if (!U32(Lo, pField) || !U32(Hi, pField)) return false;
    rOut = (uint64_t(Hi) << 32) | Lo;
    return true;
  }
  // 32 raw bytes, kept with a terminator; a name without a zero is broken.
  bool Name(char (&rOut)[NAME_SIZE + 1], const char* pField) {
    if (!Bytes(rOut, NAME_SIZE, pField)) return false;
    rOut[NAME_SIZE] = '\0';
    // Searches the 32 file bytes only; the terminator added above lies outside that range and
    // cannot hide a missing zero.
    if (!std::memchr(rOut, '\0', NAME_SIZE)) return Fail(pField);
    return true;
  }
  bool Skip(uint32_t Count, const char* pField) {
    if (m_pFailed || Count > Left()) return Fail(pField);
    m_Pos += Count;
    return true;
  }

 private:
  const uint8_t* m_pData;
  uint64_t m_Size;
  uint64_t m_Pos = 0;
  const char* m_pFailed = nullptr;
};

// Clears the state of a running menu. The flags, font, offsets and highlight link that came from
// the file stay as they are.
void tOverlay::tList::Reset() {
  m_Selected = 0;
  m_vMenuOffset[0] = m_vMenuOffset[1] = 0.0f;
  m_nItems = m_Disabled = m_Inactive = 0;
}

// Clears the bits before setting them, so Flag may be a mask of several bits. Setting
// STRING_OWNS_TEXT this way makes ReleaseText free m_pText, which must then come from new[].
void tOverlay::tString::SetFlag(uint16_t Flag, bool bOn) {
  m_Flags = static_cast<uint16_t>(m_Flags & ~Flag);
  if (bOn) m_Flags = static_cast<uint16_t>(m_Flags | Flag);
}

// Text without the owning flag belongs to someone else and is only forgotten. Clearing the flag
// and the pointer makes a second call harmless, which matters because the destructor calls this
// too.
void tOverlay::tString::ReleaseText() {
  if (m_Flags & STRING_OWNS_TEXT) delete[] m_pText;
  m_Flags = static_cast<uint16_t>(m_Flags & ~STRING_OWNS_TEXT);
  m_pText = nullptr;
}

// The list and the string are the only things a node owns through raw pointers; its parent,
// sibling, group and other links point into arrays of the overlay.
tOverlay::tNode::~tNode() {
  delete m_pList;
  delete m_pString;
}

// Gives a usable render box before any file is read. Filling 640 × 480 with 1280 × 720 scales by
// 480 / 720, so the box is about 853 wide and runs from about -107 to 747, with the full height of
// 0 to 480.
tOverlay::tOverlay() { SetViewport(1280.0f, 720.0f, SCREEN_WIDTH, SCREEN_HEIGHT, FIT_FILL); }

// Bitmaps are not released here, because FindBitmaps has already given its references back.
tOverlay::~tOverlay() = default;

void tOverlay::Release(tOverlay* pOverlay) { delete pOverlay; }

tOverlay* tOverlay::Load(const char* pFilename) { return Load2(pFilename); }

tOverlay* tOverlay::Load2(const char* pFilename) {
  void* pData = nullptr;
  const int32_t Size = pFilename ? QFFile_ReadAll(pFilename, XQMEM_NORMAL, &pData, 0) : 0;
  tOverlay* pOverlay = Size > 0 ? LoadFromMemory(static_cast<const uint8_t*>(pData), uint32_t(Size), pFilename) : nullptr;
  // The parser copies everything it keeps, so the file buffer can go whether the load succeeded or
  // not.
  if (pData) tXQMem::Release(pData);
  return pOverlay;
}

tOverlay* tOverlay::LoadFromMemory(const uint8_t* pData, uint32_t Size, const char* pName) {
  if (!pData || Size == 0) return nullptr;
  tReader Reader(pData, Size);
  int32_t Version = 0;
  if (!Reader.S32(Version, "version")) {
    QFFAILF("6;Overlay file %s is broken (%s)", pName, "version");
    return nullptr;
  }
  if (Version < OBSOLETE_VERSION) {
    QFFAIL("Overlay file version is OBSOLETE, won't load.");
    return nullptr;
  }
  if (Version > FILE_VERSION) {
    QFFAIL("Overlay file version is NEWER than code version, won't load.");
    return nullptr;
  }
  // Reports and carries on. Only version 3000 is parsed differently, for its packed vertices; 3001
  // to 3009 take the same path as 3010.
  if (Version < FILE_VERSION) QFFAIL("Overlay file version is OLDER than code version, should load ok though.");
  tOverlay* pOverlay = new tOverlay;
  pOverlay->m_nVersion = Version;
  std::snprintf(pOverlay->m_Filename, sizeof(pOverlay->m_Filename), "%s", pName ? pName : "");
  // Linking must wait for the whole read, as it needs the final arrays. A link failure leaves no
  // field name in the reader, so the report then says "link".
  if (!pOverlay->Load(Reader, Version) || !pOverlay->LinkNodesAndGroups()) {
    QFFAILF("6;Overlay file %s is broken (%s)", pOverlay->m_Filename, Reader.Failed() ? Reader.Failed() : "link");
    delete pOverlay;
    return nullptr;
  }
  pOverlay->FindBitmaps();
  pOverlay->FindFonts();
  pOverlay->LocaliseText();
  return pOverlay;
}

namespace {
using tTextureInstance = tOverlay::tTextureInstance;
using tFaceData = tOverlay::tFaceData;
using tVert = tOverlay::tVert;
using tFace = tOverlay::tFace;
using tMapping = tOverlay::tMapping;
using tUV = tOverlay::tUV;
using tFrame = tOverlay::tFrame;

// Declared ahead because ReadGeometry uses it before its definition further down.
bool ReadVert(tOverlay::tReader& r, int32_t Version, tOverlay::tVert& v, const char* pField);

// A material: its name, a colour for each of its frames and its texture
// instances, each with an amount for each frame.
bool ReadMaterial(tOverlay::tReader& r, tOverlay::tMaterial& m) {
  // The frame count is checked against 4 bytes a frame before the resize, which also keeps the
  // 32-bit product m_nFrames * 4 below from wrapping.
  if (!r.Name(m.m_Name, "material name") || !r.U32(m.m_nFrames, "material frames") ||
      !r.Fits(m.m_nFrames, 4, "material colours"))
    return false;
  m.m_pRGBStream.resize(size_t(m.m_nFrames) * 4);
  if (!r.Bytes(m.m_pRGBStream.data(), m.m_nFrames * 4, "material colours") ||
      !r.U32(m.m_nTextures, "texture instance count") ||
      !r.Fits(m.m_nTextures, 8 + uint64_t(m.m_nFrames), "texture instance count"))
    return false;
  m.m_pTextures.resize(m.m_nTextures);
  // Each instance takes 4 + 2 + 2 bytes and one amount per frame, so 18 bytes for a material of 10
  // frames; that is the record size checked above.
  for (tTextureInstance& t : m.m_pTextures) {
    if (!r.S32(t.m_TextureIndex, "texture number") || !r.U16(t.m_MappingChannel, "mapping channel") ||
        !r.U16(t.m_BlendMode, "blend mode"))
      return false;
    t.m_pAmount.resize(m.m_nFrames);
    if (!r.Bytes(t.m_pAmount.data(), m.m_nFrames, "texture amounts")) return false;
  }
  return true;
}

// A geometry node's face data, its mappings and each frame's choice of them;
// a frame's numbers must name an entry of the node's own lists, or none.
bool ReadGeometry(tOverlay::tReader& r, int32_t Version, uint64_t Frames, tOverlay::tNode& rNode) {
  // A packed vertex is one 32-bit word; otherwise it is three 16-bit values.
  const uint32_t VertSize = Version == tOverlay::PACKED_VERTEX_VERSION ? 4 : 6;
  if (!r.U32(rNode.m_NumUniqueFaceData, "face data count") ||
      !r.Fits(rNode.m_NumUniqueFaceData, 4, "face data count"))
    return false;
  // Sized once and not resized afterwards: the frames read below keep pointers to these entries.
  // The 4 bytes checked per entry are its two counts, the least it can take.
  rNode.m_pUniqueFaceData.resize(rNode.m_NumUniqueFaceData);
  for (tFaceData& f : rNode.m_pUniqueFaceData) {
    // Checks vertices and faces together before either array is claimed: 4 vertices and 2 faces
    // need 4 * 6 + 2 * 8 = 40 bytes, or 32 when packed.
    if (!r.U16(f.m_NumVerts, "vertex count") || !r.U16(f.m_NumFaces, "face count") ||
        !r.Fits(uint64_t(f.m_NumVerts) * VertSize + uint64_t(f.m_NumFaces) * 8, 1, "face data"))
      return false;
    f.m_pVerts.resize(f.m_NumVerts);
    f.m_pFaces.resize(f.m_NumFaces);
    for (tVert& v : f.m_pVerts)
      if (!ReadVert(r, Version, v, "face vertex")) return false;
    for (tFace& t : f.m_pFaces)
      if (!r.U16(t.v0, "face") || !r.U16(t.v1, "face") || !r.U16(t.v2, "face") || !r.U16(t.spare, "face"))
        return false;
  }
  if (!r.U32(rNode.m_NumUniqueMappingData, "mapping count") ||
      !r.Fits(rNode.m_NumUniqueMappingData, 4, "mapping count"))
    return false;
  rNode.m_pUniqueMappingData.resize(rNode.m_NumUniqueMappingData);
  for (tMapping& m : rNode.m_pUniqueMappingData) {
    // The same scheme as the face data, with 4 bytes for a UV pair and 8 for a face.
    if (!r.U16(m.m_nTVerts, "UV count") || !r.U16(m.m_nTFaces, "mapping face count") ||
        !r.Fits(uint64_t(m.m_nTVerts) * 4 + uint64_t(m.m_nTFaces) * 8, 1, "mapping"))
      return false;
    m.m_pTVerts.resize(m.m_nTVerts);
    m.m_pTFaces.resize(m.m_nTFaces);
    for (tUV& uv : m.m_pTVerts)
      if (!r.S16(uv.U, "UV") || !r.S16(uv.V, "UV")) return false;
    for (tFace& t : m.m_pTFaces)
      if (!r.U16(t.v0, "face") || !r.U16(t.v1, "face") || !r.U16(t.v2, "face") || !r.U16(t.spare, "face"))
        return false;
  }
  // 8 bytes are the least a frame can take: its face data number and its map count.
  if (!r.Fits(Frames, 8, "node frames")) return false;
  rNode.m_pFrames.resize(Frames);
  for (tFrame& fr : rNode.m_pFrames) {
    int32_t FaceData = -1;
    uint32_t Maps = 0;
    if (!r.S32(FaceData, "frame face data") || !r.U32(Maps, "frame map count") ||
        !r.Fits(Maps, 4, "frame map count"))
      return false;
    // With 3 entries the numbers -1 to 2 are accepted, -1 meaning no face data. The cast cannot
    // turn negative, since the count passed a check of 4 bytes per entry.
    if (FaceData < -1 || FaceData >= int32_t(rNode.m_NumUniqueFaceData)) return r.Fail("frame face data");
    fr.m_pFaceData = FaceData < 0 ? nullptr : &rNode.m_pUniqueFaceData[size_t(FaceData)];
    fr.m_MappingData.m_nMaps = Maps;
    fr.m_MappingData.m_pMaps.resize(Maps);
    for (tMapping*& rpMap : fr.m_MappingData.m_pMaps) {
      int32_t Map = -1;
      if (!r.S32(Map, "frame mapping")) return false;
      if (Map < -1 || Map >= int32_t(rNode.m_NumUniqueMappingData)) return r.Fail("frame mapping");
      rpMap = Map < 0 ? nullptr : &rNode.m_pUniqueMappingData[size_t(Map)];
    }
  }
  return true;
}
}  // namespace

// The order of the reads is the file's layout, so moving one shifts everything after it. On false
// the overlay is partly filled, and LoadFromMemory deletes it.
bool tOverlay::Load(tReader& r, int32_t Version) {
  if (!r.U32(m_NumFrames, "frame count") || !r.F32(m_fFps, "frame rate")) return false;
  // Held in 64 bits so that the products with record sizes and node counts below do not wrap.
  const uint64_t Frames = m_NumFrames;

  // Materials.
  if (!r.U32(m_NumMaterials, "material count") || !r.Fits(m_NumMaterials, NAME_SIZE + 8, "material count")) return false;
  m_pMaterials.resize(m_NumMaterials);
  for (tMaterial& m : m_pMaterials)
    if (!ReadMaterial(r, m)) return false;

  // Textures.
  if (!r.U32(m_NumTextures, "texture count") || !r.Fits(m_NumTextures, NAME_SIZE, "texture count")) return false;
  m_pTextures.resize(m_NumTextures);
  for (tTexture& t : m_pTextures)
    if (!r.Name(t.m_Name, "texture name")) return false;

  // Groups.
  if (!r.U32(m_NumGroups, "group count") || !r.U32(m_NumRootGroups, "root group count") ||
      !r.Fits(m_NumGroups, 13 * 4, "group count"))
    return false;
  m_pGroups.resize(m_NumGroups);
  for (tGroup& g : m_pGroups) {
    // These 6 fields and the 7 links make up the 13 words checked per group. The slider's time,
    // current frame and current value are not in the file and keep their defaults.
    if (!r.S32(g.m_GroupID, "group id") || !r.U32(g.m_Flags, "group flags") ||
        !r.F32(g.m_fSliderMinFrame, "group slider") || !r.F32(g.m_fSliderMaxFrame, "group slider") ||
        !r.F32(g.m_fSliderMinValue, "group slider") || !r.F32(g.m_fSliderMaxValue, "group slider"))
      return false;
    for (int32_t& rLink : g.m_Links)
      if (!r.S32(rLink, "group link")) return false;
  }

  // Nodes: each holds at least its fixed fields besides the per-frame arrays.
  if (!r.U32(m_NumNodes, "node count") || !r.Fits(m_NumNodes, NAME_SIZE * 3 + 64, "node count")) return false;
  const uint32_t VertSize = Version == PACKED_VERTEX_VERSION ? 4 : 6;
  // The 160 bytes checked per node are its exact fixed part: three names (96) and 64 bytes of
  // flags, links and other numbers. The array is made at its final size because nodes point at
  // each other.
  m_pNodes.reset(new tNode[m_NumNodes]);
  for (uint32_t n = 0; n < m_NumNodes; ++n) {
    tNode& rNode = m_pNodes[n];
    rNode.m_pOverlay = this;
    // A frame costs a position and 8 bytes of bounds, 14 bytes in all or 12 when packed, so 60
    // frames need 840. Checking first keeps a huge frame count from claiming memory.
    if (!r.Name(rNode.m_Name, "node name") || !r.Fits(Frames, VertSize + 8, "node frames")) return false;
    rNode.m_pPos.resize(Frames);
    rNode.m_pBounds.resize(Frames);
    for (tVert& v : rNode.m_pPos)
      if (!ReadVert(r, Version, v, "node position")) return false;
    for (tBound& b : rNode.m_pBounds)
      if (!r.S16(b.m_Min.X, "node bounds") || !r.S16(b.m_Min.Y, "node bounds") || !r.S16(b.m_Max.X, "node bounds") ||
          !r.S16(b.m_Max.Y, "node bounds"))
        return false;
    if (!r.U32(rNode.m_Flags, "node flags") || !r.U16(rNode.m_ActiveStart, "node active") ||
        !r.U16(rNode.m_ActiveEnd, "node active"))
      return false;
    // Parent, sibling, child, group, next in group, select group, previous
    // and next selectable as stored; the clip node follows the names.
    for (int32_t i = 0; i < 8; ++i)
      if (!r.S32(rNode.m_Links[i], "node link")) return false;
    if (!r.Name(rNode.m_SelectFn, "node select function") || !r.Name(rNode.m_GotoScreen, "node goto screen") ||
        !r.U16(rNode.m_SelectFrame, "node select frame") || !r.U16(rNode.m_Value, "node value") ||
        !r.S32(rNode.m_Links[8], "node clip") || !r.U32(rNode.m_NumMaterials, "node materials") ||
        !r.U64(rNode.m_Materials, "node materials") || !r.U32(rNode.m_NodeType, "node type"))
      return false;
    // Types 0 and 1 are lists and strings; any other value is read as geometry.
    if (rNode.m_NodeType == NODE_LIST) {
      // Stored in the node before its fields are read, so a failed read still frees it through the
      // node's destructor.
      rNode.m_pList = new tList;
      tList& l = *rNode.m_pList;
      if (!r.U16(l.m_Flags, "list") || !r.U16(l.m_FontIndex, "list") || !r.S16(l.m_OffsetX, "list") ||
          !r.S16(l.m_OffsetY, "list") || !r.S32(l.m_HighlightIndex, "list highlight"))
        return false;
    } else if (rNode.m_NodeType == NODE_STRING) {
      rNode.m_pString = new tString;
      tString& s = *rNode.m_pString;
      if (!r.Name(s.m_ID, "string id") || !r.U16(s.m_Flags, "string flags") || !r.U16(s.m_Font, "string font"))
        return false;
      // The owning flag belongs to the running program, never to the file.
      s.m_Flags = static_cast<uint16_t>(s.m_Flags & ~STRING_OWNS_TEXT);
    } else if (!ReadGeometry(r, Version, Frames, rNode)) {
      return false;
    }
  }
  // The trailer appears once after the last node, not after each one.
  if (!r.Skip(NODE_TRAILER_SIZE, "node trailer")) return false;

  // Draw order: frames × nodes, computed in 64 bits before anything is claimed.
  const uint64_t DrawCount = Frames * uint64_t(m_NumNodes);
  // Two bytes per entry: 300 frames of 20 nodes give 6000 entries and need 12000 bytes.
  if (!r.Fits(DrawCount, 2, "draw order")) return false;
  m_pDrawOrder.resize(DrawCount);
  for (uint16_t& rEntry : m_pDrawOrder)
    if (!r.U16(rEntry, "draw order")) return false;

  if (!r.U32(m_NumDataRows, "data row count") || !r.Fits(m_NumDataRows, 44, "data row count")) return false;
  m_pDataRows.resize(m_NumDataRows);
  for (tDataRow& d : m_pDataRows) {
    // A row has a fixed size of 44 bytes, a count and ten entries, and all ten are read whatever
    // the count says.
    if (!r.U32(d.m_NumItems, "data row")) return false;
    for (uint32_t& e : d.m_Entries)
      if (!r.U32(e, "data row")) return false;
  }

  if (!r.U32(m_NumFonts, "font count") || !r.Fits(m_NumFonts, NAME_SIZE + 4, "font count")) return false;
  m_pFonts.resize(m_NumFonts);
  for (tFont& f : m_pFonts)
    if (!r.Name(f.m_Name, "font name") || !r.F32(f.m_fSize, "font size")) return false;
  return true;
}

namespace {
// Brings both vertex forms to the same tVert. The packed word 0xFF001FFE gives X from 0xFFE, which
// is -2 * 32 = -64, Y from 0x001, which is 32, and an alpha of -1.
bool ReadVert(tOverlay::tReader& r, int32_t Version, tOverlay::tVert& v, const char* pField) {
  if (Version == tOverlay::PACKED_VERTEX_VERSION) {
    uint32_t Word = 0;
    if (!r.U32(Word, pField)) return false;
    // Two signed 12-bit fields in units of 32, then a signed 8-bit alpha.
    auto Field12 = [](uint32_t Bits) { return int32_t(Bits & 0x800 ? int32_t(Bits) - 0x1000 : int32_t(Bits)); };
    v.X = static_cast<int16_t>(Field12(Word & 0xFFF) * 32);
    v.Y = static_cast<int16_t>(Field12((Word >> 12) & 0xFFF) * 32);
    v.Alpha = static_cast<int8_t>(Word >> 24);
    return true;
  }
  return r.S16(v.X, pField) && r.S16(v.Y, pField) && r.S16(v.Alpha, pField);
}

// Turns a stored index into a pointer: -1 becomes null, and an index outside the array answers
// false and leaves rpOut alone. The pointer holds only while the array is not resized.
template <class T>
bool LinkTo(int32_t Index, std::vector<T>& rArray, T*& rpOut) {
  if (Index == -1) {
    rpOut = nullptr;
    return true;
  }
  if (Index < 0 || uint32_t(Index) >= rArray.size()) return false;
  rpOut = &rArray[size_t(Index)];
  return true;
}
}  // namespace

bool tOverlay::LinkNodesAndGroups() {
  // Does for nodes what LinkTo does for vectors; m_pNodes is a plain array that does not know its
  // length, so m_NumNodes is the bound.
  auto Node = [this](int32_t Index, tNode*& rpOut) {
    if (Index == -1) {
      rpOut = nullptr;
      return true;
    }
    if (Index < 0 || uint32_t(Index) >= m_NumNodes) return false;
    rpOut = &m_pNodes[uint32_t(Index)];
    return true;
  };
  for (uint32_t n = 0; n < m_NumNodes; ++n) {
    tNode& r = m_pNodes[n];
    const int32_t* L = r.m_Links;
    // The positions in m_Links follow the file, so groups (3 and 5) sit between node links and
    // need LinkTo instead of Node.
    if (!Node(L[0], r.m_pParent) || !Node(L[1], r.m_pSibling) || !Node(L[2], r.m_pChild) ||
        !LinkTo(L[3], m_pGroups, r.m_pGroup) || !Node(L[4], r.m_pNextInGroup) ||
        !LinkTo(L[5], m_pGroups, r.m_pSelectGroup) || !Node(L[6], r.m_pPrevSelectable) ||
        !Node(L[7], r.m_pNextSelectable) || !Node(L[8], r.m_pClipNode))
      return false;
    // The highlight is the one link kept outside m_Links, and only list nodes have it.
    if (r.m_pList && !Node(r.m_pList->m_HighlightIndex, r.m_pList->m_pHighlight)) return false;
    r.m_pOverlay = this;
  }
  for (tGroup& g : m_pGroups) {
    const int32_t* L = g.m_Links;
    if (!Node(L[0], g.m_pNodes) || !Node(L[1], g.m_pSelectableNodes) || !Node(L[2], g.m_pCurrentNode) ||
        !LinkTo(L[3], m_pGroups, g.m_pParent) || !LinkTo(L[4], m_pGroups, g.m_pChildren) ||
        !LinkTo(L[5], m_pGroups, g.m_pPrev) || !LinkTo(L[6], m_pGroups, g.m_pNext))
      return false;
  }
  for (tMaterial& m : m_pMaterials)
    for (tTextureInstance& t : m.m_pTextures) {
      if (!LinkTo(t.m_TextureIndex, m_pTextures, t.m_pTexture)) return false;
      // Reduces the mode to one of two values. Running it again changes nothing, as 4 still
      // matches the mask and 3 does not.
      t.m_BlendMode = (t.m_BlendMode & BLEND_ADD_BITS) ? BLEND_ADD : BLEND_ALPHA;
    }
  return true;
}

void tOverlay::FindBitmaps() {
  for (tTexture& t : m_pTextures) {
    // An unnamed texture gets no bitmap and no lookup.
    t.m_pBitmap = t.m_Name[0] ? tQFBitmap::Find(t.m_Name) : nullptr;
    // The group keeps the bitmap; the overlay holds it without a reference.
    if (t.m_pBitmap) t.m_pBitmap->Release();
  }
}

void tOverlay::FindFonts() {
  if (!m_pFontCallback) return;
  // The hook receives the overlay's own entry, so what it writes to m_pFont stays in the overlay.
  for (tFont& f : m_pFonts) m_pFontCallback(&f);
}

// Hands each string node's text record to the hook. Nothing is released first, so on a second run
// the hook may meet strings that already hold text.
void tOverlay::LocaliseText() {
  if (!m_pLocalisationCallback) return;
  for (uint32_t n = 0; n < m_NumNodes; ++n)
    if (m_pNodes[n].m_pString) m_pLocalisationCallback(m_pNodes[n].m_pString);
}

// Scales the movie to the render area and places it on the virtual screen. Fitting 1280 × 720
// inside 640 × 480 halves it to 640 × 360, centred as the box 0, 60, 640, 420. Without a fit flag
// the movie keeps its size and is only aligned.
void tOverlay::SetViewport(float MovieWidth, float MovieHeight, float RenderWidth, float RenderHeight,
                           uint32_t FitMode) {
  m_fMovieWidth = MovieWidth;
  m_fMovieHeight = MovieHeight;
  float Width = MovieWidth, Height = MovieHeight;
  // A zero height gives an aspect of 0 instead of a division by zero; the scaling below is also
  // skipped when a movie side is zero.
  const float RenderAspect = RenderHeight != 0.0f ? RenderWidth / RenderHeight : 0.0f;
  const float MovieAspect = MovieHeight != 0.0f ? MovieWidth / MovieHeight : 0.0f;
  const bool bInside = (FitMode & FIT_INSIDE) != 0, bFill = (FitMode & FIT_FILL) != 0;
  // Fitting inside needs the smaller of the two scales and filling the larger, hence the opposite
  // comparisons. For 4:3 against 16:9, inside goes by width and fill by height.
  const bool bByWidth = bInside ? RenderAspect <= MovieAspect : RenderAspect >= MovieAspect;
  // Both flags together stretch the movie to the render area without keeping its aspect.
  if (bInside && bFill) {
    Width = RenderWidth;
    Height = RenderHeight;
  } else if ((bInside || bFill) && MovieWidth != 0.0f && MovieHeight != 0.0f) {
    if (bByWidth) {
      Width = RenderWidth;
      Height = MovieHeight * (RenderWidth / MovieWidth);
    } else {
      Height = RenderHeight;
      Width = MovieWidth * (RenderHeight / MovieHeight);
    }
  }
  float Left, Top;
  // Alignment is to the edges of the render area, which is itself centred on the virtual screen. A
  // 400 wide movie aligned right in a 640 wide area starts at 320 + 320 - 400 = 240. Left wins if
  // both flags are set.
  if (FitMode & ALIGN_LEFT)
    Left = SCREEN_WIDTH / 2 - RenderWidth / 2;
  else if (FitMode & ALIGN_RIGHT)
    Left = SCREEN_WIDTH / 2 + RenderWidth / 2 - Width;
  else
    Left = SCREEN_WIDTH / 2 - Width / 2;
  // The same rule vertically; top wins over bottom.
  if (FitMode & ALIGN_TOP)
    Top = SCREEN_HEIGHT / 2 - RenderHeight / 2;
  else if (FitMode & ALIGN_BOTTOM)
    Top = SCREEN_HEIGHT / 2 + RenderHeight / 2 - Height;
  else
    Top = SCREEN_HEIGHT / 2 - Height / 2;
  m_RenderBox.Set(Left, Top, Left + Width, Top + Height);
}
