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
#if ORBIAN_RELEASE_BUILD
  // Reserves the precached streams' memory: the base passes it on to the
  // platform that GetPlatform made (when that is another object), the
  // console device to its Ogg Vorbis module.
  virtual void InitialisePreallocatedMemory(uint32_t Count, uint32_t Size);
#endif
  virtual void LockUpdate() {}
  virtual void UnlockUpdate() {}
  virtual void SetGlobalVariable(char* pName, float fValue) {}
  virtual void ReleaseExtendedData(void* pData) = 0;

  static tQFSnd_Platform* GetPlatform(tQFSndI* pQFSnd);
#if ORBIAN_RELEASE_BUILD
  // The platform GetPlatform made last.
  static tQFSnd_Platform* m_pPlatform;
#endif
  // "Vantrel/WII.QFF".
  static const char* GetQFFPath();

  // Tests: GetPlatform asks the factory instead (null: the console device
  // again); returns the previous factory.
  typedef tQFSnd_Platform* (*tFactory)(tQFSndI* pQFSnd);
  static tFactory SetFactory(tFactory pFactory);

  virtual ~tQFSnd_Platform() {}
};
