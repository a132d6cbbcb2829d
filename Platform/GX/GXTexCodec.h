// Tile geometry of the console's texture formats, shared by the decoders,
// the encoders, GXGetTexBufferSize and texture copies.
#pragma once

#include <cstdint>

namespace gx {

struct TileInfo {
  uint32_t width, height;  // texels per tile
  uint32_t bytes;          // bytes per tile
};

// False for an unknown format.
bool GetTileInfo(uint32_t format, TileInfo& info);
bool IsIndexFormat(uint32_t format);
bool IsKnownTextureFormat(uint32_t format);
// The texture format that a copy format's texels are read as (a copy of
// GX_CTF_R8 is read as GX_TF_I8, …); texture formats map to themselves.
uint32_t TextureFormatOfCopy(uint32_t format);
// Number of levels in a full chain down to 1×1.
uint32_t FullChainLevels(uint32_t width, uint32_t height);
// Bytes of `levels` levels from the top (each halved, at least 1).
uint64_t ChainSize(uint32_t format, uint32_t width, uint32_t height, uint32_t levels);

}  // namespace gx
