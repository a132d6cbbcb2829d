// Placeholder of the pointer cursor until the input module exists: one
// default cursor that no pointer moves.  SetCursor only makes the given
// cursor current (a cursor made elsewhere is never destroyed here).
#include "QFInput/QFCursor.h"

namespace {

class tPlaceholderCursor : public tQFCursor {
 public:
  void SetUser(int32_t) override {}
};

tQFCursor* s_pCursor = nullptr;

}  // namespace

tQFCursor* tQFCursor::Get() {
  static tPlaceholderCursor s_Default;
  if (!s_pCursor) s_pCursor = &s_Default;
  return s_pCursor;
}

void tQFCursor::SetCursor(tQFCursor* pCursor, bool) { s_pCursor = pCursor; }
