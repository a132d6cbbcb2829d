// The reset data: records kept over a restart in the console's saved region.
// The host keeps nothing over a restart, so a run always starts without data
// and what a reset stores stays in this process.
#include <cstring>

#include "QFSys/MSSysResetData.h"

namespace {

// The records kept over a restart: a 60-character name and a 32-bit size.
struct tResetRecord {
  char m_Name[60];
  uint32_t m_Size;
};
uint8_t s_ResetBuffer[MSSYS_RESET_BUFFER_SIZE];
tResetRecord* s_pFirstResetRecord = nullptr;
tResetRecord* s_pLastResetRecord = nullptr;
// The host has no memory that survives a restart: the stored buffer stays in
// this process.
uint8_t s_StoredResetData[MSSYS_RESET_BUFFER_SIZE];

}  // namespace

void MSSys_InitResetData(void* pData, uint32_t Size) {
  MSSys_ClearResetData();
  if (pData && Size) {
    // The saved region may be larger than the buffer: keep what fits.
    std::memcpy(s_ResetBuffer, pData, Size < MSSYS_RESET_BUFFER_SIZE ? Size : MSSYS_RESET_BUFFER_SIZE);
    s_pFirstResetRecord = reinterpret_cast<tResetRecord*>(s_ResetBuffer);
  }
}

void MSSys_ClearResetData() {
  std::memset(s_ResetBuffer, 0, sizeof(s_ResetBuffer));
  s_pFirstResetRecord = nullptr;
  s_pLastResetRecord = nullptr;
}

void MSSys_StoreResetData() { std::memcpy(s_StoredResetData, s_ResetBuffer, sizeof(s_StoredResetData)); }

const uint8_t* MSSys_GetResetBuffer() { return s_ResetBuffer; }

const void* MSSys_GetFirstResetRecord() { return s_pFirstResetRecord; }
