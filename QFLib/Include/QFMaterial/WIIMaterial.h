// The console material.
#pragma once

#include "QFMaterial/QFMaterial.h"

class tWIIMaterial : public tQFMaterial {};
