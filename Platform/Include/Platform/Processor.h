// The console processor's facilities that graphics data rely on, in plain C++:
// data-cache maintenance, the locked cache with its transfer queue, and the
// paired-single quantisation registers with quantised loads and stores.
//
// All of these are CPU work and may be called from any thread.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Data cache
// ---------------------------------------------------------------------------
// Memory needs no maintenance on the host.  A flush or store tells the
// graphics layer that the CPU changed those bytes (texels, palettes, frame
// buffers), so that it decodes them again before their next use; an
// invalidate does nothing.
void DCFlushRange(void* addr, uint32_t nBytes);
void DCFlushRangeNoSync(void* addr, uint32_t nBytes);
void DCStoreRange(void* addr, uint32_t nBytes);
void DCStoreRangeNoSync(void* addr, uint32_t nBytes);
void DCInvalidateRange(void* addr, uint32_t nBytes);

// The layer's own listener for "the CPU changed these bytes" (the graphics
// layer installs one); called on the thread that flushes.
typedef void (*HostDCWriteListener)(const void* addr, uint32_t nBytes);
HostDCWriteListener HostDCSetWriteListener(HostDCWriteListener listener);

// ---------------------------------------------------------------------------
// Locked cache: a 16,384-byte scratch block (32-byte aligned) with a transfer
// queue whose transfers are plain copies that complete at once, in order.
// ---------------------------------------------------------------------------
constexpr uint32_t LC_SIZE = 16384;
constexpr uint32_t LC_BLOCK_SIZE = 32;

void LCEnable();
void LCDisable();
bool HostLCIsEnabled();
// The scratch block (code never uses the console's fixed address).
void* LCGetBase();
// Queue a load of numBlocks 32-byte blocks from main memory into the scratch
// block, or a store back; 0 blocks means 128.  The scratch-side range must lie
// inside the block: a range that does not is reported and not copied.
// Answers the number of transfers queued (1, or 0 when refused).
uint32_t LCLoadBlocks(void* destTag, const void* srcAddr, uint32_t numBlocks);
uint32_t LCStoreBlocks(void* destAddr, const void* srcTag, uint32_t numBlocks);
// Store of any length from the scratch block (split into transfers of at most
// 128 blocks); answers the number of transfers.
uint32_t LCStoreData(void* destAddr, const void* srcAddr, uint32_t nBytes);
uint32_t LCQueueLength();
// Waits until at most len transfers are pending: returns at once.
void LCQueueWait(uint32_t len);
void LCFlushQueue();

// ---------------------------------------------------------------------------
// Quantisation registers (GQR0..7), one set per thread.  A register holds the
// load conversion in its high half (scale in bits 24-29, type in bits 16-18)
// and the store conversion in its low half (scale in bits 8-13, type in bits
// 0-2).  Scales are signed 6-bit: a stored integer is value × 2^scale, a
// loaded value integer × 2^−scale.  Every thread starts with the fast-cast
// set-up of OSInitFastCast (registers 2-5); registers 0, 1, 6 and 7 start 0.
// ---------------------------------------------------------------------------
enum {
  OS_GQR_F32 = 0,
  OS_GQR_U8 = 4,
  OS_GQR_U16 = 5,
  OS_GQR_S8 = 6,
  OS_GQR_S16 = 7,
};

void GQRSetup6(uint32_t loadScale, uint32_t loadType, uint32_t storeScale, uint32_t storeType);
void GQRSetup7(uint32_t loadScale, uint32_t loadType, uint32_t storeScale, uint32_t storeType);
void HostGQRSet(uint32_t index, uint32_t value);
uint32_t HostGQRGet(uint32_t index);

// Quantised loads and stores through register `gqr` (0..7) of the calling
// thread.  16-bit and float values are in host byte order.  Stores round to
// the nearest integer and saturate to the type's range.
float HostPSQLoad(const void* src, uint32_t gqr);
void HostPSQLoadPair(const void* src, uint32_t gqr, float out[2]);
void HostPSQStore(void* dst, float value, uint32_t gqr);
void HostPSQStorePair(void* dst, const float values[2], uint32_t gqr);
