// The host side of the sound layer: which output the mixed frames go to, and
// what tests and tools read back.
//
//   HostAudioSetOutput(HostAudioOutput::NullManual);   // tests: nothing runs by itself
//   AIInit(nullptr);
//   ... set voices up ...
//   HostAudioRunFrames(3);                            // three frames mixed on this thread
//   int16_t Out[2 * AX_FRAME_SAMPLES];
//   HostAudioRead(HostAudioBus::Output, Out, 1);      // the last frame heard, L R L R ...
//
// Outputs:
// - Sdl: a mixer thread keeps up to HOST_AUDIO_QUEUE_FRAMES frames (aiming at
//   HOST_AUDIO_QUEUE_TARGET) queued for an SDL2 audio device opened at
//   32,000 Hz, 16-bit stereo (SDL converts to the device); an underrun plays
//   silence and is counted.
// - Null: the frames are mixed on the layer's time base (the console layer's
//   clock): with the virtual clock of headless runs, each presented frame
//   mixes, on the presenting thread and before the present returns, every
//   audio frame the clock has reached, one after another, and each sleep of
//   the thread that runs the frames mixes the sleep's length ahead; the
//   clock it follows is the frames' (HostOSFrameTime), so no stall of the
//   other threads' clock mixes a frame the game has not reached.
// - NullManual: nothing is mixed except by HostAudioRunFrames.
// - Auto: Sdl when the program shows a window and an audio device opens,
//   else Null (with one message when a device was wanted).
//
// Device steps.  A frame callback that wakes threads reports each wake-up with
// HostAudioStepWoken and the woken thread reports HostAudioStepDone when its
// work ends.  In the Null and NullManual outputs the next frame is mixed only
// once every woken step of the previous one is done, so that a headless run's
// sounds start and end in the same frames every time; a step that does not end
// within a second is reported and not waited for (until it ends).
//
// Every null output keeps the last HOST_AUDIO_HISTORY_FRAMES frames of the
// television mix, of each controller-speaker bus and of the output (the
// television mix plus the four buses, centred), and counts frames and peaks.
// The console's sound-mode setting "mono" makes both sides carry (L + R) / 2.
#pragma once

#include <cstdint>

#include "Platform/AX.h"

enum class HostAudioOutput { Auto, Sdl, Null, NullManual };

constexpr uint32_t HOST_AUDIO_QUEUE_FRAMES = 8;
constexpr uint32_t HOST_AUDIO_QUEUE_TARGET = 4;
constexpr uint32_t HOST_AUDIO_HISTORY_FRAMES = 256;
constexpr uint32_t HOST_AUDIO_MAX_STEPS = 8;
// Time-base ticks of one audio frame (5 ms).
constexpr OSTime HOST_AUDIO_FRAME_TICKS = OSMicrosecondsToTicks(5000);
static_assert(HOST_AUDIO_FRAME_TICKS * 200 == OS_TIMER_CLOCK, "an audio frame is exactly 5 ms of the time base");

// Chooses the output; when the layer runs already, the old output closes and
// the new one opens at once (the voices stay as they are).
void HostAudioSetOutput(HostAudioOutput Output);
// The output in use (Auto resolved), or the one chosen before AIInit.
HostAudioOutput HostAudioGetOutput();
// Stops the mixer and closes the output (the exit handler calls it).
void HostAudioClose();

// NullManual: mixes Frames frames on the calling thread (each with its
// callback and its device steps).
void HostAudioRunFrames(uint32_t Frames);
// Null: mixes the frames the time base has reached, as the thread that runs
// the frames reads it (what a present does).
void HostAudioCatchUp();

// Device steps (Step below HOST_AUDIO_MAX_STEPS).
void HostAudioStepWoken(uint32_t Step);
void HostAudioStepDone(uint32_t Step);

enum class HostAudioBus : uint32_t { Television = 0, Speaker0, Speaker1, Speaker2, Speaker3, Output, Count };

// The last Frames frames (oldest first) of a bus: stereo pairs for the
// television mix and the output, one sample per step for a speaker bus.
// Answers the frames written (fewer when fewer were mixed since the output
// opened).
uint32_t HostAudioRead(HostAudioBus Bus, int16_t* pOut, uint32_t Frames);

struct HostAudioStats {
  uint64_t m_Frames;      // mixed since the output opened
  uint64_t m_Underruns;   // frames the device played as silence
  int32_t m_Peaks[static_cast<uint32_t>(HostAudioBus::Count)];  // largest magnitude per bus
  uint32_t m_StepTimeouts;
};
HostAudioStats HostAudioGetStats();
// Clears the peaks and counts (not the history).
void HostAudioResetStats();

// A voice as the mixer sees it (tests).
struct HostAudioVoiceInfo {
  bool m_bValid;       // the handle is not stale
  bool m_bRunning;
  bool m_bRefused;     // its addresses left the arenas: it does not run
  uint16_t m_Format;
  uint16_t m_Type;
  uint32_t m_Priority;
  uint32_t m_Loop, m_End, m_Current;
  uint32_t m_SrcType, m_SrcRatio;
  bool m_bRmtOn;
  bool m_bMixChannel;  // has a mixer channel
  bool m_bArticulated; // a sound of the articulation service
  float m_TvLeft, m_TvRight;  // gains to the television mix in force
  float m_Speaker[4];         // gains to the speaker buses in force
};
HostAudioVoiceInfo HostAudioInspectVoice(const AXVPB* pVoice);
// Voices acquired now.
uint32_t HostAudioVoicesInUse();
