// What the input module's files share.
#pragma once

#include <cstdint>

class tQFInputI;

// The manager, or null before the first tQFInput::Get.
tQFInputI* QFInput_GetManager();
// Installs (and removes) the assertion loop's interface.
void QFInput_InstallAssertInput();
void QFInput_RemoveAssertInput();
// The poll's bracket: the assertion loop's interface answers the masks that
// the main thread published while a poll runs on it.
void QFInput_EnterPoll();
void QFInput_LeavePoll();
// A user's record was assembled: its pressed mask is published for other
// threads.
void QFInput_Publish(int32_t User, uint32_t Pressed);
// The soak test and the remote debug records as at start-up.
void QFInput_ResetUserStatics();
