// Placeholder of the gallery's front end and the transitions' start-up until they are built: nothing.
#include "FE/FEGallery.h"
#include "FE/FETransition.h"

void tFEGallery::InitialisePreLoad() {}
void tFEGallery::Initialise() {}
void tFETransition::Initialise() {}
