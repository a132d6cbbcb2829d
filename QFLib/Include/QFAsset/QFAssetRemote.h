// The remote command "!AssetGetGroup": describes an asset group to a tool.
//
// The command's data is a group's path, zero-terminated within the data; the
// asset pool resolves it (tQFAssetPool::GetGroup).  The reply replaces the
// data with a block of big-endian 32-bit words:
//
//   offset 0   header: version 1, number of assets, number of child groups,
//              offset of the asset records (24, or 0 without assets), offset
//              of the group records (24 + 40 x assets, or 0 without
//              children), 0
//   then       40 bytes per asset: its type id and its name (hash, 32 characters)
//   then       40 bytes per child group: its number of child groups plus
//              assets, and its name
//   then       the path, zero-padded to a multiple of 4 bytes
//
// and is returned over the connection the command came from.  A path that
// does not end within the data, or names no group, returns the command
// unchanged.
#pragma once

#include <cstdint>

#include "QFComm/QFComm.h"

class tQFAssetRemote {
 public:
  static constexpr uint32_t REPLY_VERSION = 1;
  static constexpr int32_t HEADER_BYTES = 24;
  static constexpr int32_t RECORD_BYTES = 40;

  // The handler is registered while static initialisation runs; nothing more
  // to do.
  static void Initialise();
  // The handler of "!AssetGetGroup".
  static void GetGroup(tQFComm::tCommand& rCommand, void* pUser);
};
