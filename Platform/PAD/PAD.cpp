// The serial-port controller library: this host has no serial ports.
#include "Platform/PAD.h"

bool PADInit() { return true; }
