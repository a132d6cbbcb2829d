// The reset data: the records kept over a restart in the console's saved
// region.  The memory manager hands over what the last run stored when it
// creates heap 0, before the system module starts; the reset sequence clears
// the records and stores them again on the way out.  The host keeps nothing
// over a restart.  Includes nothing of the engine, so that the memory manager
// can read it.
#pragma once

#include <cstdint>

constexpr uint32_t MSSYS_RESET_BUFFER_SIZE = 8192;
// Clears the buffer and the records; with data and a size, copies what fits
// and starts the records at the buffer.
void MSSys_InitResetData(void* pData, uint32_t Size);
void MSSys_ClearResetData();
void MSSys_StoreResetData();

// The reset data buffer and its first record (null when none), for tests.
const uint8_t* MSSys_GetResetBuffer();
const void* MSSys_GetFirstResetRecord();
