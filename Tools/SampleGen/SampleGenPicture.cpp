// Pictures: a background and shapes, sampled on a 4 x 4 grid a pixel (or at
// the pixel centre) and blended over one another by their alpha.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "SampleGen.h"
#include "SampleGenParse.h"

namespace {

using samplegen::LineError;
using samplegen::ReadColour;
using samplegen::ReadNumber;
using samplegen::tLine;

constexpr int32_t GRID = 4;  // samples a side of a pixel when antialiased

// Channels stay in floating point, with colour not multiplied by alpha, through sampling and
// blending; rounding happens once, in Channel.
struct tColour {
  double m_R = 0, m_G = 0, m_B = 0, m_A = 0;  // 0 to 255
};

// Red is the top byte and alpha the lowest: 0xFF800040 gives 255, 128, 0, 64.
tColour Unpack(uint32_t Colour) {
  return {static_cast<double>(Colour >> 24 & 0xFF), static_cast<double>(Colour >> 16 & 0xFF),
          static_cast<double>(Colour >> 8 & 0xFF), static_cast<double>(Colour & 0xFF)};
}

// Alpha is interpolated like the colours. t is not limited here, so callers must keep it within 0
// to 1.
tColour Mix(const tColour& From, const tColour& To, double t) {
  return {From.m_R + (To.m_R - From.m_R) * t, From.m_G + (To.m_G - From.m_G) * t,
          From.m_B + (To.m_B - From.m_B) * t, From.m_A + (To.m_A - From.m_A) * t};
}

// Whether (X, Y) lies inside the rectangle with corners rounded by Radius.
bool InRoundRect(double X, double Y, double Left, double Top, double Width, double Height, double Radius) {
  // An outline at least half as wide as its rectangle leaves an inner size of 0 or less; nothing
  // is then inside the hole, and the outline fills the whole shape.
  if (Width <= 0 || Height <= 0) return false;
  if (X < Left || X >= Left + Width || Y < Top || Y >= Top + Height) return false;
  // A radius over half the shorter side is cut to that half: 8 on a 20 x 10 rectangle becomes 5.
  // Without this the bounds given to std::clamp below would cross, which it does not allow.
  Radius = std::min(Radius, std::min(Width, Height) / 2);
  if (Radius <= 0) return true;
  // The nearest point of the rectangle left after taking Radius off each side; only near a corner
  // do both differences count. With 20 x 10 at (0, 0) and radius 5, (1, 1) is measured from (5,
  // 5): 16 + 16 is not below 25, so it is outside, while (2, 2) gives 18 and is inside.
  const double NearX = std::clamp(X, Left + Radius, Left + Width - Radius);
  const double NearY = std::clamp(Y, Top + Radius, Top + Height - Radius);
  const double dx = X - NearX, dy = Y - NearY;
  return dx * dx + dy * dy < Radius * Radius;
}

// Whether the sample point lies in the shape, and the shape's colour there.
bool Sample(const SampleGen_Shape& Shape, double X, double Y, tColour& rColour) {
  const double dx = X - Shape.m_X, dy = Y - Shape.m_Y;
  const double Distance = std::sqrt(dx * dx + dy * dy);
  // Set before the hit test, so rColour is written even when the result is false; Glow and
  // GradRect replace it on a hit.
  rColour = Unpack(Shape.m_Colour);
  switch (Shape.m_Kind) {
    case SampleGen_Shape::tKind::Rect:
      // The left and top edges belong to the rectangle, the right and bottom ones do not, so two
      // rectangles that share an edge never both claim a sample on it.
      return X >= Shape.m_X && X < Shape.m_X + Shape.m_W && Y >= Shape.m_Y && Y < Shape.m_Y + Shape.m_H;
    case SampleGen_Shape::tKind::RoundRect: {
      if (!InRoundRect(X, Y, Shape.m_X, Shape.m_Y, Shape.m_W, Shape.m_H, Shape.m_Radius)) return false;
      if (Shape.m_Width <= 0) return true;
      const double w = Shape.m_Width;
      // The outline is what lies in the outer shape but not in one shrunk by w on each side. The
      // inner radius shrinks by w as well, which keeps the width even round the corners: 20 x 20
      // with radius 6 and width 2 has a 16 x 16 hole with radius 4.
      return !InRoundRect(X, Y, Shape.m_X + w, Shape.m_Y + w, Shape.m_W - 2 * w, Shape.m_H - 2 * w,
                          std::max(0.0, Shape.m_Radius - w));
    }
    case SampleGen_Shape::tKind::Disc:
      return Distance < Shape.m_Radius;
    case SampleGen_Shape::tKind::Ring:
      return Distance >= Shape.m_Inner && Distance < Shape.m_Radius;
    case SampleGen_Shape::tKind::Glow:
      // Passing this test also means the radius is above 0, so the division below is sound.
      if (Distance >= Shape.m_Radius) return false;
      rColour = Mix(Unpack(Shape.m_Colour), Unpack(Shape.m_Edge), Distance / Shape.m_Radius);
      return true;
    case SampleGen_Shape::tKind::GradRect: {
      if (X < Shape.m_X || X >= Shape.m_X + Shape.m_W || Y < Shape.m_Y || Y >= Shape.m_Y + Shape.m_H) return false;
      // From the first pixel centre inside to the last: the end rows (or
      // columns) get the end colours exactly.
      const double Along = Shape.m_bVertical ? Y - Shape.m_Y : X - Shape.m_X;
      // Pixel centres run from 0.5 to size - 0.5, a distance of size - 1. For a height of 5,
      // centres 0.5, 2.5 and 4.5 give t = 0, 0.5 and 1.
      const double Span = (Shape.m_bVertical ? Shape.m_H : Shape.m_W) - 1;
      // The clamp holds samples before the first centre or past the last at the end colours; a
      // size of 1 or less has no span and takes the first colour.
      const double t = Span > 0 ? std::clamp((Along - 0.5) / Span, 0.0, 1.0) : 0.0;
      rColour = Mix(Unpack(Shape.m_Colour), Unpack(Shape.m_Edge), t);
      return true;
    }
  }
  return false;
}

// Source over destination, straight alpha; Coverage scales the source's alpha.
void Blend(tColour& rDest, const tColour& Source, double Coverage) {
  const double a = Source.m_A / 255 * Coverage;
  // Nothing of the source shows: the pixel keeps its colour, even where it
  // is itself transparent.
  if (a <= 0) return;
  // The share of the old colour that still shows. An opaque source at coverage 0.5 over an opaque
  // pixel gives a = 0.5 and Under = 0.5, an even mix; over a transparent pixel Under is 0, and
  // dividing by Out keeps the source's colour undarkened, at alpha 127.5.
  const double Under = rDest.m_A / 255 * (1 - a);
  const double Out = a + Under;
  if (Out <= 0) {
    rDest = tColour{};
    return;
  }
  rDest.m_R = (Source.m_R * a + rDest.m_R * Under) / Out;
  rDest.m_G = (Source.m_G * a + rDest.m_G * Under) / Out;
  rDest.m_B = (Source.m_B * a + rDest.m_B * Under) / Out;
  rDest.m_A = Out * 255;
}

// Halves round up (127.5 becomes 128), and the clamp keeps the value in a byte's range before the
// cast.
uint8_t Channel(double Value) { return static_cast<uint8_t>(std::clamp(std::floor(Value + 0.5), 0.0, 255.0)); }

// Reads the numbers of words [First, First + Count) of the line.
bool Numbers(const tLine& Line, size_t First, size_t Count, double* pOut) {
  // The words are indexed unchecked, so callers test the word count first. Numbers before a bad
  // one have already been stored.
  for (size_t i = 0; i < Count; ++i) {
    if (!ReadNumber(Line.m_Words[First + i], pOut[i])) return false;
  }
  return true;
}

}  // namespace

// Resets the picture, then applies the lines in order, the size line included. After a false
// result rPicture may be partly filled and should not be drawn.
bool SampleGen_ParsePicture(const std::string& Text, SampleGen_Picture& rPicture, std::string& rError) {
  rPicture = SampleGen_Picture{};
  std::vector<tLine> Lines;
  if (!samplegen::StartsWith(Text, "size", "a picture starts with \"size W H\"", Lines, rError)) return false;
  for (const tLine& Line : Lines) {
    const std::string& Command = Line.m_Words[0];
    const size_t Args = Line.m_Words.size() - 1;
    auto Fail = [&](const std::string& Message) {
      rError = LineError(Line, Message);
      return false;
    };
    double n[6] = {};
    if (Command == "size") {
      if (&Line != &Lines[0]) return Fail("\"size\" given twice");
      if (Args != 2 || !Numbers(Line, 1, 2, n)) return Fail("expected \"size W H\"");
      // Checked before the casts to int32_t; "size 64.5 32" is refused. The limit also bounds the
      // drawing buffer to 4096 * 4096 * 4 = 67,108,864 bytes.
      if (n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]) || n[0] < 1 || n[1] < 1 ||
          n[0] > SAMPLEGEN_MAX_SIZE || n[1] > SAMPLEGEN_MAX_SIZE) {
        return Fail("a picture is 1 to 4096 whole pixels a side");
      }
      rPicture.m_Width = static_cast<int32_t>(n[0]);
      rPicture.m_Height = static_cast<int32_t>(n[1]);
    } else if (Command == "antialias") {
      if (Args != 1 || (Line.m_Words[1] != "on" && Line.m_Words[1] != "off")) return Fail("expected \"antialias on|off\"");
      rPicture.m_bAntialias = Line.m_Words[1] == "on";
    } else if (Command == "fill") {
      // fill and gradient set the same background, so the last of them wins, and it lies under the
      // shapes even when its line comes after theirs.
      if (Args != 1 || !ReadColour(Line.m_Words[1], rPicture.m_From)) return Fail("expected \"fill 0xRRGGBBAA\"");
      rPicture.m_bGradient = false;
    } else if (Command == "gradient") {
      if (Args != 3 || (Line.m_Words[1] != "vertical" && Line.m_Words[1] != "horizontal") ||
          !ReadColour(Line.m_Words[2], rPicture.m_From) || !ReadColour(Line.m_Words[3], rPicture.m_To)) {
        return Fail("expected \"gradient vertical|horizontal 0xRRGGBBAA 0xRRGGBBAA\"");
      }
      rPicture.m_bGradient = true;
      rPicture.m_bVertical = Line.m_Words[1] == "vertical";
    } else if (Command == "rect" || Command == "roundrect" || Command == "disc" || Command == "ring" ||
               Command == "glow" || Command == "gradrect") {
      SampleGen_Shape Shape;
      bool bGood = false;
      if (Command == "rect") {
        Shape.m_Kind = SampleGen_Shape::tKind::Rect;
        bGood = Args == 5 && Numbers(Line, 1, 4, n) && ReadColour(Line.m_Words[5], Shape.m_Colour);
        if (!bGood) return Fail("expected \"rect X Y W H 0xRRGGBBAA\"");
      } else if (Command == "gradrect") {
        Shape.m_Kind = SampleGen_Shape::tKind::GradRect;
        bGood = Args == 7 && Numbers(Line, 1, 4, n) &&
                (Line.m_Words[5] == "vertical" || Line.m_Words[5] == "horizontal") &&
                ReadColour(Line.m_Words[6], Shape.m_Colour) && ReadColour(Line.m_Words[7], Shape.m_Edge);
        if (!bGood) return Fail("expected \"gradrect X Y W H vertical|horizontal 0xRRGGBBAA 0xRRGGBBAA\"");
        Shape.m_bVertical = Line.m_Words[5] == "vertical";
      } else if (Command == "roundrect") {
        Shape.m_Kind = SampleGen_Shape::tKind::RoundRect;
        // The count is tested first, so word 7 is read only when it exists; without it m_Width
        // stays 0, which means filled.
        bGood = (Args == 6 || Args == 7) && Numbers(Line, 1, 5, n) && ReadColour(Line.m_Words[6], Shape.m_Colour) &&
                (Args == 6 || ReadNumber(Line.m_Words[7], Shape.m_Width));
        if (!bGood || n[4] < 0 || Shape.m_Width < 0) return Fail("expected \"roundrect X Y W H RADIUS 0xRRGGBBAA [WIDTH]\"");
        Shape.m_Radius = n[4];
      } else if (Command == "disc") {
        Shape.m_Kind = SampleGen_Shape::tKind::Disc;
        bGood = Args == 4 && Numbers(Line, 1, 3, n) && ReadColour(Line.m_Words[4], Shape.m_Colour) && n[2] >= 0;
        if (!bGood) return Fail("expected \"disc CX CY RADIUS 0xRRGGBBAA\"");
        Shape.m_Radius = n[2];
      } else if (Command == "ring") {
        Shape.m_Kind = SampleGen_Shape::tKind::Ring;
        bGood = Args == 5 && Numbers(Line, 1, 4, n) && ReadColour(Line.m_Words[5], Shape.m_Colour);
        // Equal radii are accepted and cover no sample.
        if (!bGood || n[2] < 0 || n[3] < n[2]) return Fail("expected \"ring CX CY INNER OUTER 0xRRGGBBAA\", INNER <= OUTER");
        Shape.m_Inner = n[2];
        Shape.m_Radius = n[3];
      } else {
        Shape.m_Kind = SampleGen_Shape::tKind::Glow;
        bGood = Args == 5 && Numbers(Line, 1, 3, n) && ReadColour(Line.m_Words[4], Shape.m_Colour) &&
                ReadColour(Line.m_Words[5], Shape.m_Edge) && n[2] > 0;
        if (!bGood) return Fail("expected \"glow CX CY RADIUS 0xRRGGBBAA 0xRRGGBBAA\", RADIUS above 0");
        Shape.m_Radius = n[2];
      }
      // The first two numbers are the position for every shape; the next two are a size only for
      // rectangles, since discs, rings and glows have radii there.
      Shape.m_X = n[0];
      Shape.m_Y = n[1];
      if (Shape.m_Kind == SampleGen_Shape::tKind::Rect || Shape.m_Kind == SampleGen_Shape::tKind::RoundRect ||
          Shape.m_Kind == SampleGen_Shape::tKind::GradRect) {
        Shape.m_W = n[2];
        Shape.m_H = n[3];
        if (Shape.m_W < 0 || Shape.m_H < 0) return Fail("a rectangle's size is not negative");
      }
      rPicture.m_Shapes.push_back(Shape);
    } else {
      return Fail("unknown command \"" + Command + "\"");
    }
  }
  return true;
}

// Works out each pixel on its own: background first, then every shape in list order. The picture's
// size must be at least 1 x 1, as the parser ensures.
std::vector<uint8_t> SampleGen_DrawPicture(const SampleGen_Picture& Picture) {
  const int32_t W = Picture.m_Width, H = Picture.m_Height;
  std::vector<uint8_t> Rgba(static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
  const int32_t Grid = Picture.m_bAntialias ? GRID : 1;
  const tColour From = Unpack(Picture.m_From), To = Unpack(Picture.m_To);
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      tColour Pixel = From;
      if (Picture.m_bGradient) {
        // Taken at the pixel centre, once a pixel: a height of 4 gives 0.125, 0.375, 0.625 and
        // 0.875, so the end colours are approached but not reached, unlike in a gradrect.
        const double t = Picture.m_bVertical ? (y + 0.5) / H : (x + 0.5) / W;
        Pixel = Mix(From, To, t);
      }
      for (const SampleGen_Shape& Shape : Picture.m_Shapes) {
        tColour Sum;
        int32_t Inside = 0;
        for (int32_t sy = 0; sy < Grid; ++sy) {
          for (int32_t sx = 0; sx < Grid; ++sx) {
            tColour At;
            // Samples sit at the centres of the grid's cells: 0.125, 0.375, 0.625 and 0.875 into
            // the pixel with a grid of 4, and 0.5 with a grid of 1.
            if (!Sample(Shape, x + (sx + 0.5) / Grid, y + (sy + 0.5) / Grid, At)) continue;
            ++Inside;
            Sum.m_R += At.m_R;
            Sum.m_G += At.m_G;
            Sum.m_B += At.m_B;
            Sum.m_A += At.m_A;
          }
        }
        if (!Inside) continue;
        // The mean is over the samples inside only; the ones outside count through the coverage
        // instead. With 4 of 16 inside, the shape's full colour is blended at 0.25.
        const tColour Mean{Sum.m_R / Inside, Sum.m_G / Inside, Sum.m_B / Inside, Sum.m_A / Inside};
        Blend(Pixel, Mean, static_cast<double>(Inside) / (Grid * Grid));
      }
      uint8_t* pOut = &Rgba[(static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)) * 4];
      pOut[0] = Channel(Pixel.m_R);
      pOut[1] = Channel(Pixel.m_G);
      pOut[2] = Channel(Pixel.m_B);
      pOut[3] = Channel(Pixel.m_A);
    }
  }
  return Rgba;
}

// Rgba must hold Width * Height * 4 bytes, which is not checked here.
bool SampleGen_WritePng(const std::string& Path, int32_t Width, int32_t Height, const std::vector<uint8_t>& Rgba,
                        std::string& rError) {
  std::unique_ptr<FILE, int (*)(FILE*)> File(std::fopen(Path.c_str(), "wb"), std::fclose);
  if (!File) {
    rError = "cannot write " + Path;
    return false;
  }
  png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pInfo = pPng ? png_create_info_struct(pPng) : nullptr;
  // A null pInfo covers the failure of either call.
  if (!pInfo) {
    png_destroy_write_struct(&pPng, nullptr);
    rError = "out of memory writing " + Path;
    return false;
  }
  // libpng reports an error by jumping back here. The file was opened before this point, so its
  // owner still closes it on return; objects with destructors should not be created between here
  // and the last png call, as the jump would skip them.
  if (setjmp(png_jmpbuf(pPng))) {
    png_destroy_write_struct(&pPng, &pInfo);
    rError = "cannot write " + Path;
    return false;
  }
  png_init_io(pPng, File.get());
  // No time chunk or text: the same description gives the same bytes.
  png_set_IHDR(pPng, pInfo, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(pPng, pInfo);
  for (int32_t y = 0; y < Height; ++y) {
    png_write_row(pPng, &Rgba[static_cast<size_t>(y) * static_cast<size_t>(Width) * 4]);
  }
  png_write_end(pPng, nullptr);
  png_destroy_write_struct(&pPng, &pInfo);
  // Buffered data may fail to reach the disk only now, and the result of the owner's fclose is not
  // seen, so the flush is what turns such a failure into an error.
  if (std::fflush(File.get()) != 0) {
    rError = "cannot write " + Path;
    return false;
  }
  return true;
}
