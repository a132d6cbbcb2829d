/*
 * Lets the movie kit read a host file and tells what its header says. The reader does its work
 * inside each call and leaves a status for the kit to poll. MovieMake_ReadInfo runs a player over
 * that reader until the movie info appears, then adds the length stated in the file, which
 * MovieMake_CutShort compares with the length of the frames held.
 */
#include <thread>

#include "MovieMake.h"

void MovieMake_HostReader::Open(char* fname) {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = std::fopen(fname, "rb");
  // Stays an error unless the size can be found, as Read and Seek depend on it.
  m_Open = ASYNC_STATUS_ERROR;
  if (!m_pFile) return;
  if (std::fseek(m_pFile, 0, SEEK_END) == 0) {
    m_Size = std::ftell(m_pFile);
    m_Pos = 0;
    m_Open = m_Size >= 0 ? ASYNC_STATUS_COMPLETE : ASYNC_STATUS_ERROR;
  }
}

void MovieMake_HostReader::Close() {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_Close = ASYNC_STATUS_COMPLETE;
}

void MovieMake_HostReader::Read(unsigned char* buffer, long long req_size) {
  m_Read = ASYNC_STATUS_ERROR;
  if (!m_pFile || req_size < 0 || m_Pos < 0 || std::fseek(m_pFile, long(m_Pos), SEEK_SET) != 0) return;
  // Shortens a request at the end of the file: 256 bytes asked at 900 of 1000 become 100. At or
  // past the end it completes with 0 bytes; the test below keeps a negative size from being cast
  // to size_t.
  if (req_size > m_Size - m_Pos) req_size = m_Size - m_Pos;
  m_LastRead = req_size > 0 ? (long long)std::fread(buffer, 1, size_t(req_size), m_pFile) : 0;
  m_Pos += m_LastRead;
  m_Read = ASYNC_STATUS_COMPLETE;
}

// Only moves m_Pos, without a range check; Read does the real seek and refuses a negative
// position.
long long MovieMake_HostReader::Seek(long long offset, SeekOrigin origin) {
  long long Base = origin == SEEK_FROM_CURRENT ? m_Pos : origin == SEEK_FROM_END ? m_Size : 0;
  m_Pos = Base + offset;
  return m_Pos;
}

MovieMake_HostReader::~MovieMake_HostReader() {
  if (m_pFile) std::fclose(m_pFile);
}

namespace {
void KeepError(const char* pMessage, void* pObject) { *static_cast<std::string*>(pObject) = pMessage; }
}  // namespace

bool MovieMake_ReadInfo(const std::string& Path, MovieMake_Info& rInfo, std::string& rError) {
  std::string KitError;
  // KitError is a local, so the callback must be taken off again before returning.
  CriMv::SetErrorCallback(KeepError, &KitError);
  CriMv::Initialize();
  MovieMake_HostReader Reader;
  MovieMake_ManualTimer Timer;
  MVEasyPlayer* p = MVEasyPlayer::Create(nullptr, &Reader, &Timer, nullptr);
  bool bOk = false;
  if (p) {
    p->SetAudioTrack(MVEasyPlayer::AUDIO_TRACK_FIRST);
    p->SetFile(Path.c_str());
    p->DecodeHeader();
    MvMovieInfo Info;
    // The header may take several decode steps; the limit ends the loop for a file that never
    // yields one.
    for (int i = 0; i < 8 && p->GetStatus() != MVEasyPlayer::MVEASY_STATUS_ERROR; ++i) {
      p->ExecuteDecode();
      if (p->GetMovieInfo(Info)) {
        rInfo.m_Width = Info.width;
        rInfo.m_Height = Info.height;
        rInfo.m_Frames = Info.total_frames;
        rInfo.m_RateNum = Info.framerate_num;
        rInfo.m_RateDen = Info.framerate_den;
        rInfo.m_LengthMs = uint32_t(p->CalcTimeFromFrameId(Info.total_frames, 1000));
        rInfo.m_Channels = Info.num_audio_channels;
        rInfo.m_SampleRate = Info.audio_sampling_rate;
        bOk = true;
        break;
      }
    }
    // The player holds pointers to Reader and Timer, so it goes while both still exist.
    p->Destroy();
  }
  CriMv::SetErrorCallback(nullptr, nullptr);
  if (!bOk) rError = KitError.empty() ? "the movie kit read no header" : KitError;
  if (bOk) rInfo.m_StatedLengthMs = HostMVStatedLengthMs(Path);
  return bOk;
}

bool MovieMake_CutShort(const MovieMake_Info& Info, std::string& rWhy) {
  if (Info.m_StatedLengthMs < 0 || Info.m_RateNum == 0) return false;
  // Missing by a frame's length or more: (stated - held) >= 1000 x den / num.
  const int64_t Missing = Info.m_StatedLengthMs - int64_t(Info.m_LengthMs);
  // Cross-multiplied to stay in whole numbers. At 30/1, 33 ms missing gives 990 < 1000 and passes
  // as complete; 34 ms gives 1020 and counts as cut short.
  if (Missing * int64_t(Info.m_RateNum) < 1000 * int64_t(Info.m_RateDen)) return false;
  rWhy = "cut short: it holds " + std::to_string(Info.m_Frames) + " frames (" + std::to_string(Info.m_LengthMs) +
         " ms) of the " + std::to_string(Info.m_StatedLengthMs) + " ms its header states";
  return true;
}
