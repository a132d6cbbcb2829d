// The sound platform: what the manager asks of the console's sound device.
//
//   tQFSnd_Platform* pPlatform = tQFSnd_Platform::GetPlatform(pManager);  // null: no sound
//   ...
//   pPlatform->CloseDown();
//
// GetPlatform makes the console device once (registering its modules with
// the manager) and returns it on every later call.  Tests install a factory
// that makes their own platform in its place.
#pragma once

#include "QFSnd/QFSnd.h"
#include "QFSys/QFSys.h"

class tQFSnd_Platform {
 public:
  virtual void CloseDown() = 0;
  // The base accepts the mode unchanged.
  virtual tQFSysSoundMode SetSoundMode(tQFSysSoundMode Mode) { return Mode; }
  virtual void LockUpdate() {}
  virtual void UnlockUpdate() {}
  virtual void SetGlobalVariable(char* pName, float fValue) {}
  virtual void ReleaseExtendedData(void* pData) = 0;

  static tQFSnd_Platform* GetPlatform(tQFSndI* pQFSnd);
  // "Vantrel/WII.QFF".
  static const char* GetQFFPath();

  // Tests: GetPlatform asks the factory instead (null: the console device
  // again); returns the previous factory.
  typedef tQFSnd_Platform* (*tFactory)(tQFSndI* pQFSnd);
  static tFactory SetFactory(tFactory pFactory);

  virtual ~tQFSnd_Platform() {}
};
