// Ogg Vorbis data: the bytes through tQFVorbis from memory, the first piece
// (split where the input's first two bytes say) appended to with the whole
// after part of it was decoded, and from a file; then as an Ogg Vorbis
// effect in each holding mode through the module: claimed, made ready,
// started, 100 audio frames of the frame and stream steps, paused and
// resumed, released.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QFFile/QFFile.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSnd/QFVorbis.h"
#include "Support/FuzzSoundDevice.h"
#include "Support/QuietAsserts.h"
#include "Support/SoundModuleFixture.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

void DecodeAll(tQFVorbis& rDecoder, std::vector<int16_t>& rBuffer, int32_t Request, int32_t MaxCalls) {
  if (!rDecoder.GetValid()) return;
  rBuffer.resize(static_cast<size_t>(Request) * rDecoder.GetNumChannels());
  int32_t Got = 0;
  for (int32_t Call = 0; Call < MaxCalls; ++Call)
    if (rDecoder.DecodeData(rBuffer.data(), Request, Got) != tQFVorbis_SUCCESS) break;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  static FuzzSoundDevice s_Device("orbian-fuzz-vorbis");
  // The decoder's own copy, so that a read past the data is a read past a block.
  std::vector<uint8_t> Bytes(pData, pData + Size);
  std::vector<int16_t> Buffer;
  const size_t Split = Size >= 2 ? (size_t(pData[0]) << 8 | pData[1]) % (Size + 1) : Size;
  {
    std::vector<uint8_t> Head(Bytes.begin(), Bytes.begin() + static_cast<ptrdiff_t>(Split));
    tQFVorbis Decoder;
    if (Decoder.Initialise(Head.data(), static_cast<uint32_t>(Head.size()))) {
      DecodeAll(Decoder, Buffer, 100 + (Size & 0x3FF), 2);
      Head.clear();
      Head.shrink_to_fit();
      Decoder.AppendData(Bytes.data(), static_cast<uint32_t>(Bytes.size()));
      DecodeAll(Decoder, Buffer, 2048, 1000);
    }
  }
  s_Device.WriteFile("Music/Fuzz.ogg", pData, Size);
  if (const uint32_t File = QFFile_Open("Music/Fuzz.ogg")) {
    tQFVorbis Decoder;
    Decoder.Initialise(File, static_cast<uint32_t>(QFFile_GetSize(File)));
    DecodeAll(Decoder, Buffer, 2048, 1000);
    QFFile_Close(File);
  }
  tQFSnd_Block* pBlock = s_Device.Load({OggEffect("MEMORY", "Music/Fuzz"), OggEffect("PRECACHED", "Music/Fuzz", false, true),
                                        OggEffect("STREAMED", "Music/Fuzz", true),
                                        OggEffect("START", "Music/Fuzz", true, true)});
  if (!pBlock) return 0;
  for (const char* pName : {"MEMORY", "PRECACHED", "STREAMED", "START"}) {
    tQFSnd_Handle* pHandle = s_Device.m_pSnd->Claim(pName, 1.0f, Size & 1 ? tQFSnd::CLAIM_REPEAT : 0);
    if (!pHandle) continue;
    s_Device.Step(1);
    pHandle->Start();
    s_Device.Step(50);
    pHandle->Pause(true);
    pHandle->Pause(false);
    s_Device.Step(50);
    s_Device.m_pSnd->Poll();
    pHandle->Release();
  }
  delete pBlock;
  return 0;
}
