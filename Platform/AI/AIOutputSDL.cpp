// The SDL2 audio device: a thread of ours mixes frames into a short queue,
// which the device's own thread drains; an empty queue plays silence and
// counts an underrun.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "AIOutput.h"

namespace hostai {
namespace {

// Passes sound from SdlThread, which mixes one whole frame at a time, to DeviceCallback, which may
// take any part of one, through a ring under m_QueueLock. The mix lock is taken only while
// m_QueueLock is free, so a long mix does not hold up the callback. Each callback then wakes the
// mixing thread to refill the ring. OpenSdl readies device and ring before it starts the thread,
// and CloseSdl joins the thread before it closes the device.
struct Device {
  SDL_AudioDeviceID m_Id = 0;
  std::mutex m_QueueLock;
  std::condition_variable m_QueueSpace;
  int16_t m_Queue[HOST_AUDIO_QUEUE_FRAMES][kStereoFrame];
  // The head frame stays in m_QueueCount until its last sample is taken, so the next free slot is
  // (m_QueueRead + m_QueueCount) % HOST_AUDIO_QUEUE_FRAMES.
  uint32_t m_QueueRead = 0, m_QueueCount = 0, m_QueueOffset = 0;  // offset in samples into the head frame
};
Device& Sdl() {
  static Device* p = new Device();  // never destroyed: the device may call back during exit
  return *p;
}

void SDLCALL DeviceCallback(void*, Uint8* pStream, int Bytes) {
  Device& d = Sdl();
  int16_t* pOut = reinterpret_cast<int16_t*>(pStream);
  uint32_t Want = static_cast<uint32_t>(Bytes) / sizeof(int16_t);
  bool bUnderrun = false;
  {
    std::lock_guard<std::mutex> Lock(d.m_QueueLock);
    while (Want > 0) {
      if (d.m_QueueCount == 0) {
        // SDL2 leaves filling the whole buffer to the callback, so the rest must be written even
        // when there is nothing to play.
        std::memset(pOut, 0, Want * sizeof(int16_t));
        bUnderrun = true;
        break;
      }
      const uint32_t Left = kStereoFrame - d.m_QueueOffset;
      // With 100 samples left in the head frame and 150 wanted, this pass takes 100 and releases
      // the frame; the next takes 50 from the one after.
      const uint32_t Take = Want < Left ? Want : Left;
      std::memcpy(pOut, &d.m_Queue[d.m_QueueRead][d.m_QueueOffset], Take * sizeof(int16_t));
      pOut += Take;
      Want -= Take;
      d.m_QueueOffset += Take;
      if (d.m_QueueOffset == kStereoFrame) {
        d.m_QueueOffset = 0;
        d.m_QueueRead = (d.m_QueueRead + 1) % HOST_AUDIO_QUEUE_FRAMES;
        --d.m_QueueCount;
      }
    }
  }
  if (bUnderrun) ++AudioOut().m_Underruns;
  d.m_QueueSpace.notify_one();
}

void SdlThread() {
  Output& o = AudioOut();
  Device& d = Sdl();
  int16_t Frame[kStereoFrame];
  while (!o.m_bStop.load()) {
    {
      std::unique_lock<std::mutex> Lock(d.m_QueueLock);
      d.m_QueueSpace.wait_for(Lock, std::chrono::milliseconds(5),
                              [&] { return o.m_bStop.load() || d.m_QueueCount < HOST_AUDIO_QUEUE_TARGET; });
      if (o.m_bStop.load()) break;
      // The wait timed out with the queue still full enough: go round and look at the stop flag
      // again.
      if (d.m_QueueCount >= HOST_AUDIO_QUEUE_TARGET) continue;
    }
    {
      std::lock_guard<std::mutex> Lock(o.m_MixLock);
      MixOne(o, Frame, false);
    }
    std::lock_guard<std::mutex> Lock(d.m_QueueLock);
    // Only this thread adds frames, so the count can only have fallen since the wait.
    if (d.m_QueueCount < HOST_AUDIO_QUEUE_FRAMES) {
      std::memcpy(d.m_Queue[(d.m_QueueRead + d.m_QueueCount) % HOST_AUDIO_QUEUE_FRAMES], Frame, sizeof(Frame));
      ++d.m_QueueCount;
    }
  }
}

bool OpenSdl(Output& o, std::string& rWhy) {
  Device& d = Sdl();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    rWhy = SDL_GetError();
    return false;
  }
  SDL_AudioSpec Want{};
  Want.freq = static_cast<int>(AX_SAMPLE_RATE);
  Want.format = AUDIO_S16SYS;
  Want.channels = 2;
  Want.samples = static_cast<Uint16>(AX_FRAME_SAMPLES * 2);
  Want.callback = DeviceCallback;
  SDL_AudioSpec Have{};
  // No allowed changes: SDL converts our format to the device's.
  d.m_Id = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
  if (d.m_Id == 0) {
    rWhy = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens a device paused, so the callback is not running yet and the queue needs no lock
  // here.
  d.m_QueueRead = d.m_QueueCount = d.m_QueueOffset = 0;
  SDL_PauseAudioDevice(d.m_Id, 0);
  o.m_Thread = std::thread(SdlThread);
  return true;
}

void CloseSdl(Output& o) {
  Device& d = Sdl();
  {
    std::lock_guard<std::mutex> Lock(d.m_QueueLock);
    // Set under the queue lock, so that the thread cannot test the flag, miss the wake-up and then
    // sleep.
    o.m_bStop = true;
  }
  d.m_QueueSpace.notify_all();
  if (o.m_Thread.joinable()) o.m_Thread.join();
  if (d.m_Id) {
    SDL_CloseAudioDevice(d.m_Id);
    d.m_Id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace

const BackEnd kSdlBackEnd{HostAudioOutput::Sdl, OpenSdl, CloseSdl};

}  // namespace hostai
