// A class-wide value of the table code set for one operation and put back on
// every way out of it, so that tables nested in tables see their own.
//
//   MLScoped<tMLTable*> Keep(tMLTable::m_pTableBeingParsed, this);
#pragma once

template <typename T>
class MLScoped {
 public:
  MLScoped(T& rValue, T NewValue) : m_rValue(rValue), m_Saved(rValue) { m_rValue = NewValue; }
  ~MLScoped() { m_rValue = m_Saved; }
  MLScoped(const MLScoped&) = delete;
  MLScoped& operator=(const MLScoped&) = delete;

 private:
  T& m_rValue;
  T m_Saved;
};
