// Animation blending.
#pragma once

void QFAnimBlender_Initialise();
