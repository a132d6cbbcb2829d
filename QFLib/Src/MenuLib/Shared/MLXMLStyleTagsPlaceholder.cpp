// Placeholder of the style, state and animation tags until they are built:
// each element is read to its end with its attributes and defines nothing.
#include "MenuLib/MLXML.h"

void tMLXML::ParseStyleTag(char*) { DiscardBody("style"); }

void tMLXML::ParseStateTag(char*, tMLStyle*) { DiscardBody("state"); }

void tMLXML::ParseAnimTag(char*) { DiscardBody("anim"); }

void tMLXML::ParseAnimKeyTag(char*, tMLAnim*) { DiscardBody("AnimKey"); }
