// What the control's layout and text rendering share: narrowing to the
// 16-bit sizes, float-to-integer conversion, style sizes worked in 32 bits
// and the text a control measures.
//
//   int32_t Outer = MLGeometry_ExternalWidth(pStyle, Inner);   // no 16-bit wrap
//   pCtrl->m_Width = MLGeometry_Short(Outer);                   // clamped
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QF2D/Shared/QF2DInternal.h"

// A 32-bit size clamped into 16 bits.
inline int16_t MLGeometry_Short(int32_t Value) {
  return static_cast<int16_t>(Value < INT16_MIN ? INT16_MIN : (Value > INT16_MAX ? INT16_MAX : Value));
}
// Floats from the font module and the link boxes: NaN gives 0, values are
// clamped, then truncated toward zero.
inline int32_t MLGeometry_Int(float Value) { return QF2D_ToInt(Value, INT32_MIN / 2, INT32_MAX / 2); }
inline int16_t MLGeometry_ShortOf(float Value) {
  return static_cast<int16_t>(QF2D_ToInt(Value, INT16_MIN, INT16_MAX));
}
// A measured size rounded up to whole pixels.
inline int32_t MLGeometry_Ceil(float Value) { return MLGeometry_Int(std::isnan(Value) ? 0.0f : std::ceil(Value)); }

inline int32_t MLGeometry_ExternalWidth(const tMLStyle* pStyle, int32_t Width) { return Width + pStyle->m_TotalHorizSpace; }
inline int32_t MLGeometry_InternalWidth(const tMLStyle* pStyle, int32_t Width) { return Width - pStyle->m_TotalHorizSpace; }
inline int32_t MLGeometry_ExternalHeight(const tMLStyle* pStyle, int32_t Height) { return Height + pStyle->m_TotalVertSpace; }
inline int32_t MLGeometry_InternalHeight(const tMLStyle* pStyle, int32_t Height) { return Height - pStyle->m_TotalVertSpace; }

// The control's main text when it has a non-empty one that ends inside its
// area (a text without its terminator is not handed to the font module);
// else null.  Texts of the wide form are not measured or drawn here.
inline const char* MLGeometry_Text(const tMLBaseControl* pCtrl) {
  const tMLBaseControl::tData* pData = pCtrl->m_pData;
  if (!pData || pData->m_SizeOfText <= 0 || pData->m_Buffer[0] == '\0') return nullptr;
  return std::memchr(pData->m_Buffer, 0, static_cast<size_t>(pData->m_SizeOfText)) ? pData->m_Buffer : nullptr;
}
