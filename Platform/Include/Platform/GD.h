// Display lists: byte buffers that GXCallDisplayList replays.
//
// A primitive is the console's bytes: one command byte (the primitive ORed
// with the vertex format, e.g. 0x98 for GX_TRIANGLESTRIP in GX_VTXFMT0), a
// big-endian 16-bit vertex count, then each vertex's attributes in descriptor
// order (indices big-endian).  0x00 is a one-byte no-op.  Vertex descriptors,
// attribute formats and arrays are our own commands (never 0x00 or
// 0x80-0xBF), with host-width pointers:
//   0x08 descriptors:  count (u8), then count × (attribute u8, type u8);
//                      the whole descriptor (attributes not listed are
//                      GX_NONE when it is replayed)
//   0x09 formats:      vertex format (u8), count (u8), then count ×
//                      (attribute u8, component count u8, type u8, frac u8)
//   0x0A array:        attribute (u8), base (u64), stride (u32), count (u32)
// Multi-byte fields are big-endian.
//
// There is one current list for the whole program (the engine serialises its
// use).  Writing past the end of the current list's object is a fatal error
// with a clear message, never a write past it.  These are CPU calls for any
// thread.
#pragma once

#include <cstdint>

#include "Platform/GX.h"

enum : uint8_t {
  GD_CMD_VTX_DESC = 0x08,
  GD_CMD_VTX_ATTR_FMT = 0x09,
  GD_CMD_ARRAY = 0x0A,
};

struct GDLObj {
  uint8_t* start;
  uint32_t length;
  uint8_t* ptr;
  uint8_t* top;
};

void GDInitGDLObj(GDLObj* dl, void* start, uint32_t length);
void GDSetCurrent(GDLObj* dl);  // null: no current list
GDLObj* GDGetCurrent();
// Pads the current list with 0x00 to a multiple of 32 bytes from its start.
void GDPadCurr32();
// Memory needs no flush on the host; kept for the call order (it tells the
// layer the list's bytes changed).
void GDFlushCurrToMem();

inline void* GDGetGDLObjStart(const GDLObj* dl) { return dl->start; }
inline uint32_t GDGetGDLObjOffset(const GDLObj* dl) { return static_cast<uint32_t>(dl->ptr - dl->start); }
uint32_t GDGetCurrOffset();
void GDSetCurrOffset(uint32_t offset);
void GDAdvCurrOffset(uint32_t size);
void* GDGetCurrPointer();

// Raw writes into the current list (16- and 32-bit values big-endian).
void GDWrite_u8(uint8_t v);
void GDWrite_u16(uint16_t v);
void GDWrite_u32(uint32_t v);
void GDWrite_f32(float v);

// Begins a primitive: command byte and vertex count; the vertices follow as
// raw writes or the helpers below.
void GDBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts);
inline void GDEnd() {}
inline void GDPosition3f32(float x, float y, float z) {
  GDWrite_f32(x);
  GDWrite_f32(y);
  GDWrite_f32(z);
}
inline void GDPosition1x16(uint16_t index) { GDWrite_u16(index); }
inline void GDNormal1x16(uint16_t index) { GDWrite_u16(index); }
inline void GDColor1u32(uint32_t rgba) { GDWrite_u32(rgba); }
inline void GDColor1x16(uint16_t index) { GDWrite_u16(index); }
inline void GDTexCoord2f32(float s, float t) {
  GDWrite_f32(s);
  GDWrite_f32(t);
}
inline void GDTexCoord1x16(uint16_t index) { GDWrite_u16(index); }

// Descriptor and format lists end with GX_VA_NULL.
void GDSetVtxDescv(const GXVtxDescList* list);
void GDSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list);
// An array command; the element count is ours (see GXSetArray).
void GDSetArray(GXAttr attr, const void* base, uint32_t stride, uint32_t count);
