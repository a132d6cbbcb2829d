// A hyperlink found in a set text (tQFFontLink): its record lives with the
// font module's layout records, in QFFont/QFFont.h, so that the menus and the
// plotter share one definition.
//
//   tQFFontLink Links[9];
//   ...                                    // the plotter fills them
//   const char* pName = Links[0].m_pLink;  // "FGoTo//Screens/Main/Quiz}"
#pragma once

#include "QFFont/QFFont.h"
