// Start-up of the 3D module.
#pragma once

// Sets the global ambient colour from the registry key "ambient" (an RGBA
// word, default 0x80808000: mid grey, alpha 0) and the global light
// multiplier to 1.0.  Called once by the engine start-up.
void QF3D_Initialise();
