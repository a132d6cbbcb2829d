// What-is-it questions: a picture hidden under tiles.
#pragma once

#include "Quiz/StandardQuestion.h"

class tWhatIsItQuestion : public tStandardQuestion {
 public:
};
