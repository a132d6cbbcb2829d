// samplegen: the sample disc's generated pictures and tones, drawn from small
// readable descriptions, and the check of the disc's paths.
//
//   SampleGen_Picture Picture;
//   std::string Error;
//   if (!SampleGen_ParsePicture(Text, Picture, Error)) ...   // "line N: ..."
//   std::vector<uint8_t> Rgba = SampleGen_DrawPicture(Picture);  // rows top-down
//
// Picture description (one command a line, '#' starts a comment, colours are
// 0xRRGGBBAA; lengths in pixels, fractions allowed; later shapes are drawn
// over earlier ones, blended by their alpha):
//   size W H                                 required first, 1 to 4096 each
//   antialias on|off                         4 x 4 samples a pixel (on, the default) or the pixel centre
//   fill COLOUR                              the whole picture in one colour
//   gradient vertical|horizontal FROM TO     a linear two-colour gradient over the whole picture
//   rect X Y W H COLOUR
//   roundrect X Y W H RADIUS COLOUR [WIDTH]  filled, or an outline WIDTH wide inside the edge
//   disc CX CY RADIUS COLOUR
//   ring CX CY INNER OUTER COLOUR
//   glow CX CY RADIUS CENTRE EDGE            a disc whose colour runs from CENTRE to EDGE at RADIUS
//   gradrect X Y W H vertical|horizontal FROM TO
//                                            a rectangle whose colour runs from FROM at its first row
//                                            (column) of pixel centres to TO at its last
// A shape whose colour has alpha 0 where it is sampled leaves the pixel as it is.
//
// Tone description (32,000 Hz, 16-bit PCM; segments play in order):
//   channels 1|2                             required first
//   silence SECONDS
//   tone SECONDS LEVEL FADEIN FADEOUT FREQUENCY... [loop]
//     a sine, or a chord of up to 8 sines, each at LEVEL / count of full scale
//     (LEVEL 0 to 1), faded in and out linearly over the seconds given; with
//     "loop" each frequency is rounded to a whole number of cycles in the
//     segment, so a segment played again and again joins without a click.
//
// Embedded files: SampleGen_EmbedSource gives a C++ source that defines
// "alignas(32) extern const uint8_t NAME[]" with the bytes and
// "extern const uint32_t NAME_Size", for data a program carries built in.
//
// Disc path check: one entry a line, "WHERE<TAB>DISC PATH<TAB>SOURCE" (WHERE
// is "loose" or an archive's name); SampleGen_CheckPaths refuses a path with
// '\', a component over 255 characters, two paths that differ only in letter
// case in any component, and a disc path written both loose and into an
// archive (or twice), each naming the offending paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleGen_Shape {
  enum class tKind { Rect, RoundRect, Disc, Ring, Glow, GradRect } m_Kind = tKind::Rect;
  double m_X = 0, m_Y = 0, m_W = 0, m_H = 0;  // rectangles: corner and size; discs: centre in X, Y
  double m_Radius = 0;                        // round rectangles' corners, discs', rings' outer, glows'
  double m_Inner = 0;                         // rings' inner radius
  double m_Width = 0;                         // round rectangles' outline (0: filled)
  uint32_t m_Colour = 0;                      // 0xRRGGBBAA; a glow's centre, a gradient rectangle's first colour
  uint32_t m_Edge = 0;                        // a glow's edge, a gradient rectangle's last colour
  bool m_bVertical = true;                    // a gradient rectangle's direction
};

struct SampleGen_Picture {
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  bool m_bAntialias = true;
  bool m_bGradient = false;
  bool m_bVertical = true;
  uint32_t m_From = 0x00000000;  // the fill, or the gradient's first colour
  uint32_t m_To = 0x00000000;
  std::vector<SampleGen_Shape> m_Shapes;
};

struct SampleGen_Segment {
  double m_Seconds = 0;
  double m_Level = 0;  // 0: silence
  double m_FadeIn = 0;
  double m_FadeOut = 0;
  bool m_bLoop = false;
  std::vector<double> m_Frequencies;
};

struct SampleGen_Tone {
  int32_t m_Channels = 0;
  std::vector<SampleGen_Segment> m_Segments;
};

constexpr int32_t SAMPLEGEN_RATE = 32000;
constexpr int32_t SAMPLEGEN_MAX_SIZE = 4096;
constexpr double SAMPLEGEN_MAX_SECONDS = 600;
constexpr size_t SAMPLEGEN_MAX_CHORD = 8;
constexpr size_t SAMPLEGEN_MAX_COMPONENT = 255;

bool SampleGen_ParsePicture(const std::string& Text, SampleGen_Picture& rPicture, std::string& rError);
// RGBA bytes, rows top-down.
std::vector<uint8_t> SampleGen_DrawPicture(const SampleGen_Picture& Picture);
bool SampleGen_WritePng(const std::string& Path, int32_t Width, int32_t Height, const std::vector<uint8_t>& Rgba,
                        std::string& rError);

bool SampleGen_ParseTone(const std::string& Text, SampleGen_Tone& rTone, std::string& rError);
// Interleaved 16-bit samples.
std::vector<int16_t> SampleGen_RenderTone(const SampleGen_Tone& Tone);
// A RIFF WAVE file of 16-bit PCM at 32,000 Hz.
std::vector<uint8_t> SampleGen_WavFile(const std::vector<int16_t>& Samples, int32_t Channels);

std::string SampleGen_EmbedSource(const std::string& Name, const std::vector<uint8_t>& Bytes, const std::string& From);

// UTF-8 text as UTF-16 little-endian after a byte-order mark (characters
// past 0xFFFF as surrogate pairs); false with the fault for bad UTF-8.
bool SampleGen_Utf16File(const std::string& Utf8, std::vector<uint8_t>& rOut, std::string& rError);

// Empty when the entries pass, else one line per fault.
std::string SampleGen_CheckPaths(const std::string& List);
