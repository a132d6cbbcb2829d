// Placeholder of the pointer cursor until the input module exists: one
// engine cursor that no pointer moves.  SetCursor only stores the cursor it
// is given (a cursor made elsewhere is never deleted here).
#include "QFInput/QFCursor.h"

namespace {
tQFCursor s_DefaultCursor;
tQFCursor* s_pCursor = nullptr;
}  // namespace

tQFCursor* tQFCursor::Get() { return s_pCursor ? s_pCursor : &s_DefaultCursor; }

void tQFCursor::SetCursor(tQFCursor* pCursor, bool) { s_pCursor = pCursor; }

void tQFCursor::SetUser(int32_t User) { m_User = User; }
