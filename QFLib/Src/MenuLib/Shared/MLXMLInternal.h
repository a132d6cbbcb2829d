// What the description reader's source files share.
#pragma once

#include <cstdint>

// White space: a byte whose value read as a signed 8-bit number is at most
// 32 (control characters, space and every byte from 0x80), whatever the
// signedness of plain char.
bool MLXML_IsWhite(char c);
// Length bytes and a terminator in the text buffer (not filled); null when
// no room can be claimed.
char* MLXML_ClaimText(int32_t Length);
