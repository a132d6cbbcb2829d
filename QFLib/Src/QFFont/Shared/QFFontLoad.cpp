// Loading and releasing fonts, code-to-glyph mapping, the unmapped-code
// replacement and kerned advances.
#include <cmath>
#include <cstring>
#include <mutex>

#include "Platform/ByteOrder.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"
#include "XQMem/XQMem.h"

namespace {

// A font's block: aligned as the console claimed it.
constexpr int32_t FONT_CLAIM_FLAGS = XQMEM_NORMAL | XQMem_Align(32);
// The build stops if the allocator's flag encoding ever gives another value for this combination.
static_assert(FONT_CLAIM_FLAGS == static_cast<int32_t>(0x80000500u));

// The dummy glyphs sit on no page: their TopLeftV is far below any.
constexpr float DUMMY_CHAR_V = 65280.0f;

msfontchar s_DummyChar[QFFONT_NUM_DUMMY_CHARS];
std::once_flag s_DummyOnce;

// Zero means that no replacement is set. The value is shared by all fonts and read at each lookup
// of an unmapped code.
uint16_t s_UnmappedCharReplacement = 0;

// A bounded little-endian reader over the file's bytes.
struct tReader {
  const uint8_t* m_p;
  int64_t m_Size;
  int64_t m_Pos;
  // Reads without checking the range: the parser compares Remaining() with the size of a whole
  // part before it reads that part.
  uint32_t U32() {
    const uint32_t v = ByteOrder_LoadLE32(m_p + m_Pos);
    m_Pos += 4;
    return v;
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t Bits = U32();
    float f;
    std::memcpy(&f, &Bits, sizeof f);
    return f;
  }
  int64_t Remaining() const { return m_Size - m_Pos; }
};

// Rounds up to a multiple of 16: 20 gives 32, while 16 stays 16.
constexpr size_t AlignUp(size_t n) { return (n + 15) & ~size_t(15); }

}  // namespace

msfontchar* QFFont_DummyChars() {
  std::call_once(s_DummyOnce, [] {
    for (msfontchar& c : s_DummyChar) {
      c = msfontchar{};
      c.TopLeftV = DUMMY_CHAR_V;
    }
  });
  return s_DummyChar;
}

// Compares addresses only, so it does not depend on the glyphs being set up. An address in the
// middle of a dummy glyph counts too, unlike in QFFont_IsGlyphOf.
bool QFFont_IsDummyChar(uintptr_t pChar) {
  const uintptr_t Start = reinterpret_cast<uintptr_t>(s_DummyChar);
  return pChar >= Start && pChar < Start + sizeof s_DummyChar;
}

int32_t QFFont_ToInt(float Value, int32_t Min, int32_t Max) {
  // NaN has to go first: both range tests are false for it, and casting it to an integer is
  // undefined.
  if (std::isnan(Value)) return 0;
  if (Value <= static_cast<float>(Min)) return Min;
  // INT32_MAX / 2 becomes 1073741824.0f as a float, one more than the integer. Testing with >= and
  // returning the integer Max keeps the result in range.
  if (Value >= static_cast<float>(Max)) return Max;
  return static_cast<int32_t>(Value);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
msfont* QFFont_ParseFont(const uint8_t* pBytes, int32_t Size, const char* pName) {
  if (!pName) pName = "";
  const auto Refuse = [pName](const char* pWhy) -> msfont* {
    QFASSERTF(false, "6;Font file '%s' refused: %s", pName, pWhy);
    return nullptr;
  };
  if (!pBytes || Size < 8) return Refuse("shorter than its header");
  tReader r{pBytes, Size, 0};
  msfont Head{};
  Head.Height = pBytes[0];
  Head.ShiftChars = pBytes[1];
  Head.BaseLine = pBytes[2];
  Head.Version = pBytes[3];
  r.m_Pos = 4;
  const int32_t Version = Head.Version;
  QFASSERTF(Version >= QFFONT_FILE_VERSION_MIN, "8;There is no support for legacy fonts - reexport required (%s)",
            pName);
  // Versions past the newest are read with every word of the newest.
  const int32_t ReadVersion = Version > QFFONT_FILE_VERSION_MAX ? QFFONT_FILE_VERSION_MAX : Version;
  // The fixed size counts the four bytes already taken, hence the minus 4. The reads below rely on
  // this one check.
  if (r.Remaining() < QFFont_FixedPartSize(ReadVersion) - 4) return Refuse("shorter than its fixed part");
  Head.NoOfChars = r.S32();
  // Each of these words is in the file only from its version on. Reading one that is absent would
  // shift every later field, so older files get a default instead.
  Head.ExtraLineHeight = ReadVersion >= 3 ? r.S32() : 0;
  Head.GlyphSpacing = ReadVersion >= 4 ? r.S32() : 1;
  Head.GlyphRenderBorder = ReadVersion >= 5 ? r.S32() : 0;
  r.U32();  // texture block placeholder
  // Only zero or not matters here: a nonzero word says that a kerning table follows the mapping
  // pages.
  const uint32_t KerningWord = r.U32();
  r.U32();  // custom material placeholder
  std::memcpy(Head.CharLookUp, pBytes + r.m_Pos, sizeof Head.CharLookUp);
  r.m_Pos += sizeof Head.CharLookUp;
  Head.NoOfTextures = r.S32();
  r.U32();  // mapping table placeholder

  // Glyph 0 is the space: a font has at least one.
  const int64_t NumChars = Head.NoOfChars;
  if (NumChars < 1) return Refuse("no glyphs");
  // The 4 and 256 are the page count and the page map that follow the glyphs. The 64-bit product
  // keeps a huge glyph count from wrapping past the test.
  if (NumChars * static_cast<int64_t>(sizeof(msfontchar)) + 4 + 256 > r.Remaining())
    return Refuse("its glyphs and mapping table do not fit");
  // Up to the claim the parts are only located and measured, so a refusal has nothing to release.
  // The copying further down uses these saved positions.
  const int64_t GlyphPos = r.m_Pos;
  r.m_Pos += NumChars * static_cast<int64_t>(sizeof(msfontchar));
  const int32_t NumPages = r.S32();
  if (NumPages < 0 || NumPages > QFFONT_MAX_PAGES) return Refuse("too many mapping pages");
  const int64_t PageMapPos = r.m_Pos;
  r.m_Pos += 256;
  // A page is 256 glyph indices of two bytes each.
  if (static_cast<int64_t>(NumPages) * 512 > r.Remaining()) return Refuse("its mapping pages do not fit");
  const int64_t PagesPos = r.m_Pos;
  r.m_Pos += static_cast<int64_t>(NumPages) * 512;

  // A font of 95 glyphs has 95 kerning rows, one of 300 has 128. With a shift of 7 those 128 rows
  // take 16384 bytes; a shift of 6 gives rows of 64, which is refused.
  const int64_t Rows = NumChars < QFFONT_KERNING_ROWS ? NumChars : QFFONT_KERNING_ROWS;
  const int32_t Shift = Head.ShiftChars & 63;
  int64_t RowLength = 0;
  if (KerningWord != 0) {
    if (Shift > 31) return Refuse("kerning rows longer than 2^31 bytes");
    RowLength = int64_t(1) << Shift;
    // A shorter row would make the lookups leave their row.
    if (RowLength < Rows) return Refuse("kerning rows shorter than the glyphs they kern");
    if (Rows * RowLength > r.Remaining()) return Refuse("its kerning table does not fit");
  }
  const int64_t KerningBytes = Rows * RowLength;

  // One claim: the record, the glyphs, the mapping table and its pages, the
  // kerning table (each part 16-byte aligned).
  const size_t GlyphOffset = AlignUp(sizeof(msfont));
  const size_t MappingOffset = GlyphOffset + AlignUp(static_cast<size_t>(NumChars) * sizeof(msfontchar));
  const size_t PagesOffset = MappingOffset + AlignUp(sizeof(msfontmapping));
  const size_t KerningOffset = PagesOffset + AlignUp(static_cast<size_t>(NumPages) * 512);
  const size_t Total = KerningOffset + static_cast<size_t>(KerningBytes);
  // The claim takes the size as an int32_t, so the total has to stay below 2^31.
  if (Total > 0x7FFFFFF0u) return Refuse("too large");
  uint8_t* pBlock =
      static_cast<uint8_t*>(tXQMem::Claim(static_cast<int32_t>(Total), FONT_CLAIM_FLAGS, __LINE__, "QFFont"));
  if (!pBlock) {
    QFASSERTF(false, "Failed to load FNT file '%s'", pName);
    return nullptr;
  }
  msfont* pFont = reinterpret_cast<msfont*>(pBlock);
  *pFont = Head;
  // QFFont_LoadFont attaches the texture maps later. Until then null tells QFFont_ReleaseFont that
  // there are none.
  pFont->pAssetBlock = nullptr;
  pFont->pCustomMaterial = nullptr;
  pFont->Characters = reinterpret_cast<msfontchar*>(pBlock + GlyphOffset);
  pFont->pMappingTable = reinterpret_cast<msfontmapping*>(pBlock + MappingOffset);
  pFont->pMappingTable->NumPages = NumPages;
  pFont->pMappingTable->pPages = reinterpret_cast<int16_t(*)[256]>(pBlock + PagesOffset);
  // Null is how tQFFontKerner and QFFont_ReplaceKernedWidth know that the font has no kerning.
  pFont->pKerning = KerningWord != 0 ? pBlock + KerningOffset : nullptr;

  r.m_Pos = GlyphPos;
  for (int64_t i = 0; i < NumChars; ++i) {
    msfontchar& c = pFont->Characters[i];
    c.TopLeftU = r.F32();
    c.TopLeftV = r.F32();
    c.Width = r.F32();
    c.Height = r.F32();
    c.HOffset = r.F32();
    c.VOffset = r.F32();
  }
  // Entries that name what the font does not have count as unmapped.
  bool bBadEntries = false;
  std::memcpy(pFont->pMappingTable->PageMap, pBytes + PageMapPos, 256);
  for (uint8_t& Page : pFont->pMappingTable->PageMap)
    if (Page != QFFONT_NO_PAGE && Page >= NumPages) {
      Page = QFFONT_NO_PAGE;
      bBadEntries = true;
    }
  for (int32_t p = 0; p < NumPages; ++p)
    for (int32_t i = 0; i < 256; ++i) {
      int16_t v = static_cast<int16_t>(ByteOrder_LoadLE16(pBytes + PagesPos + (p * 256 + i) * 2));
      // With 100 glyphs, entry 99 stays and 100 becomes -1. Entries that are already negative pass
      // through, as MappedGlyph takes any negative index as unmapped.
      if (v >= NumChars) {
        v = -1;
        bBadEntries = true;
      }
      pFont->pMappingTable->pPages[p][i] = v;
    }
  for (uint8_t& Glyph : pFont->CharLookUp)
    if (Glyph >= NumChars) {
      // These entries are unsigned bytes with no room for -1, so a bad one falls back to glyph 0,
      // which every parsed font has.
      Glyph = 0;
      bBadEntries = true;
    }
  QFASSERTF(!bBadEntries, "3;Font file '%s' maps codes to glyphs or pages it does not have", pName);
  if (pFont->pKerning) std::memcpy(pFont->pKerning, pBytes + PagesPos + NumPages * 512, static_cast<size_t>(KerningBytes));
  return pFont;
}

msfont* QFFont_LoadFont(const char* pPath) {
  QFFont_DummyChars();
  if (!pPath) pPath = "";
  const size_t Length = std::strlen(pPath);
  // The spare bytes leave room for the added extension and the terminating zero.
  char* pName = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 8), XQMEM_NORMAL | XQMEM_TOP_DOWN,
                                                 __LINE__, "QFFont"));
  if (!pName) return nullptr;
  QFFile_AddExtension(pPath, "fnt", pName);
  void* pBytes = nullptr;
  const int32_t Size = QFFile_ReadAll(pName, XQMEM_NORMAL | XQMEM_TOP_DOWN, &pBytes, 0);
  msfont* pFont = nullptr;
  if (!pBytes || Size <= 0)
    QFASSERTF(false, "Failed to load FNT file '%s'", pName);
  else
    pFont = QFFont_ParseFont(static_cast<const uint8_t*>(pBytes), Size, pName);
  // The parsed font holds copies of all it needs, so the file's bytes can go whether parsing
  // worked or not.
  if (pBytes) tXQMem::Release(pBytes);
  tXQMem::Release(pName);
  if (!pFont) return nullptr;

  // The textures are looked up by the caller's path, not by the name with the font extension.
  pFont->pAssetBlock = QFBitmap_LoadMaps(pPath);
  if (!pFont->pAssetBlock) {
    QFASSERTF(false, "Failed to load font texture file '%s'", pPath);
    tXQMem::Release(pFont);
    return nullptr;
  }
  // A replacement set earlier is applied to each font as it loads. Fonts loaded before it was set
  // keep their glyphs.
  if (s_UnmappedCharReplacement != 0) QFFont_SetUnmappedCharReplacement(pFont, s_UnmappedCharReplacement);
  return pFont;
}

void QFFont_ReleaseFont(msfont* pFont) {
  if (!pFont) return;
  // The maps go first, because the pointer to them lies in the block released next. That block
  // also holds the glyphs, mapping and kerning, so none of these is released separately.
  if (pFont->pAssetBlock) QFBitmap_ReleaseMaps(pFont->pAssetBlock);
  tXQMem::Release(pFont);
}

// ---------------------------------------------------------------------------
// Codes and glyphs
// ---------------------------------------------------------------------------
namespace {
// The mapped glyph of a code, or -1.
int32_t MappedGlyph(const msfont* pFont, int32_t Code) {
  const msfontmapping* pMap = pFont->pMappingTable;
  if (!pMap || Code < 0 || Code > 0xFFFF) return -1;
  // The high byte picks the page and the low byte the slot: 0x20AC reads entry 0x20 of the page
  // map, then slot 0xAC of that page.
  const uint8_t Page = pMap->PageMap[Code >> 8];
  if (Page == QFFONT_NO_PAGE || Page >= pMap->NumPages) return -1;
  const int16_t Glyph = pMap->pPages[Page][Code & 0xFF];
  return Glyph >= 0 && Glyph < pFont->NoOfChars ? Glyph : -1;
}
}  // namespace

int32_t QFFont_FixupUnicodeWErr(const msfont* pFont, int32_t Code) {
  if (!pFont) return -1;
  const int32_t Glyph = MappedGlyph(pFont, Code);
  if (Glyph >= 0) return Glyph;
  const int32_t Replacement = s_UnmappedCharReplacement;
  if (Replacement != 0 && Replacement != Code) {
    const int32_t r = MappedGlyph(pFont, Replacement);
    // Once a replacement is set, an unmapped code gives a usable glyph, 0 if the replacement
    // itself is unmapped. The -1 is left for a null font, for no replacement, and for the
    // replacement's own code.
    return r >= 0 ? r : 0;
  }
  return -1;
}

int32_t QFFont_FixupUnicode(const msfont* pFont, int32_t Code) {
  const int32_t Glyph = QFFont_FixupUnicodeWErr(pFont, Code);
  return Glyph >= 0 ? Glyph : 0;
}

int32_t QFFont_UnmappedGlyph(const msfont* pFont) {
  if (s_UnmappedCharReplacement == 0) return 0;
  const int32_t r = MappedGlyph(pFont, s_UnmappedCharReplacement);
  return r >= 0 ? r : 0;
}

int32_t QFFont_GlyphIndex(const msfont* pFont, int32_t Code) {
  const int32_t i = Code - 32;
  // Code 65 is glyph 33. In a font of 95 glyphs, code 127 would be glyph 95, one past the last,
  // and so takes the unmapped glyph.
  return i >= 0 && i < pFont->NoOfChars ? i : QFFont_UnmappedGlyph(pFont);
}

int32_t QFFont_NextLayoutCode(const msfont* pFont, const char*& rp) {
  const uint8_t b = static_cast<uint8_t>(*rp);
  // The pointer stays on the terminating zero, so further calls keep returning 0.
  if (b == 0) return 0;
  if (b < 0x80) {
    ++rp;
    return b;
  }
  const int32_t Code = QFFont_DecodeChar(&rp);
  // Adding 32 puts a mapped glyph in the same numbering as the 7-bit codes: glyph 200 becomes 232,
  // and QFFont_GlyphIndex takes the 32 off again. Without a font the character counts as a space.
  return pFont ? QFFont_FixupUnicode(pFont, Code) + 32 : 32;
}

// Takes effect at once for lookups of unmapped codes, but changes no glyph of a loaded font; the
// overload below does that for one font.
void QFFont_SetUnmappedCharReplacement(uint16_t Code) { s_UnmappedCharReplacement = Code; }

void QFFont_SetUnmappedCharReplacement(msfont* pFont, uint16_t Code) {
  if (!pFont) return;
  // Codes from 0x80 up go through the mapping table, while lower ones are their own slot: 63 gives
  // glyph 31. Codes below 32 come out negative and are turned down next.
  const int32_t r = (Code & 0xFF80) ? QFFont_FixupUnicode(pFont, Code) : static_cast<int32_t>(Code) - 32;
  // Below 0x80 the glyph is the code's own slot, which the font may lack.
  if (r < 0 || r >= pFont->NoOfChars) {
    QFASSERTF(false, "4;Replacement code 0x%04X has no glyph in this font", static_cast<uint32_t>(Code));
    return;
  }
  const msfontchar Glyph = pFont->Characters[r];
  for (int32_t i = 0; i < pFont->NoOfChars; ++i) {
    // Leaving out r also keeps QFFont_ReplaceKernedWidth from copying a kerning row onto itself,
    // which memcpy does not allow.
    if (i == r) continue;
    msfontchar& c = pFont->Characters[i];
    // A glyph of at most about one unit both ways counts as empty; one that is 1 wide and 12 high
    // is kept.
    if (c.Width < 1.001f && c.Height < 1.001f) {
      c = Glyph;
      // The kerning has to follow the glyph, or the copy would still advance by the empty glyph's
      // widths.
      QFFont_ReplaceKernedWidth(pFont, i, r);
    }
  }
}

void QFFont_ReplaceKernedWidth(msfont* pFont, int32_t Index, int32_t Replacement) {
  if (!pFont || !pFont->pKerning) return;
  if (Index < 0 || Replacement < 0 || Index >= QFFONT_KERNING_LIMIT || Replacement >= QFFONT_KERNING_LIMIT) return;
  int32_t n = pFont->NoOfChars < QFFONT_KERNING_LIMIT ? pFont->NoOfChars : QFFONT_KERNING_LIMIT;
  const int32_t Shift = pFont->ShiftChars & 63;
  const int64_t RowLength = int64_t(1) << Shift;
  QFASSERTL(n <= RowLength, ASSERT_DEFAULT, "Issue with number of kerning chars");
  // The loader refuses shorter rows; stay inside them all the same.
  if (n > RowLength) n = static_cast<int32_t>(RowLength);
  if (Index >= n || Replacement >= n) return;
  uint8_t* pK = pFont->pKerning;
  // The row holds the pairs that start with the glyph, the column below those that end with it.
  // Together they give the pair of Index with itself the replacement's width with itself.
  std::memcpy(pK + Index * RowLength, pK + Replacement * RowLength, static_cast<size_t>(n));
  for (int32_t Row = 0; Row < n; ++Row) pK[Row * RowLength + Index] = pK[Row * RowLength + Replacement];
}

int32_t tQFFontKerner::UnkernedWidth(int32_t Glyph) const {
  // The sum is truncated, not the width alone: spacing 1 and width 7.6 give 8.
  return QFFont_ToInt(static_cast<float>(m_pFont->GlyphSpacing) + m_pFont->Characters[Glyph].Width, INT32_MIN / 2,
                      INT32_MAX / 2);
}

int32_t QFFont_GetKernedWidth(const msfont* pFont, int32_t C1, int32_t C2) {
  // The null test has to come first, as the kerner's constructor reads the font.
  return pFont ? tQFFontKerner(pFont).Width(C1, C2) : 0;
}

float QFFont_GetHeight(const qffontstyle* pStyle, bool bScale) {
  const msfont* pFont = pStyle && pStyle->pFont ? pStyle->pFont : gMSFont.pDefaultFont;
  float Height = pFont ? static_cast<float>(pFont->Height) : QFFONT_CHAR_HEIGHT;
  // Only the default font standing in gets this scale. At height 20 and default scale 0.5 the
  // result is 10, and a style's total Y scale of 2 brings it back to 20.
  if (pFont && !(pStyle && pStyle->pFont)) Height *= QFFont_DefaultScale();
  if (bScale && pStyle) Height *= pStyle->GetTotalYScale();
  return Height;
}
