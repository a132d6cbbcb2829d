// The frog mascot.  Only what the narration chooser uses is declared so far.
#pragma once

#include "QFMaths/QFVector.h"

class tMascotSound;
struct msmatrix;

class tMascot {
 public:
  // The one mascot.
  static tMascot* GetMascot();
  // Starts loading its models and animations (start-up).
  void LoadAssets();
  // Its assets are loaded (the start menu waits for it).
  bool IsLoaded();
  // Where it stands when the start menu first shows.
  qfvector GetDefaultMascotPosition();
  void SetPosition(const qfvector& rPos);
  // Its animation (under pMatrix, or none) and its behaviour, once a frame.
  void UpdateAnimation(const msmatrix* pMatrix);
  void Update();
  // Where the mascot stands.
  qfvector GetCurrentLocation();
  // Its croaks; null when it has none.
  tMascotSound* GetMascotSound();
};
