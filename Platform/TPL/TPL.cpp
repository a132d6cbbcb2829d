// Texture palette files (see TPL.h for the format).
#include "Platform/TPL.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/ByteOrder.h"
#include "Platform/HostReport.h"

namespace {

// File layout, pinned so that a change that moves a field fails the build.
constexpr uint32_t kFileHeaderSize = 16;
constexpr uint32_t kFileMagic = 0, kFileVersion = 4, kFileCount = 8, kFileTable = 12;
// The offsets are byte positions added to a raw pointer, for reading and writing alike. The
// assertion ties the last field to the header size: 12 + 4 = 16.
static_assert(kFileTable + 4 == kFileHeaderSize, "file header layout");
constexpr uint32_t kTableEntrySize = 8;
constexpr uint32_t kEntryImage = 0, kEntryPalette = 4;
static_assert(kEntryPalette + 4 == kTableEntrySize, "image table layout");
constexpr uint32_t kImageHeaderSize = 32;
constexpr uint32_t kImgWidth = 0, kImgHeight = 2, kImgFormat = 4, kImgDataOffset = 8, kImgDataSize = 12,
                   kImgWrapS = 16, kImgWrapT = 17, kImgMinFilter = 18, kImgMagFilter = 19, kImgLodBias = 20,
                   kImgLevels = 24, kImgEdgeLod = 25, kImgMinLod = 26, kImgMaxLod = 27, kImgReserved = 28;
static_assert(kImgReserved + 4 == kImageHeaderSize, "image header layout");
constexpr uint32_t kPaletteHeaderSize = 12;
constexpr uint32_t kPalEntries = 0, kPalReserved = 2, kPalFormat = 4, kPalDataOffset = 8;
static_assert(kPalDataOffset + 4 == kPaletteHeaderSize && kPalReserved == 2, "palette header layout");

// Formats whose texels are palette indices. Parse demands a palette for these and ignores a
// palette offset on all others.
bool IsIndex(uint32_t f) { return f == GX_TF_C4 || f == GX_TF_C8 || f == GX_TF_C14X2; }
bool IsTextureFormat(uint32_t f) {
  switch (f) {
    case GX_TF_I4:
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_RGBA8:
    case GX_TF_C4:
    case GX_TF_C8:
    case GX_TF_C14X2:
    case GX_TF_CMPR:
    case GX_TF_Z8:
    case GX_TF_Z16:
    case GX_TF_Z24X8:
      return true;
    default:
      return false;
  }
}
// Most entries an index can address: 4 bits give 16, 8 bits 256, 14 bits 16384. Ask IsIndex first,
// since a format without a palette also ends up at 16384.
uint32_t MaxPalette(uint32_t f) { return f == GX_TF_C4 ? 16 : (f == GX_TF_C8 ? 256 : 16384); }
// Length of the full mipmap chain, base level included. A side that reaches 1 stays there while
// the other goes on halving: 8x2, 4x1, 2x1, 1x1 makes 4 levels.
uint32_t MaxLevels(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++n;
  }
  return n;
}

// True when [offset, offset + size) lies within length bytes.
bool Within(uint64_t offset, uint64_t size, uint64_t length) { return offset <= length && size <= length - offset; }

// One parsed file. The four vectors run in parallel, indexed by image id. Descriptors point into
// images and cluts, and each clut points into palettes, so none may be resized once those pointers
// are taken.
struct Bound {
  std::vector<TPLHeader> images;
  std::vector<std::unique_ptr<TPLClutHeader>> cluts;
  std::vector<std::vector<uint16_t>> palettes;
  std::vector<TPLDescriptor> descriptors;
};

// Guards Registry(); hold it for each access to the map.
std::mutex s_Lock;
std::map<const void*, std::shared_ptr<Bound>>& Registry() {
  // Allocated once and never freed, so the map is still there for calls made by static destructors
  // at exit. The key is the address of the file buffer, not its contents.
  static auto* r = new std::map<const void*, std::shared_ptr<Bound>>();
  return *r;
}

// Reads and checks the whole file; on failure `why` says what was wrong.
std::shared_ptr<Bound> Parse(const uint8_t* p, uint32_t length, char* why, size_t whySize) {
  // Writes the reason and yields the null result in one expression. Both numbers are passed each
  // time; a format that uses fewer ignores the rest.
  auto fail = [&](const char* fmt, uint32_t a = 0, uint32_t b = 0) -> std::shared_ptr<Bound> {
    std::snprintf(why, whySize, fmt, a, b);
    return nullptr;
  };
  // Has to come first: the header reads below take 16 bytes from p without another check.
  if (length < kFileHeaderSize) return fail("file of %u bytes is shorter than its header", length);
  if (ByteOrder_LoadBE32(p + kFileMagic) != TPL_MAGIC)
    return fail("bad magic 0x%08X", ByteOrder_LoadBE32(p + kFileMagic));
  if (ByteOrder_LoadBE32(p + kFileVersion) != TPL_VERSION)
    return fail("unknown version %u", ByteOrder_LoadBE32(p + kFileVersion));
  const uint32_t count = ByteOrder_LoadBE32(p + kFileCount);
  // Bounds the count before it sizes the vectors, so a corrupt file cannot ask for a huge
  // allocation.
  if (count < 1 || count > TPL_MAX_IMAGES) return fail("image count %u outside 1..1024", count);
  const uint32_t table = ByteOrder_LoadBE32(p + kFileTable);
  // Within subtracts instead of adding, so a huge offset cannot wrap round into range. Once this
  // passes, the loop may read every table entry unchecked.
  if (!Within(table, uint64_t(count) * kTableEntrySize, length)) return fail("image table at %u runs past the file", table);
  auto bound = std::make_shared<Bound>();
  // Sized to the final count up front, because the loop stores addresses of elements and later
  // growth would move them.
  bound->images.resize(count);
  bound->descriptors.resize(count);
  bound->cluts.resize(count);
  bound->palettes.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + table + i * kTableEntrySize;
    const uint32_t imageOff = ByteOrder_LoadBE32(entry + kEntryImage),
                   paletteOff = ByteOrder_LoadBE32(entry + kEntryPalette);
    if (!Within(imageOff, kImageHeaderSize, length)) return fail("image %u: header at %u runs past the file", i, imageOff);
    const uint8_t* h = p + imageOff;
    TPLHeader& img = bound->images[i];
    img.width = ByteOrder_LoadBE16(h + kImgWidth);
    img.height = ByteOrder_LoadBE16(h + kImgHeight);
    img.format = ByteOrder_LoadBE32(h + kImgFormat);
    const uint32_t dataOff = ByteOrder_LoadBE32(h + kImgDataOffset);
    img.dataSize = ByteOrder_LoadBE32(h + kImgDataSize);
    img.wrapS = h[kImgWrapS];
    img.wrapT = h[kImgWrapT];
    img.minFilter = h[kImgMinFilter];
    img.magFilter = h[kImgMagFilter];
    uint32_t biasBits = ByteOrder_LoadBE32(h + kImgLodBias);
    // Copies the bits only after the byte order is put right: 0x3F800000 becomes 1.0.
    std::memcpy(&img.lodBias, &biasBits, 4);
    // The negated range test also catches NaN, which fails every comparison. A bias out of range
    // becomes 0 and does not fail the file.
    if (!(img.lodBias > -100.0f && img.lodBias < 100.0f)) img.lodBias = 0.0f;
    img.levels = h[kImgLevels];
    img.edgeLODEnable = h[kImgEdgeLod];
    img.minLOD = h[kImgMinLod];
    img.maxLOD = h[kImgMaxLod];
    if (img.width < 1 || img.width > 1024 || img.height < 1 || img.height > 1024)
      return fail("image %u: size outside 1..1024 (width %u)", i, img.width);
    if (!IsTextureFormat(img.format)) return fail("image %u: unknown format %u", i, img.format);
    // Needs the size check above to have passed. A 64x16 image may have up to 7 levels: 64, 32,
    // 16, 8, 4, 2, 1.
    if (img.levels < 1 || img.levels > MaxLevels(img.width, img.height))
      return fail("image %u: %u levels do not fit its size", i, img.levels);
    if (img.wrapS > GX_MIRROR || img.wrapT > GX_MIRROR || img.minFilter > GX_LIN_MIP_LIN || img.magFilter > GX_LINEAR)
      return fail("image %u: bad wrap or filter", i);
    // The stored byte count must match exactly what GX computes, so this stays after the checks on
    // size, format and levels that limit what is passed in.
    const uint32_t expected = GXGetTexBufferSize(img.width, img.height, img.format, img.levels > 1, img.levels);
    if (img.dataSize != expected) return fail("image %u: %u texel bytes where its size needs a different count", i, img.dataSize);
    if (!Within(dataOff, img.dataSize, length)) return fail("image %u: texels at %u run past the file", i, dataOff);
    // Points into the caller's file, not at a copy, so that buffer must stay in place for as long
    // as the binding is used.
    img.data = p + dataOff;
    bound->descriptors[i].textureHeader = &img;
    bound->descriptors[i].CLUTHeader = nullptr;
    // Offset 0 stands for no palette, which only a format without indices may have.
    if (IsIndex(img.format) && paletteOff == 0) return fail("image %u: colour-index format without a palette", i);
    if (paletteOff != 0 && IsIndex(img.format)) {
      if (!Within(paletteOff, kPaletteHeaderSize, length)) return fail("image %u: palette header at %u runs past the file", i, paletteOff);
      const uint8_t* c = p + paletteOff;
      const uint32_t entries = ByteOrder_LoadBE16(c + kPalEntries), format = ByteOrder_LoadBE32(c + kPalFormat),
                     off = ByteOrder_LoadBE32(c + kPalDataOffset);
      if (entries < 1 || entries > MaxPalette(img.format)) return fail("image %u: palette of %u entries", i, entries);
      if (format > GX_TL_RGB5A3) return fail("image %u: unknown palette format %u", i, format);
      if (!Within(off, uint64_t(entries) * 2, length)) return fail("image %u: palette entries at %u run past the file", i, off);
      std::vector<uint16_t>& pal = bound->palettes[i];
      pal.resize(entries);
      // Palette entries are copied in host order, unlike the texels, which stay as the file stores
      // them.
      for (uint32_t e = 0; e < entries; ++e) pal[e] = ByteOrder_LoadBE16(p + off + 2 * e);
      auto clut = std::make_unique<TPLClutHeader>();
      clut->numEntries = static_cast<uint16_t>(entries);
      clut->format = format;
      // pal already has its final size, so this pointer holds as long as the Bound does. The clut
      // itself lives on the heap, so its address survives the move into cluts.
      clut->data = pal.data();
      bound->descriptors[i].CLUTHeader = clut.get();
      bound->cluts[i] = std::move(clut);
    }
  }
  return bound;
}

// Hands out a shared reference, which keeps the Bound alive for the caller even if another thread
// unbinds the file meanwhile. Null when the address is not bound.
std::shared_ptr<Bound> Find(const void* pal) {
  std::lock_guard<std::mutex> lk(s_Lock);
  auto it = Registry().find(pal);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace

BOOL TPLBind(void* pal, uint32_t length) {
  if (!pal) {
    HostReport("TPLBind: no file");
    return FALSE;
  }
  char why[160];
  // Parsed before the lock is taken, so a large file does not hold up other threads. The reason is
  // filled in only on failure.
  std::shared_ptr<Bound> bound = Parse(static_cast<const uint8_t*>(pal), length, why, sizeof why);
  std::lock_guard<std::mutex> lk(s_Lock);
  if (!bound) {
    // A failed bind also drops an earlier binding of the same address, so lookups find nothing
    // instead of the old parse.
    Registry().erase(pal);
    HostReport("TPLBind: bad texture palette file at %p (%u bytes): %s", pal, length, why);
    return FALSE;
  }
  Registry()[pal] = std::move(bound);
  return TRUE;
}

// Descriptors obtained from TPLGet must not be used after this. The file buffer stays the caller's
// to free, and an address that is not bound is ignored.
void TPLUnbind(void* pal) {
  std::lock_guard<std::mutex> lk(s_Lock);
  Registry().erase(pal);
}

// 0 means not bound, since Parse refuses a file without images.
uint32_t TPLGetImageCount(const void* pal) {
  std::shared_ptr<Bound> b = Find(pal);
  return b ? static_cast<uint32_t>(b->images.size()) : 0;
}

// The local reference ends with the call, so the returned pointer relies on the registry's: it
// holds until the file is unbound or bound again.
const TPLDescriptor* TPLGet(const void* pal, uint32_t id) {
  std::shared_ptr<Bound> b = Find(pal);
  if (!b || id >= b->descriptors.size()) return nullptr;
  return &b->descriptors[id];
}

namespace {
void InitFromHeader(const TPLHeader& h, GXTexObj* obj, bool ci, uint32_t tlutName) {
  const bool mip = h.levels > 1;
  if (ci) {
    GXInitTexObjCI(obj, h.data, h.width, h.height, static_cast<GXTexFmt>(h.format), static_cast<GXTexWrapMode>(h.wrapS),
                   static_cast<GXTexWrapMode>(h.wrapT), mip, tlutName);
  } else {
    GXInitTexObj(obj, h.data, h.width, h.height, static_cast<GXTexFmt>(h.format), static_cast<GXTexWrapMode>(h.wrapS),
                 static_cast<GXTexWrapMode>(h.wrapT), mip);
  }
  // The top LOD follows the level count, not the stored maxLOD: 4 levels give 3.0. The LOD call
  // must come after the init call, which would otherwise reset these settings.
  const float maxLod = mip ? static_cast<float>(h.levels - 1) : 0.0f;
  GXInitTexObjLOD(obj, static_cast<GXTexFilter>(h.minFilter), static_cast<GXTexFilter>(h.magFilter),
                  static_cast<float>(h.minLOD), maxLod, h.lodBias, GX_FALSE, h.edgeLODEnable ? GX_TRUE : GX_FALSE,
                  GX_ANISO_1);
}
}  // namespace

BOOL TPLGetGXTexObjFromPalette(const void* pal, GXTexObj* texObj, uint32_t id) {
  const TPLDescriptor* d = TPLGet(pal, id);
  if (!d || !texObj) return FALSE;
  InitFromHeader(*d->textureHeader, texObj, false, GX_TLUT0);
  return TRUE;
}

BOOL TPLGetGXTexObjFromPaletteCI(const void* pal, GXTexObj* texObj, GXTlutObj* tlutObj, uint32_t tlutName,
                                 uint32_t id) {
  const TPLDescriptor* d = TPLGet(pal, id);
  // CLUTHeader is null for images that are not colour-index, so those are refused here with both
  // objects untouched.
  if (!d || !texObj || !tlutObj || !d->CLUTHeader) return FALSE;
  InitFromHeader(*d->textureHeader, texObj, true, tlutName);
  GXInitTlutObj(tlutObj, d->CLUTHeader->data, static_cast<GXTlutFmt>(d->CLUTHeader->format),
                d->CLUTHeader->numEntries);
  return TRUE;
}

// Works in two passes: the first assigns every offset, the second stores the fields. On failure
// out is left empty.
bool HostTPLWrite(const std::vector<HostTPLImage>& images, std::vector<uint8_t>& out) {
  out.clear();
  if (images.empty() || images.size() > TPL_MAX_IMAGES) return false;
  const uint32_t count = static_cast<uint32_t>(images.size());
  const uint32_t table = kFileHeaderSize;
  uint32_t cursor = table + count * kTableEntrySize;
  struct Place {
    uint32_t header, palette, paletteData, texels;
  };
  std::vector<Place> places(count);
  // One image with a 16-entry palette puts its header at 24, the palette header at 56, the entries
  // at 68 and the texels at 128, which is 100 rounded up to a multiple of 32.
  for (uint32_t i = 0; i < count; ++i) {
    const HostTPLImage& img = images[i];
    places[i].header = cursor;
    cursor += kImageHeaderSize;
    places[i].palette = places[i].paletteData = 0;
    if (!img.palette.empty()) {
      places[i].palette = cursor;
      cursor += kPaletteHeaderSize;
      places[i].paletteData = cursor;
      cursor += static_cast<uint32_t>(img.palette.size() * 2);
    }
    cursor = (cursor + 31) & ~31u;  // texels 32-byte aligned within the file
    places[i].texels = cursor;
    cursor += static_cast<uint32_t>(img.texels.size());
  }
  // Fields not stored below, such as the edge LOD flag and the minimum LOD, keep this zero.
  out.assign(cursor, 0);
  ByteOrder_StoreBE32(out.data() + kFileMagic, TPL_MAGIC);
  ByteOrder_StoreBE32(out.data() + kFileVersion, TPL_VERSION);
  ByteOrder_StoreBE32(out.data() + kFileCount, count);
  ByteOrder_StoreBE32(out.data() + kFileTable, table);
  for (uint32_t i = 0; i < count; ++i) {
    const HostTPLImage& img = images[i];
    const Place& pl = places[i];
    ByteOrder_StoreBE32(out.data() + table + i * kTableEntrySize + kEntryImage, pl.header);
    ByteOrder_StoreBE32(out.data() + table + i * kTableEntrySize + kEntryPalette, pl.palette);
    const size_t h = pl.header;
    ByteOrder_StoreBE16(out.data() + h + kImgWidth, img.width);
    ByteOrder_StoreBE16(out.data() + h + kImgHeight, img.height);
    ByteOrder_StoreBE32(out.data() + h + kImgFormat, img.format);
    ByteOrder_StoreBE32(out.data() + h + kImgDataOffset, pl.texels);
    ByteOrder_StoreBE32(out.data() + h + kImgDataSize, static_cast<uint32_t>(img.texels.size()));
    out[h + kImgWrapS] = img.wrapS;
    out[h + kImgWrapT] = img.wrapT;
    out[h + kImgMinFilter] = img.minFilter;
    out[h + kImgMagFilter] = img.magFilter;
    uint32_t bias;
    std::memcpy(&bias, &img.lodBias, 4);
    ByteOrder_StoreBE32(out.data() + h + kImgLodBias, bias);
    out[h + kImgLevels] = img.levels;
    // The test keeps 0 levels from wrapping to 255; Parse then refuses such an image.
    out[h + kImgMaxLod] = static_cast<uint8_t>(img.levels ? img.levels - 1 : 0);
    if (pl.palette) {
      ByteOrder_StoreBE16(out.data() + pl.palette + kPalEntries, static_cast<uint16_t>(img.palette.size()));
      ByteOrder_StoreBE32(out.data() + pl.palette + kPalFormat, img.paletteFormat);
      ByteOrder_StoreBE32(out.data() + pl.palette + kPalDataOffset, pl.paletteData);
      for (size_t e = 0; e < img.palette.size(); ++e)
        ByteOrder_StoreBE16(out.data() + pl.paletteData + 2 * e, img.palette[e]);
    }
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!img.texels.empty()) std::memcpy(out.data() + pl.texels, img.texels.data(), img.texels.size());
  }
  // Whatever is written must be readable.
  char why[160];
  if (!Parse(out.data(), static_cast<uint32_t>(out.size()), why, sizeof why)) {
    out.clear();
    return false;
  }
  return true;
}
