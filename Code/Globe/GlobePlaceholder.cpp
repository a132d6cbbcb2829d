// Placeholder of the globe's labels until they are built: no label loads.
#include "Globe/GlobeText.h"

tGlobeText* tGlobeText::Instance() {
  static tGlobeText s_Text;
  return &s_Text;
}
void tGlobeText::Initialise() {}
