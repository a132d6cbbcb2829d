/*
 * Runs the sound modules on a manually stepped null output and feeds them files written to a
 * temporary disc. The constructor writes the definition file and selects the output before it
 * makes the manager; Load then writes a set of effects and loads it through that manager, and Step
 * advances the modules frame by frame.
 */
#include "Support/FuzzSoundDevice.h"

#include "Platform/AX.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "QFMaths/QFTrig.h"
#include "Support/FuzzFileLayer.h"
#include "Support/SoundModuleFixture.h"

FuzzSoundDevice::FuzzSoundDevice(const char* pTag) : m_Root(pTag) {
  FuzzFileLayer_Start(m_Root);
  HostSetReportQuiet(true);
  QFTrig_Initialise();
  const std::vector<uint8_t> Qff = sndtool::WriteQff(SampleDiscQff(), false);
  WriteFile("Vantrel/WII.QFF", Qff.data(), Qff.size());
  HostAudioSetOutput(HostAudioOutput::NullManual);
  m_pSnd = NewDeviceManager(false);
}

void FuzzSoundDevice::WriteFile(const std::string& Name, const void* pData, size_t Size) {
  m_Root.WriteBytes("disc/" + Name, pData, Size);
  HostDVDSetFolders(m_Root / "disc", m_Root / "out");
}

tQFSnd_Block* FuzzSoundDevice::Load(const std::vector<sndtool::Effect>& Effects) {
  sndtool::Eid Eid;
  Eid.m_Effects = Effects;
  const std::vector<uint8_t> Bytes = sndtool::WriteEid(Eid, false);
  // One fixed name serves every call, written with its extension and loaded without it.
  WriteFile("Sound/Fuzz.EID", Bytes.data(), Bytes.size());
  return m_pSnd->LoadSoundBlock("Sound/Fuzz");
}

void FuzzSoundDevice::Step(uint32_t Frames) {
  for (uint32_t f = 0; f < Frames; ++f) SoundModulesFrame();
}
