// Texels and palettes exported for other platforms, turned into the
// console's layout while their chunks load (tWIIBitmap's 'IMAG' and 'CLUT'
// loaders call this; tests call the steps directly).
//
//   uint8_t Linear[64 * 64];
//   MSBitmap_UnTwiddlePS2(Swizzled, sizeof(Swizzled), Linear, sizeof(Linear), 64, 64, 8);
//   MSBitmap_TileLinear(Linear, sizeof(Linear), 64, 64, 8, Tiles, sizeof(Tiles));
//
// PS2 4- and 8-bit texels are laid out as the PS2 graphics synthesizer keeps
// them in its memory, seen as 32-bit data; the un-swizzle rearranges them
// page by page (128 × 128 texels at 4 bits, 128 × 64 at 8) and block by
// block into linear rows.  Every copy is checked against both buffers: a
// buffer too small for a page or a row leaves that part unconverted.
#pragma once

#include <cstdint>

// The PS2 arrangement tables.
extern const uint8_t (&g_PS2BlockTable32)[32];
extern const uint8_t g_PS2BlockTable4[32];
extern const uint8_t g_PS2BlockTable8[32];
// Where each input nibble (4-bit, 256 entries: groups 0 and 2 first, then
// groups 1 and 3) or byte (8-bit, 128 entries) of a block goes.
extern const uint8_t* const g_PS2Lut4;
extern const uint8_t* const g_PS2Lut8;
// The PS2 order of palette entries inside each group of 32.
extern const uint8_t g_PS2IndexLUT[32];

// Un-swizzles a PS2 texture: BPP 4 and 8 convert, any other depth copies
// Width × Height × BPP / 8 bytes.  Sides must be powers of two from 1 to
// 1024 (asserted; otherwise nothing is converted).
void MSBitmap_UnTwiddlePS2(const uint8_t* pSource, uint32_t SourceBytes, uint8_t* pDest, uint32_t DestBytes,
                           int32_t Width, int32_t Height, int32_t BPP);
// The 8-bit un-swizzle and the tiling of MSBitmap_TileLinear in one pass, for
// sides that are powers of two from 16 to 1024: the same tiles as the two
// steps give.  False (nothing written) for other sides or buffers too small.
bool MSBitmap_UnTwiddleTilesPS2(const uint8_t* pSource, uint32_t SourceBytes, int32_t Width, int32_t Height,
                                uint8_t* pTiles, uint32_t TileBytes);
void PS2_Conv4to32(int32_t Width, int32_t Height, const uint8_t* pInput, uint32_t InputBytes, uint8_t* pOutput,
                   uint32_t OutputBytes);
void PS2_Conv8to32(int32_t Width, int32_t Height, const uint8_t* pInput, uint32_t InputBytes, uint8_t* pOutput,
                   uint32_t OutputBytes);
// One full page of 8,192 bytes in (rows of 256 bytes) and out (rows of 64
// bytes at 4 bits, 128 bytes at 8).
void PS2_PageConv4to32(const uint8_t* pInput, uint8_t* pOutput);
void PS2_PageConv8to32(const uint8_t* pInput, uint8_t* pOutput);
// One block of 256 bytes.
void PS2_BlockConv4to32(const uint8_t* pInput, uint8_t* pOutput);
void PS2_BlockConv8to32(const uint8_t* pInput, uint8_t* pOutput);

// Tiles linear rows (Width texels a row) into the console's layout: 4-bit
// 8 × 8 tiles (rows of (Width + 1) / 2 bytes in), 8-bit 8 × 4, 16-bit 4 × 4
// (host-order values in, big-endian bytes out), 32-bit 4 × 4 ARGB values
// (host order in) as the alpha-red pairs, then the green-blue pairs.  Tile
// texels beyond the picture are 0.  False when either buffer is too small.
bool MSBitmap_TileLinear(const uint8_t* pLinear, uint32_t LinearBytes, int32_t Width, int32_t Height, int32_t Depth,
                         uint8_t* pTiles, uint32_t TileBytes);
// As MSBitmap_TileLinear, for 16- and 32-bit values stored in the given byte
// order (bLittle: little-endian) rather than the host's.
bool MSBitmap_TileLinearOrdered(const uint8_t* pLinear, uint32_t LinearBytes, int32_t Width, int32_t Height,
                                int32_t Depth, bool bLittle, uint8_t* pTiles, uint32_t TileBytes);

// The un-swizzle and the tiling use the processor's vector instructions
// (SSE2, and SSSE3 shuffles where the processor has them) unless this is
// switched off; both forms give the same bytes.  Answers the previous
// setting.
bool MSBitmap_SetVectorPaths(bool bUse);

// One foreign palette entry (A in bits 24-31, B 16-23, G 8-15, R 0-7) as
// GX_TL_RGB5A3; bPS2 rescales the alpha as the PS2 stores it.
uint16_t MSBitmap_ConvertPaletteEntry(uint32_t Entry, bool bPS2);
