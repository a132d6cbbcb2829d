// The module effect of a module whose streams are not built yet: loaded for
// every effect, it gives no voice to any claim.
#pragma once

#include "QFSnd/QFSndHandle.h"
#include "XQMem/XQMem.h"

class tNTSnd_SilentEffect : public tQFSnd_ModEffect {
 public:
  static tQFSnd_ModEffect* Make() { return new (XQMEM_NORMAL, __LINE__, "NTSndSilentEffect.h") tNTSnd_SilentEffect(); }
  tQFSnd_ModHandle* ClaimSound(tQFSnd_IHandle*) override { return nullptr; }
  void Release() override { QFDelete(this); }
};
