// Sample files: the bytes as a sample file held in memory, precached and
// streamed; each effect loaded, claimed, pre-buffered and started, then 200
// audio frames of the frame and stream steps on the manual null device, and
// released.  The sanitizer build catches any read outside the file's data,
// the handles' buffers or the arenas.
#include <cstddef>
#include <cstdint>

#include "QFSnd/QFSndHandle.h"
#include "Support/FuzzSoundDevice.h"
#include "Support/QuietAsserts.h"
#include "Support/SoundModuleFixture.h"

namespace {
QFDEBUG_QUIET_ASSERTS();
constexpr uint32_t kFrames = 200;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  static FuzzSoundDevice s_Device("orbian-fuzz-mcs");
  s_Device.WriteFile("Sound/Fuzz.mcs", pData, Size);
  tQFSnd_Block* pBlock = s_Device.Load({McsEffect("MEMORY", "Sound/Fuzz"), McsEffect("PRECACHED", "Sound/Fuzz", false, true),
                                        McsEffect("STREAMED", "Sound/Fuzz", true)});
  if (!pBlock) return 0;
  for (const char* pName : {"MEMORY", "PRECACHED", "STREAMED"}) {
    tQFSnd_Handle* pHandle = s_Device.m_pSnd->Claim(pName, 1.0f, Size & 1 ? tQFSnd::CLAIM_REPEAT : 0);
    if (!pHandle) continue;
    s_Device.Step(1);  // a precached handle reads its data
    pHandle->Start();
    s_Device.Step(kFrames / 2);
    pHandle->Pause(true);
    s_Device.m_pSnd->Poll();
    pHandle->Pause(false);
    s_Device.Step(kFrames / 2);
    s_Device.m_pSnd->Poll();
    pHandle->Release();
  }
  delete pBlock;
  return 0;
}
