// Particle emitters and the forces and shapes that move them.  Each class
// registers its asset type when the engine starts.
#pragma once

class tQFModelEmitter {
 public:
  static void Initialise();
};
class tWIISpriteEmitter {
 public:
  static void Initialise();
};
class tWIIPointEmitter {
 public:
  static void Initialise();
};
class tQFForce {
 public:
  static void Initialise();
};
class tQFPlane {
 public:
  static void Initialise();
};
class tQFPolygon {
 public:
  static void Initialise();
};
