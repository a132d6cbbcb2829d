// Calls shared between the files of the operating-system service.
#pragma once

#include <pthread.h>

#include "Platform/OS.h"

// The host thread behind a control block; false for an unknown block.
bool HostOSGetThreadHandle(OSThread* thread, pthread_t* handle);
// Gives the calling thread its alternate signal stack (once per thread).
void HostOSPrepareThreadStack();
