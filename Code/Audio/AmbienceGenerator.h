// The ambience generator: keeps one of seven ambience sound blocks loaded
// (one per series, the quiz and the main menu), plays its "AMBIENCE_FX#"
// layer again and again at the bank's beat while active, and offers the
// block's "AMBIENCE_HIGHLIGHTS_" effects to the sound manager's highlights.
//
//   tAmbienceGenerator* pGen = tMusicManager::GetAmbienceGenerator();
//   pGen->SwitchAmbience(tAmbienceGenerator::tAmbienceGenerator_TJ);   // old banks go, TJ loads
//   pGen->Update();                                                    // once a frame (music director)
//
// A switch first releases every other bank (a series bank once none of its
// effects is held by a sound entity; the main menu's block, which the sound
// manager holds too, is never destroyed), then requests the new one through
// the sound manager's block load.  Block loads run on the loading thread
// under "BlockLoadingMutex"; the generator takes that mutex only with a try,
// both to take a finished load and to destroy a block, and otherwise waits
// for a later frame.  Main thread only.
#pragma once

#include <cstdint>

class tLMFile;
class tQFMutex;
class tQFSnd_Block;
class tSoundEntity;

class tAmbienceGenerator {
 public:
  enum tAmbienceGenerator_AMBIENCE : int32_t {
    tAmbienceGenerator_KX = 0,
    tAmbienceGenerator_LU = 1,
    tAmbienceGenerator_RQ = 2,
    tAmbienceGenerator_TJ = 3,
    tAmbienceGenerator_WV = 4,
    tAmbienceGenerator_QUIZ = 5,
    tAmbienceGenerator_MAINMENU = 6,
    tAmbienceGenerator_NUMAMBIENCEBANKS = 7,
  };
  static constexpr int32_t NUM_BEAT_SLOTS = 25;
  // The countdown after a switch or Activate, in milliseconds.
  static constexpr float INITIAL_COUNTDOWN = 3000.0f;

  // Inactive, on the main menu's bank, without block or layer.
  tAmbienceGenerator();

  // Layers play only while active; the next one waits 3000 ms.
  void Activate(bool bActive);
  void SwitchAmbience(tAmbienceGenerator_AMBIENCE Bank);
  void Update();
  tQFSnd_Block* GetCurrentBlock() const { return m_pCurrentBlock; }
  tAmbienceGenerator_AMBIENCE GetCurrentAmbience() const { return m_iCurrentAmbience; }
  bool GetIsActive() const { return m_bActive; }
  bool GetIsSwitching() const { return m_bSwitchAmbience; }
  int32_t GetBPM() const { return m_iBPM; }
  float GetCountDown() const { return m_fCountDown; }
  tSoundEntity* GetLayer() const { return m_pAmbienceLayer; }
  tLMFile* GetFile(tAmbienceGenerator_AMBIENCE Bank) const {
    return Bank >= 0 && Bank < tAmbienceGenerator_NUMAMBIENCEBANKS ? m_pLMAmbienceFiles[Bank] : nullptr;
  }
  // The effects of the current block whose names begin "AMBIENCE_HIGHLIGHTS_".
  int32_t GetNumHighlightsFromBlock() const;
  // The name of the Index-th of them in block order, or null.
  const char* GetEffectFromIndex(int32_t Index) const;
  // "BlockLoadingMutex", made on first use.
  static tQFMutex* GetMutex();
  // bInitial: 3000 ms; otherwise one beat of the current bank.
  void ResetCountDownTimer(bool bInitial);
  void UpdateAmbienceLayers();
  void UpdateLoadNewAmbienceData();
  void UpdateReleaseAmbienceData();
  static const char* GetEffectNameFromAmbienceIndex(tAmbienceGenerator_AMBIENCE Bank);
  // The block file and the beats per minute of a bank.
  static const char* GetBankBlockName(tAmbienceGenerator_AMBIENCE Bank);
  static int32_t GetBankBPM(tAmbienceGenerator_AMBIENCE Bank);
  // Drops every bank's file record (no block is destroyed) and returns to
  // the state of construction (a test hook).
  void TestReset();

 private:
  // Empties a bank's slot: one reference less on its file and a heap check.
  void DropBankFile(int32_t Bank);

  bool m_bBeganLoad;
  tLMFile* m_pLMAmbienceFiles[tAmbienceGenerator_NUMAMBIENCEBANKS];
  tAmbienceGenerator_AMBIENCE m_iCurrentAmbience;
  tSoundEntity* m_pAmbienceLayer;
  int32_t m_iNumEffectLayers;
  int32_t m_iBeatsOn[NUM_BEAT_SLOTS];
  int32_t m_iBeatsOff[NUM_BEAT_SLOTS];
  tQFSnd_Block* m_pCurrentBlock;
  float m_fCountDown;
  uint32_t m_Last;
  int32_t m_iBPM;
  bool m_bActive;
  bool m_bSwitchAmbience;
};
