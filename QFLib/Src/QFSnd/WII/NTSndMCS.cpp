// The sample-stream module, as far as the device needs it before its streams
// exist: it loads effects that give no voice.
#include "QFSnd/NTSndMCS.h"

#include "NTSndSilentEffect.h"
#include "QFSnd/QFSndFormat.h"

tNTSnd_MCS::tNTSnd_MCS(tNTSnd_Wii* pDevice) : tQFSnd_Module(static_cast<int32_t>(QFSND_ID_MCS)), m_pDevice(pDevice) {}
tNTSnd_MCS::~tNTSnd_MCS() {}

tQFSnd_ModEffect* tNTSnd_MCS::Load(tQFSnd_Effect*, const char*, int32_t) { return tNTSnd_SilentEffect::Make(); }

void tNTSnd_MCS::ProcessAudioFrame() {}
void tNTSnd_MCS::PollStreams() {}
