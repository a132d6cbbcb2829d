// Home-location and geo-challenge questions, asked on the globe.
#pragma once

#include "Quiz/StandardQuestion.h"

class tGlobeQuestion : public tStandardQuestion {
 public:
};
