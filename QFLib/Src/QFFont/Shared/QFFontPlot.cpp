// Laying out marked-up text into lines and drawing the layout: backgrounds,
// the first-character badge, the border, inline images, ellipses and the
// glyphs one texture page at a time.  Main (graphics) thread only.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFThread/QFThread.h"

void QFFont_SetNumLinks(int32_t NumLinks);

namespace {

// s_Links and s_TempLinks hold this many entries. CloseLink goes on counting past it, so
// QFFont_Plot can still work out how many links were dropped.
constexpr int32_t MAX_LINKS = 100;
constexpr int32_t OVERFLOW_ITEMS = 8192;
// A line that ends this close to the end of the character store sends the
// next lines to the overflow store.
constexpr int32_t STORE_MARGIN = 128;
// Half the extent of a clip box that stands for no clipping. The box comparisons then run
// unchanged and simply do not reject text at ordinary coordinates.
constexpr float NO_CLIP = 99999.0f;
constexpr float WIDESCREEN_WIDENING = 0.33333325f;

// The layout of the last plot.
qffontstyle s_FS;
msfont* s_pFont = nullptr;
msfont_line* s_pLine = nullptr;
int32_t s_NumLines = 0;
float s_YOffset = 0.0f;
float s_FontHeight = 0.0f;
tQF2DBox s_Result;
tQF2DBox s_ClipBox;
// The first and last item of each link kept by the last plot, both inclusive. DrawRange uses them
// to find the items to highlight. They point into the character stores, so the next layout makes
// them stale.
msfont_charpos* s_TempLinks[MAX_LINKS][2];
int32_t s_NumTempLinks = 0;
int32_t s_DroppedLinks = 0;
tQFFontLink s_Links[MAX_LINKS];
// The ellipsis of the line being drawn. It has its own items so that cutting a line for the dots
// leaves the laid-out characters as they were, and QFFont_DoPlot can draw the layout again.
msfont_charpos Dots[3];
msfont_charpos CharExtraInfo[OVERFLOW_ITEMS];
int32_t s_PlotDepth = 0;
// The widening is worked out from the screen width at the first plot that needs it and then kept.
// At a width of 640 it is 320 x 0.33333325, about 106.67 units on each side.
bool s_bWideningSet = false;
float s_Widening = 0.0f;

uint32_t Rotation(uint32_t Format) { return Format & QFFONT_FORMAT_ROTATE_MASK; }
bool IsCW(uint32_t Format) { return Rotation(Format) == QFFONT_FORMAT_CW90; }
bool IsCCW(uint32_t Format) { return Rotation(Format) == QFFONT_FORMAT_CCW90; }

tQF2DBox Box(float L, float T, float R, float B) {
  tQF2DBox b;
  b.Set(L, T, R, B);
  return b;
}

// A box in text coordinates (relative to the plot position) to 2D units.
tQF2DBox TextToScreen(float X, float Y, float L, float T, float R, float B) {
  // Clockwise text runs down the screen and its lines stack to the left, so text x becomes screen
  // y and text y becomes negative screen x. At plot position (100, 50) the text box (0, 0, 30, 10)
  // becomes (90, 50, 100, 80); counter-clockwise it becomes (100, 20, 110, 50).
  if (IsCW(s_FS.Format)) return Box(X - B, Y + L, X - T, Y + R);
  if (IsCCW(s_FS.Format)) return Box(X + T, Y - R, X + B, Y - L);
  return Box(X + L, Y + T, X + R, Y + B);
}

// An item's pChar is the address of a glyph of the font, of a placeholder glyph, or of a bitmap.
// Whatever is neither of the first two is taken for a bitmap, whose lowest address bit carries the
// tint flag. ImageOf must clear that bit before the pointer is used.
bool IsImage(uintptr_t pChar) { return !QFFont_IsGlyphOf(s_pFont, pChar) && !QFFont_IsDummyChar(pChar); }
tQFBitmap* ImageOf(uintptr_t pChar) { return reinterpret_cast<tQFBitmap*>(pChar & ~uintptr_t(1)); }

// The width an item takes: a glyph's Width (times Scale), an image's sprite
// width times the style's x scale.
float ItemWidth(const msfont_charpos& Item, float Scale) {
  if (IsImage(Item.pChar)) return ImageOf(Item.pChar)->GetSpriteWidth() * s_FS.m_XScale;
  return reinterpret_cast<const msfontchar*>(Item.pChar)->Width * Scale;
}

// Items can lie in two separate arrays, the character store and the overflow store. The language
// gives no dependable order for pointers into different arrays, so the addresses are compared as
// integers.
bool Before(const void* a, const void* b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); }

// The clip box in 2D units for this plot.
tQF2DBox ClipBoxIn2D() {
  tQF2DBox Clip;
  // In 3D only a software clip zone limits the text; without one the box is effectively unlimited.
  // Otherwise the current 2D clip zone is used.
  if (QF2D_Get3D()) {
    const tQF2DBox* pSoft = QF2D_GetSoftwareClipZone();
    Clip = pSoft ? *pSoft : Box(-NO_CLIP, -NO_CLIP, NO_CLIP, NO_CLIP);
  } else {
    Clip = *QF2D_GetClipZone();
  }
  if (MSScreen_GetWideScreenSquashEnabled() && MSScreen_IsWideScreen()) {
    if (!s_bWideningSet) {
      s_Widening = static_cast<float>(__QFScreen.Width / 2) * WIDESCREEN_WIDENING;
      s_bWideningSet = true;
    }
    Clip.TopLeft.X -= s_Widening;
    Clip.BotRight.X += s_Widening;
  }
  return Clip;
}

// The clip box in text coordinates around the plot position.
void SetTextClipBox(const tQF2DBox& Clip, float X, float Y) {
  // This is the inverse of TextToScreen: the origin and the plot position are taken off, then the
  // axes are turned back. With clockwise text, an l, t, r, b of -100, -50, 540, 430 gives the text
  // box (-50, -540, 430, 100). The rotation tests come first, so NO_CLIP widens the box only for
  // unturned text.
  const tQF2DCoord* pOrigin = QF2D_GetOrigin();
  const float ox = pOrigin->X + X, oy = pOrigin->Y + Y;
  const float l = Clip.TopLeft.X - ox, t = Clip.TopLeft.Y - oy, r = Clip.BotRight.X - ox, b = Clip.BotRight.Y - oy;
  if (IsCW(s_FS.Format))
    s_ClipBox = Box(t, -r, b, -l);
  else if (IsCCW(s_FS.Format))
    s_ClipBox = Box(-b, l, -t, r);
  else if (s_FS.Format & QFFONT_FORMAT_NO_CLIP)
    s_ClipBox = Box(-NO_CLIP, -NO_CLIP, NO_CLIP, NO_CLIP);
  else
    s_ClipBox = Box(l, t, r, b);
}

// The state of the links at a break opportunity, restored when the line
// ends there.
struct tLinkState {
  // Counts the closed links that had items, including those beyond MAX_LINKS that were not stored.
  int32_t m_Num = 0;
  bool m_bOpen = false;
  tQFFontLink m_Open{};
};

// Breaks the text into lines greedily. Run reads items until the line is too wide, then goes back
// to the last break opportunity and reads the rest again for the next line. One object serves one
// text; its results are left in s_pLine, s_NumLines, s_Links and s_Result.
class tLayout {
 public:
  tLayout(float MaxWidth, const char* pText) : m_MaxWidth(MaxWidth), m_p(pText) {}
  void Run();
  int32_t NumLinks() const { return m_Links.m_Num; }
  float Bottom() const { return m_Y; }

 private:
  bool Store(float X, uintptr_t pChar);
  void OpenLink(const char* pName);
  void CloseLink(msfont_line* pLine, msfont_charpos* pEnd);
  void SpreadLine(msfont_line& L);
  int32_t ReadTag(msfont_line& L, float& rX, float& rLineH);
  void PlaceLine(msfont_line& L, float LineH, float TotalX);
  float Advance(int32_t c, int32_t n) const {
    return (static_cast<float>(QFFont_GetKernedWidth(s_pFont, c, n)) + s_FS.GetItalicKerning()) *
           s_FS.GetTotalXScale();
  }

  float m_MaxWidth;
  const char* m_p;
  float m_Y = 0.0f;
  // The next free item in the current store. It moves back when a line is cut at a break, so that
  // the items behind the break are overwritten by the next line.
  msfont_charpos* m_pPos = nullptr;
  msfont_charpos* m_pStoreEnd = nullptr;
  // Set once the layout has moved to the overflow store. There is no third store, so when that one
  // fills up, Store ends the layout.
  bool m_bOverflow = false;
  bool m_bStop = false;
  // True until the text's first character has been handled, so that the style's first-character
  // width is applied once for a text and not once for a line.
  bool m_bFirstChar = true;
  tLinkState m_Links;
};

// Returns false when the current store is full and sets m_bStop. Run then closes the line with the
// items it already has and treats it as the last one.
bool tLayout::Store(float X, uintptr_t pChar) {
  if (m_pPos >= m_pStoreEnd) {
    // Nothing is written past either store: the rest of the text is dropped.
    QFASSERTL(false, ASSERT_DEFAULT, "Text too long for the font's character stores - the rest is not laid out");
    m_bStop = true;
    return false;
  }
  m_pPos->Position = X;
  m_pPos->pChar = pChar;
  ++m_pPos;
  return true;
}

void tLayout::OpenLink(const char* pName) {
  m_Links.m_bOpen = true;
  m_Links.m_Open = tQFFontLink{};
  // Only the pointer to the name is kept, so the caller's link entries depend on the storage it
  // points to.
  m_Links.m_Open.m_pLink = pName;
  m_Links.m_Open.m_CharPos.m_pStart = m_pPos;
}

void tLayout::CloseLink(msfont_line* pLine, msfont_charpos* pEnd) {
  m_Links.m_bOpen = false;
  tQFFontLink& e = m_Links.m_Open;
  e.m_CharPos.m_pLine = pLine;
  e.m_CharPos.m_pEnd = pEnd;
  if (!Before(e.m_CharPos.m_pStart, pEnd)) return;  // an entry without items is not counted
  // A link past the limit is counted but not stored. Since the count may be set back when a line
  // is rewound, an entry here can be overwritten by a later link with the same index.
  if (m_Links.m_Num < MAX_LINKS) s_Links[m_Links.m_Num] = e;
  ++m_Links.m_Num;
}

void tLayout::SpreadLine(msfont_line& L) {
  const int32_t Items = static_cast<int32_t>(L.m_EndChar - L.m_pFirstChar);
  bool bSpread = false;
  if (s_FS.Format & QFFONT_FORMAT_SPREAD_SPACES) {
    const uintptr_t Space = reinterpret_cast<uintptr_t>(&s_pFont->Characters[s_pFont->CharLookUp[32]]);
    int32_t End = Items;
    while (End > 0 && L.m_pFirstChar[End - 1].pChar == Space) --End;  // spaces at the end do not count
    int32_t Spaces = 0;
    for (int32_t i = 0; i < End; ++i) Spaces += L.m_pFirstChar[i].pChar == Space;
    if (Spaces >= 2) {
      // The spare width is shared out in whole units, with the running sum kept as a fraction so
      // that rounding does not add up. With 15 units to share between two spaces, Per is 7.5:
      // items after the first space move by 7 and those after the second by 15.
      const float Per = (m_MaxWidth - L.m_MaxXPos) / static_cast<float>(Spaces);
      float s = 0.0f;
      int32_t t = 0;
      for (int32_t i = 0; i < Items; ++i) {
        L.m_pFirstChar[i].Position += static_cast<float>(t);
        if (L.m_pFirstChar[i].pChar == Space) {
          s += Per;
          t = QFFont_Trunc16(s);
        }
      }
      bSpread = true;
    }
  }
  // Used when spaces were not spread, either because the style does not ask for it or because the
  // line has fewer than two inner spaces. The first item stays and the last takes the full shift:
  // 30 spare units over 5 items move them by 0, 7, 15, 22 and 30.
  if (!bSpread && (s_FS.Format & QFFONT_FORMAT_SPREAD_CHARS) && m_MaxWidth > L.m_MaxXPos && Items >= 2) {
    const float Per = (m_MaxWidth - L.m_MaxXPos) / static_cast<float>(Items - 1);
    float s = 0.0f;
    for (int32_t i = 0; i < Items; ++i) {
      L.m_pFirstChar[i].Position += static_cast<float>(QFFont_Trunc16(s));
      s += Per;
    }
    bSpread = true;
  }
  // PlaceLine derives the right and centre offsets from this width, so a spread line has to report
  // the full width.
  if (bSpread) L.m_MaxXPos = m_MaxWidth;
}

// A tag in the text: "{name/}" opens a link and the next "{...}" closes it;
// "{name}" places the bitmap of that name as a sprite ("{name#}" tinted by
// the text's colour), and a name that finds no bitmap stands for '#', which
// this returns as the character to place; −1 when nothing is to be placed.
int32_t tLayout::ReadTag(msfont_line& L, float& rX, float& rLineH) {
  char Name[QFFONT_TAG_NAME_SIZE];
  const char Open = *m_p;
  const char* pName = nullptr;
  // Run depends on this call moving m_p past the tag, since nothing else here does. The opening
  // character is therefore read beforehand.
  QFFont_ReadTag(m_p, Name, &pName);
  if (Open != '{') return -1;
  const size_t Length = std::strlen(Name);
  // While a link is open, the next '{' tag closes it whatever its name is. A bitmap tag inside a
  // link thus ends the link and places no image.
  if (m_Links.m_bOpen) {
    CloseLink(&L, m_pPos);
    return -1;
  }
  if (Length > 0 && Name[Length - 1] == '/') {
    OpenLink(pName);
    return -1;
  }
  if (Name[0] == '#') return -1;
  bool bTinted = false;
  if (Length > 0 && Name[Length - 1] == '#') {
    Name[Length - 1] = 0;
    bTinted = true;
  }
  tQFBitmap* pBitmap = tQFBitmap::Find(Name);
  if (!pBitmap) return '#';
  // The advance is a whole number of units. A sprite that scales to less than one unit is not
  // stored and takes no room.
  const int16_t w = QFFont_Trunc16(pBitmap->GetSpriteWidth() * s_FS.m_XScale);
  if (w >= 1 && Store(rX, reinterpret_cast<uintptr_t>(pBitmap) | (bTinted ? 1u : 0u))) {
    L.m_EmbededSpritesFound = true;
    rX += w;
    rLineH = std::max(rLineH, pBitmap->GetSpriteHeight() * s_FS.m_YScale);
  }
  // Gives up the reference held since Find, whether or not the item was stored. The item keeps a
  // bare pointer, so something else must keep the bitmap loaded until the layout has been drawn.
  pBitmap->DecRef();
  return -1;
}

// A finished line with items: its offset for the justification, the text's
// extent, its place and height (a line with a taller sprite is that tall,
// its text centred in it), and the change to the overflow store when the
// character store is nearly full.
void tLayout::PlaceLine(msfont_line& L, float LineH, float TotalX) {
  const float FontH = s_FontHeight;
  // Drops the items read past the break. Run reads that text again, and the next line starts in
  // their place.
  m_pPos = L.m_EndChar;
  if (s_FS.Format & QFFONT_FORMAT_RIGHT)
    L.m_LineOffset = -L.m_MaxXPos;
  else if (s_FS.Format & QFFONT_FORMAT_CENTRE)
    L.m_LineOffset = -L.m_MaxXPos * 0.5f;
  const msfont_charpos& First = L.m_pFirstChar[0];
  // The line must hold at least one item, or this would read in front of it. Run deals with empty
  // lines itself and does not call PlaceLine for them.
  const msfont_charpos& Last = L.m_EndChar[-1];
  s_Result.TopLeft.X = std::min(s_Result.TopLeft.X, First.Position + L.m_LineOffset);
  s_Result.BotRight.X = std::max(s_Result.BotRight.X, Last.Position + ItemWidth(Last, TotalX) + L.m_LineOffset);
  L.m_YPos = m_Y;
  // With a font height of 20 and a sprite of 32, the line is 32 tall and its text starts 6 lower.
  // Line spacing is added only to lines that no sprite makes taller.
  if (LineH > FontH) {
    L.m_YPos += (LineH - FontH) * 0.5f;
    L.m_Height = LineH;
  } else {
    L.m_Height = static_cast<float>(s_FS.LineSpacing) + FontH;
  }
  m_Y += L.m_Height;
  // The store changes only between lines because a line's items must be contiguous. The margin is
  // limited to MaxChars: a store of 100 characters puts the threshold at its start, so its first
  // line with items already causes the change.
  if (!m_bOverflow && !Before(L.m_EndChar, m_pStoreEnd - std::min(STORE_MARGIN, gMSFont.MaxChars))) {
    m_pPos = CharExtraInfo;
    m_pStoreEnd = CharExtraInfo + OVERFLOW_ITEMS;
    m_bOverflow = true;
  }
}

void tLayout::Run() {
  const float FontH = s_FontHeight;
  const float TotalX = s_FS.GetTotalXScale();
  m_pPos = gMSFont.pCharacters;
  m_pStoreEnd = gMSFont.pCharacters + gMSFont.MaxChars;
  s_NumLines = 0;
  bool bLinkContinues = false;

  while (*m_p && !m_bStop) {
    if (s_NumLines >= gMSFont.m_MaxLines) {
      QFASSERTL(false, ASSERT_DEFAULT, "Too many lines memory corrupted!");
      break;
    }
    msfont_line& L = s_pLine[s_NumLines];
    L = msfont_line{};
    L.m_pFirstChar = L.m_EndChar = m_pPos;
    // A link that ran over the end of the previous line is opened again here, after PlaceLine may
    // have switched stores, so its start points to this line's first item.
    if (bLinkContinues) {
      OpenLink(m_Links.m_Open.m_pLink);
      bLinkContinues = false;
    }
    const char* pLineStart = m_p;
    float x = 0.0f, LineH = FontH;
    bool bHasBreak = false, bAtEnd = false, bAtNewline = false;
    const char* pBreak = nullptr;
    // Tags behind the break are read a second time on the next line. Without this copy, links
    // opened or closed there would be counted twice.
    tLinkState BreakLinks = m_Links;
    int32_t Prev = 0;
    // Remembers where the text resumes, the width up to here and the end of the items. A later
    // call replaces the earlier mark, so the line is cut at the last opportunity before it became
    // too wide.
    const auto MarkBreak = [&](const char* pAt, float MaxX) {
      bHasBreak = true;
      pBreak = pAt;
      L.m_MaxXPos = MaxX;
      L.m_EndChar = m_pPos;
      BreakLinks = m_Links;
    };

    for (;;) {
      if (!*m_p) {
        bAtEnd = true;
        break;
      }
      // The newline is not consumed yet. If the line has to be cut at an earlier break, the next
      // line must meet it again.
      if (*m_p == '\n') {
        bAtNewline = true;
        break;
      }
      const char* pC = m_p;
      int32_t c = -1;
      if (QFFont_IsTagStart(m_p)) {
        c = ReadTag(L, x, LineH);
      } else {
        // A doubled bracket stands for one literal bracket. The test must come before m_p moves;
        // the second bracket is skipped afterwards.
        const bool bDoubled = (m_p[0] == '{' || m_p[0] == '[') && m_p[1] == m_p[0];
        c = QFFont_NextLayoutCode(s_pFont, m_p);
        if (bDoubled) ++m_p;
      }
      if (c >= 0) {
        const char* pNext = m_p;
        // Looks one character ahead through a copy of the pointer, because the advance of c
        // depends on its neighbour. At the end of the text the neighbour is 0.
        const int32_t n = *pNext ? QFFont_NextLayoutCode(s_pFont, pNext) : 0;
        // The mark is made before the character is stored, so a space at the break belongs to
        // neither line. After a hyphen the text resumes at the current character instead, and the
        // hyphen stays on the old line.
        if (c <= 32)
          MarkBreak(m_p, x);
        else if (Prev == '-')
          MarkBreak(pC, x);
        if (c == '\t') {
          const float Tab = static_cast<float>(gMSFont.TabSize);
          // Moves to the next tab stop and stores no item. At scale 1 with a tab size of 32, an x
          // of 40 is 8 past a stop, so it advances by 24 to 64.
          x += TotalX * (Tab - std::fmod(x, Tab));
        } else if (c == '\r') {
        } else if (c < 32) {
          QFASSERTL(false, ASSERT_FATAL, "Attempt to plot invalid string.");
        } else {
          const msfontchar* pGlyph = QFFont_Glyph(s_pFont, c);
          const float a = Advance(c, n);
          if (m_bFirstChar && s_FS.m_FirstCharWidth != 0) {
            // Centres the first glyph in the width reserved for it: a reserved width of 40 and a
            // glyph width of 24 move it by 8 times the x scale. A glyph wider than the reserved
            // width is not moved.
            const int32_t d = QFFont_Trunc((s_FS.m_FirstCharWidth - pGlyph->Width) * 0.5f);
            if (d > 0) x += static_cast<float>(d) * s_FS.m_XScale;
          }
          if (!Store(x, reinterpret_cast<uintptr_t>(pGlyph))) break;
          x += a;
        }
        m_bFirstChar = false;
        Prev = c;
        // A word wider than the line breaks before the first character
        // that would pass MaxWidth.
        if (!bHasBreak && n != 0 && n != '\n' && !QFFont_IsTagStart(m_p)) {
          const char* pAfter = pNext;
          const int32_t nn = *pAfter ? QFFont_NextLayoutCode(s_pFont, pAfter) : 0;
          // The mark comes after the current character, so even a very narrow line keeps one
          // character and the layout moves on. The test includes the italic overhang, which is
          // added again when the line ends.
          if (x + s_FS.m_Italic + Advance(n, nn) > m_MaxWidth) MarkBreak(m_p, x + s_FS.m_Italic);
        }
      }
      if (m_bStop) break;
      // The loop runs on until the line is actually too wide, and only then goes back to the mark.
      // Without a mark there is nowhere to cut, so reading continues.
      if (x > m_MaxWidth && bHasBreak) break;
    }

    // End of the line.
    x += s_FS.m_Italic;
    // A line is kept whole when it ended by itself and either fits or cannot be cut. Since the
    // overhang is already in x, a line that fits only without it is cut at its break. A full store
    // ends the line where it stands.
    const bool bWhole = (bAtEnd || bAtNewline || m_bStop) && (!bHasBreak || x <= m_MaxWidth || m_bStop);
    bool bFinal = false;
    if (bWhole) {
      L.m_MaxXPos = x;
      L.m_EndChar = m_pPos;
      if (bAtNewline) ++m_p;
      bFinal = bAtEnd || m_bStop;
    } else {
      m_p = pBreak;
      m_Links = BreakLinks;
    }
    if (L.m_EndChar == L.m_pFirstChar) {
      // A line without items: an empty line between newlines takes its
      // height; the record is used again.
      m_pPos = L.m_EndChar;
      if (bWhole) m_Y += s_FS.GetTotalYScale() * static_cast<float>(s_FS.LineSpacing) + FontH;
      // If no text was consumed and the line has no items either, one character is skipped;
      // otherwise the outer loop would read the same place for ever.
      if (m_p == pLineStart && *m_p) QFFont_NextLayoutCode(s_pFont, m_p);  // always move on
      if (m_Links.m_bOpen) m_Links.m_Open.m_CharPos.m_pStart = m_pPos;
      continue;
    }
    // A link still open goes on with the next line.
    if (m_Links.m_bOpen) {
      // The link is split, with one entry for each line it touches, because an entry has a single
      // line and a single box. Its name is carried over for the next part.
      const char* pLink = m_Links.m_Open.m_pLink;
      CloseLink(&L, L.m_EndChar);
      m_Links.m_Open.m_pLink = pLink;
      bLinkContinues = true;
    }
    // The last line keeps its natural width. A line ended by a newline is spread like a wrapped
    // one.
    if (!bFinal) SpreadLine(L);
    PlaceLine(L, LineH, TotalX);
    ++s_NumLines;
    if (bFinal) break;
  }
  if (bLinkContinues) m_Links.m_bOpen = false;
}

tQF2DBox EmptyBox(float X, float Y) { return Box(X, Y, X, Y); }

// Layout and drawing share the module's stores: another thread is refused,
// and reported once for each function.
bool CheckMainThread(std::atomic<bool>& rReported, const char* pFunction) {
  if (tQFThread::IsGraphicsThread()) return true;
  // The exchange lets exactly one caller report, even if two threads arrive together.
  if (!rReported.exchange(true))
    QFASSERTF(false, "%s: text layout and drawing belong to the main thread (called on %s)", pFunction,
              tQFThread::GetThreadName());
  return false;
}
std::atomic<bool> s_bPlotReported{false};
std::atomic<bool> s_bDoPlotReported{false};
tQFFontPlotObserver* s_pPlotObserver = nullptr;

}  // namespace

int32_t QFFont_GetNumDroppedLinks() { return s_DroppedLinks; }

void QFFont_SetPlotObserverForTest(tQFFontPlotObserver* pObserver) { s_pPlotObserver = pObserver; }

// A rough test before layout, true when the text cannot reach the clip box. The line count is not
// known yet, so 100 lines are assumed unless the style asks for a single line. It reads s_FS and
// s_ClipBox, which QFFont_Plot must have set.
bool QFFont_Clip(float MaxWidth) {
  const float OneLine = QFFont_GetHeight(&s_FS, false);
  float H = OneLine * ((s_FS.Format & QFFONT_FORMAT_SINGLE_LINE) ? 1.0f : 100.0f);
  float V = 0.0f;
  if (s_FS.Format & QFFONT_FORMAT_VCENTRE)
    V = 0.5f * H;
  else if (s_FS.Format & QFFONT_FORMAT_BOTTOM)
    V = OneLine;
  else if ((s_FS.Format & QFFONT_FORMAT_BASELINE) && s_FS.pFont)
    V = s_FS.pFont->BaseLine;
  H *= s_FS.GetTotalYScale();
  V *= s_FS.GetTotalYScale();
  // The horizontal reach follows the justification: a width of 300 covers 0 to 300 from the left,
  // -300 to 0 when right-justified and -150 to 150 when centred.
  float Left = 0.0f, Right = MaxWidth;
  if (s_FS.Format & QFFONT_FORMAT_RIGHT) {
    Left = -MaxWidth;
    Right = 0.0f;
  } else if (s_FS.Format & QFFONT_FORMAT_CENTRE) {
    Left = -MaxWidth * 0.5f;
    Right = MaxWidth * 0.5f;
  }
  return H - V < s_ClipBox.TopLeft.Y || -V > s_ClipBox.BotRight.Y || Right < s_ClipBox.TopLeft.X ||
         Left > s_ClipBox.BotRight.X;
}

tQF2DBox QFFont_Plot(const qffontstyle* pStyle, float MaxWidth, float X, float Y, const char* pText, bool bDoPlot,
                     tQFFontLink* pLinks, int32_t NumLinkEntries) {
  if (!CheckMainThread(s_bPlotReported, "QFFont_Plot")) return EmptyBox(X, Y);
  // A negative count means that the array was sized from the previous plot's link count plus one
  // closing entry. It has to be read before this plot changes that count.
  const int32_t LinkCapacity = NumLinkEntries >= 0 ? NumLinkEntries : QFFont_GetNumLinks() + 1;
  // Works on a copy, so the scaling and spacing changes below do not reach the caller's style.
  s_FS = pStyle ? *pStyle : qffontstyle{};
  if (!pText) pText = "";
  // The observer is told before any clipping, so it also hears of text that turns out to be off
  // the screen. Calls that only measure are not passed on.
  if (bDoPlot && s_pPlotObserver) s_pPlotObserver->Plotted(pText, X, Y);
  s_NumLines = 0;
  s_NumTempLinks = 0;
  s_DroppedLinks = 0;
  const tQF2DBox Clip = ClipBoxIn2D();
  s_pFont = s_FS.pFont ? s_FS.pFont : gMSFont.pDefaultFont;
  // The default scale belongs to the default font: a style that names its own font is not scaled
  // by it.
  if (!s_FS.pFont && s_pFont) {
    s_FS.m_XScale *= QFFont_DefaultScale();
    s_FS.m_YScale *= QFFont_DefaultScale();
  }
  s_FS.pFont = s_pFont;
  if (!s_pFont) {
    QFFont_SetNumLinks(0);
    if (pLinks && LinkCapacity > 0) pLinks[0] = tQFFontLink{};
    s_Result = *MSFont_RenderString(&s_FS, MaxWidth, X, Y, pText);
    return s_Result;
  }
  s_FS.LineSpacing += s_pFont->ExtraLineHeight;
  s_FS.m_ShadowXOffset *= s_FS.m_XScale;
  s_FS.m_ShadowYOffset *= s_FS.m_YScale;
  SetTextClipBox(Clip, X, Y);
  // Layout is skipped only when nothing but drawing was asked for. A caller that wants links or
  // measures with bDoPlot false needs the result even for text outside the clip.
  if (!pLinks && bDoPlot && (!*pText || QFFont_Clip(MaxWidth))) {
    QFFont_SetNumLinks(0);
    return EmptyBox(X, Y);
  }
  s_FS.m_OriginX = X;
  s_FS.m_OriginY = Y;
  // The left edge starts far to the right so that the first line's minimum replaces it. The
  // vertical edges are filled in once the total height is known.
  s_Result = Box(9999.0f, 0.0f, 0.0f, 0.0f);
  QFASSERTL(s_PlotDepth == 0, ASSERT_FATAL, "Function used recursively / multi-threadedly but we rely on globals");
  if (s_PlotDepth != 0 || !gMSFont.pCharacters || !gMSFont.m_pLines) return EmptyBox(X, Y);
  ++s_PlotDepth;
  s_pLine = gMSFont.m_pLines;
  s_FontHeight = QFFont_GetHeight(&s_FS, true);

  tLayout Layout(MaxWidth, pText);
  Layout.Run();

  // Finishing.
  if (s_NumLines > 0) s_pLine[s_NumLines - 1].m_Height -= static_cast<float>(s_FS.LineSpacing);
  const float T = Layout.Bottom() - static_cast<float>(s_FS.LineSpacing);
  if (s_FS.Format & QFFONT_FORMAT_VCENTRE)
    s_YOffset = T * 0.5f;
  else if (s_FS.Format & QFFONT_FORMAT_BOTTOM)
    s_YOffset = T;
  else if (s_FS.Format & QFFONT_FORMAT_BASELINE)
    s_YOffset = s_pFont->BaseLine * s_FS.GetTotalYScale();
  else
    s_YOffset = 0.0f;
  s_Result.TopLeft.Y = -s_YOffset;
  s_Result.BotRight.Y = T - s_YOffset;
  // Both boxes are still in text coordinates here. The test has to come before s_Result is turned
  // into 2D units below.
  const bool bDraw = bDoPlot && s_Result.TopLeft.X <= s_ClipBox.BotRight.X &&
                     s_Result.BotRight.X >= s_ClipBox.TopLeft.X && s_Result.TopLeft.Y <= s_ClipBox.BotRight.Y &&
                     s_Result.BotRight.Y >= s_ClipBox.TopLeft.Y;

  if (pLinks) {
    const int32_t Made = Layout.NumLinks();
    QFASSERTL(Made < MAX_LINKS, ASSERT_DEFAULT, "Too many links in string");
    const int32_t Kept = std::min(Made, MAX_LINKS);
    // Entries go to the caller as far as the array reaches, and an empty one closes the list if
    // there is room. Six links with room for four give four entries, no closing one and two
    // dropped links.
    const int32_t Written = std::max(0, std::min(Kept, LinkCapacity));
    const float TotalX = s_FS.GetTotalXScale();
    for (int32_t i = 0; i < Kept; ++i) {
      tQFFontLink& e = s_Links[i];
      msfont_charpos* pFirst = e.m_CharPos.m_pStart;
      msfont_charpos* pLast = e.m_CharPos.m_pEnd == pFirst ? pFirst : e.m_CharPos.m_pEnd - 1;
      const msfont_line* pLine = e.m_CharPos.m_pLine;
      const float l = pFirst->Position + pLine->m_LineOffset;
      const float r = pLast->Position + ItemWidth(*pLast, TotalX) + pLine->m_LineOffset;
      const float t = pLine->m_YPos - s_YOffset;
      e.m_Box = TextToScreen(X, Y, l, t, r, t + pLine->m_Height * s_FS.GetTotalYScale());
      // Recorded for every kept link, even one that did not fit in the caller's array, so a later
      // QFFont_DoPlot can highlight it.
      s_TempLinks[i][0] = pFirst;
      s_TempLinks[i][1] = pLast;
      if (i < Written) pLinks[i] = e;
    }
    s_NumTempLinks = Kept;
    if (Written < LinkCapacity) pLinks[Written] = tQFFontLink{};
    s_DroppedLinks = Made - Written;
    QFFont_SetNumLinks(Written);
  } else {
    QFFont_SetNumLinks(0);
  }
  // DrawBackground takes s_Result in 2D units, so the conversion must come before the drawing
  // call.
  s_Result = TextToScreen(X, Y, s_Result.TopLeft.X, s_Result.TopLeft.Y, s_Result.BotRight.X, s_Result.BotRight.Y);
  --s_PlotDepth;
  if (bDraw) QFFont_DoPlot(-1, 0);
  return s_Result;
}

void QFFont_CallRenderFn(tQFFontRenderFn Fn, qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                         msfont_charpos* pEnd, int32_t Page) {
  // Empty ranges are ignored, which lets DrawRange and the ellipsis code pass parts without items.
  if (Fn && Before(pFirst, pEnd)) Fn(pFS, XPos, YPos, pFirst, pEnd, Page);
}

namespace {

void DrawBackground() {
  // Turned text gets no background, badge or border. Unturned text gets its border only together
  // with a background or badge colour, because of the next test.
  if (IsCW(s_FS.Format) || IsCCW(s_FS.Format)) return;
  if (!s_FS.BGColour && !s_FS.m_FirstCharBGColour) return;
  const float m = (s_FS.Format & QFFONT_FORMAT_BORDER) ? s_FS.BorderWidth : 0.0f;
  const tQF2DBox b = Box(s_Result.TopLeft.X - m, s_Result.TopLeft.Y - m, s_Result.BotRight.X + m,
                         s_Result.BotRight.Y + m);
  const auto Fill = [](const tQF2DBox& r, uint32_t Colour) {
    const tQF2DCoordCol Quad[4] = {{r.TopLeft.X, r.TopLeft.Y, Colour},
                                   {r.BotRight.X, r.TopLeft.Y, Colour},
                                   {r.TopLeft.X, r.BotRight.Y, Colour},
                                   {r.BotRight.X, r.BotRight.Y, Colour}};
    QF2D_PlotStrip(Quad, 4, QF2D_PLOTMODULATEALPHA);
  };
  if (s_FS.BGColour) Fill(b, s_FS.BGColour);
  if (s_FS.m_FirstCharBGColour && s_NumLines > 0) {
    const msfont_line& L0 = s_pLine[0];
    const msfont_charpos& g = L0.m_pFirstChar[0];
    const float w = QFFont_IsGlyphOf(s_pFont, g.pChar) ? reinterpret_cast<const msfontchar*>(g.pChar)->Width : 0.0f;
    // Half the room left beside the glyph. The badge starts that far to the left of it, which
    // matches the shift Run gave the first character. An image in first place counts as having no
    // width.
    const float h = (s_FS.m_FirstCharWidth - w * s_FS.m_XTextScale) * 0.5f;
    const float Left = s_FS.m_OriginX + L0.m_LineOffset + g.Position - h * s_FS.m_XScale;
    const float Width = s_FS.m_FirstCharWidth * s_FS.m_XScale;
    // The badge is 10/7 as tall as it is wide, so a width of 14 gives a height of 20, and it is
    // centred on the line's font height.
    const float Height = Width * 10.0f / 7.0f;
    const float Top = s_FS.m_OriginY + L0.m_YPos - s_YOffset + (s_FontHeight - Height) * 0.5f;
    Fill(Box(Left, Top, Left + Width, Top + Height), s_FS.m_FirstCharBGColour);
  }
  if (s_FS.Format & QFFONT_FORMAT_BORDER) {
    const tQF2DCoord TL{b.TopLeft.X - 1.0f, b.TopLeft.Y - 1.0f}, TR{b.BotRight.X + 0.5f, b.TopLeft.Y - 1.0f},
        BR{b.BotRight.X + 0.5f, b.BotRight.Y + 0.5f}, BL{b.TopLeft.X - 1.0f, b.BotRight.Y + 0.5f};
    QF2D_PlotLine(&TL, &TR, s_FS.BorderColour, 1.0f);
    QF2D_PlotLine(&TR, &BR, s_FS.BorderColour, 1.0f);
    QF2D_PlotLine(&BR, &BL, s_FS.BorderColour, 1.0f);
    QF2D_PlotLine(&BL, &TL, s_FS.BorderColour, 1.0f);
  }
}

// Draws a line's images and points their items at placeholder glyphs.
void DrawImages(const msfont_line& L, int32_t& rDummy) {
  msfontchar* pDummies = QFFont_DummyChars();
  const float ClipRight = static_cast<float>(QFFont_Trunc(s_ClipBox.BotRight.X));
  for (msfont_charpos* p = L.m_pFirstChar; p != L.m_EndChar; ++p) {
    if (!IsImage(p->pChar)) continue;
    tQFBitmap* pBitmap = ImageOf(p->pChar);
    const bool bTinted = (p->pChar & 1) != 0;
    // An untinted image keeps its own colours but takes the text's alpha, so it fades together
    // with the text.
    const uint32_t Colour = bTinted ? s_FS.FGColour : (0xFFFFFF00u | (s_FS.FGColour & 0xFF));
    const float sw = pBitmap->GetSpriteWidth(), sh = pBitmap->GetSpriteHeight();
    bool bHidden = (s_FS.Format & QFFONT_FORMAT_HIDE_IMAGES) != 0;
    // With an ellipsis style, an image that would cross the right edge of the clip is left out
    // instead of being cut.
    if ((s_FS.Format & (QFFONT_FORMAT_VELLIPSIS | QFFONT_FORMAT_HELLIPSIS)) &&
        p->Position + sw + 1.0f + L.m_LineOffset > ClipRight)
      bHidden = true;
    if (!bHidden) {
      const float Top = L.m_YPos - s_YOffset;
      if (IsCW(s_FS.Format)) {
        QF2D_SpritePlot(pBitmap, s_FS.m_OriginX - (Top + (s_FontHeight + sh) * 0.5f),
                        s_FS.m_OriginY + L.m_LineOffset + p->Position, QF2D_PLOTMODULATEALPHA, Colour, 1);
      } else if (IsCCW(s_FS.Format)) {
        QF2D_SpritePlot(pBitmap, s_FS.m_OriginX + Top + (s_FontHeight - sh) * 0.5f,
                        s_FS.m_OriginY - (L.m_LineOffset + p->Position + sw), QF2D_PLOTMODULATEALPHA, Colour, 3);
      } else {
        const float Left = s_FS.m_OriginX + L.m_LineOffset + p->Position;
        if (s_FS.m_XScale == 1.0f && s_FS.m_YScale == 1.0f) {
          QF2D_SpritePlot(pBitmap, Left, s_FS.m_OriginY + Top + (s_FontHeight - sh) * 0.5f, QF2D_PLOTMODULATEALPHA,
                          Colour);
        } else {
          const float t = s_FS.m_OriginY + Top + (s_FontHeight - sh * s_FS.m_YScale) * 0.5f;
          const tQF2DBox b = Box(Left, t, Left + sw * s_FS.m_XScale, t + sh * s_FS.m_YScale);
          QF2D_SpriteScale(pBitmap, &b, QF2D_PLOTMODULATEALPHA, Colour);
        }
      }
    }
    QFASSERTL(rDummy < QFFONT_NUM_DUMMY_CHARS - 1, ASSERT_DEFAULT,
              "Maximum number of DummyChars used ... formatting will be wrong");
    // The placeholder keeps the width for later measuring and is not a glyph, so the quad builder
    // passes over it. Once they run out, further images share the last placeholder and its width.
    // As the items no longer refer to bitmaps, a second QFFont_DoPlot of the same layout draws no
    // images.
    msfontchar& d = pDummies[std::min(rDummy, QFFONT_NUM_DUMMY_CHARS - 1)];
    d.Width = sw;
    p->pChar = reinterpret_cast<uintptr_t>(&d);
    ++rDummy;
  }
}

// Calls the glyph function for [pFirst, pEnd) on a page, with a highlighted
// link's items in the highlight colour.
void DrawRange(tQFFontRenderFn Fn, float XPos, float YPos, msfont_charpos* pFirst, msfont_charpos* pEnd, int32_t Page,
               int32_t Link, uint32_t Highlight) {
  if (Link >= 0 && Link < s_NumTempLinks) {
    msfont_charpos* pLinkFirst = s_TempLinks[Link][0];
    msfont_charpos* pLinkEnd = s_TempLinks[Link][1] + 1;
    // The range is split into the parts before, in and after the link. For items [0, 10) and a
    // link from item 4 to item 6 these are [0, 4), [4, 7) and [7, 10). The colour is changed in
    // s_FS because the glyph functions read it there, and restored before the last part.
    if (Before(pLinkFirst, pEnd) && Before(pFirst, pLinkEnd)) {
      msfont_charpos* pA = Before(pFirst, pLinkFirst) ? pLinkFirst : pFirst;
      msfont_charpos* pB = Before(pLinkEnd, pEnd) ? pLinkEnd : pEnd;
      QFFont_CallRenderFn(Fn, &s_FS, XPos, YPos, pFirst, pA, Page);
      const uint32_t Colour = s_FS.FGColour;
      s_FS.FGColour = Highlight;
      QFFont_CallRenderFn(Fn, &s_FS, XPos, YPos, pA, pB, Page);
      s_FS.FGColour = Colour;
      QFFont_CallRenderFn(Fn, &s_FS, XPos, YPos, pB, pEnd, Page);
      return;
    }
  }
  QFFont_CallRenderFn(Fn, &s_FS, XPos, YPos, pFirst, pEnd, Page);
}

}  // namespace

// Draws the layout of the last QFFont_Plot, which may have been a call that only measured. Link is
// an index into that plot's links, and -1 highlights none.
void QFFont_DoPlot(int32_t Link, uint32_t HighlightColour) {
  if (!CheckMainThread(s_bDoPlotReported, "QFFont_DoPlot") || !s_pFont || s_NumLines <= 0) return;
  tQFFontRenderFn Fn = QFFont_PlotCharacters;
  if (IsCCW(s_FS.Format))
    Fn = QFFont_PlotCharactersCCW90;
  else if (IsCW(s_FS.Format))
    Fn = QFFont_PlotCharactersCW90;
  // A style's own glyph function is used only together with NO_CLIP, and then also replaces the
  // functions for turned text.
  if ((s_FS.Format & QFFONT_FORMAT_NO_CLIP) && s_FS.fnRender) Fn = s_FS.fnRender;
  DrawBackground();

  const float ClipTop = static_cast<float>(QFFont_Trunc(s_ClipBox.TopLeft.Y));
  const float ClipBottom = static_cast<float>(QFFont_Trunc(s_ClipBox.BotRight.Y));
  const float ClipRight = static_cast<float>(QFFont_Trunc(s_ClipBox.BotRight.X));
  const float d = (static_cast<float>(QFFont_GetKernedWidth(s_pFont, '.', '.')) + s_FS.GetItalicKerning()) *
                  s_FS.GetTotalXScale();
  const uintptr_t Dot = reinterpret_cast<uintptr_t>(QFFont_Glyph(s_pFont, '.'));
  // Each line is drawn once for every texture page: those the font names
  // that its texture file holds (a damaged count in a font file would
  // otherwise walk up to two thousand million empty pages a line).
  int32_t Pages = s_pFont->NoOfTextures;
  if (s_pFont->pAssetBlock) Pages = std::min(Pages, s_pFont->pAssetBlock->GetNumIndicesInBlock());
  int32_t Dummy = 0;
  for (int32_t i = 0; i < s_NumLines; ++i) {
    const msfont_line& L = s_pLine[i];
    // Images must be replaced by placeholders before the glyph functions run over the items.
    if (L.m_EmbededSpritesFound) DrawImages(L, Dummy);
    const int32_t Items = static_cast<int32_t>(L.m_EndChar - L.m_pFirstChar);
    QFASSERTL(Items < gMSFont.MaxChars, ASSERT_DEFAULT, "Line longer than 255 characters plotted by QFFont");
    const float t = L.m_YPos - s_YOffset;
    if (!(t < ClipBottom && t + s_FontHeight > ClipTop)) continue;
    msfont_charpos* pFirst = L.m_pFirstChar;
    msfont_charpos* pEnd = L.m_EndChar;
    int32_t NumDots = 0;
    if (Items >= 2 && (s_FS.Format & (QFFONT_FORMAT_VELLIPSIS | QFFONT_FORMAT_HELLIPSIS))) {
      const msfont_charpos& Last = pEnd[-1];
      const float LastW = ItemWidth(Last, 1.0f);
      const float r = Last.Position + LastW + 1.0f + L.m_LineOffset;
      // Steps back to the item the dots replace from: the dots end within the clip.
      const auto CutForDots = [&]() {
        msfont_charpos* pCut = pEnd - 1;
        // With a clip edge at 200, dots 5 apart and no offset, the limit is 185. For items at 170,
        // 180 and 190 the cut falls on 180; the dots go to 180, 185 and 190, and that item and the
        // one after it are not drawn. At least one item remains in front.
        const float Limit = static_cast<float>(QFFont_Trunc(s_ClipBox.BotRight.X - 3.0f * d - L.m_LineOffset));
        while (pCut > pFirst + 1 && pCut->Position > Limit) --pCut;
        for (int32_t k = 0; k < 3; ++k) Dots[k] = msfont_charpos{pCut->Position + d * static_cast<float>(k), Dot};
        pEnd = pCut;
        NumDots = 3;
      };
      bool bVertical = false;
      if (s_FS.Format & QFFONT_FORMAT_VELLIPSIS) {
        // With a vertical ellipsis, a line that does not fit completely is left out. The dots go
        // on the last line that fits while another follows it.
        if (t + s_FontHeight > ClipBottom) continue;
        if (i + 1 < s_NumLines && s_pLine[i + 1].m_YPos - s_YOffset + s_FontHeight > ClipBottom) {
          bVertical = true;
          if (r + 3.0f * d <= s_ClipBox.BotRight.X) {
            for (int32_t k = 0; k < 3; ++k)
              Dots[k] = msfont_charpos{Last.Position + LastW + 1.0f + d * static_cast<float>(k), Dot};
            NumDots = 3;
          } else {
            CutForDots();
          }
        }
      }
      if (!bVertical && (s_FS.Format & QFFONT_FORMAT_HELLIPSIS) && r > ClipRight) CutForDots();
    }
    // Trimming: items wholly left or right of the clip are not sent.
    msfont_charpos* pLast = pEnd - 1;
    // An item is skipped on the left when its successor also starts left of the clip, so one that
    // straddles the edge is kept. A line with dots is not trimmed, as its end is already set.
    if (NumDots == 0) {
      while (pFirst + 1 < pLast && pFirst[1].Position < s_ClipBox.TopLeft.X - L.m_LineOffset) ++pFirst;
      while (!Before(pLast, pFirst) && pLast->Position > s_ClipBox.BotRight.X - L.m_LineOffset) --pLast;
      if (Before(pLast, pFirst)) continue;
    }
    for (int32_t Page = 0; Page < Pages; ++Page) {
      DrawRange(Fn, L.m_LineOffset, t, pFirst, pLast + 1, Page, Link, HighlightColour);
      QFFont_CallRenderFn(Fn, &s_FS, L.m_LineOffset, t, Dots, Dots + NumDots, Page);
    }
  }
}

float QFFont_PlotI(msfont* pFont, uint32_t Format, uint32_t Colour, const char* pText, float X, float Y,
                   tQFFontRenderFn Fn, float XScale, float YScale) {
  qffontstyle Style;
  Style.pFont = pFont;
  Style.FGColour = Colour;
  Style.Format = Format;
  Style.fnRender = Fn;
  Style.m_XScale = XScale;
  Style.m_YScale = YScale;
  // Leaves 64 units of the screen's width free. The result is the width of the box, not a
  // position.
  const float MaxWidth = static_cast<float>(__QFScreen.Width - 64);
  const tQF2DBox b = QFFont_Plot(&Style, MaxWidth, X, Y, pText, true, nullptr);
  return b.BotRight.X - b.TopLeft.X;
}

// The formatted text is cut at 1023 characters, and a null format draws an empty text. Brackets in
// the output are still read as markup. The result is the bottom of the box, from which a following
// line can be placed.
float QFFont_DrawString(float X, float Y, const char* pFormat, ...) {
  char Buffer[1024] = {};
  va_list Args;
  va_start(Args, pFormat);
  if (pFormat) std::vsnprintf(Buffer, sizeof Buffer, pFormat, Args);
  va_end(Args);
  qffontstyle Style;
  Style.FGColour = 0xFFFFFFFF;
  // Colours hold red, green, blue and alpha from the highest byte down, so this is black at about
  // half opacity.
  Style.BGColour = 0x00000080;
  Style.Format = 0;
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  const float MaxWidth = static_cast<float>(QFFont_Trunc(Screen.BotRight.X - 32.0f - X));
  return QFFont_Plot(&Style, MaxWidth, X, Y, Buffer, true, nullptr).BotRight.Y;
}

void QFFont_DrawPreviewLine(const char* pLine, float Gap, void* pUser) {
  // pUser must point to a tQFFontPreviewPos. Its y position moves down by Gap and then to the
  // bottom of the drawn text, so successive calls stack. The line goes through "%s" so that
  // percent signs in it are not taken as formats.
  tQFFontPreviewPos& rPos = *static_cast<tQFFontPreviewPos*>(pUser);
  *rPos.m_pY += Gap;
  *rPos.m_pY = QFFont_DrawString(*rPos.m_pX, *rPos.m_pY, "%s", pLine ? pLine : "");
}
