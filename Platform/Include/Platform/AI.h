// The audio interface (AI): the sound output itself.
//
//   AIInit(nullptr);   // once, before the voices start
//
// On the host AIInit opens the output chosen by HostAudioSetOutput ("Platform/
// HostAudio.h"): an SDL2 audio device when a window is shown, else the null
// device.  It also registers an exit handler that stops the mixer before
// static objects are destroyed.
#pragma once

#include <cstdint>

// Stack is not used on the host.
void AIInit(void* Stack);
bool AICheckInit();
