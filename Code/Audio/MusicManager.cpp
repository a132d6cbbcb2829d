// The music director.
#include "Audio/MusicManager.h"

#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "MusicManager.cpp";
constexpr const char* INTRO_TRACK = "UI_MUSIC_INTRO_1";

// A block's effect count and names (the sound interface's blocks are its
// EID headers).
int32_t BlockEffects(tQFSnd_Block* pBlock) {
  tQFSnd_EIDHeader* pEID = static_cast<tQFSnd_EIDHeader*>(pBlock);
  // A null block counts as one without effects.
  return pEID ? pEID->GetNumEffects() : 0;
}
const char* BlockEffectName(tQFSnd_Block* pBlock, int32_t Index) {
  tQFSnd_EIDHeader* pEID = static_cast<tQFSnd_EIDHeader*>(pBlock);
  tQFSnd_Effect* pEffect = pEID ? pEID->GetEffect(Index) : nullptr;
  return pEffect ? pEffect->GetName() : nullptr;
}
}  // namespace

bool tMusicManager::m_bInitialised = false;
tAmbienceGenerator tMusicManager::m_AmbienceGenerator;

tMusicManager::tMusicManager()
    : m_iCurrentScreen(-1), m_nMusicStreams(0), m_iRandomTime(0), m_pBlockMusic(nullptr),
      m_pBlockAmbience(nullptr), m_pJingleSE(nullptr), m_pMusicEntities(nullptr), m_pbStreamMMPaused(nullptr),
      m_bTitleMusic(true), m_bTitleMusic_Last(false), m_bAllMusicPaused(false), m_bAllMusicPaused_Last(false),
      m_bQuizAmbienceOnly(false), m_bQuizAmbienceOnly_Last(false), m_bAmbienceLoading(false), m_bJingle(false),
      m_bJingle_Last(false), m_iLastSeriesForJingle(-1), m_iLast(0) {}

// The arrays are freed first, since the assignment overwrites the only pointers to them. The two
// static members are not part of the object and are reset separately.
void tMusicManager::TestReset() {
  QFDeleteArray(m_pMusicEntities);
  QFDeleteArray(m_pbStreamMMPaused);
  *this = tMusicManager();
  m_bInitialised = false;
  m_AmbienceGenerator.TestReset();
}

// Builds one list of stream entities over both blocks, each precached but not started; Poll later
// fades in the wanted one. With a block or the sound manager missing it returns before
// m_bInitialised is set, so Poll stays idle and a later call can try again.
void tMusicManager::Initialise(tQFSnd_Block* pMusicBlock, tQFSnd_Block* pAmbienceBlock, tSoundManager* pSM) {
  if (m_bInitialised) return;
  // The title flag differs from its last value, so the first Poll that gets as far as the
  // comparison sees a change and chooses streams.
  m_bTitleMusic = true;
  m_bTitleMusic_Last = m_bAllMusicPaused = m_bAllMusicPaused_Last = false;
  m_bQuizAmbienceOnly = m_bQuizAmbienceOnly_Last = m_bAmbienceLoading = false;
  m_bJingle = m_bJingle_Last = false;
  m_pJingleSE = nullptr;
  m_iCurrentScreen = -1;
  m_pBlockMusic = pMusicBlock;
  m_pBlockAmbience = pAmbienceBlock;
  if (!pMusicBlock) QFFAIL("SOUND ERROR: Failed to load Music Audio");
  if (!pAmbienceBlock) QFFAIL("SOUND ERROR: Failed to load Ambience Audio");
  if (!pMusicBlock || !pAmbienceBlock || !pSM) return;

  // The music block's effects take the first indices and the ambience block's follow. With 3 music
  // effects, index 5 is ambience effect 2.
  const int32_t Music = BlockEffects(pMusicBlock);
  const int32_t Count = Music + BlockEffects(pAmbienceBlock);
  if (Count > 0) {
    m_pMusicEntities = QFNewArray<tSoundEntity*>(static_cast<size_t>(Count), XQMEM_NORMAL, __LINE__, FILE_NAME);
    m_pbStreamMMPaused = QFNewArray<bool>(static_cast<size_t>(Count), XQMEM_NORMAL, __LINE__, FILE_NAME);
    // The two arrays are used in parallel, so either both exist or neither does. After a failure
    // m_nMusicStreams keeps its value of 0 from construction and the loops over the streams do
    // nothing.
    if (!m_pMusicEntities || !m_pbStreamMMPaused) {
      QFFAIL("SOUND ERROR: No memory for the music streams!");
      QFDeleteArray(m_pMusicEntities);
      QFDeleteArray(m_pbStreamMMPaused);
      m_pMusicEntities = nullptr;
      m_pbStreamMMPaused = nullptr;
    } else {
      m_nMusicStreams = static_cast<uint32_t>(Count);
    }
  }
  for (uint32_t i = 0; i < m_nMusicStreams; ++i) {
    const int32_t Index = static_cast<int32_t>(i);
    const char* pName = Index < Music ? BlockEffectName(pMusicBlock, Index) : BlockEffectName(pAmbienceBlock, Index - Music);
    // The intro is the one track that plays through once; the others loop.
    const bool bLoop = !(pName && !std::strcmp(pName, INTRO_TRACK));
    // The wait ends when the stream is ready, can no longer become ready,
    // or after 5 s (a stream that becomes ready later starts when wanted).
    tSoundEntity* pEntity = pSM->PreCacheSound(pName, bLoop, true);
    if (pEntity && !pEntity->GetHandle()) {
      // Its effect has no voice: the poll would give the entity to another
      // sound while this list still named it.
      pEntity->Reset();
      pEntity = nullptr;
    }
#if ORBIAN_RELEASE_BUILD
    if (pEntity) pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
#endif
    // A null entry keeps its place so that the indices still match the blocks; ChooseStreams skips
    // it.
    m_pMusicEntities[i] = pEntity;
    // True means faded out or not yet started, which keeps ChooseStreams from fading out a stream
    // that was never faded in.
    m_pbStreamMMPaused[i] = true;
  }
  m_bInitialised = true;
}

// Changes no stream itself: the next Poll compares the flag with its last value and switches the
// track. The ambience layers stop or resume at once, with a fresh initial countdown.
void tMusicManager::ForceTitleMusic(bool bTitle) {
  m_bTitleMusic = bTitle;
  m_AmbienceGenerator.Activate(!bTitle);
}

void tMusicManager::PlayRandomJingle(bool bGood, bool bShort) {
  // One jingle at a time: a request is dropped until Poll has found the current one finished and
  // cleared the pointer.
  if (m_pJingleSE) return;
  // A draw of 3 gives number 4 for a short good jingle and 9 for a long one. A bad one is number
  // 11 whatever bShort says.
  const uint32_t Number = bGood ? QFAlgebra_Rnd(5) + (bShort ? 1u : 6u) : 11u;
  char Name[tSoundManager::MAX_EFFECT_NAME];
  std::snprintf(Name, sizeof(Name), "UI_REWARDS_%u#", Number);
  tSoundManager* pSM = tSoundManager::Get();
  tSoundEntity* pEntity = pSM ? pSM->PlaySound(Name, false, true) : nullptr;
  if (!pEntity) return;
  m_pJingleSE = pEntity;
  // Done only once a jingle really plays, because it is the end of that jingle in Poll that
  // activates the generator again.
  m_AmbienceGenerator.Activate(false);
}

// Returns the narration precached but not started, or null. Its flag keeps the sound manager's
// poll from taking the entity back, so the caller has to let go of it.
tSoundEntity* tMusicManager::TriggerCommentary(bool bOn, int32_t SeriesID, int32_t EpisodeID) {
  if (!bOn) return nullptr;
  const char* pCode = "";
  // These IDs are not the series numbers that Poll uses: TJ is 7 here and 3 there.
  switch (SeriesID) {
    case 2: pCode = "KX"; break;
    case 3: pCode = "LU"; break;
    case 6: pCode = "RQ"; break;
    case 7: pCode = "TJ"; break;
    case 9: pCode = "WV"; break;
    default: break;
  }
  char Name[tSoundManager::MAX_EFFECT_NAME];
  const int Stem = std::snprintf(Name, sizeof(Name), "NARRATION_%s", pCode);
  const size_t Left = sizeof(Name) - static_cast<size_t>(Stem);
  // Only English has regional variants. Series 7, episode 3 in the US or Canada asks for
  // "NARRATION_TJ_EPISODE_3_2"; if that effect does not exist, the ending is rewritten after the
  // stem to "NARRATION_TJ_EPISODE_3#", the form other languages use directly.
  if (tMain::GetLanguage() == QFSYS_ENGLISH) {
    const tQFSysLocality Locality = tMain::GetLocality();
    const char* pVariant = (Locality == QFSYS_US || Locality == QFSYS_CA) ? "2" : "1";
    std::snprintf(Name + Stem, Left, "_EPISODE_%d_%s", EpisodeID, pVariant);
    if (!tQFSnd::Get()->FindEffect(Name)) std::snprintf(Name + Stem, Left, "_EPISODE_%d#", EpisodeID);
  } else {
    std::snprintf(Name + Stem, Left, "_EPISODE_%d#", EpisodeID);
  }
  tSoundManager* pSM = tSoundManager::Get();
  tSoundEntity* pEntity = pSM ? pSM->PreCacheSound(Name, false, false) : nullptr;
  if (pEntity) pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  return pEntity;
}

// Needs an entity with a handle, which ChooseStreams checks. It may be called for a stream that is
// already playing, whose volume then rises from 0 again.
void tMusicManager::FadeInStream(uint32_t Index) {
  tSoundEntity* pEntity = m_pMusicEntities[Index];
  tQFSnd_Handle* pHandle = pEntity->GetHandle();
  const float Level = tSoundManager::LookUpMixLevel(tQFSnd::Get()->GetEffectIDFromHandle(pHandle));
  pHandle->SetAttribute("VOL", 0.0f);
  // Drops what is left of an earlier fade-out, whose pause or stop point could otherwise still
  // silence the stream.
  pHandle->ClearAutomation();
  if (pEntity->GetIsPlaying()) {
    pHandle->AddAutomationPoint("UNPAUSE", 0.0f, 10.0f, tQFSnd::AUTOMATION_LIN);
    pHandle->AddAutomationPoint("VOL", Level, 600.0f, tQFSnd::AUTOMATION_LIN);
  } else {
#if ORBIAN_RELEASE_BUILD
    // A stream that ended (stopped when it was last unwanted) is armed again
    // on its own handle, unless the Home menu is open.
    tSoundManager* pSM = tSoundManager::Get();
    if (pEntity->RunFinishedCheck(true) && pSM && !pSM->GetIsInHomeScreen()) {
      // The handle is read again after Reuse, and without one nothing can start, so the stream
      // stays marked as paused.
      pEntity->Reuse(true);
      pHandle = pEntity->GetHandle();
      if (!pHandle) return;
    }
    // Initialise may have stopped waiting before this stream was ready; the flag then puts the
    // start off until it is.
    if (pEntity->GetIsReady())
      pEntity->Start();
    else
      pEntity->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
#else
    pEntity->Start();
#endif
    // Set again because pHandle may have been read anew since the first time.
    pHandle->SetAttribute("VOL", 0.0f);
    pHandle->AddAutomationPoint("VOL", Level, 1600.0f, tQFSnd::AUTOMATION_LIN);
  }
  m_pbStreamMMPaused[Index] = false;
}

void tMusicManager::FadeOutStream(uint32_t Index) {
  tQFSnd_Handle* pHandle = m_pMusicEntities[Index]->GetHandle();
  pHandle->ClearAutomation();
  pHandle->AddAutomationPoint("VOL", 0.0f, 2000.0f, tQFSnd::AUTOMATION_EXP);
#if ORBIAN_RELEASE_BUILD
  // The stop has the same time as the end of the volume fade. It ends the stream, which is why
  // FadeInStream has to arm it again; the pause in the other build leaves it to be continued with
  // UNPAUSE.
  pHandle->AddAutomationPoint("STOP", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN);
#else
  pHandle->AddAutomationPoint("PAUSE", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN);
#endif
  // Set when the fade begins, not when it ends, so that further calls of ChooseStreams do not
  // restart it.
  m_pbStreamMMPaused[Index] = true;
}

// Fades in the stream whose effect name equals pWanted and fades out the others that still sound.
// While the music is paused or a jingle plays no stream counts as wanted, so all of them fade out.
void tMusicManager::ChooseStreams(const char* pWanted) {
  for (uint32_t i = 0; i < m_nMusicStreams; ++i) {
    tSoundEntity* pEntity = m_pMusicEntities[i];
    if (!pEntity || !pEntity->GetHandle()) continue;
    const char* pName = tQFSnd::Get()->GetEffectIDFromHandle(pEntity->GetHandle());
    if (!m_bAllMusicPaused && !m_bJingle && pName && !std::strcmp(pName, pWanted))
      FadeInStream(i);
    else if (pEntity->GetIsPlaying() && !m_pbStreamMMPaused[i])
      FadeOutStream(i);
  }
}

void tMusicManager::Poll(void*) {
  if (!m_bInitialised) return;
  const uint32_t Now = QFSys_GetTime();
  if (m_pJingleSE) {
    if (m_pJingleSE->RunFinishedCheck(false)) {
      m_bJingle = false;
      m_pJingleSE->RemoveFlag(tSoundEntity::SE_NO_AUTO_RESET);
      m_pJingleSE = nullptr;
      m_AmbienceGenerator.Activate(true);
    } else {
      m_bJingle = true;
    }
  }
  tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager();
  if (!pBackground) return;
  const int32_t Series = pBackground->GetBackgroundSeriesID();
  if (!m_pBlockMusic || !m_pBlockAmbience) return;

  // m_bJingle differs from its last value both when a jingle starts and when it ends, so the first
  // silences the streams and the second brings the wanted one back.
  const bool bChanged = Series != m_iCurrentScreen || m_bAllMusicPaused != m_bAllMusicPaused_Last ||
                        m_bQuizAmbienceOnly != m_bQuizAmbienceOnly_Last || m_bTitleMusic != m_bTitleMusic_Last ||
                        m_bJingle != m_bJingle_Last;
  // While a bank loads or the globe is shown, m_iCurrentScreen keeps its old value, so a new
  // series is still noticed afterwards.
  if (!m_bAmbienceLoading && Series != SERIES_GLOBE && bChanged) {
    const char* pWanted;
    // The quiz setting wins over the title music, and both win over the series. The title track
    // leaves the ambience bank as it is.
    if (m_bQuizAmbienceOnly) {
      pWanted = "AMBIENCE_BASES_RQ_1";
      m_AmbienceGenerator.SwitchAmbience(tAmbienceGenerator::tAmbienceGenerator_RQ);
    } else if (m_bTitleMusic) {
      pWanted = "UI_MUSIC_TITLE_SCREEN_1";
    } else {
      struct tTrack {
        const char* m_pTrack;
        tAmbienceGenerator::tAmbienceGenerator_AMBIENCE m_Bank;
      };
      static const tTrack s_Tracks[] = {
          {"AMBIENCE_BASES_KX_1", tAmbienceGenerator::tAmbienceGenerator_KX},
          {"AMBIENCE_BASES_LU_1", tAmbienceGenerator::tAmbienceGenerator_LU},
          {"AMBIENCE_BASES_RQ_1", tAmbienceGenerator::tAmbienceGenerator_RQ},
          {"AMBIENCE_BASES_TJ_1", tAmbienceGenerator::tAmbienceGenerator_TJ},
          {"AMBIENCE_BASES_WV_1", tAmbienceGenerator::tAmbienceGenerator_WV},
          {"AMBIENCE_BASES_MAIN_MENU_1", tAmbienceGenerator::tAmbienceGenerator_MAINMENU},
      };
      // Series 3 picks the TJ entry; a number outside 0 to 4, such as -1 or 7, picks the last one,
      // the main menu.
      const tTrack& rTrack = s_Tracks[Series >= 0 && Series < 5 ? Series : 5];
      pWanted = rTrack.m_pTrack;
      m_AmbienceGenerator.SwitchAmbience(rTrack.m_Bank);
    }
    ChooseStreams(pWanted);
    m_iCurrentScreen = Series;
  }
  // Stands outside the block above because a bank switch finishes in this update, which then
  // clears the loading state that holds the block back.
  if (!m_bAllMusicPaused) m_AmbienceGenerator.Update();
  // During a jingle the last values stay as they were, so a setting changed meanwhile still counts
  // as a change when it ends.
  if (!m_bJingle) {
    m_bTitleMusic_Last = m_bTitleMusic;
    m_bQuizAmbienceOnly_Last = m_bQuizAmbienceOnly;
    m_bAllMusicPaused_Last = m_bAllMusicPaused;
  }
  m_bJingle_Last = m_bJingle;
  m_iLast = Now;
}
