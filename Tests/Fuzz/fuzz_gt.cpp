// GT data from an archive: the first two bytes give the output bound, the
// rest is the packed data.  The decoder must stay inside both buffers, which
// are allocated at exactly their sizes so that the sanitizer sees a step out.
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform/ByteOrder.h"
#include "QFFile/QFCompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const int32_t Bound = ByteOrder_LoadBE16(data);
  const size_t PackedSize = size - 2;
  std::unique_ptr<uint8_t[]> Packed(new uint8_t[PackedSize ? PackedSize : 1]);
  if (PackedSize) std::memcpy(Packed.get(), data + 2, PackedSize);
  std::unique_ptr<uint8_t[]> Out(new uint8_t[Bound ? Bound : 1]);
  const int32_t Got = QFCompress_Decompress(Packed.get(), Out.get(), static_cast<int32_t>(PackedSize), Compress_GT,
                                            Bound, nullptr);
  if (Got < 0 || Got > Bound) __builtin_trap();
  return 0;
}
