// Placeholder of the 3D control's elements until the control is built: a
// "control3" or "trigger" element is read to its end with its attributes and
// makes nothing.
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLXML.h"

tMLBaseControl* tMLControl3::ParseXML(tMLXML* pXML, char*, tMLBaseControl* pParent) {
  pXML->DiscardElement("control3");
  return pParent;
}

void tMLControl3::ParseTriggerTag(tMLXML* pXML, char*, tMLBaseControl*) { pXML->DiscardElement("trigger"); }
