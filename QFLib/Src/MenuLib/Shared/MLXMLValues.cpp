// The description reader's value conversions, text references and the
// entity encoding of texts written back into descriptions.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "MLXMLInternal.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFText/QFText.h"

namespace {

// The white space that the scanning conversions skip.
bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Gives -1 for a character that is no hex digit, the terminator included, which is what ends the
// loops in ScanHex.
int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t Saturate32(int64_t Value) {
  return Value > INT32_MAX ? INT32_MAX : Value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(Value);
}

int32_t Saturate16(int64_t Value) {
  return static_cast<int32_t>(Value > INT16_MAX ? INT16_MAX : Value < INT16_MIN ? INT16_MIN : Value);
}

// Scales and drops the fraction, but keeps a small nonzero value from vanishing: up to InvScale in
// size it becomes 1 or -1. With Scale 0.5 and InvScale 2, 1.5 gives 1 and -5 gives -2. NaN gives
// 0.
int16_t ScaleAllowNeg(float Value, float Scale, float InvScale) {
  if (!(Value == Value)) return 0;
  const float Sign = Value > 0.0f ? 1.0f : Value < 0.0f ? -1.0f : 0.0f;
  if (std::fabs(Value) <= InvScale) return static_cast<int16_t>(Sign);
  const double Scaled = std::trunc(static_cast<double>(Value * Scale));
  // Clamped while still a double, because converting an out-of-range value to int16_t is
  // undefined.
  return static_cast<int16_t>(Scaled > INT16_MAX ? INT16_MAX : Scaled < INT16_MIN ? INT16_MIN : Scaled);
}

}  // namespace

// Reads one decimal number and moves *ppText behind it; on failure both the pointer and *pValue
// stay as they were. From " -12,7" it reads -12 and leaves ",7". pValue may be null to step over a
// number.
bool tMLXML::ScanSInt32(const char** ppText, int32_t* pValue) {
  if (!ppText || !*ppText) return false;
  const char* p = *ppText;
  while (IsScanSpace(*p)) ++p;
  bool Negative = false;
  if (*p == '+' || *p == '-') Negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t Value = 0;
  // All digits are consumed, but Value stops growing once it exceeds INT32_MAX, so the 64-bit sum
  // cannot overflow. 99999999999 stops at 9999999999 and is then saturated to 2147483647.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (Value <= INT32_MAX) Value = Value * 10 + (*p - '0');
  if (pValue) *pValue = Saturate32(Negative ? -Value : Value);
  *ppText = p;
  return true;
}

bool tMLXML::ScanHex(const char** ppText, int32_t* pValue) {
  if (!ppText || !*ppText) return false;
  const char* p = *ppText;
  while (IsScanSpace(*p)) ++p;
  bool Negative = false;
  if (*p == '+' || *p == '-') Negative = *p++ == '-';
  // The prefix is skipped only if a hex digit follows; a bare "0x" reads as 0 and leaves the "x".
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return false;
  // Beyond 32 bits the value saturates at 0xFFFFFFFF.
  uint64_t Value = 0;
  for (; HexDigit(*p) >= 0; ++p)
    if (Value <= 0xFFFFFFFFu) Value = Value * 16 + static_cast<uint64_t>(HexDigit(*p));
  const uint32_t Bits = Value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(Value);
  // The sign is applied to the unsigned bits, so the result wraps: "-1" and "FFFFFFFF" both give
  // -1.
  if (pValue) *pValue = static_cast<int32_t>(Negative ? 0u - Bits : Bits);
  *ppText = p;
  return true;
}

// Gathers the digits into an integer mantissa and a power of ten, then joins them at the end.
// "12.5e2" gives mantissa 125 and exponent -1 + 2 = 1, so 1250. As in the other scans, failure
// leaves the pointer and the value untouched.
bool tMLXML::ScanFloat(const char** ppText, float* pValue) {
  if (!ppText || !*ppText) return false;
  const char* p = *ppText;
  while (IsScanSpace(*p)) ++p;
  bool Negative = false;
  if (*p == '+' || *p == '-') Negative = *p++ == '-';
  // Up to 18 significant digits are kept; further ones only move the point.
  int64_t Mantissa = 0;
  int32_t Digits = 0;
  int64_t Exponent = 0;
  bool Any = false;
  for (; *p >= '0' && *p <= '9'; ++p, Any = true) {
    if (Digits < 18) {
      Mantissa = Mantissa * 10 + (*p - '0');
      // Leading zeros leave the mantissa at 0 and so use up none of the 18 digits, which together
      // fit an int64_t.
      if (Mantissa) ++Digits;
    } else {
      ++Exponent;
    }
  }
  if (*p == '.') {
    const char* pFraction = p + 1;
    // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
    if (Any || (*pFraction >= '0' && *pFraction <= '9')) {
      p = pFraction;
      for (; *p >= '0' && *p <= '9'; ++p, Any = true) {
        if (Digits < 18) {
          Mantissa = Mantissa * 10 + (*p - '0');
          if (Mantissa) ++Digits;
          --Exponent;
        }
      }
    }
  }
  if (!Any) return false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool NegativeExponent = false;
    if (*q == '+' || *q == '-') NegativeExponent = *q++ == '-';
    // An "e" without digits is not part of the number: "2em" reads as 2 and leaves "em".
    if (*q >= '0' && *q <= '9') {
      int64_t Written = 0;
      for (; *q >= '0' && *q <= '9'; ++q)
        if (Written < 100000) Written = Written * 10 + (*q - '0');
      Exponent += NegativeExponent ? -Written : Written;
      p = q;
    }
  }
  double Value = static_cast<double>(Mantissa);
  if (Mantissa != 0) {
    // Powers beyond 400 either way already give infinity or zero in a double, so the clamp keeps
    // the exponent bounded without changing which of the two results.
    if (Exponent > 400) Exponent = 400;
    if (Exponent < -400) Exponent = -400;
    Value *= std::pow(10.0, static_cast<double>(Exponent));
  }
  // Limits the value, infinity included, to the largest finite float before the conversion.
  if (Value > 3.4028234663852886e38) Value = 3.4028234663852886e38;
  if (pValue) *pValue = static_cast<float>(Negative ? -Value : Value);
  *ppText = p;
  return true;
}

// Takes the leading number and ignores what follows, so "12px" gives 12; null or text without a
// number gives 0.
int32_t tMLXML::ToSInt32(const char* pText) {
  int32_t Value = 0;
  return ScanSInt32(&pText, &Value) ? Value : 0;
}

// Reads up to Max numbers separated by commas and returns how many were stored; later slots are
// left alone. Space may follow a comma but not precede it: "1, 2" gives two values, "1 ,2" gives
// one, and "1,,2" stops after the first.
int32_t MLXML_ScanList(const char* pText, int32_t* pValues, int32_t Max) {
  int32_t Read = 0;
  while (pText && Read < Max && tMLXML::ScanSInt32(&pText, &pValues[Read])) {
    ++Read;
    if (*pText != ',') break;
    ++pText;
  }
  return Read;
}

int32_t tMLXML::ToHex(const char* pText) {
  int32_t Value = 0;
  return ScanHex(&pText, &Value) ? Value : 0;
}

float tMLXML::ToFloat(const char* pText) {
  float Value = 0.0f;
  return ScanFloat(&pText, &Value) ? Value : 0.0f;
}

namespace {

// A width (or height) of the descriptions: "screen", "safe", "menulib", or
// the number scaled to the menu screen.
int32_t ParseSize(const char* pText, bool Width) {
  if (!pText) return 0;
  if (strcasecmp(pText, "screen") == 0) return Saturate16(Width ? __QFScreen.Width : __QFScreen.Height);
  if (strcasecmp(pText, "safe") == 0) {
    tQF2DBox Safe;
    QF2D_GetSafeZone(&Safe);
    const double Size = Width ? static_cast<double>(Safe.BotRight.X) - Safe.TopLeft.X
                              : static_cast<double>(Safe.BotRight.Y) - Safe.TopLeft.Y;
    // Limited as a double first, since converting a huge value to int64_t would be undefined.
    return Saturate16(Size > INT16_MAX ? INT16_MAX : Size < INT16_MIN ? INT16_MIN : static_cast<int64_t>(Size));
  }
  if (strcasecmp(pText, "menulib") == 0) return Width ? tMLScreen::m_sScreenW : tMLScreen::m_sScreenH;
  // A width is read as a whole number and a height with its fraction: "10.7" passes 10 to ScaleX
  // but 10.7 to ScaleY.
  return Saturate16(Width ? tMLScreen::ScaleX(static_cast<float>(tMLXML::ToSInt32(pText)))
                          : tMLScreen::ScaleY(tMLXML::ToFloat(pText)));
}

}  // namespace

int32_t tMLXML::ParseWidth(const char* pText) { return ParseSize(pText, true); }

int32_t tMLXML::ParseHeight(const char* pText) { return ParseSize(pText, false); }

int16_t tMLScreen::ScaleAllowNegX(float Value) { return ScaleAllowNeg(Value, m_ScaleX, m_InvScaleX); }

int16_t tMLScreen::ScaleAllowNegY(float Value) { return ScaleAllowNeg(Value, m_ScaleY, m_InvScaleY); }

// The result lives in a buffer of the calling thread and lasts until that thread's next call, so
// copy it to keep it. Null gives an empty string.
const char* tMLXML::XMLSafeEncodeString(const char* pText) {
  thread_local char s_Buffer[ENCODEBUFFERSIZE];
  int32_t Out = 0;
  for (const char* p = pText; p && *p; ++p) {
    const char* pEntity = nullptr;
    switch (*p) {
      case '&': pEntity = "&amp;"; break;
      case '<': pEntity = "&lt;"; break;
      case '>': pEntity = "&gt;"; break;
      case '"': pEntity = "&quot;&quot;"; break;
      case '\'': pEntity = "&apos;&apos;"; break;
      default: break;
    }
    const int32_t Length = pEntity ? static_cast<int32_t>(strlen(pEntity)) : 1;
    // Nothing is cut in half: the text stops before what does not fit.
    if (Out + Length >= ENCODEBUFFERSIZE) break;
    if (pEntity) {
      memcpy(s_Buffer + Out, pEntity, static_cast<size_t>(Length));
    } else {
      s_Buffer[Out] = *p;
    }
    Out += Length;
  }
  // The length test above stops at ENCODEBUFFERSIZE - 1, which leaves room for this terminator.
  s_Buffer[Out] = 0;
  return s_Buffer;
}

// Looks pValue up as a string name and returns the table's text, or pValue itself when there is no
// match. *pID receives the table index, or 0xFFFF when none was found.
const char* tMLXML::LookUpText(const char* pValue, tMLBaseControl* pCtrl, bool bText, bool bHasData, uint16_t* pID) {
  if (pID) *pID = 0xFFFF;
  if (!pValue) return nullptr;
  tQFText* pTable = tMLScreen::GetMainText();
  const char* pTextID = pValue;
  // The prefix picks the other table and is cut off for the lookup; if that fails, the text comes
  // back with its prefix. The control is marked in both cases.
  if (strncasecmp(pValue, "TRC:", 4) == 0) {
    pTable = tMLScreen::GetTRCText();
    pTextID = pValue + 4;
    if (pCtrl) pCtrl->SetUsesTRCText(true);
  }
  const int32_t ID = pTable ? pTable->GetStringID(pTextID) : -1;
  // 0xFFFF is excluded because it is the mark for "not found" in *pID.
  if (ID >= 0 && ID < 0xFFFF) {
    if (pID) *pID = static_cast<uint16_t>(ID);
    return pTable->MessageLookUp(ID);
  }
  // A missing translation is not reported for controls whose name begins with "NoAssert", for a
  // single space, or when the caller passes bHasData.
  const bool Quiet = (pCtrl && strncasecmp(pCtrl->GetName(), "NoAssert", 8) == 0) || strcmp(pValue, " ") == 0 || bHasData;
  if (bText && !Quiet)
    QFFAILF("5;String '%s' does not have a translation on line %d of %s", pValue, GetLineNumber(), GetPath());
  return pValue;
}
