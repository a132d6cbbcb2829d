// Tutorial sequences: the input's last 15 bytes as the saved progress
// (LoadData), the rest as "Sound/Tutorial_Narration_Sequences.xml" (LoadXML);
// then every tutorial prepared with and without reset, 20 segments played,
// every skip from -1 to 20, the tutorial killed, and 100 polls of the queue
// while the voices end, over fake sound modules.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Platform/DVD.h"
#include "Support/FuzzSoundModules.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

constexpr size_t PROGRESS_BYTES = tTutorialManager::NUMTUTORIALS;

// The sound modules with the narration block loaded, and the game's sound
// manager made over them.
struct tFixture : FuzzSoundModules {
  tFixture()
      : FuzzSoundModules(
            "orbian-fuzz-tutorial", StandardQff({FAKE_SOUND_ID}),
            {{"disc/Sound/Narration.EID",
              sndtool::WriteEid(SimpleEid({"SEG_1", "SEG_2", "SEG_3", "NARRATION_MAINMENU_01", "NARRATION_MAINMENU_02",
                                           "A"}),
                                false)}}) {
    tQFSnd::m_pQFSnd = m_pSnd;
    if (!m_pSnd->LoadSoundBlock("Sound/Narration")) __builtin_trap();
    if (!tSoundManager::Create()) __builtin_trap();
  }

  // Every voice ends; the queue gives its entries back.
  void EndVoices() {
    for (FakeModHandle& rHandle : m_Module.m_Handles) rHandle.m_State = tQFSnd::FINISHED;
  }
};

void PlayNext(tTutorialManager* pTM, bool bForce) {
#if ORBIAN_RELEASE_BUILD
  pTM->PlayNextSegment(bForce);
#else
  (void)bForce;
  pTM->PlayNextSegment();
#endif
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  static tFixture s_Fixture;
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  const size_t XmlSize = Size > PROGRESS_BYTES ? Size - PROGRESS_BYTES : 0;
  s_Fixture.m_Root.WriteBytes("disc/Sound/Tutorial_Narration_Sequences.xml", pData, XmlSize);
  HostDVDSetFolders(s_Fixture.m_Root / "disc", s_Fixture.m_Root / "out");
  pTM->LoadXML();
  tTutorialManager::LoadData(pData + XmlSize, static_cast<int32_t>(Size - XmlSize), nullptr);

  for (int32_t t = 0; t < tTutorialManager::NUMTUTORIALS; ++t) {
    for (bool bReset : {false, true}) {
      pTM->PrepareTutorial(static_cast<tTutorialManager::tTutorial>(t), bReset);
      for (int32_t i = 0; i < 20; ++i) {
        PlayNext(pTM, (i & 1) != 0);
        pTM->GetNextSegmentReady();
        pTM->GetCurrentSegmentFinished();
      }
      for (int32_t n = -1; n <= 20; ++n) {
        pTM->PrepareTutorial(static_cast<tTutorialManager::tTutorial>(t), false);
        pTM->SkipToSegment(n);
      }
      pTM->KillTutorial();
      if (pTM->GetProgress() > 127) __builtin_trap();
    }
  }
  for (int32_t Poll = 0; Poll < 100; ++Poll) {
    pTM->UpdateNarrationQueue();
    if (Poll % 10 == 9) s_Fixture.EndVoices();
  }
  // Everything back to the pool for the next input.
#if ORBIAN_RELEASE_BUILD
  pTM->TerminateAllNarration(true);
#else
  pTM->TerminateAllNarration();
#endif
  for (tSoundEntity& rEntity : tSoundManager::m_SoundEntities) rEntity.Reset();
  pTM->Initialise();
  s_Fixture.m_Module.m_Handles.clear();
  return 0;
}
