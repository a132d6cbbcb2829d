// Processor facilities: data cache, locked cache, quantisation registers
// (see Processor.h).
#include "Platform/Processor.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Platform/HostReport.h"
#include "Platform/OS.h"

// ---------------------------------------------------------------------------
// Data cache
// ---------------------------------------------------------------------------
namespace {
// One slot for the whole process, shared by all threads; null means nobody is told about cache
// writes.
std::atomic<HostDCWriteListener> s_WriteListener{nullptr};

// The flush and store calls below all end here. The listener is loaded once into a local, so a
// listener removed by another thread between the test and the call cannot turn into a call through
// null. Null addresses and empty ranges stop here, and the listener never sees them.
void CpuWrote(const void* addr, uint32_t n) {
  if (!addr || n == 0) return;
  if (HostDCWriteListener l = s_WriteListener.load(std::memory_order_acquire)) l(addr, n);
}
}  // namespace

// Hands back the previous listener so that the caller can put it back later; the exchange makes
// the swap a single step.
HostDCWriteListener HostDCSetWriteListener(HostDCWriteListener listener) {
  return s_WriteListener.exchange(listener);
}

// There is no cache to write back, so the sync and no-sync forms act alike: their one effect is
// the notice, given on the calling thread before they return.
void DCFlushRange(void* addr, uint32_t nBytes) { CpuWrote(addr, nBytes); }
void DCFlushRangeNoSync(void* addr, uint32_t nBytes) { CpuWrote(addr, nBytes); }
void DCStoreRange(void* addr, uint32_t nBytes) { CpuWrote(addr, nBytes); }
void DCStoreRangeNoSync(void* addr, uint32_t nBytes) { CpuWrote(addr, nBytes); }
// Gives no notice, because invalidating publishes nothing the processor wrote; memory stays as it
// is.
void DCInvalidateRange(void*, uint32_t) {}

// ---------------------------------------------------------------------------
// Locked cache
// ---------------------------------------------------------------------------
namespace {
alignas(32) unsigned char s_LockedCache[LC_SIZE];
// Read by HostLCIsEnabled alone. The transfers do not consult it, and disabling leaves the block's
// contents in place.
std::atomic<int> s_LCEnabled{0};

bool InLockedCache(const void* p, uint32_t n) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  uintptr_t base = reinterpret_cast<uintptr_t>(s_LockedCache);
  // The order matters with unsigned values: the first two tests keep a - base and LC_SIZE - n from
  // wrapping round. With n equal to LC_SIZE, only the base address itself passes.
  return a >= base && n <= LC_SIZE && a - base <= LC_SIZE - n;
}

// A block count of 0 stands for the largest transfer, 128 blocks, and not for an empty one.
uint32_t Blocks(uint32_t numBlocks) { return numBlocks == 0 ? 128 : numBlocks; }

// One transfer between the scratch block and main memory; the scratch-side
// range must lie inside the block.
uint32_t Transfer(void* dst, const void* src, uint32_t n, const void* lcSide, const char* site) {
  // lcSide repeats dst for a load and src for a store, so only that side is held to the block; the
  // other side merely has to be non-null.
  if (!InLockedCache(lcSide, n) || !dst || !src) {
    HOST_REPORT_ONCE("%s: %p (+%u bytes) is not inside the locked cache; not copied", site, lcSide, n);
    return 0;
  }
  // The main-memory side may itself point into the block, so the two ranges can overlap; memcpy
  // would not allow that.
  std::memmove(dst, src, n);
  return 1;
}
}  // namespace

void LCEnable() { s_LCEnabled = 1; }
void LCDisable() { s_LCEnabled = 0; }
bool HostLCIsEnabled() { return s_LCEnabled.load() != 0; }
void* LCGetBase() { return s_LockedCache; }

uint32_t LCLoadBlocks(void* destTag, const void* srcAddr, uint32_t numBlocks) {
  const uint32_t n = Blocks(numBlocks) * LC_BLOCK_SIZE;
  return Transfer(destTag, srcAddr, n, destTag, "LCLoadBlocks");
}

uint32_t LCStoreBlocks(void* destAddr, const void* srcTag, uint32_t numBlocks) {
  const uint32_t n = Blocks(numBlocks) * LC_BLOCK_SIZE;
  return Transfer(destAddr, srcTag, n, srcTag, "LCStoreBlocks");
}

uint32_t LCStoreData(void* destAddr, const void* srcAddr, uint32_t nBytes) {
  if (!Transfer(destAddr, srcAddr, nBytes, srcAddr, "LCStoreData")) return 0;
  const uint32_t perTransfer = 128 * LC_BLOCK_SIZE;
  // Rounds up to the number of 128-block transfers the copy stands for: exactly perTransfer bytes
  // count as 1, one byte more as 2. The copy itself was made in one piece above.
  return (nBytes + perTransfer - 1) / perTransfer;
}

// Transfers are finished when their call returns, so the queue is empty at any moment and waiting
// has nothing to do.
uint32_t LCQueueLength() { return 0; }
void LCQueueWait(uint32_t) {}
void LCFlushQueue() {}

// ---------------------------------------------------------------------------
// Quantisation registers
// ---------------------------------------------------------------------------
namespace {
struct GQRSet {
  // Registers 2 to 5 start with the values that OSInitFastCast writes, so a thread that has not
  // called it can already use them.
  uint32_t r[8] = {0, 0, 0x00040004, 0x00050005, 0x00060006, 0x00070007, 0, 0};
};
// Each thread has its own set, starting from the defaults above; a GQRSetup call on one thread
// does not reach another.
thread_local GQRSet t_GQR;

// The load half goes in the upper 16 bits and the store half in the lower. Scale 8 and type 7 for
// both give 0x08070807. Larger arguments are cut to their field.
uint32_t Pack(uint32_t loadScale, uint32_t loadType, uint32_t storeScale, uint32_t storeType) {
  return ((loadScale & 0x3F) << 24) | ((loadType & 7) << 16) | ((storeScale & 0x3F) << 8) | (storeType & 7);
}

// Reads six bits as two's complement: 0x1F is 31, 0x20 is -32 and 0x3F is -1. Callers mask the
// value to six bits first.
int SignedScale(uint32_t bits6) { return (bits6 & 0x20) ? static_cast<int>(bits6) - 64 : static_cast<int>(bits6); }

// Also the distance between the two elements of a pair.
uint32_t TypeSize(uint32_t type) {
  switch (type) {
    case OS_GQR_U8:
    case OS_GQR_S8:
      return 1;
    case OS_GQR_U16:
    case OS_GQR_S16:
      return 2;
    default:
      return 4;  // float (types 1-3 are not conversions and read floats)
  }
}

float LoadOne(const unsigned char* p, uint32_t type, int scale) {
  float v;
  switch (type) {
    case OS_GQR_U8:
      v = static_cast<float>(p[0]);
      break;
    case OS_GQR_S8:
      v = static_cast<float>(static_cast<int8_t>(p[0]));
      break;
    case OS_GQR_U16: {
      uint16_t u;
      // memcpy lets the source sit at an odd address; the bytes are taken in the host's order.
      std::memcpy(&u, p, 2);
      v = static_cast<float>(u);
      break;
    }
    case OS_GQR_S16: {
      int16_t s;
      std::memcpy(&s, p, 2);
      v = static_cast<float>(s);
      break;
    }
    default:
      std::memcpy(&v, p, 4);
      return v;
  }
  // Divides by two to the power of scale: a raw 384 with scale 8 becomes 1.5, and a negative scale
  // multiplies. Floats returned above without scaling.
  return std::ldexp(v, -scale);
}

void StoreOne(unsigned char* p, float value, uint32_t type, int scale) {
  if (TypeSize(type) == 4) {
    std::memcpy(p, &value, 4);
    return;
  }
  // The reverse of LoadOne: 1.5 with scale 8 becomes 384. nearbyint follows the current rounding
  // mode, by default ties to even, so 2.5 becomes 2.
  double v = std::nearbyint(std::ldexp(static_cast<double>(value), scale));
  // NaN fails both comparisons in clampTo and would reach the integer cast, whose result is then
  // undefined.
  if (std::isnan(v)) v = 0.0;
  // Saturates before the cast, so 300 stored as an unsigned byte becomes 255 and -5 becomes 0;
  // infinities end at the nearer bound.
  auto clampTo = [&](double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
  switch (type) {
    case OS_GQR_U8:
      p[0] = static_cast<uint8_t>(clampTo(0, 255));
      break;
    case OS_GQR_S8:
      p[0] = static_cast<uint8_t>(static_cast<int8_t>(clampTo(-128, 127)));
      break;
    case OS_GQR_U16: {
      uint16_t u = static_cast<uint16_t>(clampTo(0, 65535));
      std::memcpy(p, &u, 2);
      break;
    }
    // Only the signed 16-bit type gets here, since the four-byte types returned at the top.
    default: {
      int16_t s = static_cast<int16_t>(clampTo(-32768, 32767));
      std::memcpy(p, &s, 2);
      break;
    }
  }
}
}  // namespace

void OSInitFastCast() {
  t_GQR.r[2] = 0x00040004;
  t_GQR.r[3] = 0x00050005;
  t_GQR.r[4] = 0x00060006;
  t_GQR.r[5] = 0x00070007;
}

void GQRSetup6(uint32_t loadScale, uint32_t loadType, uint32_t storeScale, uint32_t storeType) {
  t_GQR.r[6] = Pack(loadScale, loadType, storeScale, storeType);
}

void GQRSetup7(uint32_t loadScale, uint32_t loadType, uint32_t storeScale, uint32_t storeType) {
  t_GQR.r[7] = Pack(loadScale, loadType, storeScale, storeType);
}

// The index wraps to three bits, so 9 addresses register 1.
void HostGQRSet(uint32_t index, uint32_t value) { t_GQR.r[index & 7] = value; }
uint32_t HostGQRGet(uint32_t index) { return t_GQR.r[index & 7]; }

float HostPSQLoad(const void* src, uint32_t gqr) {
  uint32_t r = t_GQR.r[gqr & 7];
  // Loads take the upper half of the register, with the type from bit 16 and the scale from bit
  // 24; the stores below use bits 0 and 8.
  return LoadOne(static_cast<const unsigned char*>(src), (r >> 16) & 7, SignedScale((r >> 24) & 0x3F));
}

void HostPSQLoadPair(const void* src, uint32_t gqr, float out[2]) {
  uint32_t r = t_GQR.r[gqr & 7];
  uint32_t type = (r >> 16) & 7;
  int scale = SignedScale((r >> 24) & 0x3F);
  const unsigned char* p = static_cast<const unsigned char*>(src);
  out[0] = LoadOne(p, type, scale);
  out[1] = LoadOne(p + TypeSize(type), type, scale);
}

void HostPSQStore(void* dst, float value, uint32_t gqr) {
  uint32_t r = t_GQR.r[gqr & 7];
  StoreOne(static_cast<unsigned char*>(dst), value, r & 7, SignedScale((r >> 8) & 0x3F));
}

void HostPSQStorePair(void* dst, const float values[2], uint32_t gqr) {
  uint32_t r = t_GQR.r[gqr & 7];
  uint32_t type = r & 7;
  int scale = SignedScale((r >> 8) & 0x3F);
  unsigned char* p = static_cast<unsigned char*>(dst);
  StoreOne(p, values[0], type, scale);
  StoreOne(p + TypeSize(type), values[1], type, scale);
}
