// Remote command data as a transport would deliver it: arbitrary bytes as a
// packet list for the playback (then read back through Get) and as the path
// of "!AssetGetGroup" over a small group tree of test assets.  Nothing may be read outside the
// command's data, and a refused list must leave playback as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFAssetRemote.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugRemote.h"
#include "Support/FakeCommConnection.h"
#include "Support/TestAssets.h"
#include "XQMem/XQMem.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}
[[maybe_unused]] const bool s_bQuiet = (QFDebug_SetReportHook(QuietReport), QFDebug_SetPrintHook(QuietPrint), true);

// A command owning an exact-size copy of the bytes.
void* Copy(const uint8_t* pData, size_t Size) {
  if (Size == 0) return nullptr;
  void* p = tXQMem::Claim(static_cast<int32_t>(Size), XQMEM_NORMAL, __LINE__, "fuzz");
  if (p) std::memcpy(p, pData, Size);
  return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > 1 << 16) return 0;
  // "//Vantrel" with two assets and a child group "fonts" with one.
  static const bool s_bTree = [] {
    TestAssets_Register();
    tQFAssetGroup* pGroup = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName("Vantrel"), false, false);
    tQFAssetGroup* pFonts = pGroup->CreateGroup(tQFAssetName("fonts"), false, false);
    for (const char* pName : {"wood", "logo"}) pGroup->InsertAsset(*TestAsset::GetAssetType()->DoCreate(pName));
    pFonts->InsertAsset(*TestAsset::GetAssetType()->DoCreate("a"));
    return true;
  }();
  (void)s_bTree;

  FakeCommConnection Link;
  // Nothing answers a request for more packets: the link goes, so that the
  // player answers false instead of waiting.
  Link.SetOnTransmit([&Link](tQFComm::tCommand& rCommand) {
    if (std::strcmp(rCommand.GetName().GetName(), "!pclientplaybackreceive") == 0) Link.m_State = 0;
  });
  tQFDebugRemote& Remote = tQFDebugRemote::Get();
  Remote.Reset();
  Remote.SetConnection(&Link);

  // The bytes as a packet list, then read back while anything is left.
  {
    tQFComm::tCommand Command("!PClientPlaybackSend", Copy(pData, Size), static_cast<int32_t>(Size), true, true, true);
    Remote.m_Playback.ReceiveCmd(Command);
  }
  if (Remote.m_Playback.IsActive()) {
    for (int32_t i = 0; i <= tQFDebugRemote::MAX_PACKETS && Remote.m_Playback.IsActive(); ++i) {
      tRemoteType Type = static_cast<tRemoteType>(i & 1 ? RT_INPUT_RETRIEVE : (pData[0] % NUM_REMOTE_TYPES));
      tRemoteValue Value;
      if (!Remote.m_Playback.Get(Type, Value) && Link.m_State == 0) break;
    }
  }
  Remote.Reset();

  // The bytes as the path of "!AssetGetGroup".
  {
    tQFComm::tCommand Command("!AssetGetGroup", Copy(pData, Size), static_cast<int32_t>(Size), true, true, true);
    Command.m_pConnection = &Link;
    const void* pBefore = Command.GetData();
    tQFAssetRemote::GetGroup(Command, nullptr);
    if (Command.GetData() != pBefore) {
      const uint8_t* pReply = static_cast<const uint8_t*>(Command.GetData());
      if (Command.GetDataSize() < 24 || pReply[0] != 0 || pReply[3] != 1) std::abort();
    }
  }
  return 0;
}
