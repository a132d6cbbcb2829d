// Full-screen post-processing of the console half of the screen.
#pragma once

void MSPostProcess_Initialise();
