#include "DB/DBReader.h"

#include <cstring>

int32_t tDBReader::Word() {
  if (m_bFailed || m_Size - m_Pos < 4) {
    m_bFailed = true;
    return 0;
  }
  const uint8_t* p = m_pData + m_Pos;
  m_Pos += 4;
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

float tDBReader::Float() {
  const uint32_t Bits = UWord();
  float Value;
  std::memcpy(&Value, &Bits, sizeof(Value));
  return Value;
}

void tDBReader::Skip(int64_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > m_Size - m_Pos) {
    m_bFailed = true;
    return;
  }
  m_Pos += static_cast<int32_t>(Bytes);
}

const uint8_t* tDBReader::Take(int32_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > m_Size - m_Pos) {
    m_bFailed = true;
    return nullptr;
  }
  const uint8_t* p = m_pData + m_Pos;
  m_Pos += Bytes;
  return p;
}

bool tDBReader::Bytes(void* pDest, int32_t Bytes) {
  const uint8_t* p = Take(Bytes);
  if (!p) return false;
  if (Bytes > 0) std::memcpy(pDest, p, static_cast<size_t>(Bytes));
  return true;
}

bool tDBReader::CheckCount(int32_t Count, int32_t EntryBytes) {
  if (m_bFailed) return false;
  if (Count <= 0) return true;
  if (static_cast<int64_t>(Count) * EntryBytes > m_Size - m_Pos) {
    m_bFailed = true;
    return false;
  }
  return true;
}
