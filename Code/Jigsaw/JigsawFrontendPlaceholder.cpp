// Placeholder of the jigsaw screen's start-up steps until the screen is built: nothing.
#include "Jigsaw/JigsawFrontend.h"

void tJigsawFrontend::InitialisePreLoad() {}
void tJigsawFrontend::InitialisePostLoad() {}
void tJigsawFrontend::InitialiseFunctions() {}
