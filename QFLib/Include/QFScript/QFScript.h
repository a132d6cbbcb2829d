// The debug script reader: a text file's whitespace-separated tokens, one at
// a time, with ';' starting a comment to the end of the line.  The model
// viewer reads its light settings ("lights.txt") with it.
//
//   if (QFScript_Load("lights") > 0)
//     while (const char* pToken = QFScript_Parse()) ...
//
// Tokens are terminated in place inside the loaded buffer, which stays until
// the next load.  Main thread only.
#pragma once

#include <cstdint>

// Reads FileName (with the extension "txt" added when it has none); the size
// read, or 0 when the file could not be read.  A buffer loaded before is
// released first.
int32_t QFScript_Load(const char* pFileName);
// Reads tokens from the caller's buffer of Size bytes plus one spare byte
// (which terminates a token that ends the data), not owned by the reader.
void QFScript_SetData(char* pData, int32_t Size);
// The next token, or null at the end of the data (and, with a report "No
// script file loaded", when nothing is loaded).
char* QFScript_Parse();
