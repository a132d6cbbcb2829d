// The world: node lists and the culling interfaces of world nodes.  Each
// class registers its asset type when the engine starts.
#pragma once

class tQFWorldNode_List {
 public:
  static void Initialise();
};
class tQFWorldAPI_BBXPortal {
 public:
  static void Initialise();
};
class tQFWorldAPI_BoundingBox {
 public:
  static void Initialise();
};
class tQFWorldAPI_BoundingSphere {
 public:
  static void Initialise();
};
