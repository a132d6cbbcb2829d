// The glyph back end: the module's start-up and buffers, the font pipeline
// set-up with its blur table, and laid-out characters turned into quads and
// sent to the graphics processor in a shadow pass and a text pass.
#include <cstring>

#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFScreen/MSScreenRecord.h"
#include "XQMem/XQMem.h"

namespace {
#if !ORBIAN_RELEASE_BUILD
constexpr const char* DEFAULT_FONT_PATH = "vantrel/def_font";
#endif
constexpr int32_t MAX_LINES = 100;
constexpr int32_t TAB_SIZE = 32;
constexpr int32_t VERTICES_PER_QUAD = 4;

// The pipeline shared by fonts without a custom material. MSFont_Initialise builds it once, and
// each pass then sets its blur, depth mode and page.
tTEV s_TEV_FontPlot;
// The konstant register given out when the pipeline is built. MSFont_ApplyBlur writes to the same
// one later.
GXTevKColorSel s_BlurKonstant = GX_TEV_KCSEL_K0;
float s_AppliedBlur = -1.0f;
// The capacity of the claimed arrays, in characters.
int32_t s_Capacity = 0;
// Quads the software clip made invisible; neither pass draws them.
uint8_t* s_pQuadHidden = nullptr;

#if ORBIAN_RELEASE_BUILD
char s_DefaultPath[256] = "vantrel/def_font";
#endif

// Stages 1 and 2 each double the alpha before applying their scale, so two GX_CS_SCALE_2 entries
// give a gain of 16. In the first row a texture alpha of 120 gives (120 - 116) x 16 = 64, and 132
// already reaches the maximum of 255.
struct tBlurRow {
  float m_Below;  // the row holds blurs below this
  uint8_t m_Konstant;
  GXTevScale m_Stage1;
  GXTevScale m_Stage2;
};
// The glyph page's alpha is a distance to the outline: alpha = clamp(gain x
// (texture alpha - konstant)), a hard edge at no blur and a soft one at 0.7.
constexpr tBlurRow BLUR_TABLE[] = {
    {0.1f, 116, GX_CS_SCALE_2, GX_CS_SCALE_2}, {0.2f, 110, GX_CS_SCALE_2, GX_CS_SCALE_1},
    {0.4f, 95, GX_CS_SCALE_1, GX_CS_SCALE_1},  {0.7f, 75, GX_CS_SCALE_1, GX_CS_DIVIDE_2},
    {1e30f, 30, GX_CS_DIVIDE_2, GX_CS_DIVIDE_2},
};

// Asks for at least one element, so a count of zero is not a request for zero bytes. The caller
// has to check for null.
template <class T>
T* ClaimArray(int32_t Count, int32_t Flags) {
  return static_cast<T*>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(T)) * (Count > 0 ? Count : 1), XQMEM_NORMAL | Flags, __LINE__, "QFFont"));
}
}  // namespace

msfont_globals gMSFont = {nullptr, nullptr, TAB_SIZE, 0, MAX_LINES, nullptr, nullptr
#if ORBIAN_RELEASE_BUILD
                          ,
                          1.0f, s_DefaultPath
#endif
};

float QFFont_DefaultScale() {
#if ORBIAN_RELEASE_BUILD
  return gMSFont.m_DefaultFontScale;
#else
  return 1.0f;
#endif
}

#if ORBIAN_RELEASE_BUILD
// Copies the path, cut to 255 characters, so the caller's string need not last; a null path keeps
// the current one. The path matters only until QFFont_Initialise has loaded the default font,
// whereas the scale is read at each plot that uses that font.
void QFFont_SetDefault(const char* pPath, float Scale) {
  if (pPath) {
    std::strncpy(s_DefaultPath, pPath, sizeof s_DefaultPath - 1);
    s_DefaultPath[sizeof s_DefaultPath - 1] = 0;
  }
  gMSFont.m_pPath = s_DefaultPath;
  gMSFont.m_DefaultFontScale = Scale;
}
#endif

// Can be called again: a default font and a line array that already exist are kept, and the
// character arrays are replaced only when more room is needed.
void QFFont_Initialise(int32_t MaxLength) {
  if (MaxLength < 0) MaxLength = 0;
  gMSFont.m_MaxLines = MAX_LINES;
  if (!gMSFont.pDefaultFont) {
#if ORBIAN_RELEASE_BUILD
    gMSFont.pDefaultFont = QFFont_LoadFont(gMSFont.m_pPath);
#else
    gMSFont.pDefaultFont = QFFont_LoadFont(DEFAULT_FONT_PATH);
#endif
  }
  if (!gMSFont.m_pLines) gMSFont.m_pLines = ClaimArray<msfont_line>(MAX_LINES, XQMEM_ZERO_FILL);
  // A larger count claims larger arrays (nothing is plotting at start-up), so
  // that MaxChars never exceeds what the arrays hold.
  if (MaxLength > s_Capacity || !gMSFont.pCharacters) {
    msfont_charpos* pChars = ClaimArray<msfont_charpos>(MaxLength, 0);
    msfont_vertex* pVertices = ClaimArray<msfont_vertex>(MaxLength * VERTICES_PER_QUAD, 0);
    uint8_t* pHidden = ClaimArray<uint8_t>(MaxLength, XQMEM_ZERO_FILL);
    // The three arrays are replaced together or not at all, because they are indexed by the same
    // characters. If one claim fails, the new blocks are released and the old arrays stay in use.
    if (pChars && pVertices && pHidden) {
      if (gMSFont.pCharacters) tXQMem::Release(gMSFont.pCharacters);
      if (gMSFont.m_pVertexArray) tXQMem::Release(gMSFont.m_pVertexArray);
      if (s_pQuadHidden) tXQMem::Release(s_pQuadHidden);
      gMSFont.pCharacters = pChars;
      gMSFont.m_pVertexArray = pVertices;
      s_pQuadHidden = pHidden;
      s_Capacity = MaxLength;
    } else {
      if (pChars) tXQMem::Release(pChars);
      if (pVertices) tXQMem::Release(pVertices);
      if (pHidden) tXQMem::Release(pHidden);
    }
  }
  // Limited to what the arrays really hold. If 500 characters were claimed and a call for 800
  // fails, MaxChars stays 500; a later call for 300 lowers it to 300 without shrinking the arrays.
  gMSFont.MaxChars = MaxLength < s_Capacity ? MaxLength : s_Capacity;
  MSFont_Initialise(MaxLength);
  MSFont_InstallPresenter();
}

void MSFont_Initialise(int32_t) {
  // Existing stages mean that the pipeline is built, so MSFont_PlotQuads can call this before each
  // draw at little cost.
  if (s_TEV_FontPlot.GetNumStages() > 0) return;
  tTEV& t = s_TEV_FontPlot;
  t.Reset();
  // The slot is left empty here. MSFont_PlotQuads puts the glyph page into it for each draw.
  const GXTexMapID Map = t.AddTexture(nullptr);
  const GXTexCoordID Coord = t.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  GXTevKAlphaSel BlurAlpha = GX_TEV_KASEL_K0_A;
  t.AddKonstant32(GXColor{0, 0, 0, BLUR_TABLE[0].m_Konstant}, &s_BlurKonstant, &BlurAlpha, false);
  for (int32_t i = 0; i < 4; ++i) {
    tTEV::tStage* pStage = t.AddStage();
    pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
    // Stage 0 subtracts the blur konstant; the other stages select the constant 1.0, which the two
    // gain stages need to add the previous alpha in full.
    pStage->SetTevKAlphaSel(i == 0 ? BlurAlpha : GX_TEV_KASEL_1);
    if (i == 0) {
      // Rasterised colour; alpha = texture alpha - konstant.
      pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
      pStage->SetTevAlphaIn(GX_CA_KONST, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
      pStage->SetTevAlphaOp(GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    } else if (i < 3) {
      // Previous alpha + 1.0 x previous alpha, scaled by the blur.
      pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
      pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_APREV, GX_CA_KONST, GX_CA_APREV);
      pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    } else {
      // Previous alpha x rasterised alpha.
      pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
      pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_APREV, GX_CA_RASA, GX_CA_ZERO);
      pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  }
  t.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
  t.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  s_AppliedBlur = -1.0f;
  MSFont_ApplyBlur(&t, 0.0f);
}

void MSFont_ApplyBlur(tTEV* pTev, float Blur) {
  // The gain is set on stages 1 and 2, so a pipeline with fewer than three stages is left alone.
  if (!pTev || pTev->GetNumStages() < 3) return;
  const tBlurRow* pRow = &BLUR_TABLE[0];
  for (const tBlurRow& r : BLUR_TABLE) {
    pRow = &r;
    // The bounds are exclusive: a blur of 0.1 takes the second row. The last bound is so large
    // that ordinary blurs always find a row.
    if (Blur < r.m_Below) break;
  }
  pTev->SetKonstant32(GXColor{0, 0, 0, pRow->m_Konstant}, s_BlurKonstant);
  pTev->GetStage(1)->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, pRow->m_Stage1, GX_TRUE, GX_TEVPREV);
  pTev->GetStage(2)->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, pRow->m_Stage2, GX_TRUE, GX_TEVPREV);
  // The set-up changed behind the pipeline's mirror.
  tTEV::SetDirty();
}

namespace {

// The font a glyph function draws with and its page bitmap, or null when the
// page is not in the font's block or has no size.
tWIIBitmap* PageOf(const msfont* pFont, int32_t Page, int32_t& rPW, int32_t& rPH) {
  // A page the block does not hold is skipped without a report: a text may
  // reach it once for every glyph.
  if (!pFont || !pFont->pAssetBlock || Page < 0 || Page >= pFont->pAssetBlock->GetNumIndicesInBlock()) return nullptr;
  tQFAsset* pAsset = pFont->pAssetBlock->GetAsset(Page);
  // The block can hold other kinds of asset, so the type is checked before the cast.
  if (!pAsset || pAsset->GetTypeID() != tQFBitmap::TypeID) return nullptr;
  tWIIBitmap* pBitmap = static_cast<tWIIBitmap*>(pAsset);
  rPW = pBitmap->GetWidth();
  rPH = pBitmap->GetHeight();
  return rPW > 0 && rPH > 0 ? pBitmap : nullptr;
}

msfont* FontOf(const qffontstyle* pFS) { return pFS->pFont ? pFS->pFont : gMSFont.pDefaultFont; }

// A glyph's bordered cell and texture rectangle on its page.
struct tCell {
  // The offset from the item's position and the size of the cell, in font units and including the
  // render border, then the texture corner and extent as fractions of the page.
  float h, g, w, ht, tu, tv, du, dv;
};

// Walks the characters of one page; Emit(cell, item, vertex) writes a quad.
template <class F>
int32_t BuildQuads(const msfont* pFont, msfont_charpos* pFirst, msfont_charpos* pEnd, int32_t Page, int32_t PW,
                   int32_t PH, F Emit) {
  const float b = static_cast<float>(pFont->GlyphRenderBorder);
  int32_t Quads = 0, Placed = 0;
  for (msfont_charpos* p = pFirst; p < pEnd; ++p) {
    if (!QFFont_IsGlyphOf(pFont, p->pChar)) continue;
    const msfontchar& c = *reinterpret_cast<const msfontchar*>(p->pChar);
    // The V coordinate runs on through the pages as if they were stacked. With pages 256 high, a V
    // of 300 lies on page 1, and with a border of 1 its texture row starts at (300 - 1 - 256) /
    // 256.
    if (QFFont_Trunc(c.TopLeftV / static_cast<float>(PH)) != Page) continue;
    ++Placed;
    // Glyphs beyond the vertex array are still counted, so that the assertion below can notice
    // them, but no quad is written.
    if (Quads >= gMSFont.MaxChars) continue;
    tCell Cell;
    Cell.h = c.HOffset - b;
    Cell.g = c.VOffset - b;
    Cell.w = c.Width + 2.0f * b;
    Cell.ht = c.Height + 2.0f * b;
    Cell.tu = (c.TopLeftU - b) / static_cast<float>(PW);
    Cell.tv = (c.TopLeftV - b - static_cast<float>(Page * PH)) / static_cast<float>(PH);
    Cell.du = Cell.w / static_cast<float>(PW);
    Cell.dv = Cell.ht / static_cast<float>(PH);
    Emit(Cell, *p, &gMSFont.m_pVertexArray[Quads * VERTICES_PER_QUAD]);
    ++Quads;
  }
  QFASSERTL(Placed <= gMSFont.MaxChars, ASSERT_LIFE, "Font plotting buffer overflow");
  return Quads;
}

void SetVertex(msfont_vertex& v, float X, float Y, uint32_t Colour, float U, float V) { v = msfont_vertex{X, Y, Colour, U, V}; }

// One page's quads of the characters, emitted by Emit, then drawn.
template <class F>
void PlotPage(qffontstyle* pFS, msfont_charpos* pFirst, msfont_charpos* pEnd, int32_t Page, F Emit) {
  const msfont* pFont = pFS ? FontOf(pFS) : nullptr;
  int32_t PW = 0, PH = 0;
  tWIIBitmap* pPage = PageOf(pFont, Page, PW, PH);
  if (!pPage || !gMSFont.m_pVertexArray) return;
  // Each call fills the vertex array from its start again, so the quads must be sent before the
  // next page or range is built.
  const int32_t Quads = BuildQuads(pFont, pFirst, pEnd, Page, PW, PH, Emit);
  MSFont_PlotCharacterQuads(pFS, pPage, Quads * VERTICES_PER_QUAD);
}

// Text turned a quarter: the line runs up the screen (Turn 1, counter-
// clockwise) or down it (Turn -1, clockwise); no scale and no italic.
void PlotTurned(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst, msfont_charpos* pEnd, int32_t Page,
                float Turn) {
  if (!pFS) return;
  // The line's start, from which Turn gives the direction. With the origin at (100, 50), no line
  // offset, an item at 10 and a vertical cell offset of 2, the corner is (102, 40)
  // counter-clockwise and (98, 60) clockwise.
  const float a = pFS->m_OriginY - Turn * XPos, cc = pFS->m_OriginX + Turn * YPos;
  const uint32_t Colour = pFS->FGColour;
  PlotPage(pFS, pFirst, pEnd, Page, [&](const tCell& c, const msfont_charpos& Item, msfont_vertex* v) {
    const float x = cc + Turn * c.g, y = a - Turn * (c.h + Item.Position);
    const float xh = x + Turn * c.ht, yw = y - Turn * c.w;
    SetVertex(v[0], x, y, Colour, c.tu, c.tv);
    SetVertex(v[1], x, yw, Colour, c.tu + c.du, c.tv);
    SetVertex(v[2], xh, y, Colour, c.tu, c.tv + c.dv);
    SetVertex(v[3], xh, yw, Colour, c.tu + c.du, c.tv + c.dv);
  });
}

}  // namespace

void QFFont_PlotCharacters(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst, msfont_charpos* pEnd,
                           int32_t CurrentTexture) {
  if (!pFS) return;
  const float TextX = XPos + pFS->m_OriginX, TextY = YPos + pFS->m_OriginY;
  const float xs = pFS->GetTotalXScale(), ys = pFS->GetTotalYScale();
  // The slant moves the top edge of a cell to the right of its bottom edge, and the cell is
  // widened by the same amount. With a scaled width of 20 and a skew of 3, the top runs from 3 to
  // 26 and the bottom from 0 to 23.
  const float Skew = pFS->m_Italic * xs;
  const uint32_t Colour = pFS->FGColour;
  PlotPage(pFS, pFirst, pEnd, CurrentTexture, [&](const tCell& c, const msfont_charpos& Item, msfont_vertex* v) {
    const float x = Item.Position + TextX + c.h * xs, y = TextY + c.g * ys;
    SetVertex(v[0], x + Skew, y, Colour, c.tu, c.tv);
    SetVertex(v[1], x + c.w * xs + 2.0f * Skew, y, Colour, c.tu + c.du, c.tv);
    SetVertex(v[2], x, y + c.ht * ys, Colour, c.tu, c.tv + c.dv);
    SetVertex(v[3], x + c.w * xs + Skew, y + c.ht * ys, Colour, c.tu + c.du, c.tv + c.dv);
  });
}

void QFFont_PlotCharactersCCW90(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                                msfont_charpos* pEnd, int32_t CurrentTexture) {
  PlotTurned(pFS, XPos, YPos, pFirst, pEnd, CurrentTexture, 1.0f);
}

void QFFont_PlotCharactersCW90(qffontstyle* pFS, float XPos, float YPos, msfont_charpos* pFirst,
                               msfont_charpos* pEnd, int32_t CurrentTexture) {
  PlotTurned(pFS, XPos, YPos, pFirst, pEnd, CurrentTexture, -1.0f);
}

void MSFont_PlotCharacterQuads(qffontstyle* pFS, tQFBitmap* pPage, int32_t NumVertices) {
  if (!pFS || NumVertices <= 0) return;
  msfont* pFont = FontOf(pFS);
  // The shadow goes first so that the text covers it. Both passes use the same vertices, and a
  // colour with zero alpha skips its pass.
  if (pFS->ShadowColour & 0xFF) {
    const uint32_t Shadow = pFS->ShadowColour;
    MSFont_PlotQuads(pFont, pPage, NumVertices, pFS->m_ShadowBlur, &Shadow, pFS->m_ShadowXOffset,
                     pFS->m_ShadowYOffset);
  }
  if (pFS->FGColour & 0xFF) MSFont_PlotQuads(pFont, pPage, NumVertices, pFS->m_TextBlur, nullptr, 0.0f, 0.0f);
}

void MSFont_PlotQuads(msfont* pFont, tQFBitmap* pPage, int32_t NumVertices, float Blur, const uint32_t* pColour,
                      float XOffset, float YOffset) {
  if (!gMSFont.m_pVertexArray || NumVertices <= 0) return;
  int32_t Quads = (NumVertices + 3) / VERTICES_PER_QUAD;
  if (Quads > s_Capacity) Quads = s_Capacity;
  MS2D_SetRenderMatrix(nullptr);
  // The shadow takes one colour from the register, the text its colours from the vertices. This
  // lets both passes share an array that holds only the text colour.
  tWIILightManager::Get()->DisableLights(pColour ? GX_SRC_REG : GX_SRC_VTX);
  MSScreen_SetCullMode(GX_CULL_NONE);
  tTEV* pTev = nullptr;
  // A font's custom material replaces the built-in pipeline, and the blur is then not applied.
  if (pFont && pFont->pCustomMaterial) pTev = pFont->pCustomMaterial->GetPass(0);
  if (!pTev) {
    MSFont_Initialise(0);
    pTev = &s_TEV_FontPlot;
    MSFont_ApplyBlur(pTev, Blur);
  }
  if (QF2D_Get3D() && QF2D_GetDepthTest())
    pTev->SetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
  else
    pTev->SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  if (pTev->GetNumTextures() > 0) pTev->SetTexture(0, static_cast<tWIIBitmap*>(pPage));
  pTev->Apply();
  const tQF2DCoord* pOrigin = QF2D_GetOrigin();
  // Positions are moved by half the difference between the screen and 640 x 480. A width of 608
  // shifts them 16 to the left.
  const float ox = XOffset + pOrigin->X - static_cast<float>((640 - __QFScreen.Width) / 2);
  const float oy = YOffset + pOrigin->Y - static_cast<float>((480 - __QFScreen.Height) / 2);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  // The vertex layout must match what the loop below sends. The colour is declared and sent only
  // in the text pass; a mismatch would make the graphics processor misread the stream.
  if (!pColour) GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  if (!pColour) GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  if (pColour) {
    const uint32_t c = *pColour;
    tTEV::SetChanMatColor(GX_COLOR0A0, GXColor{static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                                           static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  }
  // The flags belong to one pass and are worked out again for the next. Hidden quads keep their
  // positions, so the second pass finds them outside the zone again.
  if (s_pQuadHidden) std::memset(s_pQuadHidden, 0, static_cast<size_t>(Quads));
#if ORBIAN_RELEASE_BUILD
  if (QF2D_GetSoftwareClipZone()) MSFont_ClipVertexArray(Quads * VERTICES_PER_QUAD);
#endif
  int32_t Visible = 0;
  // Counted beforehand because GXBegin must be told the exact number of vertices that follow.
  for (int32_t q = 0; q < Quads; ++q) Visible += s_pQuadHidden && s_pQuadHidden[q] ? 0 : 1;
  if (Visible == 0) return;
  // The quads go top-left, top-right, bottom-right, bottom-left.
  static constexpr int32_t SEND_ORDER[VERTICES_PER_QUAD] = {0, 1, 3, 2};
  GXBegin(GX_QUADS, GX_VTXFMT0, static_cast<uint16_t>(Visible * VERTICES_PER_QUAD));
  for (int32_t q = 0; q < Quads; ++q) {
    if (s_pQuadHidden && s_pQuadHidden[q]) continue;
    for (int32_t k : SEND_ORDER) {
      const msfont_vertex& v = gMSFont.m_pVertexArray[q * VERTICES_PER_QUAD + k];
      GXPosition2f32(v.X + ox, v.Y + oy);
      if (!pColour) GXColor1u32(v.Colour);
      GXTexCoord2f32(v.U, v.V);
    }
  }
  GXEnd();
}

#if ORBIAN_RELEASE_BUILD
// Cuts the quads in place, moving texture coordinates along with positions so that the glyphs are
// cropped and not squeezed. Clipping a second time for the text pass leaves quads already inside
// the zone as they are.
void MSFont_ClipVertexArray(int32_t NumVertices) {
  const tQF2DBox* pZone = QF2D_GetSoftwareClipZone();
  if (!pZone || !gMSFont.m_pVertexArray) return;
  int32_t Quads = (NumVertices + 3) / VERTICES_PER_QUAD;
  if (Quads > s_Capacity) Quads = s_Capacity;
  // The part of [a0, a1] inside [lo, hi] from the low side / the high side.
  const auto Fraction = [](float a0, float a1, float Edge, bool bLow) {
    if (bLow ? a0 >= Edge : a1 <= Edge) return 1.0f;
    if (bLow ? a1 <= Edge : a0 >= Edge) return 0.0f;
    // The share of the extent that remains: a quad from 90 to 110 with the low edge at 100 keeps
    // 10 / 20 = 0.5. The earlier returns cover a quad wholly on one side.
    return bLow ? (a1 - Edge) / (a1 - a0) : (Edge - a0) / (a1 - a0);
  };
  for (int32_t q = 0; q < Quads; ++q) {
    msfont_vertex* v = &gMSFont.m_pVertexArray[q * VERTICES_PER_QUAD];
    // An italic quad leans, so its horizontal extent is taken from the outermost corners of both
    // edges.
    const float x0 = v[0].X < v[2].X ? v[0].X : v[2].X, x1 = v[1].X > v[3].X ? v[1].X : v[3].X;
    const float y0 = v[0].Y, y1 = v[2].Y;
    const float fl = Fraction(x0, x1, pZone->TopLeft.X, true), fr = Fraction(x0, x1, pZone->BotRight.X, false);
    const float ft = Fraction(y0, y1, pZone->TopLeft.Y, true), fb = Fraction(y0, y1, pZone->BotRight.Y, false);
    // Written as negated comparisons so that a fraction that is not a number also hides the quad.
    if (!(fl > 0.0f) || !(fr > 0.0f) || !(ft > 0.0f) || !(fb > 0.0f)) {
      for (int32_t k = 0; k < VERTICES_PER_QUAD; ++k) v[k].Colour = 0;
      if (s_pQuadHidden) s_pQuadHidden[q] = 1;
      continue;
    }
    const float w = x1 - x0, h = y1 - y0;
    // Texture extents are read before any corner moves, since the cuts below change the
    // coordinates they come from.
    const float du = v[1].U - v[0].U, dv = v[2].V - v[0].V;
    const auto Move = [&](int32_t a, int32_t b, float f, float& (*Pos)(msfont_vertex&), float& (*Tex)(msfont_vertex&),
                          float Extent, float TexExtent, float Sign) {
      if (f >= 1.0f) return;
      // For a quad from 90 to 110 with U from 0.2 to 0.4 and half of it kept, the left corners
      // move by 10 to 100 and their U by 0.1 to 0.3. Sign is -1 for the right and bottom edges,
      // which move back.
      Pos(v[a]) += Sign * (1.0f - f) * Extent;
      Pos(v[b]) += Sign * (1.0f - f) * Extent;
      Tex(v[a]) += Sign * (1.0f - f) * TexExtent;
      Tex(v[b]) += Sign * (1.0f - f) * TexExtent;
    };
    float& (*X)(msfont_vertex&) = [](msfont_vertex& r) -> float& { return r.X; };
    float& (*Y)(msfont_vertex&) = [](msfont_vertex& r) -> float& { return r.Y; };
    float& (*U)(msfont_vertex&) = [](msfont_vertex& r) -> float& { return r.U; };
    float& (*V)(msfont_vertex&) = [](msfont_vertex& r) -> float& { return r.V; };
    // Corners 0 and 2 form the left edge, 1 and 3 the right, 0 and 1 the top, 2 and 3 the bottom.
    // Both corners of an edge move equally, which keeps an italic slant.
    Move(0, 2, fl, X, U, w, du, 1.0f);
    Move(1, 3, fr, X, U, w, du, -1.0f);
    Move(0, 1, ft, Y, V, h, dv, 1.0f);
    Move(2, 3, fb, Y, V, h, dv, -1.0f);
  }
}
#endif
