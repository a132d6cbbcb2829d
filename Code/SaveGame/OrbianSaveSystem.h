// The save system: the registry of save chunks, the save image that holds
// every chunk's bytes, the three player profiles, the shared best-time tables
// and the active profile.
//
// Every module with persistent state registers one chunk at start-up under a
// fixed id; the game shell then commits once.  The save image is laid out as
// the saved game's payload: for each chunk in ascending id a 12-byte header
// slot and the chunk's bytes (a per-profile chunk's bytes are its three slots
// one after another).  The image always holds the stored copy of every slot;
// only the active slot and the shared chunks move between the image and the
// modules' live data.
//
//   tOrbianSaveSystem::Get()->RegisterSaveData(tOrbianSaveSystem::SID_Gallery, sizeof(Record), 1, nullptr,
//                                              ResetGallery, SaveGallery, LoadGallery, "gallery", true, nullptr);
//   tOrbianSaveSystem::Get()->Commit();
//
// Chunk bytes are the saved game's big-endian image: a module whose record
// is not plain bytes registers save and load handlers that convert it field
// by field (the default copy is for plain byte data only).  A load handler
// must not change the bytes it is given, and must treat them as outside
// input: they passed the file's checksum, but the checksum's key is in the
// program.
#pragma once

#include <cstdint>

#include "QFList/QFPrevNext.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"
#include "SaveGame/SaveUtil.h"

class tOrbianSaveSystem : public tSaveUtil {
 public:
  enum tSaveID : int32_t {
    SID_Invalid = -1,
    SID_SlidePuzzle = 10,
    SID_Profiles = 20,
    SID_QuestProgress = 30,
    SID_JigsawHighScore = 40,
    SID_SliderHighScore = 50,
    SID_JigsawData = 60,
    SID_Leaderboard = 70,
    SID_Gallery = 80,
    SID_QuizQuestions = 90,
    SID_Tutorial = 100,
    SID_SquareHighScore = 110,
    SID_Dummy = 120,  // the release build's reserved room
  };

  typedef void (*tResetFn)(void* pUser);
  typedef void (*tSaveFn)(void* pDest, int32_t Size, void* pUser);
  typedef bool (*tLoadFn)(const void* pSrc, int32_t Size, void* pUser);

  static constexpr int32_t PROFILE_COUNT = 3;
  static constexpr int32_t DESCRIPTION_SIZE = 64;

  // One registered chunk.
  class tSaveChunk : public tQFTypedPrevNext<tSaveChunk> {
   public:
    // Also the chunk's header in the file.
    struct tHeader {
      int32_t m_SaveID = SID_Invalid;
      int32_t m_Size = 0;  // all three slots of a per-profile chunk
      int32_t m_Version = -1;
    };

    tSaveChunk() = default;
    void* GetData() const override { return const_cast<tHeader*>(&m_Header); }
    ~tSaveChunk() override = default;

    const char* GetSafeName() const { return m_pName ? m_pName : "(unknown)"; }
    int32_t GetSlotSize() const { return m_bSavePerProfile ? m_Header.m_Size / PROFILE_COUNT : m_Header.m_Size; }

    // One copy between the live data and an area of the image, through a
    // temporary block with a guard word at each end that the handler must
    // leave intact.
    void SaveTo(uint8_t* pDest, int32_t Size);
    void RestoreFrom(const uint8_t* pSrc, int32_t Size);
    // The live data's reset state.
    void Reset();

    tHeader m_Header;
    void* m_pGameData = nullptr;
    uint8_t* m_pData = nullptr;
    const char* m_pName = nullptr;
    bool m_bSavePerProfile = false;
    tSaveFn m_pFnSave = nullptr;
    tLoadFn m_pFnLoad = nullptr;
    tResetFn m_pFnReset = nullptr;
    void* m_pUser = nullptr;
  };

  // Registers the shared best-time tables (110, 40, 50) and the profiles
  // (20).
  tOrbianSaveSystem(int32_t MajorVersion, int32_t MinorVersion, const char* pSaveFilename, const char* pDisplayName);
  ~tOrbianSaveSystem() override;

  // The program's save system: version 1.0, file and display name "Orbian";
  // built during static initialisation (and by any earlier use).
  static tOrbianSaveSystem* Get();
  // The display name from the console-message text "savegame_title".
  void InitDisplayName();

  // Registration, before Commit.  A per-profile chunk keeps three slots of
  // Size bytes.  pData is the live data of the default handlers.
  void RegisterSaveData(tSaveID SaveID, int32_t Size, int32_t Version, void* pData, tResetFn pFnReset,
                        tSaveFn pFnSave, tLoadFn pFnLoad, const char* pName, bool bSavePerProfile, void* pUser);
  void UnregisterSaveData(tSaveID SaveID);
  // Resets every chunk and lays out the save image.
  void Commit();
  bool IsCommitted() const { return m_bCommitted; }
  tSaveChunk* FindChunk(tSaveID SaveID);
  tSaveChunk* GetFirstChunk() { return m_pChunks; }

  // The payload, for the driver.
  bool RestoreData(void* pBuffer, uint32_t Size) override;
  uint32_t GetSaveSize() override;
  bool GetSaveData(void* pBuffer, uint32_t Size) override;
  const char* GetSaveDescription() override;

  // Index -1: every shared chunk; 0 to 2: every per-profile chunk's slot.
  void SaveProfile(int32_t Index);
  void LoadProfile(int32_t Index);
  void ResetProfile(int32_t Unused);
  void ResetAllChunks();
  void ClearProfilesAndUser() { ResetAllChunks(); }

  void SetActiveProfile(int32_t Index);
  int32_t GetActiveProfileIndex() const;
  tProfile* GetActiveProfile();
  tProfile* GetProfile(int32_t Index);
  tProfileShared* GetProfileShared() { return &m_ProfileShared; }
  // The reset handler of chunk 20 (pUser: the save system).
  static void ResetAllProfiles(void* pUser);
#if ORBIAN_RELEASE_BUILD
  // Joined to g_QFCB_Shutdown while the save system exists (pUserData: the
  // save system): asks for a pending save at once, and answers non-zero,
  // postponing a power-off or reset, while the driver is not idle.
  static int32_t Shutdown_Callback(void* pSystemData, void* pUserData);
#endif

  const uint8_t* GetSaveImage() const { return m_pSaveImage; }
  uint32_t GetSaveImageSize() const { return m_SaveImageSize; }

 private:
  void LinkSorted(tSaveChunk* pChunk);

  tProfileShared m_ProfileShared;
  tProfile m_Profiles[PROFILE_COUNT];
  tSaveChunk* m_pChunks = nullptr;
  int32_t m_ActiveProfile = -1;
  uint8_t* m_pSaveImage = nullptr;
  uint32_t m_SaveImageSize = 0;
  bool m_bCommitted = false;
  char m_Description[DESCRIPTION_SIZE] = {};
};

// The program's save system.
tOrbianSaveSystem* GetSaveData();
