// The sound layer: random sequences of the voice, mixer and articulation
// calls with random records, levels and buffer contents in the arenas, mixed
// through the manual null device.  The sanitizer build catches any read
// outside the arenas.
//
// The engine's heap, started by the asset types' static set-up in this
// program, owns the arenas: the voices' buffer is claimed from it.  The mixer
// reads whatever arena memory a voice names, as the console's sound processor
// does, and the heap marks its free blocks as poisoned for its own checks;
// the target lifts that marking over both arenas once, so that only reads
// outside the arenas are findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sanitizer/asan_interface.h>

#include "Platform/AI.h"
#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "Platform/MIX.h"
#include "Platform/OS.h"
#include "Support/FuzzInput.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t kBufferBytes = 64 * 1024;

uint8_t* Buffer() {
  static uint8_t* p = [] {
    void* pBuffer = tXQMem::Claim(kBufferBytes, XQMEM_NORMAL | XQMem_Align(32), __LINE__, "fuzz_ax");
    if (!pBuffer) std::abort();
    void* pStart = nullptr;
    void* pEnd = nullptr;
    HostOSGetMEM1Extent(&pStart, &pEnd);
    ASAN_UNPOISON_MEMORY_REGION(pStart, static_cast<uint8_t*>(pEnd) - static_cast<uint8_t*>(pStart));
    HostOSGetMEM2Extent(&pStart, &pEnd);
    ASAN_UNPOISON_MEMORY_REGION(pStart, static_cast<uint8_t*>(pEnd) - static_cast<uint8_t*>(pStart));
    HostSetReportQuiet(true);
    HostAudioSetOutput(HostAudioOutput::NullManual);
    AIInit(nullptr);
    return static_cast<uint8_t*>(pBuffer);
  }();
  return p;
}

void DropCallback(void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > 4096) return 0;
  uint8_t* pBuffer = Buffer();
  FuzzInput In{pData, Size};
  AXInitSpecifyMem(In.U8() % (AX_MAX_VOICES + 1), nullptr);
  // Voice memory: the start of the input, the rest random-ish.
  for (uint32_t i = 0; i < 512; ++i) pBuffer[i] = In.U8();
  const uint32_t Physical = OSCachedToPhysical(pBuffer);
  AXVPB* Voices[8] = {};
  AXARTSound Sounds[4];
  AXART3D Arts3D[4];
  AXARTVolume Volumes[4];
  for (int i = 0; i < 4; ++i) {
    AXARTInitSound(&Sounds[i], nullptr, 32000);
    AXARTInitArt3D(&Arts3D[i]);
    AXARTInitArtVolume(&Volumes[i]);
  }
  while (In.More()) {
    const uint8_t Op = In.U8();
    AXVPB*& v = Voices[In.U8() % 8];
    switch (Op % 16) {
      case 0: v = AXAcquireVoice(In.U8(), (In.U8() & 1) ? DropCallback : nullptr, nullptr); break;
      case 1: AXFreeVoice(v); break;
      case 2: AXSetVoiceState(v, In.U8() & 1); break;
      case 3: {
        AXVoiceAddr a{};
        a.loopFlag = In.U8() & 1;
        a.format = (In.U8() & 1) ? AX_PB_FORMAT_PCM16 : AX_PB_FORMAT_ADPCM;
        // Near the buffer most of the time, anywhere sometimes.
        const bool bNear = In.U8() & 3;
        const uint32_t Base = a.format == AX_PB_FORMAT_PCM16 ? Physical / 2 : Physical * 2;
        const uint32_t Loop = bNear ? Base + In.U16() % (kBufferBytes / 2) : In.U32();
        const uint32_t End = bNear ? Base + In.U16() % (kBufferBytes / 2) : In.U32();
        const uint32_t Cur = bNear ? Base + In.U16() % (kBufferBytes / 2) : In.U32();
        AXAddrSplit(Loop, a.loopAddressHi, a.loopAddressLo);
        AXAddrSplit(End, a.endAddressHi, a.endAddressLo);
        AXAddrSplit(Cur, a.currentAddressHi, a.currentAddressLo);
        AXSetVoiceAddr(v, &a);
        break;
      }
      case 4: {
        AXVoiceAdpcm Adpcm;
        for (auto& Pair : Adpcm.a) {
          Pair[0] = static_cast<int16_t>(In.U16());
          Pair[1] = static_cast<int16_t>(In.U16());
        }
        Adpcm.gain = In.U16();
        Adpcm.pred_scale = In.U16();
        Adpcm.yn1 = static_cast<int16_t>(In.U16());
        Adpcm.yn2 = static_cast<int16_t>(In.U16());
        AXSetVoiceAdpcm(v, &Adpcm);
        break;
      }
      case 5: {
        AXVoiceAdpcmLoop Loop{In.U16(), static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16())};
        AXSetVoiceAdpcmLoop(v, &Loop);
        break;
      }
      case 6: AXSetVoiceSrcType(v, In.U8() & 1); break;
      case 7: AXSetVoiceSrcRatio(v, In.U32()); break;
      case 8: AXSetVoiceRmtOn(v, In.U8() & 1); break;
      case 9:
        MIXInitChannel(v, In.U8(), static_cast<int16_t>(In.U16()), -960, -960, -960, static_cast<int16_t>(In.U16()),
                       static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16()));
        break;
      case 10: MIXSetInput(v, static_cast<int16_t>(In.U16())); break;
      case 11:
        MIXRmtSetVolumes(v, static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16()),
                         static_cast<int16_t>(In.U16()), -960, -960, -960, -960);
        break;
      case 12: MIXReleaseChannel(v); break;
      case 13: {
        const int i = In.U8() % 4;
        AXARTRemoveSound(&Sounds[i]);
        AXARTInitSound(&Sounds[i], v, 32000);
        AXARTInitArt3D(&Arts3D[i]);
        AXARTInitArtVolume(&Volumes[i]);
        Arts3D[i].dist = In.F();
        Arts3D[i].hAngle = In.F();
        Volumes[i].attenuation = static_cast<int32_t>(In.U32());
        AXARTAddArticulator(&Sounds[i], &Arts3D[i].art);
        AXARTAddArticulator(&Sounds[i], &Volumes[i].art);
        AXARTAddSound(&Sounds[i]);
        break;
      }
      case 14: AXARTServiceSounds(); break;
      case 15: HostAudioRunFrames(1 + In.U8() % 3); break;
    }
  }
  HostAudioRunFrames(1);
  for (AXARTSound& Sound : Sounds) AXARTRemoveSound(&Sound);
  AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
  return 0;
}
