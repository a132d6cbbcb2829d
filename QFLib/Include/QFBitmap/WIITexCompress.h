// The run-time texture block compressor (development build only): RGBA8
// texels in the console's tiled layout into GX_TF_CMPR, DXT1 blocks of 4 × 4
// texels, four blocks to an 8 × 8 tile, every value most significant byte
// first.
//
//   const uint32_t Bytes = GetCompressedSizeRGB888(64, 32);      // 1,024
//   CompressRGB888(pDest, Bytes, pRGBA8Tiles, 64, 32);
//
// A colour value is 0xRRGGBBAA; a texel is transparent when its alpha is not
// 0xFF.  A block takes three-colour mode (index 3 transparent) exactly when
// its first colour is not above its second as RGB565 values, which is how
// the decoder tells the modes apart.
#pragma once

#include <cstdint>

#include "QFDebug/QFDebug.h"

#if !ORBIAN_RELEASE_BUILD

// Bytes for a width × height picture: a side that is not a multiple of 4
// counts as (side / 4 + 1) × 2.
uint32_t GetCompressedSizeRGB888(int32_t Width, int32_t Height);
// Encodes the picture; false (nothing written) when DestSize is too small.
// The source holds the RGBA8 tiles of the sides as GetCompressedSizeRGB888
// rounds them; sides that are multiples of 8 are encoded exactly.
bool CompressRGB888(void* pDest, uint32_t DestSize, const void* pSource, int32_t Width, int32_t Height);
uint16_t MSRGBA_To_RGB565(uint32_t Colour);
// The squared distance of the red, green and blue bytes.
uint32_t GetColourMagnitudeSquared(uint32_t A, uint32_t B);
// Numerator / Denominator of the way from C0 to C1, per colour byte, with
// alpha 0xFF.
uint32_t InterpolateColour(uint32_t C0, uint32_t C1, uint32_t Numerator, uint32_t Denominator);
// The two reference colours of 16 texels (C0 first in the block).
void ChooseReferenceColours(const uint32_t* pSource, uint32_t& rC0, uint32_t& rC1);
// The 8 bytes of one block.
void EncodeBlock(const uint32_t* pSource, uint32_t C0, uint32_t C1, uint8_t* pResult);

#endif
