// Animal-classes and lost questions, shown in folders.
#pragma once

#include "Quiz/StandardQuestion.h"

class tClassesQuestion : public tStandardQuestion {
 public:
};
