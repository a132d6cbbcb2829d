// Helpers shared by the variable-set sources.
#pragma once

// An owned copy of a text (claimed with new[], released with QFDeleteArray),
// or null for null.
char* QFVars_CopyString(const char* pText);
