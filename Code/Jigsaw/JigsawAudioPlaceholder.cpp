// Placeholder of the jigsaw's sounds until they are built: silent.
#include "Jigsaw/JigsawAudio.h"

JigsawAudio g_JigsawAudio;
void JigsawAudio::PlaySound(JigsawSoundEvent) {}
