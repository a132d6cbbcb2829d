// Texture and palette objects, their loading into texture maps and palette
// slots, and texture buffer sizes.  Object initialisers are CPU work for any
// thread; loads run on the graphics thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GXCore.h"
#include "GXTexCodec.h"

using namespace gx;

namespace {

// Relies on GX_LIN_MIP_LIN having the largest value of the filter enum: a filter added after it
// would be refused here until this bound moves.
bool ValidFilter(uint32_t f) { return f <= GX_LIN_MIP_LIN; }

void InitTexObj(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, uint32_t format, uint32_t wrapS,
                uint32_t wrapT, bool mipmap, const char* site) {
  // Clears the whole object first, so fields not set below, such as lodBias, biasClamp and
  // edgeLod, start at 0 whatever the caller's memory held.
  std::memset(obj, 0, sizeof *obj);
  obj->image = image;
  obj->width = width;
  obj->height = height;
  obj->format = static_cast<uint8_t>(format);
  obj->wrapS = static_cast<uint8_t>(wrapS <= GX_MIRROR ? wrapS : GX_REPEAT);
  obj->wrapT = static_cast<uint8_t>(wrapT <= GX_MIRROR ? wrapT : GX_REPEAT);
  obj->mipmap = mipmap ? 1 : 0;
  obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
  obj->magFilter = GX_LINEAR;
  obj->anisotropy = GX_ANISO_1;
  obj->minLod = 0.0f;
  // The largest level index is one less than the number of levels: a 64×32 texture has 7 levels
  // down to 1×1, so maxLod becomes 6. GXLoadTexObj turns this back into a level count by adding 1.
  obj->maxLod = mipmap ? static_cast<float>(FullChainLevels(width, height) - 1) : 0.0f;
  obj->isCI = IsIndexFormat(format) ? 1 : 0;
  obj->tlut = GX_TLUT0;
  // Bitmap headers come from files: a bad size or format makes an object
  // that binds as no texture, never a decode of unknown extent.
  bool ok = image && width >= 1 && width <= 1024 && height >= 1 && height <= 1024 && IsKnownTextureFormat(format);
  obj->valid = ok ? 1 : 0;
  if (!ok) {
    HOST_REPORT_ONCE("%s: invalid texture (%ux%u, format %u, texels %p); it binds as no texture", site, width, height,
                     format, image);
  }
  if (wrapS > GX_MIRROR || wrapT > GX_MIRROR) HOST_REPORT_ONCE("%s: invalid wrap mode; using GX_REPEAT", site);
}

// Order-sensitive hash of a palette slot. The format goes into the seed, so the same entries under
// another format hash differently; multiplying after each xor makes the position of an entry
// count, and the number of entries is mixed in last.
uint64_t HashTlut(const TlutSlot& t) {
  uint64_t h = 1469598103934665603ull ^ t.format;
  for (uint16_t v : t.entries) {
    h ^= v;
    h *= 1099511628211ull;
  }
  return h ^ t.entries.size();
}

}  // namespace

void GXInitTexObj(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap) {
  if (!obj) return;
  InitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap, "GXInitTexObj");
}

void GXInitTexObjCI(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, uint32_t tlutName) {
  if (!obj) return;
  InitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap, "GXInitTexObjCI");
  if (!IsIndexFormat(format)) {
    HOST_REPORT_ONCE("GXInitTexObjCI: format %u is not a colour-index format; the object binds as no texture",
                     static_cast<unsigned>(format));
    // InitTexObj accepts any known format, so the check for an index format has to follow it and
    // withdraw the valid flag it may have set.
    obj->valid = 0;
  }
  // Must come after InitTexObj, which clears the object and resets the slot to GX_TLUT0.
  GXInitTexObjTlut(obj, tlutName);
}

// Replaces the filter and level settings chosen at initialisation, so it has to be called after
// GXInitTexObj or GXInitTexObjCI, either of which would overwrite them again.
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso) {
  if (!obj) return;
  obj->minFilter = static_cast<uint8_t>(GX_VALID(minFilt, ValidFilter(minFilt), GX_LINEAR, "GXInitTexObjLOD", "filter"));
  // Magnification accepts only the filters up to GX_LINEAR; the mipmap filters are for
  // minification.
  obj->magFilter = static_cast<uint8_t>(GX_VALID(magFilt, magFilt <= GX_LINEAR, GX_LINEAR, "GXInitTexObjLOD", "filter"));
  // Level limits are kept finite and not negative, because GXLoadTexObj converts maxLod to an
  // unsigned integer. An infinite maxLod becomes 0, which means the top level alone, not the full
  // chain.
  obj->minLod = std::isfinite(minLod) ? std::max(0.0f, minLod) : 0.0f;
  obj->maxLod = std::isfinite(maxLod) ? std::max(0.0f, maxLod) : 0.0f;
  obj->lodBias = std::isfinite(lodBias) ? lodBias : 0.0f;
  obj->biasClamp = biasClamp ? 1 : 0;
  obj->edgeLod = doEdgeLod ? 1 : 0;
  obj->anisotropy = static_cast<uint8_t>(GX_VALID(maxAniso, maxAniso <= GX_ANISO_4, GX_ANISO_1, "GXInitTexObjLOD", "anisotropy"));
}

void GXInitTexObjTlut(GXTexObj* obj, uint32_t tlutName) {
  if (!obj) return;
  obj->tlut = GX_VALID(tlutName, tlutName < GX_MAX_TLUT, GX_TLUT0, "GXInitTexObjTlut", "palette slot");
}

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode wrapS, GXTexWrapMode wrapT) {
  if (!obj) return;
  obj->wrapS = static_cast<uint8_t>(GX_VALID(wrapS, wrapS <= GX_MIRROR, GX_REPEAT, "GXInitTexObjWrapMode", "wrap mode"));
  obj->wrapT = static_cast<uint8_t>(GX_VALID(wrapT, wrapT <= GX_MIRROR, GX_REPEAT, "GXInitTexObjWrapMode", "wrap mode"));
}

void GXInitTexObjData(GXTexObj* obj, const void* image) {
  if (!obj) return;
  obj->image = image;
  // A null image makes the object invalid. A non-null one leaves the flag as it was, so the
  // verdict on size and format from initialisation still stands.
  if (!image) obj->valid = 0;
}

const void* GXGetTexObjData(const GXTexObj* obj) { return obj ? obj->image : nullptr; }
uint16_t GXGetTexObjWidth(const GXTexObj* obj) { return obj ? obj->width : 0; }
uint16_t GXGetTexObjHeight(const GXTexObj* obj) { return obj ? obj->height : 0; }
// A null object yields GX_TF_I4, which is also a real format, so the result alone cannot tell the
// two cases apart.
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj) { return obj ? static_cast<GXTexFmt>(obj->format) : GX_TF_I4; }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
  GX_ENTER("GXLoadTexObj");
  if (!obj) return;
  if (id >= kMaxTexMaps) {
    HOST_REPORT_ONCE("GXLoadTexObj: invalid texture map %u; ignored", static_cast<unsigned>(id));
    return;
  }
  TexBinding b;
  b.bound = true;
  // The object is copied, so the caller may change or discard it after the call. The texels are
  // not copied here: the binding still holds the caller's image pointer.
  b.obj = *obj;
  // Objects marked invalid get this far too, so a side of 0 is counted as 1 when the chain length
  // is worked out.
  uint32_t chain = FullChainLevels(obj->width ? obj->width : 1, obj->height ? obj->height : 1);
  // maxLod is cut to a whole level and 1 is added for level 0, limited by what the size allows.
  // For 64×64, a maxLod of 2.5 gives 3 levels, and a maxLod of 10 gives 7 instead of 11.
  b.levels = obj->mipmap ? std::min<uint32_t>(static_cast<uint32_t>(obj->maxLod) + 1, chain) : 1;
  GX_LOG("GXLoadTexObj", "%p %ux%u format %u levels %u wrap %u/%u filters %u/%u, %u", obj->image, obj->width,
         obj->height, obj->format, b.levels, obj->wrapS, obj->wrapT, obj->minFilter, obj->magFilter,
         static_cast<unsigned>(id));
  // Points at the palette slot itself, not at a copy. It stays null for formats without a palette.
  const TlutSlot* tlut = obj->isCI && obj->tlut < GX_MAX_TLUT ? &Ctx().tluts[obj->tlut] : nullptr;
  Pipeline().texMaps[id] = b;
  UniformChanged(kUniIndMtx);  // texture sizes are uniforms
  B().LoadTexture(id, b, tlut);
}

void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt fmt, uint16_t entries) {
  if (!obj) return;
  std::memset(obj, 0, sizeof *obj);
  obj->lut = static_cast<const uint16_t*>(lut);
  obj->format = GX_VALID(fmt, fmt <= GX_TL_RGB5A3, GX_TL_RGB5A3, "GXInitTlutObj", "palette format");
  // Without a table the count is forced to 0, so that GXLoadTlut copies nothing; otherwise it is
  // limited to kMaxTlutEntries.
  obj->entries = lut ? static_cast<uint16_t>(std::min<uint32_t>(entries, kMaxTlutEntries)) : 0;
}

void GXLoadTlut(const GXTlutObj* obj, uint32_t tlutName) {
  GX_ENTER("GXLoadTlut");
  if (!obj) return;
  if (tlutName >= GX_MAX_TLUT) {
    HOST_REPORT_ONCE("GXLoadTlut: invalid palette slot %u; ignored", tlutName);
    return;
  }
  GX_LOG("GXLoadTlut", "%p format %u entries %u, %u", static_cast<const void*>(obj->lut), obj->format, obj->entries,
         tlutName);
  TlutSlot& slot = Ctx().tluts[tlutName];
  slot.format = static_cast<uint8_t>(obj->format);
  // Copies the entries as they lie in memory, so later changes to the caller's table have no
  // effect until it is loaded again. A null table gives an empty range and leaves the slot with no
  // entries.
  slot.entries.assign(obj->lut, obj->lut + (obj->lut ? obj->entries : 0));
  // Hashes the slot's own contents, so format and entries must both be stored before this.
  slot.hash = HashTlut(slot);
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, GXBool mipmap, uint8_t maxLevels) {
  if (width == 0 || height == 0 || !IsKnownTextureFormat(format)) return 0;
  uint32_t levels = 1;
  // Limits the request to between 1 and the full chain: for 32×32, a maxLevels of 10 gives 6
  // levels, and a maxLevels of 0 still gives 1.
  if (mipmap) levels = std::max<uint32_t>(1, std::min<uint32_t>(maxLevels, FullChainLevels(width, height)));
  return static_cast<uint32_t>(ChainSize(format, width, height, levels));
}
