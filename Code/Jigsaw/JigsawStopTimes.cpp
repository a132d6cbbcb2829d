#include "Jigsaw/JigsawStopTimes.h"

#include "QFDebug/QFDebug.h"

const int32_t g_JigsawDefaultStopTimes[JIGSAW_NUM_STOP_TIMES] = {0, 4170, 8140, 13000, 17100};

namespace {
constexpr int64_t MAX_MS = 0x7FFFFFFF;
constexpr int32_t MAX_NUMBERS = 3;

// A bounded cursor over the text.
struct tReader {
  const char* m_p;
  size_t m_Left;
  char Peek() const { return m_Left > 0 ? *m_p : '\0'; }
  void Next() {
    if (m_Left > 0 && *m_p) {
      ++m_p;
      --m_Left;
    }
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number as "%d" reads it; false when none reads, or when it is negative
// or too large to be part of a stop time.
bool ReadNumber(tReader& r, int64_t& rValue) {
  while (IsSpace(r.Peek())) r.Next();
  bool bNegative = false;
  if (r.Peek() == '+' || r.Peek() == '-') {
    bNegative = r.Peek() == '-';
    r.Next();
  }
  if (!IsDigit(r.Peek())) return false;
  int64_t Value = 0;
  bool bTooLarge = false;
  while (IsDigit(r.Peek())) {
    Value = Value * 10 + (r.Peek() - '0');
    if (Value > MAX_MS) {
      bTooLarge = true;
      Value = MAX_MS;
    }
    r.Next();
  }
  rValue = Value;
  return !bTooLarge && !(bNegative && Value != 0);
}

// The entry that starts at the cursor, which is left on its comma or on the
// text's end.  False when it does not read.
bool ReadEntry(tReader r, tReader& rEnd, int64_t& rMs, bool bReportRanges) {
  // Its length and its ':' count decide the form.
  tReader Scan = r;
  int32_t Colons = 0;
  bool bEmpty = true;
  while (Scan.Peek() && Scan.Peek() != ',') {
    if (Scan.Peek() == ':') ++Colons;
    bEmpty = false;
    Scan.Next();
  }
  rEnd = Scan;
  if (bEmpty || Colons >= MAX_NUMBERS) return false;
  int64_t Numbers[MAX_NUMBERS] = {};
  const int32_t Count = Colons + 1;
  for (int32_t i = 0; i < Count; ++i) {
    if (i > 0) {
      if (r.Peek() != ':') return false;
      r.Next();
    }
    if (!ReadNumber(r, Numbers[i])) return false;
  }
  const int64_t Minutes = Count == 3 ? Numbers[0] : 0;
  const int64_t Seconds = Count >= 2 ? Numbers[Count - 2] : 0;
  const int64_t Frames = Numbers[Count - 1];
  if (bReportRanges) {
    QFASSERTF(Frames <= 29, "jigsaw movie stop time: %d frames is more than a second", static_cast<int32_t>(Frames));
    QFASSERTF(Seconds <= 59, "jigsaw movie stop time: %d seconds is more than a minute",
              static_cast<int32_t>(Seconds));
  }
  rMs = Minutes * 60000 + Seconds * 1000 + Frames * 1000 / 30;
  return rMs <= MAX_MS;
}
}  // namespace

bool JigsawStopTimes_Read(const char* pText, size_t MaxBytes, int32_t (&rTimes)[JIGSAW_NUM_STOP_TIMES],
                          bool bReportRanges) {
  int32_t Times[JIGSAW_NUM_STOP_TIMES] = {};
  tReader r{pText ? pText : "", pText ? MaxBytes : 0};
  bool bRead = true;
  for (int32_t i = 0; i < JIGSAW_NUM_STOP_TIMES && bRead; ++i) {
    if (i > 0) {
      if (r.Peek() != ',') {
        bRead = false;
        break;
      }
      r.Next();
    }
    int64_t Ms = 0;
    tReader End = r;
    bRead = ReadEntry(r, End, Ms, bReportRanges);
    Times[i] = static_cast<int32_t>(Ms);
    r = End;
  }
  for (int32_t i = 0; i < JIGSAW_NUM_STOP_TIMES; ++i) rTimes[i] = bRead ? Times[i] : g_JigsawDefaultStopTimes[i];
  return bRead;
}

int32_t JigsawStopTimes_Index(int32_t PercentCompleted) {
  const int32_t Index = PercentCompleted / 20;
  return Index < 0 ? 0 : (Index > JIGSAW_NUM_STOP_TIMES - 1 ? JIGSAW_NUM_STOP_TIMES - 1 : Index);
}
