// The remote command "!AssetGetGroup".
#include "QFAsset/QFAssetRemote.h"

#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {
tQFComm::tCommandHandler s_GetGroupHandler("!AssetGetGroup", tQFAssetRemote::GetGroup, nullptr);

// More records than this cannot be described in one reply.
constexpr int32_t MAX_RECORDS = 0x100000;

// Fills 40 bytes of a record: Value at offset 0, the name's hash at 4, 32 bytes of the name at 8.
// All 32 bytes are copied however short the text is, so the name's buffer must be that long.
void PutRecord(uint8_t* p, uint32_t Value, const tQFAssetName& Name) {
  ByteOrder_StoreBE32(p, Value);
  ByteOrder_StoreBE32(p + 4, Name.GetHash());
  std::memcpy(p + 8, Name.GetName(), 32);
}
}  // namespace

void tQFAssetRemote::Initialise() {}

void tQFAssetRemote::GetGroup(tQFComm::tCommand& rCommand, void*) {
  const char* pPath = static_cast<const char*>(rCommand.GetData());
  const int32_t Size = rCommand.GetDataSize();
  // The path came over the link: it must end within the data.
  const size_t PathLength = pPath && Size > 0 ? strnlen(pPath, static_cast<size_t>(Size)) : 0;
  // strnlen answers Size when it meets no zero byte, so a length equal to Size means an
  // unterminated path: "abcd" in 4 bytes is refused, "abc" with its zero passes.
  const tQFAssetGroup* pGroup =
      pPath && PathLength < static_cast<size_t>(Size) ? tQFAssetPool::GetGroup(pPath) : nullptr;
  if (!pGroup) {
    rCommand.Return();
    return;
  }
  const int32_t NumAssets = pGroup->GetNumAssets();
  const int32_t NumGroups = pGroup->GetNumGroups();
  // The limit also keeps the 32-bit size sum below in range: at 40 bytes a record, two full lists
  // take 83,886,080 bytes.
  if (NumAssets < 0 || NumGroups < 0 || NumAssets > MAX_RECORDS || NumGroups > MAX_RECORDS) {
    rCommand.Return();
    return;
  }
  // Rounds up to a multiple of 4 with room for at least one zero: 3 characters take 4 bytes, 4
  // characters take 8.
  const int32_t PathBytes = static_cast<int32_t>((PathLength + 4) & ~size_t(3));
  const int32_t Bytes = HEADER_BYTES + (NumAssets + NumGroups) * RECORD_BYTES + PathBytes;
  uint8_t* pReply = static_cast<uint8_t*>(tXQMem::Claim(Bytes, XQMEM_TOP_DOWN, __LINE__, "QFAssetRemote"));
  if (!pReply) {
    rCommand.Return();
    return;
  }
  // Every byte is written: nothing of the heap goes out over the link.
  std::memset(pReply, 0, static_cast<size_t>(Bytes));
  ByteOrder_StoreBE32(pReply, REPLY_VERSION);
  ByteOrder_StoreBE32(pReply + 4, static_cast<uint32_t>(NumAssets));
  ByteOrder_StoreBE32(pReply + 8, static_cast<uint32_t>(NumGroups));
  // Offsets count from the start of the reply; 0 stands for an empty list.
  ByteOrder_StoreBE32(pReply + 12, NumAssets ? HEADER_BYTES : 0);
  ByteOrder_StoreBE32(pReply + 16, NumGroups ? static_cast<uint32_t>(HEADER_BYTES + NumAssets * RECORD_BYTES) : 0);
  uint8_t* p = pReply + HEADER_BYTES;
  tQFAssetIteratorBase Assets(pGroup, false);
  int32_t Written = 0;
  // Stopping at NumAssets keeps the records inside their part of the reply; if the iterator ends
  // sooner, the remaining records stay zero.
  for (tQFAsset* pAsset = Assets.GetNext(); pAsset && Written < NumAssets; pAsset = Assets.GetNext(), ++Written)
    PutRecord(p + Written * RECORD_BYTES, pAsset->GetTypeID(), pAsset->GetAName());
  p += NumAssets * RECORD_BYTES;
  Written = 0;
  for (const tQFAssetGroup* pChild = pGroup->GetChild(); pChild && Written < NumGroups;
       pChild = pChild->GetNext(), ++Written)
    PutRecord(p + Written * RECORD_BYTES, static_cast<uint32_t>(pChild->GetNumGroups() + pChild->GetNumAssets()),
              pChild->GetAName());
  p += NumGroups * RECORD_BYTES;
  std::memcpy(p, pPath, PathLength);
  rCommand.SetData(pReply, Bytes, true);
  rCommand.Return();
}
