/*
 * Keeps the input user of each menu user in an atomic, with -1 for unbound. A menu user out of
 * range is ignored when set and reads as -1.
 */
#include "Support/Fakes/FakeMenuLibUsers.h"

#include <atomic>

#include "MenuLib/MenuLib.h"

namespace {
std::atomic<int32_t> s_CurrentUser[tMenuLib::MAXUSERS] = {-1, -1, -1, -1};
bool IsUser(int32_t User) { return User >= 0 && User < tMenuLib::MAXUSERS; }
}  // namespace

void FakeMenuLib_SetCurrentUser(int32_t User, int32_t Port) {
  if (IsUser(User)) s_CurrentUser[User] = Port;
}

void FakeMenuLib_ClearUsers() {
  for (std::atomic<int32_t>& r : s_CurrentUser) r = -1;
}

int32_t tMenuLib::GetCurrentUser(int32_t User) { return IsUser(User) ? s_CurrentUser[User].load() : -1; }
