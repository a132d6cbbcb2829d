// Placeholder of the composite control tags until they are built: each
// element is read to its end with its attributes and makes nothing, so a
// description that holds one still loads.
#include "MenuLib/MLXML.h"

tMLBaseControl* tMLXML::ParseHooksTag(char*, tMLBaseControl* pParent) {
  DiscardElement("hooks");
  return pParent;
}

tMLBaseControl* tMLXML::ParseSliderTag(char*, tMLBaseControl* pParent) {
  DiscardElement("slider");
  return pParent;
}

tMLBaseControl* tMLXML::ParseTabTag(char*, tMLBaseControl* pParent) {
  DiscardElement("tab");
  return pParent;
}

tMLBaseControl* tMLXML::ParseTabContainerTag(char*, tMLBaseControl* pParent) {
  DiscardElement("tabcontainer");
  return pParent;
}

tMLBaseControl* tMLXML::ParseTableTag(char*, tMLBaseControl* pParent) {
  DiscardElement("table");
  return pParent;
}

tMLBaseControl* tMLXML::ParseTRTag(char*, tMLBaseControl* pParent) {
  DiscardElement("tr");
  return pParent;
}

tMLBaseControl* tMLXML::ParseTDTag(char*, tMLBaseControl* pParent) {
  DiscardElement("td");
  return pParent;
}

tMLBaseControl* tMLXML::ParseMenuTag(char*, tMLBaseControl* pParent) {
  DiscardElement("menu");
  return pParent;
}

tMLBaseControl* tMLXML::ParseMenuItemTag(char*, tMLBaseControl* pParent) {
  DiscardElement("menuitem");
  return pParent;
}

tMLBaseControl* tMLXML::ParseSeperatorTag(char*, tMLBaseControl* pParent) {
  DiscardElement("seperator");
  return pParent;
}

int32_t tMLXML::ParseRepeatTag(char*, char* pPrefix) {
  DiscardElement("repeat");
  if (pPrefix) pPrefix[0] = 0;
  return 0;
}
