// The portable ribbon trail: its points, their ageing and its place in the
// world pass and the sort bins.
#include "QFSwoosh/QFSwoosh.h"

#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
const char* const kFile = "QFSwoosh";
}  // namespace

tQFSwoosh::tQFSwoosh()
    : m_pBitmap(nullptr),
      m_fTextureRepeat(1.0f),
      m_FaceDirection(0.0f, 0.0f, 0.0f, 0.0f),
      m_FadeInStart(0.0f),
      m_FadeInEnd(0.001f),
      m_FadeOutStart(0.999f),
      m_FadeOutEnd(1.0f),
      m_VerticalFade(1.0f),
      m_pPoints(nullptr),
      m_NumPoints(0),
      m_MaxPoints(0),
      m_bConstWidth(false),
      m_bRenderToAlpha(false),
      m_Origin(0.0f, 0.0f, 0.0f, 0.0f),
      m_LastUpdateTime(0),
      m_LifeInMilliseconds(0),
      m_Flags(0) {
  m_Matrix = *QFMatrix_GetUnity();
}

tQFSwoosh::~tQFSwoosh() {}

bool tQFSwoosh::Init(uint16_t MaxPoints) {
  m_NumPoints = 0;
  // A trail is initialised once: its arrays stay, and so does the capacity
  // they were claimed for (a larger one would be written past their end).
  if (m_pPoints) return true;
  m_pPoints = MaxPoints ? QFNewArray<tSwooshPoint>(MaxPoints, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile)
                        : nullptr;
  m_MaxPoints = m_pPoints ? MaxPoints : 0;
  return m_pPoints != nullptr;
}

void tQFSwoosh::AddPoint(const qfvector& Position, float TaperWidth, uint32_t Colour, bool, bool bConstWidth) {
  m_bConstWidth = bConstWidth;
  QFASSERT(m_pPoints, "Swoosh memory has not been allocated yet");
  if (!m_pPoints || m_NumPoints >= m_MaxPoints) return;
  // The first point's life counts from its addition, not from the clock's
  // zero.
  if (m_NumPoints == 0 && m_LifeInMilliseconds != 0) m_LastUpdateTime = QFSys_GetTime();
  tSwooshPoint& rPoint = m_pPoints[m_NumPoints++];
  rPoint.Position = Position;
  rPoint.TaperWidth = TaperWidth;
  rPoint.Colour = Colour;
  rPoint.LifeLeftInMilliseconds = m_LifeInMilliseconds;
}

void tQFSwoosh::ClearPoints() { m_NumPoints = 0; }

void tQFSwoosh::Update() {
  if (m_NumPoints == 0 || m_LifeInMilliseconds == 0) return;
  const uint32_t Now = QFSys_GetTime();
  // The clock's 32-bit count wraps: the difference still counts forward.
  const int64_t Elapsed = static_cast<uint32_t>(Now - m_LastUpdateTime);
  for (uint16_t i = 0; i < m_NumPoints; ++i) {
    int32_t& rLife = m_pPoints[i].LifeLeftInMilliseconds;
    if (rLife <= 0) continue;
    rLife = rLife > Elapsed ? static_cast<int32_t>(rLife - Elapsed) : 0;
  }
  m_LastUpdateTime = Now;
}

uint32_t tQFSwoosh::Process(qfcamera*, tQFCullResult) {
  Update();
  if (m_NumPoints > 0) tQFBinSort::AddAPISortCall(SORT_BIN, this, nullptr, SORT_KEY, SORT_KEY);
  return 1;
}

void tQFSwoosh::ProcessSortBin(void*, int32_t) { Render(); }

void tQFSwoosh::GetHighOrderSort(void*, int16_t&) {}

void tQFSwoosh::Release() {
  QFDeleteArray(m_pPoints);
  m_pPoints = nullptr;
  m_NumPoints = 0;
  m_MaxPoints = 0;
}
