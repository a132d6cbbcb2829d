// The Ogg Vorbis module, as far as the device needs it before its streams
// exist: it loads effects that give no voice and owns no voice.
#include "QFSnd/NTSndVorbis.h"

#include "NTSndSilentEffect.h"
#include "QFSnd/QFSndFormat.h"

tNTSnd_Vorbis::tNTSnd_Vorbis(tNTSnd_Wii* pDevice)
    : tQFSnd_Module(static_cast<int32_t>(QFSND_ID_OGG)), m_pDevice(pDevice) {}
tNTSnd_Vorbis::~tNTSnd_Vorbis() {}

tQFSnd_ModEffect* tNTSnd_Vorbis::Load(tQFSnd_Effect*, const char*, int32_t) { return tNTSnd_SilentEffect::Make(); }

void tNTSnd_Vorbis::ProcessAudioFrame() {}
void tNTSnd_Vorbis::PollStreams() {}
bool tNTSnd_Vorbis::DropVoice(AXVPB*) { return false; }
