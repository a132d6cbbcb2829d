// A hyperlink found in a set text: the text of the link (from the first
// character of the link tag's name, running to its closing '}'), its box and
// its character position.  The plotter fills a caller's array of them; a
// link that spans lines has one entry per line, all with the same text.
//
//   tQFFontLink Links[9];
//   ...                                    // the plotter fills them
//   const char* pName = Links[0].m_pLink;  // "FGoTo//Screens/Main/Quiz}"
#pragma once

#include "QF2D/QF2DTypes.h"

struct tQFFontLink {
  struct tCharPos {
    const char* m_pStart;  // the piece's first item
    const char* m_pEnd;    // one past its last item
    const char* m_pLine;   // its line
  };
  const char* m_pLink;  // null ends the array
  tQF2DBox m_Box;       // in 2D units
  tCharPos m_CharPos;
};
