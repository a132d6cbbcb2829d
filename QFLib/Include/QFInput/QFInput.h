// The input manager: eight logical users fed by the controllers.
#pragma once

#include <cstdint>

class tQFInput {
 public:
  enum : int32_t { NUM_USERS = 8 };

  // One logical player.
  class tUser {
   public:
    virtual ~tUser() = default;
    // Strength 0.0 and time 0 stop the vibration.
    virtual void Vibrate(float Strength, int32_t Time) = 0;
  };

  // The input manager, created on the first call.
  static tQFInput* Get();
  virtual ~tQFInput() = default;
  // User 0 to 7.
  virtual tUser* GetUser(int32_t Index) = 0;
};
