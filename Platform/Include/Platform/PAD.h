// The console's serial-port controller library.  This host has no serial
// ports: PADInit starts nothing, and no port ever reports a device, so the
// serial-port device codes of the input back end stay unreachable.
#pragma once

// Always true.
bool PADInit();
