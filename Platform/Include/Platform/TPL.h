// Texture palette files: several textures (with their palettes) in one file.
//
// The file format is ours; every number is big-endian:
//
//   file header (16 bytes)
//     0  u32  magic "OTPL" (0x4F54504C)
//     4  u32  version (1)
//     8  u32  image count (1..1024)
//    12  u32  offset of the image table
//   image table: image count entries of 8 bytes
//     0  u32  offset of the image header
//     4  u32  offset of the palette header (0: none)
//   image header (32 bytes)
//     0  u16  width (1..1024)       2  u16  height (1..1024)
//     4  u32  texture format (GXTexFmt; not a copy format)
//     8  u32  offset of the texels  12 u32  size of the texels
//    16  u8   wrap s, wrap t, minification filter, magnification filter
//    20  f32  LOD bias
//    24  u8   levels (1: no mip-maps), edge LOD, minimum LOD, maximum LOD
//    28  u32  reserved (0)
//   palette header (12 bytes)
//     0  u16  entry count           2  u16  reserved (0)
//     4  u32  palette format (GXTlutFmt)
//     8  u32  offset of the entries (u16 each)
//
// The texels are the console's tiled layout, levels following the top level;
// their size must be GXGetTexBufferSize for the stated levels.  A
// colour-index image needs a palette of 1..16 (C4), 1..256 (C8) or 1..16,384
// (C14X2) entries.  These are CPU calls for any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/GX.h"
#include "Platform/OS.h"

constexpr uint32_t TPL_MAGIC = 0x4F54504C;  // "OTPL"
constexpr uint32_t TPL_VERSION = 1;
constexpr uint32_t TPL_MAX_IMAGES = 1024;

struct TPLHeader {
  uint16_t width, height;
  uint32_t format;
  const void* data;  // inside the bound file
  uint32_t dataSize;
  uint8_t wrapS, wrapT, minFilter, magFilter;
  float lodBias;
  uint8_t levels, edgeLODEnable, minLOD, maxLOD;
};

struct TPLClutHeader {
  uint16_t numEntries;
  uint32_t format;
  const uint16_t* data;  // host byte order (converted at bind)
};

struct TPLDescriptor {
  const TPLHeader* textureHeader;
  const TPLClutHeader* CLUTHeader;  // null without a palette
};

// Checks a file of `length` bytes and binds it: afterwards the lookups below
// answer its images.  The length is ours (the file comes from the disc and
// every offset is checked against it).  A bad file is reported, the bind
// answers FALSE and the lookups answer none.  The file's bytes must stay
// alive and unchanged while bound; binding the same bytes again rebinds.
BOOL TPLBind(void* pal, uint32_t length);
// Forgets a bound file.
void TPLUnbind(void* pal);
uint32_t TPLGetImageCount(const void* pal);
// Image `id` of a bound file, or null.
const TPLDescriptor* TPLGet(const void* pal, uint32_t id);
// Initialises a texture object for image `id` (with its LOD set-up); FALSE
// when there is none.
BOOL TPLGetGXTexObjFromPalette(const void* pal, GXTexObj* texObj, uint32_t id);
// The same for a colour-index image, with its palette object (using slot
// tlutName).
BOOL TPLGetGXTexObjFromPaletteCI(const void* pal, GXTexObj* texObj, GXTlutObj* tlutObj, uint32_t tlutName,
                                 uint32_t id);

// ---------------------------------------------------------------------------
// Writing (tools and tests)
// ---------------------------------------------------------------------------
struct HostTPLImage {
  uint16_t width = 0, height = 0;
  uint32_t format = GX_TF_RGBA8;
  uint8_t levels = 1;
  std::vector<uint8_t> texels;  // GXGetTexBufferSize bytes
  uint8_t wrapS = GX_CLAMP, wrapT = GX_CLAMP;
  uint8_t minFilter = GX_LINEAR, magFilter = GX_LINEAR;
  float lodBias = 0.0f;
  std::vector<uint16_t> palette;  // host order; empty for a direct format
  uint32_t paletteFormat = GX_TL_RGB5A3;
};

// Writes a file of the images; false when an image is not one TPLBind accepts.
bool HostTPLWrite(const std::vector<HostTPLImage>& images, std::vector<uint8_t>& out);
