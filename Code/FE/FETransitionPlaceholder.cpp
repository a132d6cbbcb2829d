// Placeholder of the globe transition until it is built: nothing moves and
// no transition ever runs.
#include "FE/FETransition.h"

tFETransition g_FETransition;

void tFETransition::Update() {}
void tFETransition::BeginTransition(int32_t, int32_t, const char*, const char*, const tDBEpisode*, const tDBEpisode*,
                                    const char*) {}
void tFETransition::BeginTransition(int32_t, int32_t, const char*, const char*, const tDBEpisode*,
                                    const tDBEpisode* const*, int32_t, const char*) {}
void tFETransition::CancelTransition() {}
bool tFETransition::IsTransitioning() { return false; }
void tFETransition::RestorePreviousCameraHeight() {}
void tFETransition::SetReturnToQuizAssetPath(const char*) {}
