// The narration queue, the tutorials and the quiz cues on the running sound
// manager: a narration block of cues whose voices the test steers, and
// helpers that call the flavour's form of each queue call.
//
//   class MyNarration : public NarrationTest {};
//   TEST_F(MyNarration, Plays) {
//     Say("NARRATION_A#");                       // queued; the next frame starts it
//     Frame();
//     EXPECT_EQ(Playing(), (std::vector<std::string>{"NARRATION_A"}));
//   }
#pragma once

#include <string>
#include <vector>

#include "Audio/TutorialManager.h"
#include "AudioFixture.h"

// The cues of the fixture's block "Sound/EN/NARRATION_TEST".
extern const std::vector<std::string> kNarrationCues;

class NarrationTest : public AudioTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static tTutorialManager* TM() { return tSoundManager::GetTutorialManager(); }
  // Writes the sequences file and reads it.
  bool LoadSequences(const std::string& Xml);
  // The flavour's forms of the queue calls (the delay and the flags are the
  // release build's).
  void Say(const char* pCue, bool bSkipable = false, int32_t Delay = -1);
  void Next(bool bForceUserToListen = false);
  void TerminateAll(bool bImmediate = false);
  // The effect of an entity, "" without one.
  std::string Effect(const tSoundEntity* pEntity);
  // The effects queued, head first.
  std::vector<std::string> Queued();
  // The narration effects whose voices play.
  std::vector<std::string> Playing();
  // Ends the voice of an entity (FINISHED).
  void Finish(tSoundEntity* pEntity);
  // The number of free entities of the pool.
  static int32_t FreeEntities();
};
