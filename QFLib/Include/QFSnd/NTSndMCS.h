// The sample-stream module ('MCS\0'): multi-channel ADPCM sample files played
// on the sound layer's voices.  Until its streams are built it loads every
// effect as one whose claims give no voice.
#pragma once

#include "QFSnd/QFSndHandle.h"

class tNTSnd_Wii;

class tNTSnd_MCS : public tQFSnd_Module {
 public:
  explicit tNTSnd_MCS(tNTSnd_Wii* pDevice);
  ~tNTSnd_MCS() override;
  tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) override;
  // The device's frame thread and stream thread.
  void ProcessAudioFrame();
  void PollStreams();

  tNTSnd_Wii* m_pDevice;
};
