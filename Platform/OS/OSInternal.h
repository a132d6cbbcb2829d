// Calls shared between the files of the operating-system service.
#pragma once

#include <pthread.h>

#include "Platform/OS.h"

// The host thread behind a control block; false for an unknown block.
bool HostOSGetThreadHandle(OSThread* thread, pthread_t* handle);
// Gives the calling thread its alternate signal stack (once per thread).
void HostOSPrepareThreadStack();

// A retrace while the video output has shown nothing yet (blanked since the
// video interface started; the video service calls it): the virtual clock
// moves by `period` ticks and the present hook runs, but no frame counts,
// neither towards the frame limit nor among the frames input scripts count.
void HostOSRetraceWithoutPicture(OSTime period);
// Runs one pass of every paced thread (virtual clock; OSPace.cpp).
void HostOSPaceFrame();
