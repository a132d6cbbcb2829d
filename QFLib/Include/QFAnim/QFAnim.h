// Animation data.
#pragma once

void QFAnim_Initialise();
