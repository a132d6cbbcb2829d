// Shared between the two halves of the debug module.
#pragma once

// Writes a finished report on the debug channel, whatever the print hook and
// the build; serialised with every other print.
void QFDebug_ReportToChannel(const char* pText);
