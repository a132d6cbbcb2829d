// A player profile: name, date of the last save, play time, progress, age
// group and options.  Three of them form the save chunk "Profiles".
//
// The record in memory has the field offsets of the saved game's 1,084-byte
// image, but the image is big-endian: Write and Read convert field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QFSys/QFSys.h"

class tProfile {
 public:
  // The age group, which sets question difficulty.
  enum tQuestionDifficulty : int32_t {
    DIFFICULTY_CHILD = 0,
    DIFFICULTY_TEEN = 1,
    DIFFICULTY_ADULT = 2,
    DIFFICULTY_NOTSET = 3,
  };

  static constexpr int32_t IMAGE_SIZE = 1084;
  static constexpr int32_t NAME_SIZE = 49;
  // Characters of a name, escapes counted.
  static constexpr int32_t NAME_MAX_CHARACTERS = 48;
  static constexpr int32_t MEDIA_TAG_COUNT = 250;
  // Options are steps 0 to 9.
  static constexpr uint8_t MAX_STEP = 9;

  tProfile() { Clear(); }

  // Every field with a default back to it (the media tags stay).
  void Clear();
  // Clear, and an empty name.  The argument is not used.
  void Initialise(int32_t Unused);

  void Activate() { m_Active = true; }
  bool IsActive() const { return m_Active; }

  // Doubles every '{' and '[' (the font's markup escape) and keeps at most
  // 48 characters with the escapes; an escape pair that does not fit whole is
  // left out.
  void SetPlayerName(const char* pName);
  const char* GetPlayerName() const { return m_PlayerName; }
  // The name, or null when it is empty.
  const char* GetDisplayName() const { return m_PlayerName[0] ? m_PlayerName : nullptr; }

  // The date of the last save: now.
  void SetTimeStamp();
  const tQFRTC& GetTimeStamp() const { return m_Date; }

  float GetPlayHours() const { return static_cast<float>(m_PlayTimeMinutes) / 60.0f; }
  uint32_t GetPlayMinutes() const { return m_PlayTimeMinutes; }
  void IncrementPlayMinutes() { ++m_PlayTimeMinutes; }
  int32_t GetProgress() const { return m_iProgress; }
  void SetProgress(int32_t Progress) { m_iProgress = Progress; }

  tQuestionDifficulty GetDifficulty() const { return static_cast<tQuestionDifficulty>(m_AgeGroup); }
  void SetDifficulty(tQuestionDifficulty Difficulty) { m_AgeGroup = static_cast<uint8_t>(Difficulty); }

  uint8_t GetBrightness() const { return m_Brightness; }
  void SetBrightness(uint8_t Value) { m_Brightness = Value; }
  uint8_t GetMusicVolume() const { return m_MusicVolume; }
  void SetMusicVolume(uint8_t Value) { m_MusicVolume = Value; }
  uint8_t GetEffectsVolume() const { return m_EffectsVolume; }
  void SetEffectsVolume(uint8_t Value) { m_EffectsVolume = Value; }
  uint8_t GetNarrationVolume() const { return m_NarrationVolume; }
  void SetNarrationVolume(uint8_t Value) { m_NarrationVolume = Value; }
  // The ambience byte has no setter: the sound manager derives ambience from
  // the music volume.  It is kept for the saved game.
  uint8_t GetAmbientVolume() const { return m_AmbientVolume; }
  bool GetUseMetricDistance() const { return m_bUseMetricDistance; }
  void SetUseMetricDistance(bool b) { m_bUseMetricDistance = b; }
  bool GetUseMetricSpeed() const { return m_bUseMetricSpeed; }
  void SetUseMetricSpeed(bool b) { m_bUseMetricSpeed = b; }
  bool GetUseMetricTemperature() const { return m_bUseMetricTemperature; }
  void SetUseMetricTemperature(bool b) { m_bUseMetricTemperature = b; }
  bool GetEnableRumble() const { return m_bEnableRumble; }
  void SetEnableRumble(bool b) { m_bEnableRumble = b; }
  bool GetEnableTilt() const { return m_bEnableTilt; }
  void SetEnableTilt(bool b) { m_bEnableTilt = b; }

  uint32_t GetMediaTagID(int32_t Index) const {
    return Index >= 0 && Index < MEDIA_TAG_COUNT ? m_MediaTagID[Index] : 0;
  }
  void SetMediaTagID(int32_t Index, uint32_t ID) {
    if (Index >= 0 && Index < MEDIA_TAG_COUNT) m_MediaTagID[Index] = ID;
  }

  // Development profiles get the debug unlocks and earn no awards.
  bool GetIsCheatProfile() const { return !ORBIAN_RELEASE_BUILD; }

  // The saved game's 1,084 bytes of this record.  Read brings every field
  // that later code uses as an index or a bound into range: a saved game is
  // outside input even with a good checksum.
  void Write(uint8_t* pImage) const;
  void Read(const uint8_t* pImage);

  bool m_Active;
  char m_PlayerName[NAME_SIZE];  // engine text, zero-terminated
  tQFRTC m_Date;
  uint8_t m_Reserved58[2];
  uint32_t m_PlayTimeMinutes;
  int32_t m_iProgress;
  uint8_t m_AgeGroup;  // tQuestionDifficulty
  uint8_t m_Brightness;
  uint8_t m_AmbientVolume;
  uint8_t m_MusicVolume;
  uint8_t m_EffectsVolume;
  uint8_t m_NarrationVolume;
  bool m_bUseMetricDistance;
  bool m_bUseMetricSpeed;
  bool m_bUseMetricTemperature;
  bool m_bEnableRumble;
  bool m_bEnableTilt;
  uint8_t m_Reserved79;
  uint32_t m_MediaTagID[MEDIA_TAG_COUNT] = {};
  uint32_t m_Padding;
};

// The record keeps the image's offsets, so that a moved field fails the build.
static_assert(sizeof(tQFRTC) == 8, "the save date is 8 bytes");
static_assert(sizeof(tProfile) == tProfile::IMAGE_SIZE, "a profile is 1,084 bytes");
static_assert(offsetof(tProfile, m_PlayerName) == 1 && offsetof(tProfile, m_Date) == 50 &&
                  offsetof(tProfile, m_PlayTimeMinutes) == 60 && offsetof(tProfile, m_iProgress) == 64 &&
                  offsetof(tProfile, m_AgeGroup) == 68 && offsetof(tProfile, m_Brightness) == 69 &&
                  offsetof(tProfile, m_AmbientVolume) == 70 && offsetof(tProfile, m_MusicVolume) == 71 &&
                  offsetof(tProfile, m_EffectsVolume) == 72 && offsetof(tProfile, m_NarrationVolume) == 73 &&
                  offsetof(tProfile, m_bUseMetricDistance) == 74 && offsetof(tProfile, m_bEnableTilt) == 78 &&
                  offsetof(tProfile, m_MediaTagID) == 80 && offsetof(tProfile, m_Padding) == 1080,
              "profile image layout");
