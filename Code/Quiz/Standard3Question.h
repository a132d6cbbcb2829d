// Standard-3 questions: facts from the episode's fact file.
#pragma once

#include "Quiz/StandardQuestion.h"

class tStandard3Question : public tStandardQuestion {
 public:
};
