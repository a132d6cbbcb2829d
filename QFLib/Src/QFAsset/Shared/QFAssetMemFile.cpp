// Reading asset values from a block in memory.
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

// Reads values in sequence from a memory block, either the caller's through SetData or one that
// LoadFile allocates and this object frees. m_data itself advances with m_bytesread, while
// m_filedata keeps the start of the owned block for its release. Until data is set, reads fail.
tQFAssetMemFile::tQFAssetMemFile()
    : m_size(NO_LIMIT),
      m_bytesread(0),
      m_allocatedmemory(false),
      m_data(nullptr),
      m_filedata(nullptr),
      m_swapendian(false) {}

tQFAssetMemFile::~tQFAssetMemFile() { ReleaseData(); }

void tQFAssetMemFile::ReleaseData() {
  if (m_allocatedmemory && m_filedata) tXQMem::Release(m_filedata);
  m_filedata = nullptr;
  m_allocatedmemory = false;
}

void tQFAssetMemFile::SetData(const void* data, uint32_t size) {
  m_data = static_cast<const uint8_t*>(data);
  m_size = size;
  m_bytesread = 0;
}

bool tQFAssetMemFile::LoadFile(const char* pPath) {
  ReleaseData();
  // Clearing the view first leaves an empty reader, not a pointer into the freed block, if the
  // load fails.
  SetData(nullptr, 0);
  void* pData = nullptr;
  const int32_t Size = QFFile_ReadAll(pPath, XQMEM_NORMAL, &pData, 0);
  if (!pData) return false;
  m_filedata = pData;
  m_allocatedmemory = true;
  SetData(pData, static_cast<uint32_t>(Size > 0 ? Size : 0));
  return true;
}

bool tQFAssetMemFile::Read(void* data, uint32_t size, bool convertendian, bool move) {
  if (!data || size == 0 || !m_data) return false;
  // Comparing with the remainder avoids overflow in a sum: with 8 of 10 bytes read, a request for
  // 4 exceeds 2 and fails, copying nothing.
  if (m_size != NO_LIMIT && (m_bytesread >= m_size || size > m_size - m_bytesread)) return false;
  std::memcpy(data, m_data, size);
  if (move) {
    m_data += size;
    m_bytesread += size;
  }
  // Only sizes of a single 2, 4 or 8 byte value are swapped; other sizes stay as raw bytes.
  if ((size == 2 || size == 4 || size == 8) && ByteOrder_NeedsSwap(convertendian))
    ByteOrder_Reverse(data, static_cast<int32_t>(size));
  return true;
}

bool tQFAssetMemFile::Skip(uint32_t size) {
  if (!m_data) return size == 0;
  if (m_size != NO_LIMIT && size > m_size - m_bytesread) return false;
  m_data += size;
  m_bytesread += size;
  return true;
}

// pDesc holds pairs of count and bit width, ended by a zero count, and each pass applies them all.
// With 2,16,1,32,0 a pass covers 8 bytes; given 12 bytes, the second pass swaps two 16-bit values
// and stops before the 32-bit one.
bool tQFAssetMemFile::SwapMix(void* pData, const uint8_t* pDesc, int32_t NumRepeted, uint32_t DataBytes) {
  if (!pData || !pDesc) return true;
  uint8_t* p = static_cast<uint8_t*>(pData);
  uint32_t Offset = 0;
  for (int32_t Repeat = 0; Repeat < NumRepeted; ++Repeat) {
    const uint32_t PassStart = Offset;
    for (const uint8_t* pPair = pDesc; pPair[0] != 0; pPair += 2) {
      const uint32_t Count = pPair[0];
      const uint32_t Width = pPair[1];
      if (Width != 8 && Width != 16 && Width != 32 && Width != 64) {
        QFASSERTL(false, ASSERT_DEFAULT, "Invalid swap format");
        continue;
      }
      const uint32_t Bytes = Width / 8;
      for (uint32_t i = 0; i < Count; ++i) {
        if (Bytes > DataBytes - Offset) return true;  // the data ends here
        // Single bytes need no reversal but still advance the offset.
        if (Bytes > 1) ByteOrder_Reverse(p + Offset, static_cast<int32_t>(Bytes));
        Offset += Bytes;
      }
    }
    if (Offset == PassStart) break;  // a description that covers no bytes
  }
  return true;
}
