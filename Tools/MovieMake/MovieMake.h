// moviemake: our movie files from small readable descriptions, written
// through the console layer's movie writer; and what the movie kit reads of a
// movie file.
//
//   MovieMake_Desc Desc;
//   std::string Error;
//   if (!MovieMake_Parse(Text, Desc, Error)) ...            // "line N: ..."
//   std::vector<uint32_t> Argb = MovieMake_DrawFrame(Desc, 12);  // ARGB words, rows top-down
//   MovieMake_Write(Desc, "intro.usm", Error);
//   MovieMake_Info Info;
//   MovieMake_ReadInfo("intro.usm", Info, Error);           // through the kit
//
// Description (one command a line, '#' starts a comment):
//   size W H                       required first, 1 to 1024 each
//   rate NUM [DEN]                 frames a second, NUM / DEN (default 30)
//   frames N                       at least 1
//   sound CHANNELS RATE [pcm]      1 to 6 channels, 8,000 to 96,000 Hz; FLAC unless "pcm"
//   video planar                   the pictures stored as planes of 16-bit green, blue and
//                                  red, which the kit converts (packed words otherwise)
//   tone SECONDS LEVEL FREQUENCY   a sine at LEVEL (0 to 1) of full scale, on every channel
//   silence SECONDS
//   move DX DY [DW DH]             the shape above moves by DX, DY (and grows by DW, DH)
//                                  pixels a frame
//   any picture command of samplegen but "size" (fill, gradient, rect, roundrect,
//   disc, ring, glow, antialias)
// The sound lasts as long as its segments, cut or padded with silence to the
// movie's length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/MovieKit.h"
#include "SampleGen.h"

struct MovieMake_Move {
  size_t m_Shape = 0;
  double m_DX = 0, m_DY = 0, m_DW = 0, m_DH = 0;
};

struct MovieMake_ToneSegment {
  double m_Seconds = 0;
  double m_Level = 0;  // 0: silence
  double m_Frequency = 0;
};

struct MovieMake_Desc {
  SampleGen_Picture m_Picture;
  std::vector<MovieMake_Move> m_Moves;
  uint32_t m_RateNum = 30, m_RateDen = 1;
  uint32_t m_Frames = 0;
  uint32_t m_Channels = 0;  // 0: no sound
  uint32_t m_SampleRate = 0;
  bool m_bPcm = false;
  bool m_bPlanarVideo = false;
  std::vector<MovieMake_ToneSegment> m_Tones;
};

bool MovieMake_Parse(const std::string& Text, MovieMake_Desc& rDesc, std::string& rError);
// Frame n as ARGB words (alpha 0xFF).
std::vector<uint32_t> MovieMake_DrawFrame(const MovieMake_Desc& Desc, uint32_t Frame);
// The sound, interleaved, for the movie's whole length.
std::vector<int16_t> MovieMake_RenderSound(const MovieMake_Desc& Desc);
uint64_t MovieMake_SoundSamples(const MovieMake_Desc& Desc);
bool MovieMake_Write(const MovieMake_Desc& Desc, const std::string& Path, std::string& rError);
// Frame n as a PNG.
bool MovieMake_WriteFramePng(const MovieMake_Desc& Desc, uint32_t Frame, const std::string& Path, std::string& rError);

struct MovieMake_Info {
  uint32_t m_Width = 0, m_Height = 0;
  uint32_t m_Frames = 0;
  uint32_t m_RateNum = 0, m_RateDen = 0;
  uint32_t m_LengthMs = 0;
  uint32_t m_Channels = 0, m_SampleRate = 0;
  int64_t m_StatedLengthMs = -1;  // the length the file's header states; -1: none
};
// Reads the header through the movie kit (as the game does); false with the
// kit's message when the kit refuses the file.
bool MovieMake_ReadInfo(const std::string& Path, MovieMake_Info& rInfo, std::string& rError);
std::string MovieMake_FormatInfo(const MovieMake_Info& Info);
// True when the file holds at least a frame less than its header states (a
// file cut short: the kit plays only the frames it holds), with the reason.
bool MovieMake_CutShort(const MovieMake_Info& Info, std::string& rWhy);

// A movie kit file reader over a host file, every request complete at once,
// and a timer that the caller sets (tools, tests and the benchmark).
class MovieMake_HostReader : public CriMvFileReaderInterface {
 public:
  void Open(char* fname) override;
  void Close() override;
  void Read(unsigned char* buffer, long long req_size) override;
  AsyncStatus GetOpenStatus() override { return m_Open; }
  AsyncStatus GetCloseStatus() override { return m_Close; }
  AsyncStatus GetReadStatus() override { return m_Read; }
  long long GetReadSize() override { return m_LastRead; }
  long long Seek(long long offset, SeekOrigin origin) override;
  long long GetFileSize() override { return m_Size; }
  ~MovieMake_HostReader() override;
  void Destroy() override {}

 private:
  std::FILE* m_pFile = nullptr;
  long long m_Size = -1, m_Pos = 0, m_LastRead = 0;
  AsyncStatus m_Open = ASYNC_STATUS_STOP, m_Close = ASYNC_STATUS_STOP, m_Read = ASYNC_STATUS_STOP;
};

class MovieMake_ManualTimer : public CriMvSystemTimerInterface {
 public:
  void Start() override { m_Us = 0; }
  void Stop() override {}
  void Pause(int32_t) override {}
  void GetTime(uint64_t& count, uint64_t& unit) override {
    count = m_Us;
    unit = 1000000;
  }
  void Destroy() override {}
  void Update() override {}
  uint64_t m_Us = 0;
};
