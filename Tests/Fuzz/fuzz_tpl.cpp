// Texture palette files from the disc: bind any bytes, then decode what the
// bind accepted.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/GXHost.h"
#include "Platform/HostReport.h"
#include "Platform/TPL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (HostSetReportQuiet(true), true);
  (void)quiet;
  if (size > (1u << 20)) return 0;
  // A writable copy of exactly the input's size, since the calls below work on the buffer itself.
  std::vector<uint8_t> file(data, data + size);
  if (!TPLBind(file.data(), static_cast<uint32_t>(file.size()))) {
    if (TPLGet(file.data(), 0)) __builtin_trap();  // a refused file answers none
    return 0;
  }
  const uint32_t count = TPLGetImageCount(file.data());
  // Once the bind has succeeded, each index below the count must have a descriptor.
  for (uint32_t i = 0; i < count; ++i) {
    const TPLDescriptor* d = TPLGet(file.data(), i);
    if (!d) __builtin_trap();
    const TPLHeader& h = *d->textureHeader;
    // An image of 256 by 256 is still decoded, into 262144 bytes at four per pixel.
    if (uint32_t(h.width) * h.height > 65536) continue;  // keep runs fast
    std::vector<uint8_t> rgba(size_t(h.width) * h.height * 4);
    const TPLClutHeader* c = d->CLUTHeader;
    // An image without a palette passes null and zeros for it.
    HostGXDecodeTexture(h.format, h.data, HostGXLevelSize(h.format, h.width, h.height), h.width, h.height, rgba.data(),
                        c ? c->data : nullptr, c ? c->format : 0, c ? c->numEntries : 0);
    GXTexObj obj;
    TPLGetGXTexObjFromPalette(file.data(), &obj, i);
  }
  // Unbound while the buffer is still alive.
  TPLUnbind(file.data());
  return 0;
}
