// The texture block compressor (development build only).
#include "QFBitmap/WIITexCompress.h"

#if !ORBIAN_RELEASE_BUILD

#include <cstring>

namespace {

// Packs 32-bit texels stored in 4x4 tiles into blocks of 8 bytes. CompressRGB888 walks the source
// in squares of four tiles and gathers each tile into 16 colours with red in the top byte and
// alpha in the lowest. ChooseReferenceColours then picks two end colours whose order settles the
// mode, and EncodeBlock reads the mode back from that order, builds the palette and writes the
// block. A texel counts as transparent as soon as its alpha is below 255.
bool IsTransparent(uint32_t Colour) { return (Colour & 0xFF) != 0xFF; }

int32_t RoundSide(int32_t Side) { return Side % 4 == 0 ? Side : (Side / 4 + 1) * 2; }

}  // namespace

uint32_t GetCompressedSizeRGB888(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return 0;
  const uint32_t W = static_cast<uint32_t>(RoundSide(Width));
  const uint32_t H = static_cast<uint32_t>(RoundSide(Height));
  // A 4x4 block of 16 texels takes 8 bytes, so 64 by 32 texels need 2048 / 16 * 8 = 1024 bytes.
  return (W * H / 16) * 8;
}

uint16_t MSRGBA_To_RGB565(uint32_t Colour) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFF8040FF gives 31, 32
  // and 8, packed as 0xFC08.
  return static_cast<uint16_t>((Colour >> 27) << 11 | ((Colour >> 18) & 0x3F) << 5 | ((Colour >> 11) & 0x1F));
}

uint32_t GetColourMagnitudeSquared(uint32_t A, uint32_t B) {
  uint32_t Sum = 0;
  // Starting at bit 8 leaves alpha out of the distance, which is at most 3 * 255 * 255 = 195075.
  for (int32_t Shift = 8; Shift < 32; Shift += 8) {
    const int32_t d = static_cast<int32_t>((A >> Shift) & 0xFF) - static_cast<int32_t>((B >> Shift) & 0xFF);
    Sum += static_cast<uint32_t>(d * d);
  }
  return Sum;
}

uint32_t InterpolateColour(uint32_t C0, uint32_t C1, uint32_t Numerator, uint32_t Denominator) {
  if (Denominator == 0) return C0 | 0xFF;
  uint32_t Result = 0xFF;
  for (int32_t Shift = 8; Shift < 32; Shift += 8) {
    const uint32_t a = (C0 >> Shift) & 0xFF, b = (C1 >> Shift) & 0xFF;
    // Numerator must lie between 0 and Denominator. The division truncates: one third of the way
    // from 255 to 0 is (255 * 2 + 0 * 1) / 3 = 170.
    Result |= ((a * (Denominator - Numerator) + b * Numerator) / Denominator & 0xFF) << Shift;
  }
  return Result;
}

void ChooseReferenceColours(const uint32_t* pSource, uint32_t& rC0, uint32_t& rC1) {
  int32_t Best0 = 0, Best1 = 1;
  uint32_t BestDistance = 0;
  bool bTransparent = false;
  for (int32_t i = 0; i < 16; ++i) {
    if (IsTransparent(pSource[i])) {
      bTransparent = true;
      continue;
    }
    for (int32_t j = i; j < 16; ++j) {
      if (IsTransparent(pSource[j])) continue;
      const uint32_t d = GetColourMagnitudeSquared(pSource[i], pSource[j]);
      if (d > BestDistance) {
        BestDistance = d;
        Best0 = i;
        Best1 = j;
      }
    }
  }
  uint32_t a = pSource[Best0] | 0xFF;
  uint32_t b = pSource[Best1] | 0xFF;
  // Equal references would force three-colour mode. The complement is certain to differ in RGB565,
  // so the ordering below can still select either mode.
  if (a == b) b = ~a;
  // The decoder compares the RGB565 values, so the order is chosen by them:
  // with a transparent texel the smaller first (three-colour mode), else
  // the larger first (four-colour mode, when the two values differ).
  const bool bALarger = MSRGBA_To_RGB565(a) > MSRGBA_To_RGB565(b);
  if (bTransparent == bALarger) {
    rC0 = b;
    rC1 = a;
  } else {
    rC0 = a;
    rC1 = b;
  }
}

void EncodeBlock(const uint32_t* pSource, uint32_t C0, uint32_t C1, uint8_t* pResult) {
  const uint16_t V0 = MSRGBA_To_RGB565(C0);
  const uint16_t V1 = MSRGBA_To_RGB565(C1);
  // Three-colour mode exactly when the decoder will see it.
  const bool bThreeColour = V1 >= V0;
  uint32_t Palette[4] = {C0, C1, 0, 0};
  int32_t NumColours;
  if (bThreeColour) {
    Palette[2] = InterpolateColour(C0, C1, 1, 2);
    NumColours = 3;
  } else {
    Palette[2] = InterpolateColour(C0, C1, 1, 3);
    Palette[3] = InterpolateColour(C0, C1, 2, 3);
    NumColours = 4;
  }
  uint32_t Indices = 0;
  for (int32_t i = 0; i < 16; ++i) {
    uint32_t Index = 0;
    // Index 3 means transparent in three-colour mode, which is why the search for the other texels
    // stops at NumColours = 3.
    if (bThreeColour && IsTransparent(pSource[i])) {
      Index = 3;
    } else {
      uint32_t Best = GetColourMagnitudeSquared(pSource[i], Palette[0]);
      for (int32_t p = 1; p < NumColours; ++p) {
        const uint32_t d = GetColourMagnitudeSquared(pSource[i], Palette[p]);
        if (d < Best) {
          Best = d;
          Index = static_cast<uint32_t>(p);
        }
      }
    }
    // Texel 0 lands in the top two bits and texel 15 in the lowest two; the bytes are then written
    // highest first.
    Indices |= Index << (30 - 2 * i);
  }
  pResult[0] = static_cast<uint8_t>(V0 >> 8);
  pResult[1] = static_cast<uint8_t>(V0);
  pResult[2] = static_cast<uint8_t>(V1 >> 8);
  pResult[3] = static_cast<uint8_t>(V1);
  for (int32_t i = 0; i < 4; ++i) pResult[4 + i] = static_cast<uint8_t>(Indices >> (24 - 8 * i));
}

bool CompressRGB888(void* pDest, uint32_t DestSize, const void* pSource, int32_t Width, int32_t Height) {
  const uint32_t Needed = GetCompressedSizeRGB888(Width, Height);
  if (DestSize < Needed) {
    QFFAIL("Supplied destination buffer is too small for compression!");
    return false;
  }
  const int32_t W = RoundSide(Width), H = RoundSide(Height);
  const uint8_t* pIn = static_cast<const uint8_t*>(pSource);
  uint8_t* pOut = static_cast<uint8_t*>(pDest);
  // A row holds W / 4 tiles of 64 bytes, so 256 bytes for W = 16. The offsets visit a square as
  // top left, top right, bottom left, bottom right.
  const size_t RowOfTiles = static_cast<size_t>(32) * W / 2;
  const size_t Offsets[4] = {0, 64, RowOfTiles, RowOfTiles + 64};
  for (int32_t ty = 0; ty < H / 8; ++ty) {
    for (int32_t tx = 0; tx < W / 8; ++tx) {
      for (size_t Offset : Offsets) {
        const uint8_t* pTile = pIn + Offset;
        uint32_t Texels[16];
        for (int32_t t = 0; t < 16; ++t) {
          // A tile keeps 16 alpha-red pairs in its first 32 bytes and 16 green-blue pairs in the
          // next 32.
          const uint32_t A = pTile[2 * t], R = pTile[2 * t + 1];
          const uint32_t G = pTile[32 + 2 * t], B = pTile[32 + 2 * t + 1];
          Texels[t] = R << 24 | G << 16 | B << 8 | A;
        }
        uint32_t C0, C1;
        ChooseReferenceColours(Texels, C0, C1);
        EncodeBlock(Texels, C0, C1, pOut);
        pOut += 8;
      }
      pIn += 128;
    }
    // The inner loop moved pIn past the upper row of tiles only; the lower row was read through
    // the offsets and is skipped here.
    pIn += static_cast<size_t>(W / 8) * 128;
  }
  return true;
}

#endif
