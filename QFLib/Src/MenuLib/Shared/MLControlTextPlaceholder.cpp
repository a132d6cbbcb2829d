// Placeholder of a control's texts until they are built: the text ids are
// stored and no text is looked up.
#include "MenuLib/MLBaseControl.h"

void tMLBaseControl::SetMainTextID(uint16_t StringID, bool) { m_TextID = StringID; }

void tMLBaseControl::SetSubTextID(uint16_t StringID, bool) { m_SubTextID = StringID; }
