// Spline models.
#pragma once

class tZNSplineModel {
 public:
  // Registers the spline model's asset type.
  static void Initialise();
};
