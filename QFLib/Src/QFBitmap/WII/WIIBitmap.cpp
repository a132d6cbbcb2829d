// The console bitmap: its type record and chunks, the native texel and
// palette loads, the texture and palette objects, binding, sizes and
// run-time bitmaps.  Foreign chunks convert in WIIBitmapForeign.cpp; the
// block compressor is in WIITexCompress.cpp.
#include "QFBitmap/WIIBitmap.h"

#include <cstdio>
#include <cstring>

#include "Platform/Processor.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIITexCompress.h"
#include "QFDebug/QFDebug.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

namespace {

// Texels and palettes are read by the graphics processor: 32-byte aligned.
constexpr int32_t kTexelClaim = XQMEM_NORMAL | XQMem_Align(32);                    // 0x80000500
// The zero fill matters where a claim may be used before it is wholly written: CreateBitmap
// without source texels, or a palette block whose read stops early. Texels that a read fills
// completely take kTexelClaim instead and skip the clearing.
constexpr int32_t kZeroedTexelClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);  // 0x80100500
static_assert(kTexelClaim == static_cast<int32_t>(0x80000500u));
static_assert(kZeroedTexelClaim == static_cast<int32_t>(0x80100500u));

// The palette slots a texture can use hold at most this many entries.
constexpr int32_t kMaxPaletteEntries = 16384;

const char* const kDefaultTexturePath = "//Vantrel/Default";

// The chunk previews' zoom, and the palette entries shown in a row.
constexpr int32_t kMaxPreviewZoom = 16;
constexpr int32_t kPaletteRow = 16;
// The zoom the chunk previews use; the asset browser's pad changes it.
int32_t s_PreviewZoom = 1;

// These three formats store palette indices instead of colours. UsesPalette relies on this test,
// so a palette beside a direct format is neither loaded nor bound.
bool IsIndexFormat(int32_t Format) { return Format == GX_TF_C4 || Format == GX_TF_C8 || Format == GX_TF_C14X2; }

// Factory for one chunk class. C must supply a TypeID and a constructor taking the local id and
// the parent asset. The two instances below differ just in the class and the name.
template <class C>
class tChunkType : public tQFAsset::tChunk::tType {
 public:
  explicit tChunkType(const char* pName) : tQFAsset::tChunk::tType(C::TypeID, pName) {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL, __LINE__, "WIIBitmap") C(LocalID, rParent);
  }
};

// A function static, not a namespace-scope object: s_bTypeRegistered runs GetAssetType during
// static initialisation, and the chunk type must already be constructed when the bitmap's type
// record registers it. The first call builds it, whatever the initialisation order.
tChunkType<tWIIBitmap::tIMAG>& ImageChunkType() {
  static tChunkType<tWIIBitmap::tIMAG> s_Type("Image");
  return s_Type;
}

tChunkType<tWIIBitmap::tCLUT>& PaletteChunkType() {
  static tChunkType<tWIIBitmap::tCLUT> s_Type("Palette");
  return s_Type;
}

// The pool knows bitmaps from the start, before any package is read.
[[maybe_unused]] const bool s_bTypeRegistered = (tWIIBitmap::GetAssetType(), true);

// Tells the reader that a chunk failed (the load then fails).
void ChunkFailed(const char* pWhat, const tQFAsset& rBitmap) {
  // A long bitmap name is cut to fit the buffer; snprintf still terminates the text.
  char Text[tQFAssetErr::MAX_LENGTH];
  std::snprintf(Text, sizeof(Text), "Bitmap '%s': %s", rBitmap.GetName(), pWhat);
  tQFAssetErr::Set(Text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Type record
// ---------------------------------------------------------------------------
tWIIBitmap::tType::tType() {
  // Both chunk types are registered before the record itself goes to the pool, so the pool
  // receives a type that already knows its chunks.
  RegisterChunkType(&ImageChunkType());
  RegisterChunkType(&PaletteChunkType());
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tWIIBitmap::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, "WIIBitmap") tWIIBitmap(pName);
}

tQFAsset::tType* tWIIBitmap::GetAssetType() {
  // Constructing the static is what registers the type, so registration happens once, on the first
  // call, however many bitmaps ask for their type later.
  static tType s_Type;
  return &s_Type;
}

tWIIBitmap::tWIIBitmap(const char* pName) : tQFBitmap(pName) {
  std::memset(&m_TexObj, 0, sizeof(m_TexObj));
  std::memset(&m_TlutObj, 0, sizeof(m_TlutObj));
}

tWIIBitmap::~tWIIBitmap() {
  FreeImage();
  FreePalette();
}

tQFAsset::tType* tWIIBitmap::GetType() const { return GetAssetType(); }

// Texels are released just when this bitmap owns them; a bitmap that borrowed them through
// EndReference merely forgets the pointer. Clearing the pointer and the flag makes a second call
// harmless. m_Format stays as it was, so a caller that changes the kind of texels must set it too.
void tWIIBitmap::FreeImage() {
  if (m_pImage && m_OwnImage) tXQMem::Release(m_pImage);
  m_pImage = nullptr;
  m_OwnImage = 0;
}

// Works like FreeImage, and also zeroes the entry count, so UsesPalette answers false until
// another palette is in place.
void tWIIBitmap::FreePalette() {
  if (m_pCLUT && m_OwnCLUT) tXQMem::Release(m_pCLUT);
  m_pCLUT = nullptr;
  m_OwnCLUT = 0;
  m_ClutSize = 0;
}

void tWIIBitmap::Reset() {
  FreeImage();
  FreePalette();
  std::memset(&m_TexObj, 0, sizeof(m_TexObj));
  std::memset(&m_TlutObj, 0, sizeof(m_TlutObj));
  m_Tlut = GX_TLUT0;
  // With -1 the format is no longer fixed, and GetImageFormat derives it again from the
  // compression, depth and alpha fields.
  m_Format = -1;
  m_ImageType = 0;
  m_CLUTType = 0;
  // 0xFF matches none of the clamp values 0 to 2 that GetClampMode accepts, so with such a clamp
  // UseTexture sees a difference at the next bind and rebuilds the texture object.
  m_UploadedClampX = m_UploadedClampY = 0xFF;
  tQFBitmap::Reset();
}

// Counts the object and the texels it owns. An owned palette is counted by the palette chunk's
// DoGetSize instead; adding it here would count it twice. Borrowed texels are left to the bitmap
// that owns them.
int32_t tWIIBitmap::DoGetSize() {
  int32_t Size = static_cast<int32_t>(sizeof(*this));
  if (m_pImage && m_OwnImage) Size += static_cast<int32_t>(tXQMem::GetSize(m_pImage));
  return Size;
}

int32_t tWIIBitmap::GetDataSize() { return m_pImage ? static_cast<int32_t>(GetImageSize(true)) : 0; }

// True just on the graphics thread, which is also the one thread on which TransferCLUT loads a
// palette slot.
bool tWIIBitmap::EndLoad(bool) { return tQFThread::IsGraphicsThread(); }

void tWIIBitmap::Finalise() {
  // The objects are built here and not in the chunk loaders, because the choice between an indexed
  // and a direct texture object needs both the texels' format and the palette, and these arrive in
  // separate chunks.
  UpdateGX();
  tQFAsset::Finalise();
}

bool tWIIBitmap::ConvertToShadowMap(int32_t, unsigned char*) {
  QFFAIL("Function is deprecated");
  return true;
}

bool tWIIBitmap::ConvertToBoundaryMap() { return false; }

// ---------------------------------------------------------------------------
// Formats and sizes
// ---------------------------------------------------------------------------
GXTexWrapMode tWIIBitmap::GetClampMode(int32_t Clamp) {
  // Clamp numbers as the bitmap stores them: 0 repeats, 1 clamps to the edge, 2 mirrors. Another
  // number asserts and falls back to repeating, so the caller still gets a usable mode.
  switch (Clamp) {
    case 0:
      return GX_REPEAT;
    case 1:
      return GX_CLAMP;
    case 2:
      return GX_MIRROR;
    default:
      QFFAILF("Unsupported clamp type %d in MSBitmap#GetClampMode", Clamp);
      return GX_REPEAT;
  }
}

int32_t tWIIBitmap::GetImageFormat() const {
  // An explicit format wins over the header fields. It is needed for formats the fields cannot
  // express: a depth of 16 gives RGB5A3 or RGB565 here, so IA8 or C14X2 must be set in m_Format.
  // The result is -1 when nothing fits, and callers test for a negative value.
  if (m_Format != -1) return m_Format;
  if (m_CompressionType == COMPRESSION_S3TC) return GX_TF_CMPR;
  if (m_CompressionType != COMPRESSION_NONE) return -1;
  switch (m_ColourDepth) {
    case 4:
      return GX_TF_C4;
    case 8:
      return GX_TF_C8;
    case 16:
      return m_Alpha ? GX_TF_RGB5A3 : GX_TF_RGB565;
    case 32:
      return GX_TF_RGBA8;
    default:
      return -1;
  }
}

uint32_t tWIIBitmap::GetImageSize(bool bIncludeMipMaps) const {
  QFASSERTF(m_Width >= 0 && m_Width <= MAX_SIDE,
            "Invalid texture m_Width (%d)\nIs this bigger than the maximum permitted texture size? (1024)", m_Width);
  QFASSERTF(m_Height >= 0 && m_Height <= MAX_SIDE,
            "Invalid texture m_Height (%d)\nIs this bigger than the maximum permitted texture size? (1024)", m_Height);
  // Outside those sides the layer defines no size.
  if (m_Width <= 0 || m_Width > MAX_SIDE || m_Height <= 0 || m_Height > MAX_SIDE) return 0;
  const int32_t Format = GetImageFormat();
  if (Format < 0) return 0;
  const bool bMips = bIncludeMipMaps && m_NumMipMaps != 0;
  // More levels than the chain has add nothing; the count fits in 8 bits.
  const int32_t Levels = bMips ? (m_NumMipMaps + 1 < 255 ? m_NumMipMaps + 1 : 255) : 1;
  const uint32_t Size = GXGetTexBufferSize(static_cast<uint16_t>(m_Width), static_cast<uint16_t>(m_Height),
                                           static_cast<uint32_t>(Format), bMips ? GX_TRUE : GX_FALSE,
                                           static_cast<uint8_t>(Levels));
#if !ORBIAN_RELEASE_BUILD
  // The sizes the texels should have by their depth, level by level.
  if (m_ColourDepth > 8 || (m_Width % 8 == 0 && m_Height % 8 == 0)) {
    // Development check of the layer's answer against plain arithmetic. It is skipped for depths
    // of 8 or less unless both sides are multiples of 8, since those tiles are 8 texels wide and
    // padding would make the two totals differ.
    uint32_t Sum = 0;
    int32_t w = m_Width, h = m_Height;
    for (int32_t Level = 0; Level < Levels; ++Level) {
      QFASSERTL(w % 4 == 0 && h % 4 == 0, ASSERT_ERROR, "Not a multiple of 4x4!");
      // Each level is rounded up to whole 32-byte tiles. A 64x64 level at 16 bits gives 64 * 64 *
      // 16 / 8 = 8192 bytes; a 4x4 level at 8 bits holds 16 bytes but counts as 32.
      Sum += (static_cast<uint32_t>(m_ColourDepth) * static_cast<uint32_t>(w) * static_cast<uint32_t>(h) / 8 + 31) &
             ~31u;
      // The next level's side is the smallest power of two, 4 or more, that is not below half the
      // current side: 64 gives 32, 12 gives 8, and 4 stays 4 because a smaller level still fills a
      // whole tile.
      int32_t NextW = 4, NextH = 4;
      while (NextW < w / 2) NextW *= 2;
      while (NextH < h / 2) NextH *= 2;
      w = NextW;
      h = NextH;
    }
    // Compressed bitmaps are exempt because their m_ColourDepth need not describe the stored
    // blocks: Compress leaves it at 32 while the CMPR texels take 4 bits each.
    QFASSERTF(m_CompressionType != COMPRESSION_NONE || Sum == Size,
              "6;Expected GXGetTexBufferSize to return %d, but it gave %d instead", static_cast<int32_t>(Sum),
              static_cast<int32_t>(Size));
  }
#endif
  return Size;
}

bool tWIIBitmap::CheckSides(const tQFAssetFile& rFile) const {
  // Both image loaders call this before they claim memory. Sides out of range are dealt with
  // first, so the test after this one meets zero sides alone.
  if (m_Width < 0 || m_Width > MAX_SIDE || m_Height < 0 || m_Height > MAX_SIDE) {
    GetImageSize(false);  // its assertion names the side
    return false;
  }
  if (m_Width == 0 || m_Height == 0) {
    QFFAILF("Bitmap '%s' in '%s' has no texels (%dx%d); its image is refused", GetName(), rFile.GetPathName(), m_Width,
            m_Height);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Texel and palette objects
// ---------------------------------------------------------------------------
bool tWIIBitmap::UsesPalette() const { return m_pCLUT && m_ClutSize > 0 && IsIndexFormat(GetImageFormat()); }

void tWIIBitmap::UpdateGX() {
  // A palette beside a direct format takes no part: the object is plain.
  QFASSERTF(!m_pCLUT || UsesPalette(), "Bitmap '%s' has a palette but its format (%d) takes none; it is ignored",
            GetName(), GetImageFormat());
  // The palette goes first: the texture object built next refers to slot 0, the slot TransferCLUT
  // loads when it runs on the graphics thread.
  if (UsesPalette()) TransferCLUT();
  TransferIMAG();
}

void tWIIBitmap::TransferIMAG() {
  if (!m_pImage) {
    // Sliced and guided bitmaps draw through their slices or as a whole
    // without texels of their own.
    QFASSERT((m_ExtraInfo & (EXTRA_SLICES | EXTRA_GUIDELINES)) != 0, "TransferIMAG called when we haven't got an image!");
    return;
  }
  const int32_t Format = GetImageFormat();
  if (Format < 0) {
    QFFAIL("Unsupported format type in tWIIBitmap::TransferIMAG");
    return;
  }
  const GXBool bMipMap = m_NumMipMaps != 0 ? GX_TRUE : GX_FALSE;
  const GXTexWrapMode WrapS = GetClampMode(m_ClampX);
  const GXTexWrapMode WrapT = GetClampMode(m_ClampY);
  const uint16_t W = static_cast<uint16_t>(m_Width), H = static_cast<uint16_t>(m_Height);
  if (UsesPalette()) {
    GXInitTexObjCI(&m_TexObj, m_pImage, W, H, static_cast<GXTexFmt>(Format), WrapS, WrapT, bMipMap, GX_TLUT0);
    // The object points at slot 0 again, whatever UseTexture pointed it at.
    m_Tlut = GX_TLUT0;
  } else {
    GXInitTexObj(&m_TexObj, m_pImage, W, H, static_cast<GXTexFmt>(Format), WrapS, WrapT, bMipMap);
  }
  // Must follow the init call, which sets the object's filtering to defaults; called earlier, the
  // filter, level range and bias chosen here would be lost.
  SetMipMapParams();
  // Remembers the clamps built into the object. UseTexture compares them with the current fields,
  // so code may change m_ClampX or m_ClampY at any time and the next bind picks it up.
  m_UploadedClampX = m_ClampX;
  m_UploadedClampY = m_ClampY;
}

void tWIIBitmap::SetMipMapParams() {
  // The mode is in the filter byte's low bits; the anisotropy bits above
  // them do not change it.
  const uint8_t Mode = m_FilterMode & 3;
  const GXTexFilter Mag = (Mode == FILTER_BILINEAR || Mode == FILTER_TRILINEAR) ? GX_LINEAR : GX_NEAR;
  // With a single level the minifying filter equals the magnifying one, as the MIP filters need
  // levels to choose from.
  if (m_NumMipMaps == 0) {
    GXInitTexObjLOD(&m_TexObj, Mag, Mag, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_TRUE, GX_ANISO_1);
    return;
  }
  GXTexFilter Min = GX_NEAR_MIP_NEAR;
  GXAnisotropy Aniso = GX_ANISO_1;
  if (m_MipMapMode == 1) {
    Min = GX_LIN_MIP_NEAR;
  } else if (m_MipMapMode == 2) {
    // Mode 2 blends between levels and uses anisotropy above 8 bits only. Colour-index textures
    // cannot be filtered across levels on this hardware, so lower depths get the same filter as
    // mode 1.
    Min = m_ColourDepth > 8 ? GX_LIN_MIP_LIN : GX_LIN_MIP_NEAR;
    if (m_ColourDepth > 8) Aniso = GX_ANISO_4;
  }
  // m_MipMapWidth holds the level bias in steps of 1/32 around 128: 128 gives 0, 160 gives +1.0
  // (blurrier) and 96 gives -1.0 (sharper).
  const float Bias = (static_cast<int32_t>(m_MipMapWidth) - 128) * 0.03125f;
  GXInitTexObjLOD(&m_TexObj, Min, Mag, 0.0f, static_cast<float>(m_NumMipMaps), Bias, GX_FALSE, GX_TRUE, Aniso);
}

void tWIIBitmap::TransferCLUT() {
  if (!m_pCLUT) {
    QFFAIL("TransferCLUT called for non-paletted image!");
    return;
  }
  // The cap also protects the 16-bit cast below: CreateBitmap can make a C14X2 palette of 65536
  // entries, which would become 0 in a uint16_t. A 14-bit index reaches 16384 entries at most.
  const int32_t Entries = m_ClutSize < kMaxPaletteEntries ? m_ClutSize : kMaxPaletteEntries;
  GXInitTlutObj(&m_TlutObj, m_pCLUT, GX_TL_RGB5A3, static_cast<uint16_t>(Entries));
  // Off the graphics thread only the object is built: UseTexture loads the
  // slot before every bind.
  if (tQFThread::IsGraphicsThread()) GXLoadTlut(&m_TlutObj, GX_TLUT0);
  m_Tlut = GX_TLUT0;
}

void tWIIBitmap::UseTexture(GXTexMapID TexMap, GXTlut Tlut) {
  if (!m_pImage) {
    // The default bitmap stands in; one without texels of its own binds
    // nothing (it would ask the same of itself for ever).
    tQFAsset* pAsset = tQFAssetPool::Find(kDefaultTexturePath, TypeID);
    if (!pAsset) return;
    tWIIBitmap* pDefault = static_cast<tWIIBitmap*>(pAsset);
    pAsset->DecRef();
    if (pDefault != this && pDefault->m_pImage) pDefault->UseTexture(TexMap, Tlut);
    return;
  }
  // This comes before the palette test because TransferIMAG may point the object back at slot 0
  // and set m_Tlut to match; the comparison with Tlut below then sees the object's real slot.
  if (m_ClampX != m_UploadedClampX || m_ClampY != m_UploadedClampY) TransferIMAG();
  if (UsesPalette()) {
    if (Tlut != m_Tlut) {
      GXInitTexObjTlut(&m_TexObj, Tlut);
      m_Tlut = Tlut;
    }
    // Loaded at each bind, even when the slot has not changed, because another bitmap may have put
    // its own palette in the same slot since.
    GXLoadTlut(&m_TlutObj, Tlut);
  }
  GXLoadTexObj(&m_TexObj, TexMap);
}

// Takes ownership of pImage, which must come from tXQMem, be 32-byte aligned and hold
// GetImageSize(true) bytes. Sides, format, compression and mip count must be set before the call,
// since the flush length and the texture object are worked out from them. Null leaves the bitmap
// without texels.
void tWIIBitmap::SetImageData(void* pImage) {
  FreeImage();
  m_pImage = pImage;
  m_OwnImage = pImage ? 1 : 0;
  m_ImageType = TAG_REV;
  // The graphics processor reads main memory, not the processor's cache, so texels just written
  // must be flushed before they are drawn.
  if (pImage) DCFlushRange(pImage, GetImageSize(true));
  UpdateGX();
}

// ---------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------
tQFAsset::tChunk::tType* tWIIBitmap::tIMAG::GetType() const { return &ImageChunkType(); }
tQFAsset::tChunk::tType* tWIIBitmap::tCLUT::GetType() const { return &PaletteChunkType(); }

// The chunks keep no data of their own: the bitmap owns the texels and the
// palette and frees them itself.
tWIIBitmap::tIMAG::~tIMAG() {}
tWIIBitmap::tCLUT::~tCLUT() {}
void tWIIBitmap::tIMAG::Reset() {}
void tWIIBitmap::tCLUT::Reset() {}
// The chunk previews walk their lines a line apart; the drawing of the
// texels and the pad's zoom join them with the font plotter and the input
// module.
namespace {
// Stands in for drawing a line: it moves the vertical position on by 12 plus the gap. The three
// lines of ZoomLines, with no gap, move it by 36.
void AdvanceLine(const char*, float Gap, void* pUser) { *static_cast<float*>(pUser) += Gap + 12.0f; }
}  // namespace
void tWIIBitmap::tIMAG::Preview(float&, float& rY) {
  static_cast<const tWIIBitmap*>(GetParent())->PreviewImageLines(s_PreviewZoom, AdvanceLine, &rY);
}
void tWIIBitmap::tCLUT::Preview(float&, float& rY) {
  static_cast<const tWIIBitmap*>(GetParent())->PreviewPaletteLines(s_PreviewZoom, AdvanceLine, &rY);
}

int32_t tWIIBitmap::tIMAG::DoGetSize() { return static_cast<int32_t>(sizeof(*this)); }

int32_t tWIIBitmap::tCLUT::DoGetSize() {
  const tWIIBitmap* pBitmap = static_cast<const tWIIBitmap*>(GetParent());
  int32_t Size = static_cast<int32_t>(sizeof(*this));
  // Palette memory is reported by this chunk, and just when the bitmap owns it, so a palette
  // shared by reference is counted once, at its owner.
  if (pBitmap->m_pCLUT && pBitmap->m_OwnCLUT) Size += static_cast<int32_t>(tXQMem::GetSize(pBitmap->m_pCLUT));
  return Size;
}

uint32_t tWIIBitmap::tIMAG::StartReference(tQFAsset&, tQFAsset&, uint32_t) { return REF_FULL; }
uint32_t tWIIBitmap::tCLUT::StartReference(tQFAsset&, tQFAsset&, uint32_t) { return REF_FULL; }

// Lends the parent's texels to another bitmap. FreeImage has cleared the target's ownership flag,
// so the target will not release them, and the parent must keep them alive while the target draws.
// Sides and mip count are not copied: TransferIMAG uses the target's own, which must describe the
// same texels.
bool tWIIBitmap::tIMAG::EndReference(tQFAsset& rInAsset, uint32_t, tChunk*) {
  if (rInAsset.GetTypeID() != tQFBitmap::TypeID) return false;
  const tWIIBitmap& rFrom = *static_cast<const tWIIBitmap*>(GetParent());
  tWIIBitmap& rIn = static_cast<tWIIBitmap&>(rInAsset);
  rIn.FreeImage();
  rIn.m_pImage = rFrom.m_pImage;
  rIn.m_ImageType = rFrom.m_ImageType;
  // A format the texels were loaded as (intensity forms) goes with them.
  rIn.m_Format = rFrom.m_Format;
  rIn.TransferIMAG();
  return true;
}

bool tWIIBitmap::tCLUT::EndReference(tQFAsset& rInAsset, uint32_t, tChunk*) {
  if (rInAsset.GetTypeID() != tQFBitmap::TypeID) return false;
  const tWIIBitmap& rFrom = *static_cast<const tWIIBitmap*>(GetParent());
  tWIIBitmap& rIn = static_cast<tWIIBitmap&>(rInAsset);
  rIn.FreePalette();
  rIn.m_pCLUT = rFrom.m_pCLUT;
  rIn.m_ClutSize = rFrom.m_ClutSize;
  rIn.m_CLUTType = rFrom.m_CLUTType;
  rIn.m_OwnCLUT = 0;
  // The test is needed because TransferCLUT treats a missing palette as a failure, while a parent
  // with an empty palette is legitimate.
  if (rIn.m_pCLUT) rIn.TransferCLUT();
  return true;
}

bool tWIIBitmap::tIMAG::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  tWIIBitmap& rBitmap = *static_cast<tWIIBitmap*>(GetParent());
  uint32_t Tag = 0;
  if (DataSize < 4 || !rFile.Get32(&Tag)) {
    ChunkFailed("the image chunk is cut short", rBitmap);
    return false;
  }
  // Stored before the texels are read, because LoadForeignIMAG takes the source platform from
  // m_ImageType.
  rBitmap.m_ImageType = Tag;
  // A second image chunk replaces the first.
  rBitmap.FreeImage();
  bool bLoaded;
  if (Tag == TAG_REV) {
    // The tag's 4 bytes are part of DataSize, so the loaders get the texel bytes alone: a chunk of
    // 8196 bytes carries 8192 bytes of texels, a 64x64 RGB565 image.
    bLoaded = rBitmap.LoadNativeIMAG(rFile, DataSize - 4);
  } else if (Tag == TAG_PC || Tag == TAG_PS2 || Tag == TAG_XBOX || Tag == TAG_PSP) {
    bLoaded = rBitmap.LoadForeignIMAG(rFile, DataSize - 4);
  } else {
    QFFAIL("Only support WII, PC, PS2 and XBox image chunks currently");
    bLoaded = false;
  }
  if (!bLoaded) {
    // LoadForeignIMAG stores its claimed block in the bitmap before converting, so a failure there
    // can leave a partly written image behind; it is freed here.
    rBitmap.FreeImage();
    ChunkFailed("the image chunk failed to load", rBitmap);
  }
  return bLoaded;
}

bool tWIIBitmap::LoadNativeIMAG(tQFAssetFile& rFile, int32_t Bytes) {
  // A 32-bit header with one or two channels announces intensity texels, stored as I8 or IA8. The
  // depth changes along with the format, or the size check and the filter choice would still work
  // from 32 bits.
  if (GetImageFormat() == GX_TF_RGBA8) {
    if (m_NumChannels == 2) {
      m_Format = GX_TF_IA8;
      m_ColourDepth = 16;
    } else if (m_NumChannels == 1) {
      m_Format = GX_TF_I8;
      m_ColourDepth = 8;
    }
  }
  if (m_CompressionType != COMPRESSION_NONE && m_CompressionType != COMPRESSION_S3TC) {
    QFFAIL("Unsupported compression type in tWIIBitmap::tIMAG::Load");
    m_CompressionType = COMPRESSION_NONE;
  }
  if (!CheckSides(rFile)) return false;
  // Without a format the texels have no size to read.
  if (GetImageFormat() < 0) {
    QFFAILF("Bitmap '%s' in '%s' has no texture format (depth %d, compression %d); its image is refused", GetName(),
            rFile.GetPathName(), m_ColourDepth, m_CompressionType);
    return false;
  }
  int32_t Expected = static_cast<int32_t>(GetImageSize(true));
  // On a size mismatch, longer or shorter, the top level alone is kept if the chunk holds it. A
  // 64x64 RGB565 image with one mip-map needs 8192 + 2048 = 10240 bytes; a chunk of 9000 loads
  // 8192, drops the mip-map and skips the other 808.
  if (Bytes != Expected) {
    QFDebug_Printf("Incorrect image data on texture '%s' in '%s': expected %d bytes, got %d (mip-maps %d, %dx%d)\n",
                   GetName(), rFile.GetPathName(), Expected, Bytes, m_NumMipMaps, m_Width, m_Height);
    Expected = static_cast<int32_t>(GetImageSize(false));
    if (Bytes < Expected) return false;
    m_NumMipMaps = 0;
  }
  void* pImage = tXQMem::Claim(Expected, kTexelClaim, __LINE__, "WIIBitmap");
  if (!pImage) return false;
  if (!rFile.Get8s(pImage, Expected)) {
    tXQMem::Release(pImage);
    return false;
  }
  // Leaves the reader at the end of the chunk's data, whatever part of it was used.
  rFile.Skip(Bytes - Expected);
  // The bitmap takes the block only after a complete read, so the failure paths above release it
  // themselves.
  m_pImage = pImage;
  m_OwnImage = 1;
  DCFlushRange(pImage, static_cast<uint32_t>(Expected));
  return true;
}

bool tWIIBitmap::tCLUT::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  tWIIBitmap& rBitmap = *static_cast<tWIIBitmap*>(GetParent());
  uint32_t Tag = 0;
  if (DataSize < 4 || !rFile.Get32(&Tag)) {
    ChunkFailed("the palette chunk is cut short", rBitmap);
    return false;
  }
  // Stored first for the same reason as the image tag: LoadForeignCLUT reads it to choose the
  // conversion. PSP is not among the accepted palette tags, though it is among the image tags.
  rBitmap.m_CLUTType = Tag;
  // A second palette chunk replaces the first.
  rBitmap.FreePalette();
  bool bLoaded;
  if (Tag == TAG_REV) {
    bLoaded = rBitmap.LoadNativeCLUT(rFile, DataSize - 4);
  } else if (Tag == TAG_PC || Tag == TAG_PS2 || Tag == TAG_XBOX) {
    bLoaded = rBitmap.LoadForeignCLUT(rFile, DataSize - 4);
  } else {
    QFFAIL("Only support WII, PC, PS2 and XBox CLUT chunks currently supported.");
    bLoaded = false;
  }
  if (!bLoaded) {
    rBitmap.FreePalette();
    ChunkFailed("the palette chunk failed to load", rBitmap);
  }
  return bLoaded;
}

bool tWIIBitmap::LoadNativeCLUT(tQFAssetFile& rFile, int32_t Bytes) {
  // Two bytes an entry: 512 bytes make 256 entries. The entries are used as they stand, in RGB5A3,
  // the format TransferCLUT names.
  const int32_t Entries = Bytes / 2;
  if (Entries <= 0) return true;  // an empty palette: nothing to keep
  m_pCLUT = static_cast<uint16_t*>(tXQMem::Claim(Entries * 2, kZeroedTexelClaim, __LINE__, "WIIBitmap"));
  if (!m_pCLUT) return false;
  // Ownership is recorded before the read, so when the read fails the caller's FreePalette
  // releases the block.
  m_OwnCLUT = 1;
  m_ClutSize = Entries;
  if (!rFile.Get16s(m_pCLUT, Entries)) return false;
  DCFlushRange(m_pCLUT, static_cast<uint32_t>(Entries * 2));
  return true;
}

// ---------------------------------------------------------------------------
// Run-time bitmaps
// ---------------------------------------------------------------------------
tWIIBitmap* tWIIBitmap::CreateBitmap(const char* pName, int32_t Width, int32_t Height, int32_t Format, bool bIndexed,
                                     const void* pImage, void* pPalette) {
  tWIIBitmap* pBitmap = static_cast<tWIIBitmap*>(tQFAssetPool::Find(pName, TypeID, true));
  if (!pBitmap) return nullptr;
  struct tRow {
    int32_t m_Format;
    uint8_t m_Channels, m_Alpha, m_Depth;
  };
  // Each row gives the format, channels, alpha bits and colour depth. C14X2 counts as 16 bits deep
  // because its 14-bit indices sit in 16-bit values.
  static const tRow s_Indexed[] = {{GX_TF_C4, 4, 4, 4}, {GX_TF_C8, 4, 4, 8}, {GX_TF_C14X2, 4, 4, 16}};
  static const tRow s_Direct[] = {
      {GX_TF_I4, 1, 0, 4},     {GX_TF_I8, 1, 0, 8},     {GX_TF_IA4, 2, 4, 8},      {GX_TF_IA8, 2, 8, 16},
      {GX_TF_RGB565, 3, 0, 16}, {GX_TF_RGB5A3, 4, 4, 16}, {GX_TF_RGBA8, 4, 8, 32},  {GX_TF_CMPR, 4, 1, 32},
      {GX_TF_Z8, 1, 0, 8},     {GX_TF_Z16, 1, 0, 16},   {GX_TF_Z24X8, 1, 0, 32},  {GX_CTF_A8, 1, 8, 8},
  };
  pBitmap->m_Alpha = 0;
  pBitmap->m_ColourDepth = 0;
  const tRow* pRows = bIndexed ? s_Indexed : s_Direct;
  const size_t NumRows = bIndexed ? sizeof(s_Indexed) / sizeof(tRow) : sizeof(s_Direct) / sizeof(tRow);
  for (size_t i = 0; i < NumRows; ++i) {
    const tRow& r = pRows[i];
    if (r.m_Format != Format) continue;
    pBitmap->m_NumChannels = r.m_Channels;
    pBitmap->m_Alpha = r.m_Alpha;
    pBitmap->m_ColourDepth = r.m_Depth;
  }
  pBitmap->m_Format = Format;
  pBitmap->m_Width = pBitmap->m_SpriteWidth = static_cast<int16_t>(Width);
  pBitmap->m_Height = pBitmap->m_SpriteHeight = static_cast<int16_t>(Height);
  // The powers are the smallest exponents whose power of two covers the side: 64 gives 6 and 100
  // gives 7. The limit of 30 keeps the shift within a 32-bit int for sides that are refused
  // further down.
  pBitmap->m_WidthPower = pBitmap->m_HeightPower = 0;
  while ((1 << pBitmap->m_WidthPower) < Width && pBitmap->m_WidthPower < 30) ++pBitmap->m_WidthPower;
  while ((1 << pBitmap->m_HeightPower) < Height && pBitmap->m_HeightPower < 30) ++pBitmap->m_HeightPower;
  pBitmap->m_OriginX = pBitmap->m_OriginY = 0;
  pBitmap->m_FilterMode = FILTER_BILINEAR;
  pBitmap->m_CompressionType = COMPRESSION_NONE;
  pBitmap->m_ClampX = pBitmap->m_ClampY = 1;
  pBitmap->m_BitmapType = BITMAP_NORMAL;
  pBitmap->m_MipMapMode = pBitmap->m_NumMipMaps = pBitmap->m_TempVar = pBitmap->m_MipMapWidth = 0;
  pBitmap->m_Dynamic = 1;

  // Sides the layer cannot draw make nothing (GetImageSize names them).
  const uint32_t Bytes = pBitmap->GetImageSize(false);
  // The arguments are tested as well as the size, because the fields hold them cut to 16 bits: a
  // width of 65600 is stored as 64 and would give a plausible size. No palette has been taken over
  // at this point.
  if (Width <= 0 || Width > MAX_SIDE || Height <= 0 || Height > MAX_SIDE || Bytes == 0) {
    pBitmap->Release();
    return nullptr;
  }
  if (bIndexed) {
    pBitmap->FreePalette();
    // One entry for each value an index can take: 16 at 4 bits, 256 at 8 bits, and 65536 for
    // C14X2, which TransferCLUT caps when it builds the palette object.
    const int32_t Entries = 1 << pBitmap->m_ColourDepth;
    pBitmap->m_pCLUT = static_cast<uint16_t*>(
        pPalette ? pPalette : tXQMem::Claim(2 * Entries, kZeroedTexelClaim, __LINE__, "WIIBitmap"));
    // A palette passed in belongs to the bitmap from here on and is released with tXQMem, so it
    // must be a tXQMem claim that nobody else frees.
    pBitmap->m_OwnCLUT = 1;
    pBitmap->m_ClutSize = pBitmap->m_pCLUT ? Entries : 0;
    // A palette the caller gives counts no more entries than its claim
    // holds: the layer reads the palette object's entries.
    const int32_t Held = pPalette ? tXQMem::GetSize(pPalette) / 2 : Entries;
    if (Held < pBitmap->m_ClutSize) pBitmap->m_ClutSize = Held > 0 ? Held : 0;
  }
  void* pTexels = tXQMem::Claim(static_cast<int32_t>(Bytes), kZeroedTexelClaim, __LINE__, "WIIBitmap");
  if (!pTexels) {
    QFFAILF("No memory for the %u texel bytes of bitmap '%s'", Bytes, pName);
    pBitmap->Release();
    return nullptr;
  }
  // A straight copy: the source must hold Bytes bytes already in the console's tiled layout.
  // Without a source the zero-filled claim stands.
  if (pImage) std::memcpy(pTexels, pImage, Bytes);
  pBitmap->SetImageData(pTexels);
  DCFlushRange(pTexels, Bytes);
  // SetImageData has already built the GX objects, so the bitmap is marked finalised without going
  // through Finalise.
  pBitmap->SetFlagBits(FLAG_FINALISED);
  return pBitmap;
}

// Translates the engine's own format numbers into GX formats and makes a direct-colour bitmap. A
// number without a case, 1 among them, asserts and returns null before the pool is touched.
tQFBitmap* tQFBitmap::CreateBitmap(const char* pName, int32_t Width, int32_t Height, int32_t, int32_t Format,
                                   const void* pImage, void* pPalette) {
  int32_t GXFormat;
  switch (Format) {
    case 0:
      GXFormat = GX_TF_RGB565;
      break;
    case 2:
      GXFormat = GX_TF_RGBA8;
      break;
    case 3:
      GXFormat = GX_TF_I4;
      break;
    case 4:
      GXFormat = GX_TF_I8;
      break;
    case 5:
      GXFormat = GX_TF_IA8;
      break;
    default:
      QFFAIL("tQFBitmap::CreateBitmap Format not supported or platform not implemented.");
      return nullptr;
  }
  return tWIIBitmap::CreateBitmap(pName, Width, Height, GXFormat, false, pImage, pPalette);
}

// ---------------------------------------------------------------------------
// Run-time compression (development build)
// ---------------------------------------------------------------------------
#if !ORBIAN_RELEASE_BUILD
bool tWIIBitmap::Compress() {
  if (m_CompressionType != COMPRESSION_NONE || !m_pImage) return false;
  if (m_ColourDepth != 32 || GetImageFormat() != GX_TF_RGBA8) {
    QFFAILL(ASSERT_SAFE, "Compression for other colour depths not yet implemented");
    return false;
  }
  // The encoder covers whole 8 × 8 tiles only: other sides would install
  // fewer bytes than the layer reads.
  if (m_Width % 8 != 0 || m_Height % 8 != 0) {
    QFFAILF("Bitmap '%s' is %dx%d: only sides that are multiples of 8 are compressed; it is left as it is", GetName(),
            m_Width, m_Height);
    return false;
  }
  // The blocks go into a memory claim of their own because the encoder reads m_pImage while it
  // writes. The old texels are released by SetImageData, after the encoding has succeeded, so a
  // failure leaves the bitmap unchanged.
  const uint32_t Size = GetCompressedSizeRGB888(m_Width, m_Height);
  void* pBlock = tXQMem::Claim(static_cast<int32_t>(Size), kZeroedTexelClaim, __LINE__, "WIIBitmap");
  if (!pBlock) return false;
  if (!CompressRGB888(pBlock, Size, m_pImage, m_Width, m_Height)) {
    tXQMem::Release(pBlock);
    return false;
  }
  // These fields change before SetImageData, which sizes its flush and builds the texture object
  // from them.
  m_CompressionType = COMPRESSION_S3TC;
  m_Format = GX_TF_CMPR;
  // Only the top level is compressed.
  m_NumMipMaps = 0;
  SetImageData(pBlock);
  return true;
}
#endif

// ---------------------------------------------------------------------------
// Development preview
// ---------------------------------------------------------------------------
void tWIIBitmap::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  tQFBitmap::PreviewLines(pFn, pUser);
  char Line[96];
  std::snprintf(Line, sizeof(Line), "Image Format:\t%s", GetPlatformTypeName(m_ImageType));
  pFn(Line, 0.0f, pUser);
  if (m_pCLUT) {
    std::snprintf(Line, sizeof(Line), "CLUT Format:\t%s", GetPlatformTypeName(m_CLUTType));
    pFn(Line, 0.0f, pUser);
  }
}

void tWIIBitmap::Preview(float& rX, float& rY) { tQFBitmap::Preview(rX, rY); }

int32_t tWIIBitmap::PreviewZoom(int32_t Zoom, bool bLeft, bool bRight) {
  // Clamped first, then stepped, so 40 with left pressed becomes 16 and then 8. From 1 the steps
  // run 2, 4, 8, 16, and both buttons together cancel out at 2 to 16.
  if (Zoom < 1) Zoom = 1;
  if (Zoom > kMaxPreviewZoom) Zoom = kMaxPreviewZoom;
  if (bLeft && Zoom > 1) Zoom /= 2;
  if (bRight && Zoom < kMaxPreviewZoom) Zoom *= 2;
  return Zoom;
}

namespace {

void ZoomLines(int32_t Width, int32_t Height, int32_t Depth, int32_t Zoom, tPreviewLineFn pFn,
               void* pUser) {
  if (!pFn) return;
  pFn("Press LEFT\tZoom out", 0.0f, pUser);
  pFn("Press RIGHT\tZoom in", 0.0f, pUser);
  char Line[96];
  std::snprintf(Line, sizeof(Line), "%dx%d (%d bit) (Zoom x %d)", Width, Height, Depth, Zoom);
  pFn(Line, 0.0f, pUser);
}

}  // namespace

void tWIIBitmap::PreviewImageLines(int32_t Zoom, tPreviewLineFn pFn, void* pUser) const {
  ZoomLines(m_Width, m_Height, m_ColourDepth, Zoom, pFn, pUser);
}

void tWIIBitmap::PreviewPaletteLines(int32_t Zoom, tPreviewLineFn pFn, void* pUser) const {
  // The palette is shown as a picture with up to 16 entries across and the rows rounded up: 256
  // entries give 16x16, 20 give 16x2, and 5 give 5x1. The depth is 16 because each entry is a
  // 16-bit colour.
  const int32_t Across = m_ClutSize < kPaletteRow ? m_ClutSize : kPaletteRow;
  ZoomLines(Across, (m_ClutSize + kPaletteRow - 1) / kPaletteRow, 16, Zoom, pFn, pUser);
}
