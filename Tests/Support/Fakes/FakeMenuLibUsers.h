// Fake of the menu users (links in place of
// QFLib/Src/MenuLib/Shared/MenuLibUsersPlaceholder.cpp): the input user bound
// to each menu user is what the test sets.
//
//   FakeMenuLib_SetCurrentUser(0, 2);   // menu user 0 plays with input user 2
#pragma once

#include <cstdint>

void FakeMenuLib_SetCurrentUser(int32_t User, int32_t Port);
// Every menu user unbound (-1).
void FakeMenuLib_ClearUsers();
