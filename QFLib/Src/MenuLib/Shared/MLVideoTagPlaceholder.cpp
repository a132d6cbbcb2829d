// Placeholder of the movie control's element until the control is built: a
// "video" element is read to its end with its attributes and makes nothing.
#include "MenuLib/MLVideo.h"
#include "MenuLib/MLXML.h"

tMLBaseControl* tMLVideo::ParseXML(tMLXML* pXML, char*, tMLBaseControl* pParent) {
  pXML->DiscardElement("video");
  return pParent;
}
