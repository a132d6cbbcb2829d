// The engine's maths: vectors, quaternions, matrices, angles and random numbers.
#pragma once

#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFTrig.h"
#include "QFMaths/QFVector.h"
