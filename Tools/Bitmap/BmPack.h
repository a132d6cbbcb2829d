// Bitmap assets ('BMAP' records with their 'IMAG' and 'CLUT' chunks) from
// pictures in memory or from a readable description, and back.
//
//   tBmPackBitmap b;
//   b.m_Name = "frame0";
//   b.m_Width = b.m_Height = 48;
//   b.m_Rgba.assign(48 * 48 * 4, 0xFF);
//   b.m_Format = GX_TF_RGB5A3;
//   std::vector<uint8_t> Package;
//   std::string Error;
//   if (!BmPack_Write({b}, false, Package, Error)) ...    // a big-endian package
//
// The writer goes through the package writer of Tools/AstPack and the
// graphics layer's encoders.  Texels of a native chunk are in the console's
// tiled layout (HostGXEncodeTextureLevels); C4, C8 and C14X2 get an RGB5A3
// palette of the picture's colours in the order they first appear, and a
// picture with more colours than the format has indices is refused.  A
// foreign tag writes the picture as linear rows at the depth given (32: ARGB
// words, 24: blue, green, red bytes, 16: 1-5-5-5 with alpha or 5-6-5, 8 and 4:
// indices with a palette of ABGR words), for test data.
//
// The header names a format by its depth, alpha and compression: RGBA8,
// RGB5A3, RGB565, C4, C8 and CMPR load as themselves, IA8 and I8 as a 32-bit
// header with 2 or 1 channels.  The header has no way to name I4, IA4, C14X2
// or the depth formats: they are written with the depth and alpha of the
// run-time table (tWIIBitmap::CreateBitmap) and load as the format those
// name, with their texels as written.
//
// Description (one bitmap a block; '#' starts a comment; texts quoted; the
// lines of a block in any order, listed here in the order --list prints):
//   order big|little                 the package's byte order (big by default)
//   bitmap "NAME"                    starts a bitmap
//     picture "FILE.png"             the picture (relative to the description)
//     fill W H 0xRRGGBBAA            or a picture of one colour
//     format RGBA8                   I4 I8 IA4 IA8 RGB565 RGB5A3 RGBA8 C4 C8 C14X2 CMPR Z8 Z16 Z24X8 (or a number)
//     foreign PC|PS2|XBOX|PSP DEPTH  or texels for another platform
//     mips N                         levels below the top, each a 2 × 2 box reduction
//     sprite W H / origin X Y        (default: the whole picture, origin 0 0)
//     filter N / compression N / clamp X Y / type N / channels N
//     mipmode N / mipbias N / version 2|3|4 / dynamic N / pspformat N
//     depth N / alpha N              header overrides
//     settings B...                  loading-memory setting bytes
//     settingscount N                the count byte, when it must differ
//     slice "NAME"                   a slice, in order (repeatable)
//     guideline POSITION HORIZONTAL  a guideline (repeatable)
//     grid COLUMNS ROWS [CELL...]    a grid, with a cell table when cells are given
//     extra N                        the extra-information byte, when it must differ
//
// --list prints each bitmap's header in that form, the picture's size and
// each chunk's tag and size in comments: written again with the picture
// named, the listing gives the same package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tBmPackBitmap {
  std::string m_Name;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  std::vector<uint8_t> m_Rgba;  // rows top-down
  uint32_t m_Format = 6;        // GX_TF_RGBA8
  int32_t m_MipCount = 0;
  int32_t m_SpriteWidth = -1;   // -1: the picture's
  int32_t m_SpriteHeight = -1;
  int32_t m_OriginX = 0;
  int32_t m_OriginY = 0;
  int32_t m_Filter = 1;
  int32_t m_Compression = -1;   // -1: 7 for CMPR, else 0
  int32_t m_ClampX = 1;
  int32_t m_ClampY = 1;
  int32_t m_Type = 0;
  int32_t m_Channels = -1;      // -1: by the format
  int32_t m_MipMode = 0;
  int32_t m_MipBias = 128;
  int32_t m_Version = 4;
  int32_t m_Dynamic = 0;
  int32_t m_PSPFormat = 0;
  int32_t m_Depth = -1;         // -1: by the format
  int32_t m_Alpha = -1;
  std::vector<uint8_t> m_Settings;
  int32_t m_SettingsCount = -1;  // -1: the settings' count
  std::vector<std::string> m_Slices;
  std::vector<std::pair<int16_t, int16_t>> m_Guidelines;  // position, horizontal
  bool m_bGrid = false;
  int32_t m_Columns = 0;
  int32_t m_Rows = 0;
  std::vector<uint16_t> m_Cells;  // empty: a grid without a cell table
  int32_t m_Extra = -1;           // -1: from the slices, guidelines and grid
  uint32_t m_ForeignTag = 0;      // 0: native texels
  int32_t m_ForeignDepth = 0;
};

// The astpack description of the bitmaps' package.
bool BmPack_Describe(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle, std::string& rText, std::string& rError);
// The package itself.
bool BmPack_Write(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle, std::vector<uint8_t>& rOut,
                  std::string& rError);
// Reads a description (pictures relative to BaseDir); "line N: ..." on a fault.
bool BmPack_Parse(const std::string& Text, const std::string& BaseDir, std::vector<tBmPackBitmap>& rBitmaps,
                  bool& rbLittle, std::string& rError);
// Every bitmap's header and chunks of a package in the description form
// (chunks as comments); other records are named in comments.
std::string BmPack_List(const std::vector<uint8_t>& Bytes);

// Gives the bitmap a Width × Height picture of one colour (0xRRGGBBAA).
void BmPack_Fill(tBmPackBitmap& rBitmap, int32_t Width, int32_t Height, uint32_t Colour);

// The format's number from its name ("RGB5A3", "C8", ... or a number); -1
// when it names none.
int32_t BmPack_FormatByName(const std::string& Name);
const char* BmPack_FormatName(uint32_t Format);
