// Mix levels: arbitrary bytes as "Sound/MixConfig.xml", read through the XML
// loader into the table, then looked up by a fixed list of names and by every
// name the table holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Audio/SoundMixLevels.h"
#include "Support/FuzzFileLayer.h"

namespace {
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-mix"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

void Check(float Level) {
  // Levels are finite: a value that is not is refused with its line.
  if (!(Level == Level) || Level > 3.5e36f || Level < -3.5e36f) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  s_Fixture.m_Root.WriteBytes("disc/Sound/MixConfig.xml", pData, Size);
  tSoundMixLevels Levels;
  Levels.LoadMixXML();
  static const std::string s_Long63(63, 'U'), s_Long64(64, 'U');
  const char* const Names[] = {"UI_GENERIC_NEXT_VERT#", "UI_GENERIC_NEXT_VERT", "MASCOT_RIBBIT#", "#", "", nullptr,
                               s_Long63.c_str(), s_Long64.c_str()};
  for (const char* pName : Names) Check(Levels.GetMixLevel(pName));
  for (const tSoundMixLevels::tSoundMixLevels_Block* pBlock = Levels.GetTopBlock(); pBlock; pBlock = pBlock->GetNext()) {
    Check(Levels.GetMixLevel(pBlock->GetName()));
    for (const tSoundMixLevels::tSoundMixLevels_Element* p = pBlock->GetTopElement(); p; p = p->GetNext())
      Check(Levels.GetMixLevel(p->GetName()));
  }
  return 0;
}
