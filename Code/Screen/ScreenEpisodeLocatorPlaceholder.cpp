// Placeholder of the front-end screens until they are built: their
// registrations and set-ups do nothing.
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFVars.h"
#include "XQMem/XQMem.h"
#include "Screen/ScreenEpisode.h"
#include "FE/FEGallery.h"

void tScreenEpisode::InitialisePreLoad() {}
void tScreenEpisode::InitialisePostLoad() {}
void tScreenEpisode::InitialiseNonDependantFunctions() {}
void tScreenEpisode::RenderDebugInfo() {}
tFEGallery* tScreenEpisode::GetGalleryInstance() {
  static tFEGallery s_Gallery;
  return &s_Gallery;
}

