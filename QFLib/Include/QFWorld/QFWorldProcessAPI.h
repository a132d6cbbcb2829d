// The interface of an object that a world node culls and draws: models,
// emitters, lights, the cull volumes and the game's own renderers.  A
// container asks the object whether it is visible and, when it is, lets it
// queue its drawing; it writes its world matrix into the object's first stack
// matrix.
#pragma once

#include <cstdint>

#include "QFCull/QFCull.h"
#include "QFMaths/QFMatrix.h"

class tQFAsset;
struct qfcamera;

class tQFWorldProcessAPI {
 public:
  virtual ~tQFWorldProcessAPI() {}
  // The number of matrices of the stack.
  virtual int32_t GetStackSize() = 0;
  // The object's matrix stack; its first matrix places the object in the world.
  virtual msmatrix* GetStack() = 0;
  // Whether the object built its stack itself.
  virtual bool GetPreBuiltStack() = 0;
  // Where the object lies, given its parent's result.
  virtual tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) = 0;
  // Queues the object's drawing; 1 when done.
  virtual uint32_t Process(qfcamera* pCamera, tQFCullResult Result) = 0;
  virtual uint32_t CallBack(uint32_t) { return 0; }
  // The asset that carries the object (null here).
  virtual tQFAsset* GetAsset() { return nullptr; }
};
