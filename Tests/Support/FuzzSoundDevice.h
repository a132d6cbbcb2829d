// The sound modules for a fuzz target or a benchmark: the file layer over a
// folder, the sample disc's definition file and the manager over the
// console device, whose steps the caller drives (the device's threads wait).
//
//   static FuzzSoundDevice s_Device("orbian-fuzz-x");
//   s_Device.WriteFile("Sound/Fuzz.mcs", pData, Size);
//   tQFSnd_Block* pBlock = s_Device.Load({McsEffect("A", "Sound/Fuzz")});
//   s_Device.Step(200);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QFSnd/QFSnd.h"
#include "SndWriter.h"
#include "Support/TempFolder.h"

class FuzzSoundDevice {
 public:
  explicit FuzzSoundDevice(const char* pTag);
  void WriteFile(const std::string& Name, const void* pData, size_t Size);
  // Writes the effects as "Sound/Fuzz.EID" and loads it (null when refused).
  tQFSnd_Block* Load(const std::vector<sndtool::Effect>& Effects);
  // Frames audio frames: each mixed, then the frame and stream steps.
  void Step(uint32_t Frames);

  TempFolder m_Root;
  tQFSndI* m_pSnd = nullptr;
};
