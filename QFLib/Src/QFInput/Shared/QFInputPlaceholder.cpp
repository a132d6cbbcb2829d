// Placeholder of the input manager until the module exists: eight users
// without controllers, whose vibration does nothing.
#include "QFInput/QFInput.h"

namespace {

class tPlaceholderUser : public tQFInput::tUser {
 public:
  void Vibrate(float, int32_t) override {}
};

class tPlaceholderInput : public tQFInput {
 public:
  tUser* GetUser(int32_t Index) override {
    return Index >= 0 && Index < NUM_USERS ? &m_Users[Index] : nullptr;
  }

 private:
  tPlaceholderUser m_Users[NUM_USERS];
};

}  // namespace

tQFInput* tQFInput::Get() {
  static tPlaceholderInput s_Input;
  return &s_Input;
}
