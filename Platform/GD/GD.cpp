// Display-list writing (see GD.h).
#include "Platform/GD.h"

#include <atomic>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "Platform/OS.h"

namespace {
// The program's one current list; the engine serialises its use.
std::atomic<GDLObj*> s_Current{nullptr};

// `site` names the calling function, so the panic shows which call ran without a list.
GDLObj* Current(const char* site) {
  GDLObj* dl = s_Current.load(std::memory_order_relaxed);
  if (!dl) OSPanic(__FILE__, __LINE__, "%s: no current display list (GDSetCurrent first)", site);
  return dl;
}

// Room for n more bytes, or a fatal error: a list that would overflow its
// object must never be written past its end.
uint8_t* Reserve(uint32_t n, const char* site) {
  GDLObj* dl = Current(site);
  // The position is checked against both ends first, because the room left is computed as unsigned
  // and a pointer past the top would look like a huge gap. In a 32-byte list at offset 30 two
  // bytes remain, so n = 4 panics.
  if (dl->ptr < dl->start || dl->ptr > dl->top || static_cast<uint32_t>(dl->top - dl->ptr) < n) {
    OSPanic(__FILE__, __LINE__,
            "%s: display list overflow: %u more bytes do not fit its object (start %p, length %u, offset %ld)",
            site, n, static_cast<void*>(dl->start), dl->length, static_cast<long>(dl->ptr - dl->start));
  }
  uint8_t* p = dl->ptr;
  dl->ptr += n;
  return p;
}
}  // namespace

void GDInitGDLObj(GDLObj* dl, void* start, uint32_t length) {
  dl->start = static_cast<uint8_t*>(start);
  // A null start gets length 0 whatever the caller passed, so start, ptr and top coincide and
  // reserving even one byte fails.
  dl->length = start ? length : 0;
  dl->ptr = dl->start;
  dl->top = dl->start + dl->length;
}

// Relaxed order covers the pointer alone; it orders no access to the list's fields or bytes. Null
// is accepted and leaves no list current.
void GDSetCurrent(GDLObj* dl) { s_Current.store(dl, std::memory_order_relaxed); }
GDLObj* GDGetCurrent() { return s_Current.load(std::memory_order_relaxed); }

void GDPadCurr32() {
  GDLObj* dl = Current("GDPadCurr32");
  uint32_t used = static_cast<uint32_t>(dl->ptr - dl->start);
  // Pads by offset from the start, not by address. At offset 37, 37 & 31 = 5 and 32 - 5 = 27 bytes
  // follow; at offset 64 the outer mask turns 32 into 0.
  uint32_t pad = (32 - (used & 31)) & 31;
  if (pad) std::memset(Reserve(pad, "GDPadCurr32"), GX_NOP, pad);
}

void GDFlushCurrToMem() { (void)Current("GDFlushCurrToMem"); }

uint32_t GDGetCurrOffset() {
  GDLObj* dl = Current("GDGetCurrOffset");
  return static_cast<uint32_t>(dl->ptr - dl->start);
}

void GDSetCurrOffset(uint32_t offset) {
  GDLObj* dl = Current("GDSetCurrOffset");
  // An offset equal to the length is allowed: it stands for a full list.
  if (offset > dl->length) OSPanic(__FILE__, __LINE__, "GDSetCurrOffset: offset %u past the list's %u bytes", offset, dl->length);
  dl->ptr = dl->start + offset;
}

void GDAdvCurrOffset(uint32_t size) { (void)Reserve(size, "GDAdvCurrOffset"); }
void* GDGetCurrPointer() { return Current("GDGetCurrPointer")->ptr; }

void GDWrite_u8(uint8_t v) { *Reserve(1, "GDWrite_u8") = v; }
void GDWrite_u16(uint16_t v) { ByteOrder_StoreBE16(Reserve(2, "GDWrite_u16"), v); }
void GDWrite_u32(uint32_t v) { ByteOrder_StoreBE32(Reserve(4, "GDWrite_u32"), v); }
void GDWrite_f32(float v) { ByteOrder_StoreBEFloat(Reserve(4, "GDWrite_f32"), v); }

void GDBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts) {
  uint8_t* p = Reserve(3, "GDBegin");
  // The primitive takes the upper five bits and the vertex format the lower three: 0x90 with
  // format 1 gives 0x91.
  p[0] = static_cast<uint8_t>((static_cast<uint32_t>(type) & 0xF8) | (static_cast<uint32_t>(fmt) & 7));
  ByteOrder_StoreBE16(p + 1, nverts);
}

void GDSetVtxDescv(const GXVtxDescList* list) {
  // The count is stored in one byte, hence the stop at 255. A null list gives a command with count
  // 0; three attributes take 2 + 2 * 3 = 8 bytes.
  uint32_t n = 0;
  while (list && list[n].attr != GX_VA_NULL && n < 255) ++n;
  uint8_t* p = Reserve(2 + 2 * n, "GDSetVtxDescv");
  p[0] = GD_CMD_VTX_DESC;
  p[1] = static_cast<uint8_t>(n);
  for (uint32_t i = 0; i < n; ++i) {
    p[2 + 2 * i] = static_cast<uint8_t>(list[i].attr);
    p[3 + 2 * i] = static_cast<uint8_t>(list[i].type);
  }
}

void GDSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list) {
  uint32_t n = 0;
  while (list && list[n].attr != GX_VA_NULL && n < 255) ++n;
  uint8_t* p = Reserve(3 + 4 * n, "GDSetVtxAttrFmtv");
  p[0] = GD_CMD_VTX_ATTR_FMT;
  p[1] = static_cast<uint8_t>(fmt);
  p[2] = static_cast<uint8_t>(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* e = p + 3 + 4 * i;
    e[0] = static_cast<uint8_t>(list[i].attr);
    e[1] = static_cast<uint8_t>(list[i].cnt);
    e[2] = static_cast<uint8_t>(list[i].type);
    e[3] = list[i].frac;
  }
}

void GDSetArray(GXAttr attr, const void* base, uint32_t stride, uint32_t count) {
  // 18 bytes: opcode 1, attribute 1, address 8, stride 4, count 4. The address is widened to 64
  // bits whatever the host's pointer size, and the array's data is not copied into the list.
  uint8_t* p = Reserve(18, "GDSetArray");
  p[0] = GD_CMD_ARRAY;
  p[1] = static_cast<uint8_t>(attr);
  uint64_t b = reinterpret_cast<uintptr_t>(base);
  ByteOrder_StoreBE64(p + 2, b);
  ByteOrder_StoreBE32(p + 10, stride);
  ByteOrder_StoreBE32(p + 14, count);
}
