// Facts questions: clues that rotate on the question line.
#pragma once

#include "Quiz/StandardQuestion.h"

class tFactQuestion : public tStandardQuestion {
 public:
};
