// Shared between the save-data layer's operations and its banner.
#pragma once

#include <cstdint>

#include "QFSavedG/QFSavedG.h"

// The one device record.
_qfsgdevice& MSSavedG_Device();

// Reads the banner's registry keys (at initialisation).
void MSSavedG_ReadBannerKeys();
// Forgets the banner's packages and sizes (at initialisation and reset).
void MSSavedG_ClearBannerState();
// Bytes of "banner.bin": 0x60A0 + 0x1200 x icon frames (0 before the first load).
uint32_t MSSavedG_GetHeaderSize();
// Writes the two description lines into the banner's title and subtitle.
void MSSavedG_SetBannerTexts(const char* pComment1, const char* pComment2);
