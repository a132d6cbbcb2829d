#include "DB/DBReader.h"

#include <algorithm>

#include "QFAsset/QFAssetFile.h"

int32_t tDBReader::Word() {
  int32_t Value = 0;
  if (m_bFailed || !m_rFile.Get32(&Value)) {
    m_bFailed = true;
    return 0;
  }
  return Value;
}

float tDBReader::Float() {
  float Value = 0.0f;
  if (m_bFailed || !m_rFile.Get32(&Value)) {
    m_bFailed = true;
    return 0.0f;
  }
  return Value;
}

bool tDBReader::Words(int32_t* pDest, int32_t Count) {
  if (Count <= 0) return !m_bFailed;
  if (!CheckCount(Count, 4) || !m_rFile.Get32s(pDest, Count)) m_bFailed = true;
  return !m_bFailed;
}

void tDBReader::Skip(int64_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > Remaining() || !m_rFile.Skip(static_cast<int32_t>(Bytes))) m_bFailed = true;
}

bool tDBReader::Bytes(void* pDest, int32_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > Remaining() || !m_rFile.Get8s(pDest, Bytes)) m_bFailed = true;
  return !m_bFailed;
}

bool tDBReader::CheckCount(int32_t Count, int32_t EntryBytes) {
  if (m_bFailed) return false;
  if (Count <= 0) return true;
  if (static_cast<int64_t>(Count) * EntryBytes > Remaining()) {
    m_bFailed = true;
    return false;
  }
  return true;
}

int32_t tDBReader::Remaining() const {
  return std::max(0, std::min(m_rFile.GetSize(), m_rFile.GetReadLimit()) - m_rFile.GetCurrentPtr());
}
