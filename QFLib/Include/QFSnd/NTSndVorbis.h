// The Ogg Vorbis module ('OGG\0').  Until its streams are built it loads
// every effect as one whose claims give no voice.
#pragma once

#include "Platform/AX.h"
#include "QFSnd/QFSndHandle.h"

class tNTSnd_Wii;

class tNTSnd_Vorbis : public tQFSnd_Module {
 public:
  explicit tNTSnd_Vorbis(tNTSnd_Wii* pDevice);
  ~tNTSnd_Vorbis() override;
  tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) override;
  void ProcessAudioFrame();
  void PollStreams();
  // A voice the sound layer took away: true when a handle of this module owned it.
  bool DropVoice(AXVPB* pVoice);

  tNTSnd_Wii* m_pDevice;
};
