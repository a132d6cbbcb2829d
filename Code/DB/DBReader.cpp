/*
 * Serves words, word arrays and raw bytes from a window that is refilled from the asset file in
 * large reads. The inline Word and Fields take what is ready and drop into the slow paths here,
 * where Need refills the window. Lengths are tested against the bytes left in window and file
 * together before data is handed out. Any failure goes through Fail, which latches.
 */
#include "DB/DBReader.h"

#include <algorithm>
#include <cstring>

#include "QFAsset/QFAssetFile.h"

namespace {
// What the fields of a failed reader read.
const uint8_t s_ZeroWord[4] = {0, 0, 0, 0};
}  // namespace

// The window starts empty, so the first read fills it. The byte order is copied here once, so
// SetSwap has to come before the reader is made.
tDBReader::tDBReader(tQFAssetFile& rFile, tDBStore& rStore)
    : m_rFile(rFile), m_rStore(rStore), m_bLittle(rFile.GetSwap()), m_bFailed(false), m_pRead(m_Window),
      m_pEnd(m_Window) {}

void tDBReader::Fail() {
  m_bFailed = true;
  // Word and Fields do not test the failed flag; the empty window is what sends them to the slow
  // paths, where it is tested.
  m_pRead = m_pEnd = m_Window;
}

int32_t tDBReader::FileRemaining() const {
  return std::max(0, std::min(m_rFile.GetSize(), m_rFile.GetReadLimit()) - m_rFile.GetCurrentPtr());
}

int32_t tDBReader::Remaining() const { return static_cast<int32_t>(m_pEnd - m_pRead) + FileRemaining(); }

bool tDBReader::Need(int32_t Bytes) {
  if (m_bFailed) return false;
  const int32_t Ready = static_cast<int32_t>(m_pEnd - m_pRead);
  if (Ready >= Bytes) return true;
  if (Bytes > WINDOW_SIZE || Bytes - Ready > FileRemaining()) {
    Fail();
    return false;
  }
  // The bytes not read yet move to the front; the rest of the window is
  // filled from the file in one read.
  std::memmove(m_Window, m_pRead, static_cast<size_t>(Ready));
  const int32_t Wanted = std::min(WINDOW_SIZE - Ready, FileRemaining());
  if (!m_rFile.Get8s(m_Window + Ready, Wanted)) {
    Fail();
    return false;
  }
  m_pRead = m_Window;
  m_pEnd = m_Window + Ready + Wanted;
  return true;
}

int32_t tDBReader::SlowWord() {
  if (!Need(4)) return 0;
  // At least four bytes are ready now, so this takes the fast path and does not come back here.
  return Word();
}

tDBReader::tFields tDBReader::SlowFields(int32_t Count) {
  if (Count <= 0 || Count > MAX_FIELDS || !Need(4 * Count)) {
    Fail();
    // A step of 0 keeps every field on the same zero word, however many are taken.
    return tFields(s_ZeroWord, 0, m_bLittle);
  }
  return Fields(Count);
}

bool tDBReader::Words(int32_t* pDest, int32_t Count) {
  if (Count <= 0) return !m_bFailed;
  if (!CheckCount(Count, 4)) return false;
  while (Count > 0) {
    if (!Need(4)) return false;
    // With 10 bytes ready this takes 2 words; the next Need moves the 2 bytes left over to the
    // front and refills behind them.
    const int32_t Ready = std::min(Count, static_cast<int32_t>(m_pEnd - m_pRead) / 4);
    for (int32_t i = 0; i < Ready; ++i) pDest[i] = static_cast<int32_t>(ByteOrder_Load32(m_pRead + 4 * i, m_bLittle));
    m_pRead += 4 * Ready;
    pDest += Ready;
    Count -= Ready;
  }
  return true;
}

bool tDBReader::Bytes(void* pDest, int32_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > Remaining()) {
    Fail();
    return false;
  }
  uint8_t* pOut = static_cast<uint8_t*>(pDest);
  const int32_t Ready = std::min(Bytes, static_cast<int32_t>(m_pEnd - m_pRead));
  std::memcpy(pOut, m_pRead, static_cast<size_t>(Ready));
  m_pRead += Ready;
  if (Ready == Bytes) return true;
  // The window is empty: the rest comes straight from the file.
  if (!m_rFile.Get8s(pOut + Ready, Bytes - Ready)) {
    Fail();
    return false;
  }
  return true;
}

void tDBReader::Skip(int64_t Bytes) {
  if (m_bFailed || Bytes < 0 || Bytes > Remaining()) {
    Fail();
    return;
  }
  const int64_t Ready = m_pEnd - m_pRead;
  if (Bytes <= Ready) {
    m_pRead += Bytes;
    return;
  }
  // Skipping 100 bytes with 40 ready drops the window and moves the file on by 60.
  m_pRead = m_pEnd;
  if (!m_rFile.Skip(static_cast<int32_t>(Bytes - Ready))) Fail();
}

bool tDBReader::CheckCount(int32_t Count, int32_t EntryBytes) {
  if (m_bFailed) return false;
  if (Count <= 0) return true;
  // The product is taken in 64 bits: 1,073,741,824 entries of 4 bytes would wrap to 0 in 32 bits
  // and seem to fit.
  if (static_cast<int64_t>(Count) * EntryBytes > Remaining()) {
    Fail();
    return false;
  }
  return true;
}
