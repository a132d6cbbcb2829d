// Placeholder of the sound interface until the module exists: it is never
// created.
#include "QFSnd/QFSnd.h"

namespace {
class tPlaceholderSnd : public tQFSnd {
 public:
  void PauseAll(const char*, bool) override {}
};
}  // namespace

bool tQFSnd::Created() { return false; }

tQFSnd* tQFSnd::Get() {
  static tPlaceholderSnd s_Snd;
  return &s_Snd;
}
