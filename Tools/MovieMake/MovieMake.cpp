/*
 * Turns a text description into a movie, in steps that share one MovieMake_Desc. Parsing handles
 * the timing, sound and movement commands itself and gathers the picture commands into a second
 * text for samplegen's reader. Drawing works out a frame from the description and its number
 * alone, so frames can be asked for in any order. The movie writer pulls those frames and the
 * ready-made sound through callbacks, while the PNG path draws the same pixels and unpacks them.
 */
#include "MovieMake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/MovieKit.h"
#include "SampleGenParse.h"

using samplegen::tLine;

namespace {

// The error texts in MovieMake_Parse spell out this limit and the next, so change them together.
constexpr uint32_t MAX_SIDE = 1024;
constexpr uint32_t MAX_FPS = 240;
constexpr double PI = 3.14159265358979323846;

// Picture commands that add an entry to the picture's shape list. Others, such as fill, must stay
// out, because "move" finds its shape by counting these words.
bool IsShape(const std::string& Word) {
  return Word == "rect" || Word == "roundrect" || Word == "disc" || Word == "ring" || Word == "glow";
}

// Accepts whole numbers from Min to Max: "30" passes, "2.5" does not. The range is checked before
// the cast, since converting an out-of-range double to uint32_t is undefined. On failure rValue
// keeps its old value.
bool ReadWhole(const std::string& Word, uint32_t Min, uint32_t Max, uint32_t& rValue) {
  double d;
  if (!samplegen::ReadNumber(Word, d) || d != std::floor(d) || d < Min || d > Max) return false;
  rValue = uint32_t(d);
  return true;
}

}  // namespace

bool MovieMake_Parse(const std::string& Text, MovieMake_Desc& rDesc, std::string& rError) {
  // Start from the defaults, so nothing of an earlier parse survives. After a failure rDesc may be
  // partly filled.
  rDesc = MovieMake_Desc();
  std::vector<tLine> Lines = samplegen::SplitLines(Text);
  // Taking m_Words[0] relies on SplitLines returning only lines that hold a word.
  if (Lines.empty() || Lines[0].m_Words[0] != "size" || Lines[0].m_Words.size() != 3) {
    rError = Lines.empty() ? "line 1: size W H" : samplegen::LineError(Lines[0], "size W H");
    return false;
  }
  uint32_t W, H;
  if (!ReadWhole(Lines[0].m_Words[1], 1, MAX_SIDE, W) || !ReadWhole(Lines[0].m_Words[2], 1, MAX_SIDE, H)) {
    rError = samplegen::LineError(Lines[0], "sides are 1 to 1024");
    return false;
  }
  // Picture commands go to samplegen's reader, with the size first.
  std::string Picture = "size " + std::to_string(W) + " " + std::to_string(H) + "\n";
  // Shapes seen so far; a move belongs to the latest one, at index Shapes - 1. After fill, rect,
  // disc, a move gets index 1, the disc.
  size_t Shapes = 0;
  for (size_t i = 1; i < Lines.size(); ++i) {
    const tLine& L = Lines[i];
    const std::string& Cmd = L.m_Words[0];
    const size_t n = L.m_Words.size();
    if (Cmd == "rate") {
      // The denominator is read before the rate test uses it. "rate 30000 1001" passes, as 30000
      // is at most 1001 x 240 = 240240; the 64-bit product cannot overflow.
      if (n < 2 || n > 3 || !ReadWhole(L.m_Words[1], 1, 0x7FFFFFFF, rDesc.m_RateNum) ||
          (n == 3 && !ReadWhole(L.m_Words[2], 1, 0x7FFFFFFF, rDesc.m_RateDen)) ||
          uint64_t(rDesc.m_RateNum) > uint64_t(rDesc.m_RateDen) * MAX_FPS) {
        rError = samplegen::LineError(L, "rate NUM [DEN], at most 240 frames a second");
        return false;
      }
    } else if (Cmd == "frames") {
      if (n != 2 || !ReadWhole(L.m_Words[1], 1, 1000000, rDesc.m_Frames)) {
        rError = samplegen::LineError(L, "frames N (1 to 1000000)");
        return false;
      }
    } else if (Cmd == "sound") {
      if (n < 3 || n > 4 || !ReadWhole(L.m_Words[1], 1, 6, rDesc.m_Channels) ||
          !ReadWhole(L.m_Words[2], 8000, 96000, rDesc.m_SampleRate) || (n == 4 && L.m_Words[3] != "pcm")) {
        rError = samplegen::LineError(L, "sound CHANNELS(1-6) RATE(8000-96000) [pcm]");
        return false;
      }
      rDesc.m_bPcm = n == 4;
    } else if (Cmd == "video") {
      if (n != 2 || L.m_Words[1] != "planar") {
        rError = samplegen::LineError(L, "video planar");
        return false;
      }
      rDesc.m_bPlanarVideo = true;
    } else if (Cmd == "tone" || Cmd == "silence") {
      MovieMake_ToneSegment Seg;
      const bool bTone = Cmd == "tone";
      // Silence is a tone whose level stays at its default 0, so both kinds share one list and
      // keep their order in the text.
      if (n != (bTone ? 4u : 2u) || !samplegen::ReadNumber(L.m_Words[1], Seg.m_Seconds) || Seg.m_Seconds < 0 ||
          Seg.m_Seconds > SAMPLEGEN_MAX_SECONDS ||
          (bTone && (!samplegen::ReadNumber(L.m_Words[2], Seg.m_Level) || Seg.m_Level < 0 || Seg.m_Level > 1 ||
                     !samplegen::ReadNumber(L.m_Words[3], Seg.m_Frequency) || Seg.m_Frequency <= 0))) {
        rError = samplegen::LineError(L, bTone ? "tone SECONDS LEVEL FREQUENCY" : "silence SECONDS");
        return false;
      }
      rDesc.m_Tones.push_back(Seg);
    } else if (Cmd == "move") {
      MovieMake_Move Move;
      if (Shapes == 0 || (n != 3 && n != 5) || !samplegen::ReadNumber(L.m_Words[1], Move.m_DX) ||
          !samplegen::ReadNumber(L.m_Words[2], Move.m_DY) ||
          (n == 5 && (!samplegen::ReadNumber(L.m_Words[3], Move.m_DW) || !samplegen::ReadNumber(L.m_Words[4], Move.m_DH)))) {
        rError = samplegen::LineError(L, "move DX DY [DW DH], after a shape");
        return false;
      }
      Move.m_Shape = Shapes - 1;
      rDesc.m_Moves.push_back(Move);
    } else if (Cmd == "size") {
      rError = samplegen::LineError(L, "size comes once, first");
      return false;
    } else {
      if (IsShape(Cmd)) ++Shapes;
      // Keep the line number in samplegen's messages: pad with empty lines.
      while (size_t(std::count(Picture.begin(), Picture.end(), '\n')) + 1 < size_t(L.m_Number)) Picture += "\n";
      for (const std::string& Word : L.m_Words) Picture += Word + " ";
      Picture += "\n";
    }
  }
  // A frames line accepts no less than 1, so 0 means there was none.
  if (rDesc.m_Frames == 0) {
    rError = "frames N is required";
    return false;
  }
  // Tested after the loop so that the sound line may come after the tones.
  if (!rDesc.m_Tones.empty() && rDesc.m_Channels == 0) {
    rError = "tones need a sound line";
    return false;
  }
  // The picture is read last, so a mistake in it is reported only once the movie commands have
  // passed.
  return SampleGen_ParsePicture(Picture, rDesc.m_Picture, rError);
}

// Moves a copy of the picture by Frame times each step, so frame 0 is the picture as described and
// no rounding builds up from frame to frame. Several moves of one shape add up. With DX 2.5, frame
// 12 lies 30 pixels to the right.
std::vector<uint32_t> MovieMake_DrawFrame(const MovieMake_Desc& Desc, uint32_t Frame) {
  SampleGen_Picture Picture = Desc.m_Picture;
  for (const MovieMake_Move& Move : Desc.m_Moves) {
    if (Move.m_Shape >= Picture.m_Shapes.size()) continue;
    SampleGen_Shape& S = Picture.m_Shapes[Move.m_Shape];
    S.m_X += Move.m_DX * Frame;
    S.m_Y += Move.m_DY * Frame;
    // A shrinking shape stops at zero size: width 10 with DW -1 gives 0 at frame 12, not -2.
    S.m_W = std::max(0.0, S.m_W + Move.m_DW * Frame);
    S.m_H = std::max(0.0, S.m_H + Move.m_DH * Frame);
  }
  const std::vector<uint8_t> Rgba = SampleGen_DrawPicture(Picture);
  std::vector<uint32_t> Argb(Rgba.size() / 4);
  // Samplegen's alpha is dropped and every pixel made opaque: red 255, green 128, blue 0 becomes
  // 0xFFFF8000.
  for (size_t i = 0; i < Argb.size(); ++i)
    Argb[i] = 0xFF000000u | uint32_t(Rgba[i * 4]) << 16 | uint32_t(Rgba[i * 4 + 1]) << 8 | Rgba[i * 4 + 2];
  return Argb;
}

// Samples per channel over the movie's length, rounded down. Multiplying before dividing keeps
// fractional rates exact: 90 frames at 30000/1001 and 48000 Hz give 144144.
uint64_t MovieMake_SoundSamples(const MovieMake_Desc& Desc) {
  if (!Desc.m_Channels) return 0;
  return uint64_t(Desc.m_Frames) * Desc.m_RateDen * Desc.m_SampleRate / Desc.m_RateNum;
}

// Lays the segments end to end in a buffer that starts as silence, so whatever they don't reach
// stays silent. The sine starts again from phase zero in each segment.
std::vector<int16_t> MovieMake_RenderSound(const MovieMake_Desc& Desc) {
  const uint64_t Samples = MovieMake_SoundSamples(Desc);
  std::vector<int16_t> Out(size_t(Samples) * Desc.m_Channels, 0);
  uint64_t At = 0;
  for (const MovieMake_ToneSegment& Seg : Desc.m_Tones) {
    const uint64_t Count = uint64_t(std::llround(Seg.m_Seconds * Desc.m_SampleRate));
    // The second test cuts a segment at the movie's end; later ones then write nothing.
    for (uint64_t s = 0; s < Count && At + s < Samples; ++s) {
      const double v = Seg.m_Level * std::sin(2 * PI * Seg.m_Frequency * double(s) / Desc.m_SampleRate);
      // With the level at most 1 the result stays within -32767 to 32767, which fits int16_t.
      const int16_t Sample = int16_t(std::lround(v * 32767.0));
      for (uint32_t c = 0; c < Desc.m_Channels; ++c) Out[size_t(At + s) * Desc.m_Channels + c] = Sample;
    }
    At += Count;
  }
  return Out;
}

bool MovieMake_Write(const MovieMake_Desc& Desc, const std::string& Path, std::string& rError) {
  HostMVWriteDesc W;
  W.m_Width = uint32_t(Desc.m_Picture.m_Width);
  W.m_Height = uint32_t(Desc.m_Picture.m_Height);
  W.m_RateNum = Desc.m_RateNum;
  W.m_RateDen = Desc.m_RateDen;
  W.m_Frames = Desc.m_Frames;
  W.m_AudioChannels = Desc.m_Channels;
  // The rate is 0 only without a sound line, when the channel and sample counts are 0 as well.
  W.m_AudioRate = Desc.m_SampleRate ? Desc.m_SampleRate : 32000;
  W.m_AudioSamples = MovieMake_SoundSamples(Desc);
  W.m_bPcm = Desc.m_bPcm;
  W.m_bPlanarVideo = Desc.m_bPlanarVideo;
  // Both callbacks refer to data owned by this call or its caller, so they must not be used after
  // the function returns. pArgb needs room for a whole frame.
  W.m_Video = [&Desc](uint32_t Frame, uint32_t* pArgb) {
    const std::vector<uint32_t> Pixels = MovieMake_DrawFrame(Desc, Frame);
    std::copy(Pixels.begin(), Pixels.end(), pArgb);
  };
  std::vector<int16_t> Sound = MovieMake_RenderSound(Desc);
  const uint32_t Channels = Desc.m_Channels;
  // First and Count are per channel, hence the scaling: with 2 channels, First 1000 starts at
  // element 2000. First + Count must not pass m_AudioSamples, the length Sound was rendered to.
  W.m_Audio = [&Sound, Channels](uint64_t First, uint32_t Count, int16_t* pOut) {
    std::copy(Sound.begin() + ptrdiff_t(First * Channels), Sound.begin() + ptrdiff_t((First + Count) * Channels), pOut);
  };
  return HostMVWriteMovie(Path, W, &rError);
}

bool MovieMake_WriteFramePng(const MovieMake_Desc& Desc, uint32_t Frame, const std::string& Path, std::string& rError) {
  const std::vector<uint32_t> Argb = MovieMake_DrawFrame(Desc, Frame);
  std::vector<uint8_t> Rgba(Argb.size() * 4);
  // Undoes the packing of MovieMake_DrawFrame, back to the byte order the PNG writer takes.
  for (size_t i = 0; i < Argb.size(); ++i) {
    Rgba[i * 4] = uint8_t(Argb[i] >> 16);
    Rgba[i * 4 + 1] = uint8_t(Argb[i] >> 8);
    Rgba[i * 4 + 2] = uint8_t(Argb[i]);
    Rgba[i * 4 + 3] = 0xFF;
  }
  return SampleGen_WritePng(Path, Desc.m_Picture.m_Width, Desc.m_Picture.m_Height, Rgba, rError);
}

std::string MovieMake_FormatInfo(const MovieMake_Info& I) {
  char Text[256];
  // Eight numbers of up to ten digits and the fixed text stay well below 256 bytes. Adding fields
  // means checking this again.
  std::snprintf(Text, sizeof(Text), "size %u x %u\nframes %u\nrate %u/%u\nlength %u ms\naudio %u channels at %u Hz\n",
                I.m_Width, I.m_Height, I.m_Frames, I.m_RateNum, I.m_RateDen, I.m_LengthMs, I.m_Channels,
                I.m_SampleRate);
  return Text;
}
