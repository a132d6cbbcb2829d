// The development build's screenshot service over the host link: once per
// frame end it connects when it can, and while the host sends mail it
// answers the host's requests for chunks of the picture.
//
// Mail word: bits 23-16 the command, 15-0 the chunk; the reply echoes it.
// Commands: 1 acknowledge; 2 a chunk of 8,192 bytes of the external frame
// buffer (75 chunks); 3 a chunk of the embedded frame buffer as red, green,
// blue bytes (113 chunks, the last 4,096 bytes); 4 the 32-byte size block.
#if !ORBIAN_RELEASE_BUILD

#include <atomic>
#include <cstring>

#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/HIO2.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHIO.h"
#include "QFScreen/WIIScreen.h"

namespace {

constexpr int32_t s_ScreenEFBWidth = 640;
constexpr int32_t s_ScreenEFBHeight = 480;
constexpr int32_t s_ScreenEFBSize = 640 * 480 * 3;
constexpr int32_t s_ScreenXFBWidth = 640;
constexpr int32_t s_ScreenXFBHeight = 480;
constexpr int32_t s_ScreenXFBSize = 640 * 480 * 2;
constexpr int32_t CHUNK_SIZE = 8192;
constexpr uint32_t XFB_CHUNKS = (s_ScreenXFBSize + CHUNK_SIZE - 1) / CHUNK_SIZE;  // 75
constexpr uint32_t EFB_CHUNKS = (s_ScreenEFBSize + CHUNK_SIZE - 1) / CHUNK_SIZE;  // 113
constexpr int32_t SIZE_BLOCK = 32;
constexpr OSTime IDLE_SECONDS = 3;

enum : uint32_t { CMD_ACKNOWLEDGE = 1, CMD_XFB_CHUNK = 2, CMD_EFB_CHUNK = 3, CMD_SIZES = 4 };

HIO2Handle hiohandle = HIO2_INVALID_HANDLE_VALUE;
bool s_bConnected = false;
std::atomic<bool> s_bMailWaiting{false};
uint8_t* s_pData = nullptr;
bool s_bHIOInitialised = false;
int32_t s_UsbType = -1;
bool s_bToldNoHost = false;
// The time of the last mail: the idle rule and the refused writes count from
// it.
OSTime s_Mark = 0;
bool s_bXFBSynced = false;

bool HostIOEnumCallback(HIO2DeviceType Type) {
  s_UsbType = Type;
  return false;
}
void HostIOCallback(HIO2Handle) { s_bMailWaiting = true; }
void DisconnectIOCallback(HIO2Handle) { s_bMailWaiting = true; }

// Whole seconds since the last mail, above the limit.
bool IdleTooLong() { return (OSGetTime() - s_Mark) / OS_TIMER_CLOCK > IDLE_SECONDS; }

// Repeats a write or reply that the link refuses, until the idle limit.
template <typename tFn>
bool UntilAccepted(tFn Fn) {
  while (!Fn()) {
    if (IdleTooLong()) return false;
  }
  return true;
}

bool Reply(uint32_t Mail) { return UntilAccepted([Mail] { return HIO2WriteMailbox(hiohandle, Mail); }); }

bool WriteToHost(const void* pData, int32_t Size) {
  return UntilAccepted([pData, Size] { return HIO2Write(hiohandle, 0, pData, Size); });
}

bool ConnectToUSB() {
  if (s_bConnected) return true;
  if (!s_bHIOInitialised) {
    s_bHIOInitialised = HIO2Init();
    if (!s_bHIOInitialised) return false;
  }
  if (!HIO2EnumDevices(HostIOEnumCallback) || s_UsbType == -1) {
    if (!s_bToldNoHost) QFDebug_Printf("SCREENSHOT: no host connected\n");
    s_bToldNoHost = true;
    return false;
  }
  hiohandle = HIO2Open(s_UsbType, HostIOCallback, DisconnectIOCallback);
  if (hiohandle == HIO2_INVALID_HANDLE_VALUE) return false;
  uint32_t Stale = 0;
  HIO2ReadMailbox(hiohandle, &Stale);
  s_bConnected = true;
  QFDebug_Printf("SCREENSHOT: USB connected\n");
  return true;
}

// Bytes [Offset, Offset + Count) of the picture as red, green, blue bytes.
void CopyoutPortionEFB(uint8_t* pDest, int32_t RowWidth, int32_t Offset, int32_t Count) {
  int32_t Pixel = -1;
  uint32_t ARGB = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t Byte = Offset + i;
    if (Byte / 3 != Pixel) {
      Pixel = Byte / 3;
      GXPeekARGB(static_cast<uint16_t>(Pixel % RowWidth), static_cast<uint16_t>(Pixel / RowWidth), &ARGB);
    }
    pDest[i] = static_cast<uint8_t>(ARGB >> (16 - 8 * (Byte % 3)));
  }
}

bool WriteScreenshotPortionEFBtoUSB(uint32_t Chunk, tMSScreenAllocFn pAlloc) {
  const int32_t Offset = static_cast<int32_t>(Chunk) * CHUNK_SIZE;
  const int32_t Size = s_ScreenEFBSize - Offset < CHUNK_SIZE ? s_ScreenEFBSize - Offset : CHUNK_SIZE;
  if (!s_pData) s_pData = static_cast<uint8_t*>(pAlloc(CHUNK_SIZE));
  if (!s_pData) return false;
  CopyoutPortionEFB(s_pData, s_ScreenEFBWidth, Offset, Size);
  DCFlushRange(s_pData, CHUNK_SIZE);
  const bool bWritten = WriteToHost(s_pData, Size);
  if (bWritten) QFDebug_Printf("SCREENSHOT: Shot taken\n");
  return bWritten;
}

// One mail: true when the host will ask for more.
bool GrabChunk(uint32_t Mail, uint8_t* pXFB, tMSScreenAllocFn pAlloc) {
  const uint32_t Command = (Mail >> 16) & 0xFF;
  const uint32_t Chunk = Mail & 0xFFFF;
  switch (Command) {
    case CMD_ACKNOWLEDGE:
      Reply(Mail);
      return false;
    case CMD_XFB_CHUNK:
      // A chunk past the frame buffer is answered without data and ends the
      // exchange.
      if (Chunk >= XFB_CHUNKS || !pXFB) {
        Reply(Mail);
        return false;
      }
      if (!s_bXFBSynced) HostGXSyncXFBMemory(pXFB);
      s_bXFBSynced = true;
      if (!WriteToHost(pXFB + Chunk * CHUNK_SIZE, CHUNK_SIZE)) return false;
      return Reply(Mail) && Chunk < XFB_CHUNKS - 1;
    case CMD_EFB_CHUNK:
      if (Chunk >= EFB_CHUNKS) {
        Reply(Mail);
        return false;
      }
      if (!WriteScreenshotPortionEFBtoUSB(Chunk, pAlloc)) return false;
      return Reply(Mail) && Chunk < EFB_CHUNKS - 1;
    case CMD_SIZES: {
      alignas(32) uint8_t Block[SIZE_BLOCK] = {};
      const uint16_t Sizes[4] = {s_ScreenEFBWidth, s_ScreenEFBHeight, s_ScreenXFBWidth, s_ScreenXFBHeight};
      for (int32_t i = 0; i < 4; ++i) {
        Block[i * 2] = static_cast<uint8_t>(Sizes[i] >> 8);
        Block[i * 2 + 1] = static_cast<uint8_t>(Sizes[i]);
      }
      DCFlushRange(Block, SIZE_BLOCK);
      if (!WriteToHost(Block, SIZE_BLOCK)) return false;
      Reply(Mail);
      return false;
    }
    default:
      return false;
  }
}

void CheckMail(uint8_t* pXFB, tMSScreenAllocFn pAlloc, tMSScreenFreeFn pFree) {
  bool bMore = true;
  s_Mark = OSGetTime();
  s_bXFBSynced = false;
  for (;;) {
    uint32_t Mail = 0;
    // The notice is taken down before the read, so that one raised while the
    // mail is read is kept for the next pass; a read that finds nothing
    // raises it again.
    if (s_bMailWaiting.exchange(false)) {
      if (HIO2ReadMailbox(hiohandle, &Mail)) {
        bMore = GrabChunk(Mail, pXFB, pAlloc);
        s_Mark = OSGetTime();
        QFDebug_Printf("SCREENSHOT: Message received\n");
      } else {
        s_bMailWaiting = true;
      }
    }
    if (IdleTooLong() || !bMore) break;
  }
  if (s_pData) pFree(s_pData);
  s_pData = nullptr;
}

}  // namespace

void MSScreen_ScreenshotService(uint8_t* pXFB, tMSScreenAllocFn pAlloc, tMSScreenFreeFn pFree) {
  if (!s_bConnected) {
    ConnectToUSB();
  } else if (s_bMailWaiting) {
    CheckMail(pXFB, pAlloc, pFree);
  }
}

void MSScreen_HIOScreenshot() { MSScreen_ScreenshotService(g_WIIScreen.pCurrentXFB, MSScreen_Alloc, MSScreen_Free); }

void MSScreen_ResetScreenshotService() {
  hiohandle = HIO2_INVALID_HANDLE_VALUE;
  s_bConnected = false;
  s_bMailWaiting = false;
  s_pData = nullptr;
  s_bHIOInitialised = false;
  s_UsbType = -1;
  s_bToldNoHost = false;
}

#endif
