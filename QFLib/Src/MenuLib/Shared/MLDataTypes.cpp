// The data types: the registry and the 27 built-in types that turn a
// control's bound variable into its text, or into a declared size.
//
// A type keeps the last value it showed beside the text, in the text area
// (the numeric types at a fixed byte of the area), so that refreshing an
// unchanged value formats nothing and answers false.  The size and bar
// types use the wide form of the buffer: an empty visible text, then their
// private bytes: a marker that is '0' until the first value was applied,
// then the cache.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLKeyboard.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "XQMem/XQMem.h"

namespace {

typedef tQFVars::tVar tVar;

// The registry grows by this many entries.
constexpr int32_t REGISTRY_STEP = 32;

// Byte positions of the caches inside a text area.
constexpr int32_t CACHE_AT_12 = 12;
constexpr int32_t CACHE_AT_8 = 8;
constexpr int32_t CACHE_AT_7 = 7;
// The private bytes of the size and bar types: the marker, then the cache.
constexpr char MARKER_PENDING = '0';
constexpr char MARKER_APPLIED = '1';
// "CAPSstring" upper-cases into a buffer of this size.
constexpr int32_t CAPS_BUFFER = 2048;
// "sortStringWide" hides this many leading characters (its hexadecimal key).
constexpr int32_t WIDE_KEY_CHARS = 8;
// Pointers that stand for a bad address in a string variable.
constexpr uintptr_t BAD_ADDRESS = 0xFFFFFFFFu;
constexpr uintptr_t FREED_ADDRESS = 0xA110CCEDu;

const tQFVars::tValue* Values(tMLBaseControl* pCtrl) {
  return pCtrl->m_pVariable && pCtrl->m_pValues ? pCtrl->m_pValues->GetValues() : nullptr;
}

// The area of the control's main text when it holds at least Bytes.
char* Area(tMLBaseControl* pCtrl, int32_t Bytes) {
  if (!pCtrl->m_pData) return nullptr;
  return tMLBaseControl::TextAreaBytes(pCtrl->m_pData->m_SizeOfText) >= Bytes ? pCtrl->GetText() : nullptr;
}

template <class T>
T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

template <class T>
void Store(char* p, T v) {
  std::memcpy(p, &v, sizeof(v));
}

int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

// The variable's integer: an integer, an array's element at the select
// parameter, or a float truncated toward zero; 0 for other types.
int32_t ReadNumber(tMLBaseControl* pCtrl, int32_t ArrayIndex) {
  const tQFVars::tValue* pValues = Values(pCtrl);
  if (!pValues) return 0;
  tVar* pVar = pCtrl->m_pVariable;
  switch (pVar->GetVarType()) {
    case tVar::TYPE_INTEGER: return pVar->GetInteger(pValues);
    case tVar::TYPE_INTEGERARRAY: return pVar->GetInteger(pValues, ArrayIndex);
    case tVar::TYPE_FLOAT: return QF2D_ToInt(pVar->GetFloat(pValues), INT32_MIN, INT32_MAX);
    default: return 0;
  }
}

// The string of a string variable (an array's element at the array index
// when Arrays); null without one.
const char* ReadString(tMLBaseControl* pCtrl, bool Arrays) {
  const tQFVars::tValue* pValues = Values(pCtrl);
  if (!pValues) return nullptr;
  tVar* pVar = pCtrl->m_pVariable;
  const tVar::tType Type = pVar->GetVarType();
  if (Type == tVar::TYPE_CONSTPSTRING || Type == tVar::TYPE_STRING) return pVar->GetString(pValues);
  if (Arrays && Type == tVar::TYPE_CONSTPSTRINGARRAY) return pVar->GetString(pValues, pCtrl->GetArrayIndex());
  return pVar->GetString(pValues);  // the variable layer reports the type
}

bool IsBadAddress(const char* p) {
  const uintptr_t Address = reinterpret_cast<uintptr_t>(p);
  return Address == BAD_ADDRESS || Address == FREED_ADDRESS;
}

uint32_t Low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Writes a text into the Room bytes before a cache (cut to fit).
void Put(char* pArea, int32_t Room, const char* pText) {
  size_t Length = std::strlen(pText);
  if (Length > static_cast<size_t>(Room - 1)) Length = static_cast<size_t>(Room - 1);
  std::memcpy(pArea, pText, Length);
  pArea[Length] = 0;
}

// Writes a text shown by a string type: the buffer grows to its length + 1
// and ExtraRoom (the caret and the edit of an editable control).
bool ShowString(tMLBaseControl* pCtrl, const char* pText, int32_t ExtraRoom) {
  if (pCtrl->GetEditable()) ExtraRoom += tMLKeyboard::CaretNameLength() + pCtrl->GetEditLength();
  return pCtrl->SetMainText(pText, ExtraRoom);
}

// A null string empties a text that is not already empty.
bool ShowNull(tMLBaseControl* pCtrl) {
  char* pText = pCtrl->GetText();
  if (!pText || !pText[0]) return false;
  pText[0] = 0;
  return true;
}

// The string a string type shows, or null; a bad address is reported and
// shows as "ADDRESS_ERROR".
const char* CheckedString(const char* p) {
  if (!p) return nullptr;
  if (IsBadAddress(p)) {
    QFFAILF("Caught invalid address %08X (would have been treated as a string)", Low32(p));
    return "ADDRESS_ERROR";
  }
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------
constinit tMLBaseControl::tDataType** tMLBaseControl::tDataType::m_pDataTypes = nullptr;
constinit int32_t tMLBaseControl::tDataType::m_NumDataTypes = 0;
constinit int32_t tMLBaseControl::tDataType::m_MaxDataTypes = 0;

tMLBaseControl::tDataType::tDataType(const char* pName, int32_t MinSpaceRequired)
    : m_pName(pName), m_MinSpaceRequired(MinSpaceRequired) {
  if (!pName) return;
  // An index must fit the control's byte, whose last value means none.
  if (m_NumDataTypes >= NO_DATA_TYPE) return;
  if (m_NumDataTypes == m_MaxDataTypes) {
    const int32_t Max = m_MaxDataTypes + REGISTRY_STEP;
    tDataType** pTable = static_cast<tDataType**>(
        tXQMem::Claim(static_cast<int32_t>(sizeof(tDataType*)) * Max, XQMEM_NORMAL, __LINE__, "DataTypes"));
    if (!pTable) return;
    if (m_pDataTypes) {
      std::memcpy(pTable, m_pDataTypes, sizeof(tDataType*) * static_cast<size_t>(m_NumDataTypes));
      tXQMem::Release(m_pDataTypes);
    }
    m_pDataTypes = pTable;
    m_MaxDataTypes = Max;
  }
  m_pDataTypes[m_NumDataTypes++] = this;
}

int32_t tMLBaseControl::tDataType::Find(const char* pName) {
  if (!pName) return NO_DATA_TYPE;
  for (int32_t i = 0; i < m_NumDataTypes; ++i)
    if (strcasecmp(m_pDataTypes[i]->m_pName, pName) == 0) return i;
  return NO_DATA_TYPE;
}

tMLBaseControl::tDataType* tMLBaseControl::tDataType::GetDataType(int32_t Index) {
  if (Index < 0 || Index >= m_NumDataTypes) {
    QFFAILF("Data type out of range");
    return nullptr;
  }
  return m_pDataTypes[Index];
}

int32_t tMLBaseControl::tDataType::GetMinSpaceRequired(int32_t Index) {
  tDataType* pType = GetDataType(Index);
  return pType ? pType->m_MinSpaceRequired : 0;
}

intptr_t tMLBaseControl::tDataType::DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort) {
  rSort = SORT_INTEGER;
  return ReadNumber(pCtrl, pCtrl->GetSelectFnParam());
}

void tMLBaseControl::tDataType::InitMemory(char* pArea) { pArea[0] = 0; }

bool tMLBaseControl::tDataType::CanUseVariableType(tQFVars::tVar::tType Type) { return Type == tVar::TYPE_INVALID; }

// ---------------------------------------------------------------------------
// The types
// ---------------------------------------------------------------------------
class tMLBaseControl::tDTBlank : public tMLBaseControl::tDataType {
 public:
  tDTBlank() : tDataType("blank", 4) {}
  bool UpdateText(tMLBaseControl*) override { return false; }
  bool CanUseVariableType(tVar::tType) override { return true; }
};

namespace {

// The integer types: "%d" of the value (or a dash, or nothing) with the
// value cached at byte 12.
enum tIntegerShow { SHOW_NUMBER, SHOW_DASH_IF_NEGATIVE, SHOW_EMPTY_IF_ZERO };

class tIntegerType : public tMLBaseControl::tDataType {
 public:
  tIntegerType(const char* pName, bool Array, tIntegerShow Show)
      : tDataType(pName, 16), m_Array(Array), m_Show(Show) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    char* pArea = Area(pCtrl, m_MinSpaceRequired);
    if (!pArea || !Values(pCtrl)) return false;
    const int32_t v = ReadNumber(pCtrl, pCtrl->GetSelectFnParam());
    if (v == Load<int32_t>(pArea + CACHE_AT_12)) return false;
    Store(pArea + CACHE_AT_12, v);
    Format(pArea, v);
    return true;
  }
  void InitMemory(char* pArea) override {
    Format(pArea, 0);
    Store<int32_t>(pArea + CACHE_AT_12, 0);
  }
  bool CanUseVariableType(tVar::tType Type) override {
    return Type == (m_Array ? tVar::TYPE_INTEGERARRAY : tVar::TYPE_INTEGER);
  }

 private:
  void Format(char* pArea, int32_t v) const {
    char Text[16];
    if (m_Show == SHOW_DASH_IF_NEGATIVE && v < 0) {
      Put(pArea, CACHE_AT_12, "-");
    } else if (m_Show == SHOW_EMPTY_IF_ZERO && v == 0) {
      pArea[0] = 0;
    } else {
      std::snprintf(Text, sizeof(Text), "%d", v);
      Put(pArea, CACHE_AT_12, Text);
    }
  }
  bool m_Array;
  tIntegerShow m_Show;
};

// The float types: the value with no or one decimal, its bits cached at
// byte 12; sorted by the value truncated toward zero.
class tFloatType : public tMLBaseControl::tDataType {
 public:
  tFloatType(const char* pName, bool OneDecimal) : tDataType(pName, 16), m_OneDecimal(OneDecimal) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    char* pArea = Area(pCtrl, m_MinSpaceRequired);
    const tQFVars::tValue* pValues = Values(pCtrl);
    if (!pArea || !pValues) return false;
    const float v = pCtrl->m_pVariable->GetFloat(pValues);
    // Bits are compared, so that a NaN is formatted once.
    if (std::memcmp(&v, pArea + CACHE_AT_12, sizeof(v)) == 0) return false;
    Store(pArea + CACHE_AT_12, v);
    Format(pArea, v);
    return true;
  }
  intptr_t DoGetSort(tMLBaseControl* pCtrl, tMLBaseControl::tSortType& rSort) override {
    rSort = tMLBaseControl::SORT_FLOAT;
    const tQFVars::tValue* pValues = Values(pCtrl);
    const float v = pValues ? std::trunc(pCtrl->m_pVariable->GetFloat(pValues)) : 0.0f;
    uint32_t Bits;
    std::memcpy(&Bits, &v, sizeof(Bits));
    return static_cast<intptr_t>(Bits);
  }
  void InitMemory(char* pArea) override {
    Format(pArea, 0.0f);
    Store(pArea + CACHE_AT_12, 0.0f);
  }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_FLOAT; }

 private:
  void Format(char* pArea, float v) const {
    char Text[64];
    if (m_OneDecimal) {
      std::snprintf(Text, sizeof(Text), "%.1f", static_cast<double>(v));
    } else {
      std::snprintf(Text, sizeof(Text), "%.0f", static_cast<double>(v));
    }
    Put(pArea, CACHE_AT_12, Text);
  }
  bool m_OneDecimal;
};

// The percent types: the value cut to a signed byte, "%d%%", the byte
// cached at byte 7.
class tPercentType : public tMLBaseControl::tDataType {
 public:
  tPercentType(const char* pName, bool Dash) : tDataType(pName, 8), m_Dash(Dash) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    char* pArea = Area(pCtrl, m_MinSpaceRequired);
    if (!pArea || !Values(pCtrl)) return false;
    const int8_t v = static_cast<int8_t>(ReadNumber(pCtrl, pCtrl->GetSelectFnParam()));
    if (v == Load<int8_t>(pArea + CACHE_AT_7)) return false;
    Store(pArea + CACHE_AT_7, v);
    Format(pArea, v);
    return true;
  }
  void InitMemory(char* pArea) override {
    Format(pArea, 0);
    Store<int8_t>(pArea + CACHE_AT_7, 0);
  }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_INTEGER; }

 private:
  void Format(char* pArea, int32_t v) const {
    char Text[8];
    std::snprintf(Text, sizeof(Text), "%d%%", v);
    Put(pArea, CACHE_AT_7, m_Dash && v < 0 ? "-" : Text);
  }
  bool m_Dash;
};

// The ratio types: hundredths as "%d.%02d", a negative value with its sign
// before the absolute value; the value cached at byte 8.
class tRatioType : public tMLBaseControl::tDataType {
 public:
  tRatioType(const char* pName, bool Dash) : tDataType(pName, 12), m_Dash(Dash) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    char* pArea = Area(pCtrl, m_MinSpaceRequired);
    if (!pArea || !Values(pCtrl)) return false;
    const int32_t v = ReadNumber(pCtrl, pCtrl->GetSelectFnParam());
    if (v == Load<int32_t>(pArea + CACHE_AT_8)) return false;
    Store(pArea + CACHE_AT_8, v);
    Format(pArea, v);
    return true;
  }
  void InitMemory(char* pArea) override {
    Format(pArea, 0);
    Store<int32_t>(pArea + CACHE_AT_8, 0);
  }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_INTEGER; }

 private:
  void Format(char* pArea, int32_t v) const {
    if (m_Dash && v < 0) {
      Put(pArea, CACHE_AT_8, "-");
      return;
    }
    const int64_t Magnitude = v < 0 ? -static_cast<int64_t>(v) : v;
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%s%lld.%02lld", v < 0 ? "-" : "", static_cast<long long>(Magnitude / 100),
                  static_cast<long long>(Magnitude % 100));
    Put(pArea, CACHE_AT_8, Text);
  }
  bool m_Dash;
};

// The size types: the value (or its negation, or its complement to the
// select parameter) becomes the declared width, height or line height.
// The applied size is cached; the first value after a new area is applied
// even when it equals the initial cache, so that a bound size always
// replaces the declared one.
enum tSizeTarget { TARGET_WIDTH, TARGET_HEIGHT, TARGET_LINEHEIGHT };
enum tSizeRule { RULE_VALUE, RULE_NEGATIVE, RULE_NEGATIVE_OPPOSITE };

class tSizeType : public tMLBaseControl::tDataType {
 public:
  tSizeType(const char* pName, tSizeTarget Target, tSizeRule Rule, int16_t Initial)
      : tDataType(pName, -4), m_Target(Target), m_Rule(Rule), m_Initial(Initial) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    // The wide area: the visible text, the marker, then the 16-bit cache.
    char* pArea = Area(pCtrl, 1 - m_MinSpaceRequired);
    if (!pArea || !Values(pCtrl)) return false;
    const int32_t v = ReadNumber(pCtrl, pCtrl->GetSelectFnParam());
    int64_t Size = v;
    if (m_Rule == RULE_NEGATIVE) Size = -Size;
    if (m_Rule == RULE_NEGATIVE_OPPOSITE) {
      const int32_t P = pCtrl->GetSelectFnParam() ? pCtrl->GetSelectFnParam() : 100;
      Size = -(static_cast<int64_t>(P) - v);
    }
    const int16_t Applied = Clamp16(Size);
    char* pPrivate = pArea + 1;
    if (pPrivate[0] != MARKER_PENDING && Applied == Load<int16_t>(pPrivate + 1)) return false;
    pPrivate[0] = MARKER_APPLIED;
    Store(pPrivate + 1, Applied);
    switch (m_Target) {
      case TARGET_WIDTH: pCtrl->SetWidth(Applied); break;
      case TARGET_HEIGHT: pCtrl->SetHeight(Applied); break;
      case TARGET_LINEHEIGHT: pCtrl->SetLineHeight(Applied); break;
    }
    return true;
  }
  void InitMemory(char* pPrivate) override {
    pPrivate[0] = MARKER_PENDING;
    Store(pPrivate + 1, m_Initial);
  }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_INTEGER || Type == tVar::TYPE_FLOAT; }

 private:
  tSizeTarget m_Target;
  tSizeRule m_Rule;
  int16_t m_Initial;
};

// The bar types: a left bar of v percent of its parent's width, or the
// right bar of the rest; the value's low byte is cached.  Two private bytes
// (the marker and the cache) need a wide area of three bytes.
class tBarType : public tMLBaseControl::tDataType {
 public:
  tBarType(const char* pName, bool Right) : tDataType(pName, -2), m_Right(Right) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    char* pArea = Area(pCtrl, 1 - m_MinSpaceRequired);
    if (!pArea || !Values(pCtrl)) return false;
    const int32_t v = ReadNumber(pCtrl, pCtrl->GetSelectFnParam());
    char* pPrivate = pArea + 1;
    const uint8_t Cache = static_cast<uint8_t>(v);
    if (pPrivate[0] != MARKER_PENDING && Cache == Load<uint8_t>(pPrivate + 1)) return false;
    QFASSERTF(v >= 0 && v <= 255, "7;Value of %s out of range (0-255)", pCtrl->GetName());
    pPrivate[0] = MARKER_APPLIED;
    Store(pPrivate + 1, Cache);
    pCtrl->SetWidth(Clamp16(m_Right ? -(100 - static_cast<int64_t>(v)) : -static_cast<int64_t>(v)));
    return true;
  }
  void InitMemory(char* pPrivate) override {
    pPrivate[0] = MARKER_PENDING;
    pPrivate[1] = 0;
  }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_INTEGER || Type == tVar::TYPE_FLOAT; }

 private:
  bool m_Right;
};

// The string types.
class tStringTypeBase : public tMLBaseControl::tDataType {
 public:
  tStringTypeBase(const char* pName, int32_t MinSpace, bool Arrays)
      : tDataType(pName, MinSpace), m_Arrays(Arrays) {}
  bool CanUseVariableType(tVar::tType Type) override {
    return Type == tVar::TYPE_CONSTPSTRING || Type == tVar::TYPE_STRING ||
           (m_Arrays && Type == tVar::TYPE_CONSTPSTRINGARRAY);
  }

 protected:
  bool m_Arrays;
};

}  // namespace

class tMLBaseControl::tDTInteger : public tIntegerType {
 public:
  tDTInteger() : tIntegerType("integer", false, SHOW_NUMBER) {}
};
class tMLBaseControl::tDTIntegerArray : public tIntegerType {
 public:
  tDTIntegerArray() : tIntegerType("integerArray", true, SHOW_NUMBER) {}
};
class tMLBaseControl::tDTFloat : public tFloatType {
 public:
  tDTFloat() : tFloatType("qffrac", false) {}
};
class tMLBaseControl::tDTFloatPrecOne : public tFloatType {
 public:
  tDTFloatPrecOne() : tFloatType("floatPrecOne", true) {}
};
class tMLBaseControl::tDTIntegerDash : public tIntegerType {
 public:
  tDTIntegerDash() : tIntegerType("integerDash", false, SHOW_DASH_IF_NEGATIVE) {}
};
class tMLBaseControl::tDTIntegerNonZero : public tIntegerType {
 public:
  tDTIntegerNonZero() : tIntegerType("integerNonZero", false, SHOW_EMPTY_IF_ZERO) {}
};
class tMLBaseControl::tDTIntegerArrayNonZero : public tIntegerType {
 public:
  tDTIntegerArrayNonZero() : tIntegerType("integerNonZeroArray", true, SHOW_EMPTY_IF_ZERO) {}
};

class tMLBaseControl::tDTMenu : public tMLBaseControl::tDataType {
 public:
  tDTMenu() : tDataType("menu", 1) {}
  bool UpdateText(tMLBaseControl* pCtrl) override { return pCtrl->SetTextFromMenu(); }
  intptr_t DoGetSort(tMLBaseControl*, tSortType& rSort) override {
    rSort = SORT_NONE;
    return 0;
  }
  bool AllowNoDataStore() override { return true; }
  bool TextUpdateIsSlow() override { return true; }
  bool CanUseVariableType(tVar::tType Type) override { return Type == tVar::TYPE_INTEGER; }
};

class tMLBaseControl::tDTPercent : public tPercentType {
 public:
  tDTPercent() : tPercentType("percent", false) {}
};
class tMLBaseControl::tDTPercentDash : public tPercentType {
 public:
  tDTPercentDash() : tPercentType("percentDash", true) {}
};
class tMLBaseControl::tDTSetHeight : public tSizeType {
 public:
  tDTSetHeight() : tSizeType("SetHeight", TARGET_HEIGHT, RULE_VALUE, 0) {}
};
class tMLBaseControl::tDTSetNegHeight : public tSizeType {
 public:
  tDTSetNegHeight() : tSizeType("SetNegHeight", TARGET_HEIGHT, RULE_NEGATIVE, -1) {}
};
class tMLBaseControl::tDTSetNegLHeight : public tSizeType {
 public:
  tDTSetNegLHeight() : tSizeType("SetNegLHeight", TARGET_LINEHEIGHT, RULE_NEGATIVE, -1) {}
};
class tMLBaseControl::tDTSetNegHeightOpp : public tSizeType {
 public:
  tDTSetNegHeightOpp() : tSizeType("SetNegHeightOpp", TARGET_HEIGHT, RULE_NEGATIVE_OPPOSITE, -100) {}
};
class tMLBaseControl::tDTSetNegLHeightOpp : public tSizeType {
 public:
  tDTSetNegLHeightOpp() : tSizeType("SetNegLHeightOpp", TARGET_LINEHEIGHT, RULE_NEGATIVE_OPPOSITE, -100) {}
};
class tMLBaseControl::tDTSetWidth : public tSizeType {
 public:
  tDTSetWidth() : tSizeType("SetWidth", TARGET_WIDTH, RULE_VALUE, 0) {}
};
class tMLBaseControl::tDTSetNegWidth : public tSizeType {
 public:
  tDTSetNegWidth() : tSizeType("SetNegWidth", TARGET_WIDTH, RULE_NEGATIVE, -1) {}
};
class tMLBaseControl::tDTSetNegWidthOpp : public tSizeType {
 public:
  tDTSetNegWidthOpp() : tSizeType("SetNegWidthOpp", TARGET_WIDTH, RULE_NEGATIVE_OPPOSITE, -100) {}
};
class tMLBaseControl::tDTBarL : public tBarType {
 public:
  tDTBarL() : tBarType("BarL", false) {}
};
class tMLBaseControl::tDTBarR : public tBarType {
 public:
  tDTBarR() : tBarType("BarR", true) {}
};
class tMLBaseControl::tDTRatio : public tRatioType {
 public:
  tDTRatio() : tRatioType("ratio", false) {}
};
class tMLBaseControl::tDTRatioDash : public tRatioType {
 public:
  tDTRatioDash() : tRatioType("ratioDash", true) {}
};

// "sortString": the string without its first character, sorted by that
// character's code.
class tMLBaseControl::tDTSortString : public tStringTypeBase {
 public:
  tDTSortString() : tStringTypeBase("sortString", 1, false) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    if (!Values(pCtrl)) return false;
    const char* p = CheckedString(ReadString(pCtrl, false));
    if (!p) return ShowNull(pCtrl);
    return ShowString(pCtrl, p[0] ? QFFont_EncodeStringNextChar(p) : p, 0);
  }
  intptr_t DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort) override {
    rSort = SORT_INTEGER;
    const char* p = Values(pCtrl) ? ReadString(pCtrl, false) : nullptr;
    if (!p || IsBadAddress(p)) {
      QFFAILF("Invalid Pointer '%s' = 0x%08X", pCtrl->GetName(), Low32(p));
      return 0;
    }
    const char* pCursor = p;
    return QFFont_DecodeChar(&pCursor);
  }
};

// "sortStringWide": the string without its first eight characters, the
// hexadecimal number they write being the sort key.  A string shorter than
// the key shows nothing; the key is read up to the terminator only.
class tMLBaseControl::tDTSortStringWide : public tStringTypeBase {
 public:
  tDTSortStringWide() : tStringTypeBase("sortStringWide", 8, false) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    if (!Values(pCtrl)) return false;
    const char* p = CheckedString(ReadString(pCtrl, false));
    if (!p) return ShowNull(pCtrl);
    const size_t Length = std::strlen(p);
    return ShowString(pCtrl, Length < WIDE_KEY_CHARS ? "" : p + WIDE_KEY_CHARS, WIDE_KEY_CHARS);
  }
  intptr_t DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort) override {
    rSort = SORT_INTEGER;
    const char* p = Values(pCtrl) ? ReadString(pCtrl, false) : nullptr;
    if (!p || IsBadAddress(p)) {
      QFFAILF("9;sortStringWide of %s has no string to sort by", pCtrl->GetName());
      return 0;
    }
    uint32_t Key = 0;
    for (int32_t i = 0; i < WIDE_KEY_CHARS; ++i) {
      // An invalid digit (-1) sets every bit from its position upward.
      const int32_t Digit = ValForHex(p[i]);
      Key |= static_cast<uint32_t>(Digit) << (4 * (WIDE_KEY_CHARS - 1 - i));
      if (!p[i]) break;
    }
    return static_cast<int32_t>(Key);
  }
};

// "string" and "CAPSstring": the string (an array's element at the array
// index), as it is or in capitals; sorted by the address of the text.
class tMLBaseControl::tDTString : public tStringTypeBase {
 public:
  tDTString() : tStringTypeBase("string", 1, true) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    if (!Values(pCtrl)) return false;
    const char* p = CheckedString(ReadString(pCtrl, true));
    return p ? ShowString(pCtrl, p, 0) : ShowNull(pCtrl);
  }
  intptr_t DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort) override {
    rSort = SORT_STRING;
    return reinterpret_cast<intptr_t>(pCtrl->GetText());
  }
  bool AllowNoDataStoreInXMLOnly() override { return true; }
};

class tMLBaseControl::tDTCapsString : public tStringTypeBase {
 public:
  tDTCapsString() : tStringTypeBase("CAPSstring", 1, true) {}
  bool UpdateText(tMLBaseControl* pCtrl) override {
    if (!Values(pCtrl)) return false;
    const char* p = CheckedString(ReadString(pCtrl, true));
    if (!p) return ShowNull(pCtrl);
    static char s_Caps[CAPS_BUFFER];
    const int32_t Needed = QFFont_ToUpper(s_Caps, p, CAPS_BUFFER);
    QFASSERTF(Needed < CAPS_BUFFER, "CAPSSTRING too long - string has been truncated");
    return ShowString(pCtrl, s_Caps, 0);
  }
  intptr_t DoGetSort(tMLBaseControl* pCtrl, tSortType& rSort) override {
    rSort = SORT_STRING;
    return reinterpret_cast<intptr_t>(pCtrl->GetText());
  }
  bool AllowNoDataStoreInXMLOnly() override { return true; }
};

// The 27 objects, in the order of their indices.
tMLBaseControl::tDTBlank tMLBaseControl::m_DTBlank;
tMLBaseControl::tDTInteger tMLBaseControl::m_DTInteger;
tMLBaseControl::tDTIntegerArray tMLBaseControl::m_DTIntegerArray;
tMLBaseControl::tDTFloat tMLBaseControl::m_DTFloat;
tMLBaseControl::tDTFloatPrecOne tMLBaseControl::m_DTFloatPrecOne;
tMLBaseControl::tDTIntegerDash tMLBaseControl::m_DTIntegerDash;
tMLBaseControl::tDTIntegerNonZero tMLBaseControl::m_DTIntegerNonZero;
tMLBaseControl::tDTIntegerArrayNonZero tMLBaseControl::m_DTIntegerArrayNonZero;
tMLBaseControl::tDTMenu tMLBaseControl::m_DTMenu;
tMLBaseControl::tDTPercent tMLBaseControl::m_DTPercent;
tMLBaseControl::tDTPercentDash tMLBaseControl::m_DTPercentDash;
tMLBaseControl::tDTSetHeight tMLBaseControl::m_DTSetHeight;
tMLBaseControl::tDTSetNegHeight tMLBaseControl::m_DTSetNegHeight;
tMLBaseControl::tDTSetNegLHeight tMLBaseControl::m_DTSetNegLHeight;
tMLBaseControl::tDTSetNegHeightOpp tMLBaseControl::m_DTSetNegHeightOpp;
tMLBaseControl::tDTSetNegLHeightOpp tMLBaseControl::m_DTSetNegLHeightOpp;
tMLBaseControl::tDTSetWidth tMLBaseControl::m_DTSetWidth;
tMLBaseControl::tDTSetNegWidth tMLBaseControl::m_DTSetNegWidth;
tMLBaseControl::tDTSetNegWidthOpp tMLBaseControl::m_DTSetNegWidthOpp;
tMLBaseControl::tDTBarL tMLBaseControl::m_DTBarL;
tMLBaseControl::tDTBarR tMLBaseControl::m_DTBarR;
tMLBaseControl::tDTRatio tMLBaseControl::m_DTRatio;
tMLBaseControl::tDTRatioDash tMLBaseControl::m_DTRatioDash;
tMLBaseControl::tDTSortString tMLBaseControl::m_DTSortString;
tMLBaseControl::tDTSortStringWide tMLBaseControl::m_DTSortStringWide;
tMLBaseControl::tDTString tMLBaseControl::m_DTString;
tMLBaseControl::tDTCapsString tMLBaseControl::m_DTCapsString;

// ---------------------------------------------------------------------------
// The control's side
// ---------------------------------------------------------------------------
namespace {

// The buffer a data type needs, with a new area (one byte further for the
// wide form, after its empty visible text).
void NewDataTypeArea(tMLBaseControl* pCtrl, tMLBaseControl::tDataType* pType) {
  const int32_t MinSpace = pType->m_MinSpaceRequired;
  if (MinSpace == 0) return;
  pCtrl->EnsureDataLargeEnough(MinSpace, -1, true, true);
  char* pArea = pCtrl->GetText();
  if (!pArea) return;
  if (MinSpace < 0) {
    pArea[0] = 0;
    ++pArea;
  }
  pType->InitMemory(pArea);
}

}  // namespace

bool tMLBaseControl::EnsureDataTypeBuffer() {
  if (m_pData) return true;
  if (tDataType* pType = tDataType::GetDataType(m_DataType)) NewDataTypeArea(this, pType);
  return m_pData != nullptr;
}

void tMLBaseControl::SetDataType(int32_t Index) {
  if (Index != NO_DATA_TYPE)
    if (tDataType* pType = tDataType::GetDataType(Index)) NewDataTypeArea(this, pType);
  m_DataType = static_cast<uint8_t>(Index);
}

int32_t tMLBaseControl::ValForHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  QFFAILF("Invalid character");
  return -1;
}
