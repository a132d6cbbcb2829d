// A bitmap drawing itself in 2D: plain and centred sprites, slices, scaled
// plots that keep guided borders at their texel size, and clipped sub-sets
// with blended corner colours.  Everything goes through the 2D layer's
// sprites and textured strips.
#include <cmath>

#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"

namespace {

// A plain cast, so the bitmap's plot types must keep the same values as the 2D layer's; changing
// one enumeration alone would draw with the wrong mode.
tQF2DPlotType As2D(tQFBitmap::tPlotType PlotType) { return static_cast<tQF2DPlotType>(PlotType); }

// One 8-bit channel of a blend, truncated; NaN counts as 0.
uint32_t ToChannel(float Value) {
  if (!(Value > 0.0f)) return 0;
  // The cap comes before the conversion, because turning a float beyond the integer's range into
  // an integer is undefined.
  if (Value >= 255.0f) return 255;
  return static_cast<uint32_t>(Value);
}

// The corner colours blended bilinearly at (dx, dy) inside a w × h box.
uint32_t BlendCorners(const uint32_t Corners[4], float dx, float dy, float w, float h) {
  // Corners run top left, top right, bottom left, bottom right. The weights add up to w * h, so
  // dividing by the area normalises them, and the caller must not pass an empty box. In a 10 x 10
  // box at (5, 0) they are 50, 50, 0, 0: channels of 255 and 0 on top give 12750 / 100, truncated
  // to 127.
  const float Weights[4] = {(w - dx) * (h - dy), dx * (h - dy), (w - dx) * dy, dx * dy};
  const float Area = w * h;
  uint32_t Result = 0;
  for (int32_t Shift = 0; Shift < 32; Shift += 8) {
    float Sum = 0.0f;
    for (int32_t i = 0; i < 4; ++i) Sum += Weights[i] * static_cast<float>((Corners[i] >> Shift) & 0xFF);
    Result |= ToChannel(Sum / Area) << Shift;
  }
  return Result;
}

// Lines of a scaled plot along one axis: the screen positions and texture
// coordinates, two to four of them.
struct tLines {
  // The first m_Count entries of both arrays are in use, and entry i of one belongs to entry i of
  // the other.
  float m_Pos[4];
  float m_Tex[4];
  int32_t m_Count;
};

// The split of one axis by its guide texels (Near, Far) of a texture Size
// texels long, as the first case that holds.
void SplitAxis(tLines& r, float Pos0, float Pos1, float Tex0, float Tex1, float Near, float Far, float Size) {
  const float tNear = Near / Size;
  const float tFar = Far / Size;
  // Without a guide inside the range, the axis keeps just its two ends. A flipped range that does
  // not reach past both guides also stays this way.
  r = tLines{{Pos0, Pos1}, {Tex0, Tex1}, 2};
  // Tested first, since a range past both guides would also satisfy the third case and lose its
  // far line. With guides 8 and 56 of 64 texels, positions 100 to 300 and coordinates 0 to 1, the
  // lines fall at 100, 108, 292 and 300. A border that is partly cropped shrinks in proportion:
  // starting at 0.0625 instead of 0 puts the second line at 104.
  if (Tex0 < tNear && Tex1 > tFar) {
    r = tLines{{Pos0, Pos0 + Near * (tNear - Tex0) / tNear, Pos1 - (Size - Far) * (Tex1 - tFar) / (1.0f - tFar), Pos1},
               {Tex0, tNear, tFar, Tex1},
               4};
  } else if (Tex1 < tNear && Tex0 > tFar) {  // the picture flipped
    // Coordinates run downwards here, so the far border comes first on screen and the guides swap
    // places. With the same numbers and coordinates 1 to 0, the lines are again 100, 108, 292 and
    // 300.
    r = tLines{{Pos0, Pos0 + Size * (1.0f - tFar), Pos1 - Size * tNear, Pos1}, {Tex0, tFar, tNear, Tex1}, 4};
  } else if (Tex0 < tNear && Tex1 > tNear) {
    r = tLines{{Pos0, Pos0 + Near * (tNear - Tex0) / tNear, Pos1}, {Tex0, tNear, Tex1}, 3};
  } else if (Tex0 < tFar && Tex1 > tFar) {
    // The start lies at or beyond the near guide here, or the first case would have held, so the
    // far border alone is split off.
    r = tLines{{Pos0, Pos1 - (Size - Far) * (Tex1 - tFar) / (1.0f - tFar), Pos1}, {Tex0, tFar, Tex1}, 3};
  }
}

}  // namespace

// pCoords must hold four points in strip order, zigzagging between two opposite edges, not going
// round the outline.
void QF2D_PlotTexturedQuad(tQFBitmap* pBitmap, const tQF2DCoordColUV* pCoords, tQFBitmap::tPlotType PlotType) {
  QF2D_PlotTexturedStrip(pBitmap, pCoords, 4, As2D(PlotType));
}

// (X, Y) is where the bitmap's origin lands, so the origin is taken off to find the top left
// corner.
void tQFBitmap::Plot(float X, float Y, tPlotType PlotType, uint32_t Colour) {
  QFASSERT(IsValid(), "Attempting to plot an invalid bitmap");
  const float PX = X - m_OriginX;
  const float PY = Y - m_OriginY;
  // Without a grid the slices stand in for the bitmap, which is not drawn itself. A slice whose
  // origin is -64 lands 64 units to the right of PX.
  if ((m_ExtraInfo & EXTRA_SLICES) && !(m_ExtraInfo & (EXTRA_GRID_TABLE | EXTRA_GRID))) {
    // A slice's origin is minus its offset inside the whole picture.
    for (int32_t i = 0; i < GetNumSlices(); ++i)
      if (tQFBitmap* pSlice = GetSlice(i))
        QF2D_SpritePlot(pSlice, PX - pSlice->m_OriginX, PY - pSlice->m_OriginY, As2D(PlotType), Colour);
    return;
  }
  QF2D_SpritePlot(this, PX, PY, As2D(PlotType), Colour);
}

// Centres the sprite on (320, 240), the middle of a 640 x 480 screen: a width of 512 gives X = 64.
// Plot still subtracts the origin, so a bitmap with a non-zero origin is shifted by it.
void tQFBitmap::PlotAsBG(tPlotType PlotType, uint32_t Colour) {
  Plot(static_cast<float>(320 - m_SpriteWidth / 2), static_cast<float>(240 - m_SpriteHeight / 2), PlotType, Colour);
}

void tQFBitmap::PlotScaled(const tQF2DBox& rBox, tPlotType PlotType, uint32_t Colour, float TexelSize) {
  const float L = rBox.TopLeft.X, T = rBox.TopLeft.Y, R = rBox.BotRight.X, B = rBox.BotRight.Y;
  const float W = m_Width, H = m_Height;
  if (m_ExtraInfo == 0 || (m_ExtraInfo & EXTRA_GUIDELINES)) {
    // Texture coordinates divide by the texture's size: a bitmap without one
    // has nothing to draw.
    if (m_Width <= 0 || m_Height <= 0) return;
  }
  // The sprite may fill just part of its texture: 100 texels of a 128-texel width end at U =
  // 0.78125.
  const float UMax = m_SpriteWidth / W;
  const float VMax = m_SpriteHeight / H;
  const tQF2DPlotType Type = As2D(PlotType);
  if (m_ExtraInfo == 0) {
    const tQF2DCoordColUV Strip[4] = {
        {L, T, Colour, 0.0f, 0.0f}, {R, T, Colour, UMax, 0.0f}, {L, B, Colour, 0.0f, VMax}, {R, B, Colour, UMax, VMax}};
    QF2D_PlotTexturedStrip(this, Strip, 4, Type);
    return;
  }
  // Guidelines are looked at before slices, so a bitmap with both is drawn by its guidelines.
  if (m_ExtraInfo & EXTRA_GUIDELINES) {
    const int32_t Count = GetNumGuidelines();
    // The first guideline's direction decides for the pair. The top and bottom bands keep
    // TexelSize units per texel and the middle takes up the rest: with a sprite 64 high, guides 8
    // and 56, TexelSize 1 and a box from 0 to 100, the rows fall at 0, 8, 92 and 100.
    if (Count == 2 && GetGuideline(0)->m_Horizontal) {
      const float g0 = GetGuideline(0)->m_Position, g1 = GetGuideline(1)->m_Position;
      const float Y[4] = {T, T + TexelSize * g0, B - TexelSize * (m_SpriteHeight - g1), B};
      const float V[4] = {0.0f, g0 / H, g1 / H, VMax};
      tQF2DCoordColUV Strip[8];
      // Left and right points alternate down four rows, so eight points make three stacked bands
      // in one strip.
      for (int32_t i = 0; i < 4; ++i) {
        Strip[2 * i] = {L, Y[i], Colour, 0.0f, V[i]};
        Strip[2 * i + 1] = {R, Y[i], Colour, UMax, V[i]};
      }
      QF2D_PlotTexturedStrip(this, Strip, 8, Type);
    } else if (Count == 2) {
      // The same split turned on its side: the left and right columns keep their width, and points
      // alternate between top and bottom.
      const float g0 = GetGuideline(0)->m_Position, g1 = GetGuideline(1)->m_Position;
      const float X[4] = {L, L + TexelSize * g0, R - TexelSize * (m_SpriteWidth - g1), R};
      const float U[4] = {0.0f, g0 / W, g1 / W, UMax};
      tQF2DCoordColUV Strip[8];
      for (int32_t i = 0; i < 4; ++i) {
        Strip[2 * i] = {X[i], T, Colour, U[i], 0.0f};
        Strip[2 * i + 1] = {X[i], B, Colour, U[i], VMax};
      }
      QF2D_PlotTexturedStrip(this, Strip, 8, Type);
    } else if (Count == 4) {
      // With four guidelines the order carries the meaning: the first two split the columns and
      // the last two the rows. Their direction flags are not read here.
      const float g[4] = {static_cast<float>(GetGuideline(0)->m_Position),
                          static_cast<float>(GetGuideline(1)->m_Position),
                          static_cast<float>(GetGuideline(2)->m_Position),
                          static_cast<float>(GetGuideline(3)->m_Position)};
      const float X[4] = {L, L + TexelSize * g[0], R - TexelSize * (m_SpriteWidth - g[1]), R};
      const float Y[4] = {T, T + TexelSize * g[2], B - TexelSize * (m_SpriteHeight - g[3]), B};
      const float U[4] = {0.0f, g[0] / W, g[1] / W, UMax};
      const float V[4] = {0.0f, g[2] / H, g[3] / H, VMax};
      // One strip: the left column down, the middle column up, the right
      // column down; each column starts on the last point of the one before,
      // so the joins are degenerate triangles.
      static constexpr int32_t STRIP_COUNT = 24;
      tQF2DCoordColUV Strip[STRIP_COUNT];
      int32_t n = 0;
      auto Put = [&](int32_t Column, int32_t Row) { Strip[n++] = {X[Column], Y[Row], Colour, U[Column], V[Row]}; };
      for (int32_t Row = 0; Row < 4; ++Row) {
        Put(0, Row);
        Put(1, Row);
      }
      // Going up makes the first point here equal the last one of the left column. Starting again
      // at row 0 would turn the join into a visible triangle across the picture.
      for (int32_t Row = 3; Row >= 0; --Row) {
        Put(1, Row);
        Put(2, Row);
      }
      for (int32_t Row = 0; Row < 4; ++Row) {
        Put(2, Row);
        Put(3, Row);
      }
      QF2D_PlotTexturedStrip(this, Strip, STRIP_COUNT, Type);
    } else {
      // Other guideline counts have no split defined, so the whole sprite is stretched over the
      // box.
      QF2D_SpriteScale(this, &rBox, Type, Colour);
    }
    return;
  }
  if (m_ExtraInfo & EXTRA_SLICES) {
    // A gridded bitmap is plotted as one sprite at the box's top left corner; the box's size plays
    // no part.
    if (m_ExtraInfo & (EXTRA_GRID_TABLE | EXTRA_GRID)) {
      QF2D_SpritePlot(this, L, T, Type, Colour);
      return;
    }
    // The slices' offsets scale with the whole picture's sprite.
    if (m_SpriteWidth <= 0 || m_SpriteHeight <= 0) return;
    // A sprite 200 wide in a box 100 wide gives sx = 0.5, so a slice with origin -64 and width 32
    // covers L + 32 to L + 48.
    const float sx = (R - L) / m_SpriteWidth;
    const float sy = (B - T) / m_SpriteHeight;
    for (int32_t i = 0; i < GetNumSlices(); ++i) {
      tQFBitmap* pSlice = GetSlice(i);
      if (!pSlice) continue;
      tQF2DBox Box;
      Box.Set(L - pSlice->m_OriginX * sx, T - pSlice->m_OriginY * sy,
              L - (pSlice->m_OriginX - pSlice->m_SpriteWidth) * sx, T - (pSlice->m_OriginY - pSlice->m_SpriteHeight) * sy);
      QF2D_SpriteScale(pSlice, &Box, Type, Colour);
    }
  }
}

void tQFBitmap::PlotScaled(const tQF2DBoxColUV* pBox, tPlotType PlotType) {
  QFASSERT(IsValid(), "Attempting to plot an invalid bitmap");
  if (!pBox || m_Width <= 0 || m_Height <= 0) return;
  const float W = m_Width, H = m_Height;
  // These defaults span the whole texture, and a pair is read only when its flag, bRows or
  // bColumns, is set.
  float gL = 0.0f, gR = W, gT = 0.0f, gB = H;
  bool bRows = false, bColumns = false;
  if (m_ExtraInfo & EXTRA_GUIDELINES) {
    const int32_t Count = GetNumGuidelines();
    if (Count == 2 && GetGuideline(0)->m_Horizontal) {
      gT = GetGuideline(0)->m_Position;
      gB = GetGuideline(1)->m_Position;
      bRows = true;
    } else if (Count == 2) {
      gL = GetGuideline(0)->m_Position;
      gR = GetGuideline(1)->m_Position;
      bColumns = true;
    } else if (Count == 4) {
      gL = GetGuideline(0)->m_Position;
      gR = GetGuideline(1)->m_Position;
      gT = GetGuideline(2)->m_Position;
      gB = GetGuideline(3)->m_Position;
      bRows = bColumns = true;
    }
  }
  const tQF2DCoordColUV& rTop = pBox->TopLeft;
  const tQF2DCoordColUV& rBottom = pBox->BotRight;
  tLines Rows{{rTop.Y, rBottom.Y}, {rTop.V, rBottom.V}, 2};
  tLines Columns{{rTop.X, rBottom.X}, {rTop.U, rBottom.U}, 2};
  if (bRows) SplitAxis(Rows, rTop.Y, rBottom.Y, rTop.V, rBottom.V, gT, gB, H);
  if (bColumns) SplitAxis(Columns, rTop.X, rBottom.X, rTop.U, rBottom.U, gL, gR, W);

  const float w = rBottom.X - rTop.X;
  const float h = rBottom.Y - rTop.Y;
  // BlendCorners divides by this area, and the negated test also turns away NaN. A box with one
  // pair of edges swapped has a negative area and is not drawn; to flip the picture, swap the
  // texture coordinates instead.
  if (!(w * h > 0.0f)) return;
  // Colours are blended from the point's place in the whole box, so a gradient runs on across the
  // guide lines.
  auto Vertex = [&](float X, float Y, float U, float V) {
    return tQF2DCoordColUV{X, Y, BlendCorners(pBox->m_Colour, X - rTop.X, Y - rTop.Y, w, h), U, V};
  };
  const tQF2DPlotType Type = As2D(PlotType);
  // Enough for the longest strip, four lines with two points on each.
  tQF2DCoordColUV Strip[8];
  // Strips run across the axis with more lines, which keeps their number down: four columns and
  // two rows need one strip of eight points, while four of both need three.
  if (Columns.m_Count > Rows.m_Count) {
    for (int32_t Band = 0; Band + 1 < Rows.m_Count; ++Band) {
      int32_t n = 0;
      for (int32_t i = 0; i < Columns.m_Count; ++i) {
        Strip[n++] = Vertex(Columns.m_Pos[i], Rows.m_Pos[Band], Columns.m_Tex[i], Rows.m_Tex[Band]);
        Strip[n++] = Vertex(Columns.m_Pos[i], Rows.m_Pos[Band + 1], Columns.m_Tex[i], Rows.m_Tex[Band + 1]);
      }
      QF2D_PlotTexturedStrip(this, Strip, n, Type);
    }
  } else {
    const float UScale = m_SpriteWidth / W;
    const float VScale = m_SpriteHeight / H;
    for (int32_t Band = 0; Band + 1 < Columns.m_Count; ++Band) {
      int32_t n = 0;
      for (int32_t j = 0; j < Rows.m_Count; ++j) {
        Strip[n++] = Vertex(Columns.m_Pos[Band], Rows.m_Pos[j], Columns.m_Tex[Band] * UScale, Rows.m_Tex[j] * VScale);
        Strip[n++] =
            Vertex(Columns.m_Pos[Band + 1], Rows.m_Pos[j], Columns.m_Tex[Band + 1] * UScale, Rows.m_Tex[j] * VScale);
      }
      QF2D_PlotTexturedStrip(this, Strip, n, Type);
    }
  }
}

// The flag lives for one call and is shared by the whole recursion, so slices nested too deep are
// reported once, not for every branch that reaches the limit.
void tQFBitmap::PlotSubSet(const tSubSet* pSubSet, const tQF2DBox* pBox, tPlotType PlotType) {
  bool bReported = false;
  PlotSubSetDepth(pSubSet, pBox, PlotType, 0, bReported);
}

void tQFBitmap::PlotSubSetDepth(const tSubSet* pSubSet, const tQF2DBox* pBox, tPlotType PlotType, int32_t Depth,
                                bool& rReported) {
  QFASSERT(IsValid(), "Attempting to plot an invalid bitmap");
  if (!pSubSet || !pBox) return;
  // Slices are found by the names in the files, so two bitmaps may list
  // each other: the recursion stops at a fixed depth.
  if (Depth > MAX_SLICE_DEPTH) {
    if (!rReported) QFFAILF("Bitmap '%s' nests its slices deeper than %d; they are not drawn", GetName(), MAX_SLICE_DEPTH);
    rReported = true;
    return;
  }
  // Works on a copy, since the caller's sub-set is also handed to sibling slices. Adding the
  // origin turns coordinates relative to it into texels of this bitmap: left texel 70 becomes 6 in
  // a slice whose origin is -64.
  tSubSet s = *pSubSet;
  s.m_LeftTexel += m_OriginX;
  s.m_RightTexel += m_OriginX;
  s.m_TopTexel += m_OriginY;
  s.m_BottomTexel += m_OriginY;
  // Size and scale come from the sub-set before any clipping. They must stay so, because the
  // clipped corners below are placed with the same scale.
  const float SubWidth = pSubSet->m_RightTexel - pSubSet->m_LeftTexel;
  const float SubHeight = pSubSet->m_BottomTexel - pSubSet->m_TopTexel;
  const float sx = (pBox->BotRight.X - pBox->TopLeft.X) / SubWidth;
  const float sy = (pBox->BotRight.Y - pBox->TopLeft.Y) / SubHeight;
  float x0 = pBox->TopLeft.X;
  float y0 = pBox->TopLeft.Y;

  // Slices get the whole box and the unclipped sub-set, moved by this bitmap's origin. That gives
  // them one common scale, and each clips out its own part, so the pieces line up.
  if (m_ExtraInfo & EXTRA_SLICES) {
    for (int32_t i = 0; i < GetNumSlices(); ++i)
      if (tQFBitmap* pSlice = GetSlice(i)) pSlice->PlotSubSetDepth(&s, pBox, PlotType, Depth + 1, rReported);
    return;
  }
  // A sub-set without width or height has no scale (and nothing to show).
  if (!(SubWidth != 0.0f) || !(SubHeight != 0.0f) || !std::isfinite(sx) || !std::isfinite(sy)) return;
  const float SW = m_SpriteWidth, SH = m_SpriteHeight;
  // Nothing to draw when the sub-set misses the sprite. Written as a negated test so that a NaN
  // edge is refused too.
  if (!(s.m_LeftTexel < SW && s.m_RightTexel >= 0.0f && s.m_TopTexel < SH && s.m_BottomTexel >= 0.0f)) return;
  if (m_Width <= 0 || m_Height <= 0) return;

  // Cuts off what lies left of the sprite. For texels -10 to 30 at sx = 2, t is 0.25: x0 moves
  // right by 20 and the left colours move a quarter of the way to the right ones. The edge is
  // zeroed last, as t and x0 need its old value.
  if (s.m_LeftTexel < 0.0f) {
    const float t = -s.m_LeftTexel / (s.m_RightTexel - s.m_LeftTexel);
    x0 -= s.m_LeftTexel * sx;
    s.m_LeftTexel = 0.0f;
    s.m_TopLeftCombiner = ClipColour(s.m_TopLeftCombiner, s.m_TopRightCombiner, t);
    s.m_BottomLeftCombiner = ClipColour(s.m_BottomLeftCombiner, s.m_BottomRightCombiner, t);
  }
  if (s.m_RightTexel > SW) {
    // Measured from the left edge as already clipped, to match the left colours, which were moved
    // along with it. The ratio must be taken before the right edge is overwritten.
    const float t = (SW - s.m_LeftTexel) / (s.m_RightTexel - s.m_LeftTexel);
    s.m_RightTexel = SW;
    s.m_TopRightCombiner = ClipColour(s.m_TopLeftCombiner, s.m_TopRightCombiner, t);
    s.m_BottomRightCombiner = ClipColour(s.m_BottomLeftCombiner, s.m_BottomRightCombiner, t);
  }
  // The vertical cuts blend the corners left by the horizontal ones, so a corner cut on both axes
  // gets both blends.
  if (s.m_TopTexel < 0.0f) {
    const float t = -s.m_TopTexel / (s.m_BottomTexel - s.m_TopTexel);
    y0 -= s.m_TopTexel * sy;
    s.m_TopTexel = 0.0f;
    s.m_TopLeftCombiner = ClipColour(s.m_TopLeftCombiner, s.m_BottomLeftCombiner, t);
    s.m_TopRightCombiner = ClipColour(s.m_TopRightCombiner, s.m_BottomRightCombiner, t);
  }
  if (s.m_BottomTexel > SH) {
    const float t = (SH - s.m_TopTexel) / (s.m_BottomTexel - s.m_TopTexel);
    s.m_BottomTexel = SH;
    s.m_BottomLeftCombiner = ClipColour(s.m_TopLeftCombiner, s.m_BottomLeftCombiner, t);
    s.m_BottomRightCombiner = ClipColour(s.m_TopRightCombiner, s.m_BottomRightCombiner, t);
  }
  const float W = m_Width, H = m_Height;
  // Coordinates divide by the texture's size, not the sprite's, although the clipping above was
  // against the sprite.
  const float uL = s.m_LeftTexel / W, uR = s.m_RightTexel / W;
  const float vT = s.m_TopTexel / H, vB = s.m_BottomTexel / H;
  // The far edges follow from the clipped texels, so right and bottom cuts need no move of their
  // own. If the box above starts at 100 and the sprite is 20 wide, x0 is 120 and x1 is 120 + 20 *
  // 2 = 160.
  const float x1 = x0 + (s.m_RightTexel - s.m_LeftTexel) * sx;
  const float y1 = y0 + (s.m_BottomTexel - s.m_TopTexel) * sy;
  // Strip order: down the left edge, then down the right.
  const tQF2DCoordColUV Quad[4] = {
      {x0, y0, s.m_TopLeftCombiner, uL, vT},
      {x0, y1, s.m_BottomLeftCombiner, uL, vB},
      {x1, y0, s.m_TopRightCombiner, uR, vT},
      {x1, y1, s.m_BottomRightCombiner, uR, vB},
  };
  QF2D_PlotTexturedQuad(this, Quad, PlotType);
}
