// Arrays of style slots that each hold one reference on their style (a null
// slot none): the item styles of a menu, the tab styles of a tab container.
#pragma once

#include <cstddef>

#include "MenuLib/MLStyle.h"

// Every slot gives its reference back and becomes null.
template <size_t N>
void MLStyleSlots_Release(tMLStyle* (&Slots)[N]) {
  for (tMLStyle*& rpStyle : Slots) {
    if (rpStyle) rpStyle->DecRef();
    rpStyle = nullptr;
  }
}

// The slots take over the caller's references of ppStyles (null: every slot
// empty) after giving back their own.
template <size_t N>
void MLStyleSlots_TakeOver(tMLStyle* (&Slots)[N], tMLStyle* const* ppStyles) {
  MLStyleSlots_Release(Slots);
  if (!ppStyles) return;
  for (size_t i = 0; i < N; ++i) Slots[i] = ppStyles[i];
}

// Out receives From's styles with one new reference each (for a caller that
// hands them over).
template <size_t N>
void MLStyleSlots_Hold(tMLStyle* const (&From)[N], tMLStyle* (&Out)[N]) {
  for (size_t i = 0; i < N; ++i) {
    Out[i] = From[i];
    if (Out[i]) Out[i]->IncRef();
  }
}
