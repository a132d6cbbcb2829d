// Tones: segments of silence and of sines, rendered at 32,000 Hz into 16-bit
// PCM and written as a RIFF WAVE file.
#include <algorithm>
#include <cmath>

#include "SampleGen.h"
#include "SampleGenParse.h"

namespace {

using samplegen::LineError;
using samplegen::ReadNumber;
using samplegen::tLine;

constexpr double PI = 3.14159265358979323846;

// Rounds to the nearest sample. The parser and the renderer both count through here, so a segment
// the parser accepts renders at least one sample.
size_t SampleCount(double Seconds) { return static_cast<size_t>(std::llround(Seconds * SAMPLEGEN_RATE)); }

void Put16(std::vector<uint8_t>& rOut, uint32_t Value) {
  rOut.push_back(static_cast<uint8_t>(Value));
  rOut.push_back(static_cast<uint8_t>(Value >> 8));
}

void Put32(std::vector<uint8_t>& rOut, uint32_t Value) {
  Put16(rOut, Value & 0xFFFF);
  Put16(rOut, Value >> 16);
}

}  // namespace

// Parses line by line and stops at the first bad one. rTone is reset first, so on false it may
// hold the segments read before the error.
bool SampleGen_ParseTone(const std::string& Text, SampleGen_Tone& rTone, std::string& rError) {
  rTone = SampleGen_Tone{};
  std::vector<tLine> Lines;
  if (!samplegen::StartsWith(Text, "channels", "a tone starts with \"channels 1|2\"", Lines, rError)) return false;
  double Total = 0;
  for (const tLine& Line : Lines) {
    const std::string& Command = Line.m_Words[0];
    const size_t Args = Line.m_Words.size() - 1;
    auto Fail = [&](const std::string& Message) {
      rError = LineError(Line, Message);
      return false;
    };
    SampleGen_Segment Segment;
    if (Command == "channels") {
      // Comparing addresses tells the first line from a repeat; this needs the loop to bind Line
      // by reference, not copy it.
      if (&Line != &Lines[0]) return Fail("\"channels\" given twice");
      if (Args != 1 || (Line.m_Words[1] != "1" && Line.m_Words[1] != "2")) return Fail("expected \"channels 1|2\"");
      rTone.m_Channels = Line.m_Words[1] == "1" ? 1 : 2;
      continue;
    } else if (Command == "silence") {
      if (Args != 1 || !ReadNumber(Line.m_Words[1], Segment.m_Seconds) || Segment.m_Seconds <= 0) {
        return Fail("expected \"silence SECONDS\", SECONDS above 0");
      }
    } else if (Command == "tone") {
      // Five arguments are the four numbers and one more word. "tone 1 0.5 0 0 loop" gets past
      // this and is caught below by the empty frequency list.
      if (Args < 5) return Fail("expected \"tone SECONDS LEVEL FADEIN FADEOUT FREQUENCY... [loop]\"");
      double n[4];
      for (size_t i = 0; i < 4; ++i) {
        if (!ReadNumber(Line.m_Words[1 + i], n[i])) return Fail("\"" + Line.m_Words[1 + i] + "\" is not a number");
      }
      Segment.m_Seconds = n[0];
      Segment.m_Level = n[1];
      Segment.m_FadeIn = n[2];
      Segment.m_FadeOut = n[3];
      if (Segment.m_Seconds <= 0) return Fail("a tone lasts more than 0 seconds");
      if (Segment.m_Level < 0 || Segment.m_Level > 1) return Fail("a tone's level is 0 to 1");
      if (Segment.m_FadeIn < 0 || Segment.m_FadeOut < 0 || Segment.m_FadeIn + Segment.m_FadeOut > Segment.m_Seconds) {
        return Fail("the fades are not negative and fit in the tone");
      }
      for (size_t i = 5; i < Line.m_Words.size(); ++i) {
        // "loop" counts only as the last word; anywhere else it is read as a frequency.
        if (Line.m_Words[i] == "loop" && i + 1 == Line.m_Words.size()) {
          Segment.m_bLoop = true;
          break;
        }
        double Frequency;
        if (!ReadNumber(Line.m_Words[i], Frequency) || Frequency <= 0 || Frequency >= SAMPLEGEN_RATE / 2) {
          return Fail("\"" + Line.m_Words[i] + "\" is not a frequency between 0 and 16,000 Hz");
        }
        Segment.m_Frequencies.push_back(Frequency);
      }
      if (Segment.m_Frequencies.empty() || Segment.m_Frequencies.size() > SAMPLEGEN_MAX_CHORD) {
        return Fail("a tone has 1 to 8 frequencies");
      }
    } else {
      return Fail("unknown command \"" + Command + "\"");
    }
    // 0.00001 seconds is 0.32 samples and rounds to 0. Letting it through would make Length 0 in
    // the renderer, which divides by it for a loop.
    if (SampleCount(Segment.m_Seconds) == 0) return Fail("a segment shorter than one sample");
    Total += Segment.m_Seconds;
    if (Total > SAMPLEGEN_MAX_SECONDS) return Fail("a tone lasts at most 600 seconds");
    rTone.m_Segments.push_back(Segment);
  }
  if (rTone.m_Segments.empty()) {
    rError = LineError(Lines.back(), "a tone has at least one segment");
    return false;
  }
  return true;
}

// Renders the segments one after another, each sine starting again at phase 0. Every channel gets
// the same sample, interleaved.
std::vector<int16_t> SampleGen_RenderTone(const SampleGen_Tone& Tone) {
  std::vector<int16_t> Out;
  for (const SampleGen_Segment& Segment : Tone.m_Segments) {
    const size_t Count = SampleCount(Segment.m_Seconds);
    // Taken from the rounded sample count, not m_Seconds, so that looped cycles fit the samples
    // really written.
    const double Length = static_cast<double>(Count) / SAMPLEGEN_RATE;
    std::vector<double> Frequencies = Segment.m_Frequencies;
    // Over 0.5 seconds, 440.3 Hz makes 220.15 cycles, is rounded to 220 and plays at 440 Hz. The
    // minimum of one cycle keeps a very low frequency from rounding to 0 Hz, which would be
    // silent.
    if (Segment.m_bLoop) {
      // Whole cycles in the segment: every sine ends where it began.
      for (double& rFrequency : Frequencies) rFrequency = std::max(1.0, std::round(rFrequency * Length)) / Length;
    }
    // The level is shared among the sines, so a chord whose peaks coincide still stays within
    // 32767. Silence has no frequencies and must not divide by their count.
    const double Amplitude =
        Frequencies.empty() ? 0.0 : Segment.m_Level * 32767.0 / static_cast<double>(Frequencies.size());
    const double FadeIn = Segment.m_FadeIn * SAMPLEGEN_RATE, FadeOut = Segment.m_FadeOut * SAMPLEGEN_RATE;
    for (size_t i = 0; i < Count; ++i) {
      double Value = 0;
      for (double Frequency : Frequencies) {
        Value += std::sin(2 * PI * Frequency * static_cast<double>(i) / SAMPLEGEN_RATE);
      }
      double Envelope = 1;
      // The fade in starts at exactly 0, while the fade out ends one step above it: with 320 fade
      // samples the last one is scaled by 1/320.
      if (FadeIn > 0) Envelope = std::min(Envelope, static_cast<double>(i) / FadeIn);
      if (FadeOut > 0) Envelope = std::min(Envelope, static_cast<double>(Count - i) / FadeOut);
      const auto Sample = static_cast<int16_t>(std::clamp(std::lround(Value * Amplitude * Envelope), -32767L, 32767L));
      for (int32_t c = 0; c < Tone.m_Channels; ++c) Out.push_back(Sample);
    }
  }
  return Out;
}

// Samples holds the values of all channels, so its size already includes Channels. One second of
// stereo is 64,000 values: 128,000 data bytes, and a RIFF size of 128,036, which leaves out the
// first 8 of the 44 header bytes.
std::vector<uint8_t> SampleGen_WavFile(const std::vector<int16_t>& Samples, int32_t Channels) {
  const auto DataSize = static_cast<uint32_t>(Samples.size() * 2);
  const auto BlockAlign = static_cast<uint32_t>(Channels * 2);
  std::vector<uint8_t> Out;
  Out.reserve(44 + DataSize);
  for (char c : std::string("RIFF")) Out.push_back(static_cast<uint8_t>(c));
  Put32(Out, 36 + DataSize);
  for (char c : std::string("WAVEfmt ")) Out.push_back(static_cast<uint8_t>(c));
  Put32(Out, 16);
  Put16(Out, 1);  // PCM
  Put16(Out, static_cast<uint32_t>(Channels));
  Put32(Out, SAMPLEGEN_RATE);
  Put32(Out, SAMPLEGEN_RATE * BlockAlign);
  Put16(Out, BlockAlign);
  Put16(Out, 16);
  for (char c : std::string("data")) Out.push_back(static_cast<uint8_t>(c));
  Put32(Out, DataSize);
  // The unsigned cast keeps the two's complement bits: -2 becomes 0xFFFE and is written as FE FF.
  for (int16_t Sample : Samples) Put16(Out, static_cast<uint16_t>(Sample));
  return Out;
}
