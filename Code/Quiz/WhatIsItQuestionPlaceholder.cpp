// Placeholder of the what-is-it question's tiles until the question is
// built: no tile is put back.
#include "Quiz/WhatIsItQuestion.h"

void tWhatIsItQuestion::ResetTile(tMLBaseControl*, tMLBaseControl*, tAction, int32_t) {}
