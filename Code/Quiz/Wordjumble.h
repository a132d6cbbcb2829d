// Anagram questions: the correct answer's letters scattered over the slots.
#pragma once

#include "Quiz/StandardQuestion.h"

class tWordjumble : public tStandardQuestion {
 public:
};
