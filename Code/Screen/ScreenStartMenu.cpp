// The title screen's data source, handlers and attract movies.  Its state and
// the load report the game flow gives are in ScreenStartMenuState.cpp;
// PlayingAttractMode (the cursors') has a file of its own.
#include "Screen/ScreenStartMenu.h"

#include <strings.h>

#include <cstdio>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "Keyboard/KeyboardManager.h"
#include "Main/Main.h"
#include "Main/StartUp.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFVars.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFMatrix.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenProfile.h"
#include "XQMem/XQMem.h"
#if ORBIAN_RELEASE_BUILD
#include "Mascot/Mascot.h"
#endif

namespace {

int32_t LoadedValue() {
  tScreenStartMenu::tScreenStartMenuDS* pDS = tScreenStartMenu::m_pScreenStartMenuDS;
  return pDS ? pDS->GetInteger(static_cast<int32_t>(tScreenStartMenu::ID_GAMELOADED)) : 0;
}

void SetLoadedValue(int32_t Value) {
  if (tScreenStartMenu::tScreenStartMenuDS* pDS = tScreenStartMenu::m_pScreenStartMenuDS)
    pDS->SetInteger(static_cast<int32_t>(tScreenStartMenu::ID_GAMELOADED), Value);
}

// The id of a picture of that episode that has a movie, from picture index
// First on (-1 when there is none).
int32_t PictureWithVideo(tDBPackage& rDB, const tDBEpisode* pEpisode, int32_t First) {
  if (!pEpisode) return -1;
  for (int32_t i = First < 0 ? 0 : First; i < pEpisode->GetImageCount(); ++i) {
    const int32_t ID = pEpisode->GetImageID(i);
    const tDBImage* pImage = rDB.GetImageByID(ID);
    if (pImage && pImage->GetHasVideo()) return ID;
  }
  return -1;
}

#if ORBIAN_RELEASE_BUILD
// The title screen's own generator, seeded with the time at the first pick
// (the C library's generator is shared with every library in the process).
uint32_t SequenceNext() {
  tScreenStartMenu::m_SequenceSeed = tScreenStartMenu::m_SequenceSeed * 1103515245u + 12345u;
  return (tScreenStartMenu::m_SequenceSeed >> 16) & 0x7FFF;
}

// The next picture with a movie in sequence: on through the current
// episode's pictures, then every second episode, for one round at most.
int32_t NextSequentialPicture(tDBPackage& rDB) {
  const int32_t Count = rDB.GetEpisodeCount();
  if (Count <= 0) return -1;
  if (!tScreenStartMenu::m_bSequenceSeeded) {
    tScreenStartMenu::m_bSequenceSeeded = true;
    tScreenStartMenu::m_SequenceSeed = QFSys_GetTime();
    tScreenStartMenu::m_SequenceEpisode = static_cast<int32_t>(SequenceNext() % static_cast<uint32_t>(Count));
    tScreenStartMenu::m_SequencePicture = -1;
  }
  for (int32_t Visit = 0; Visit <= Count; ++Visit) {
    int32_t& rEpisode = tScreenStartMenu::m_SequenceEpisode;
    int32_t& rPicture = tScreenStartMenu::m_SequencePicture;
    if (rEpisode < 0 || rEpisode >= Count) rEpisode = 0;
    const tDBEpisode* pEpisode = rDB.GetEpisodeByIndex(rEpisode);
    if (pEpisode) {
      for (int32_t i = rPicture + 1; i < pEpisode->GetImageCount(); ++i) {
        const int32_t ID = PictureWithVideo(rDB, pEpisode, i);
        if (ID < 0) break;
        // The index of the picture found.
        for (int32_t j = i; j < pEpisode->GetImageCount(); ++j) {
          if (pEpisode->GetImageID(j) == ID) {
            rPicture = j;
            break;
          }
        }
        return ID;
      }
    }
    rPicture = -1;
    rEpisode += 2;
    if (rEpisode >= Count) rEpisode = 0;
  }
  return -1;
}
#endif

// A random picture with a movie: at most MAX_RANDOM_PICKS draws, then one
// walk over every episode's pictures from a random episode; -1 when the
// content has none (or no episode).
int32_t RandomPicture(tDBPackage& rDB) {
  const int32_t Count = rDB.GetEpisodeCount();
  if (Count <= 0) return -1;
  for (int32_t Pick = 0; Pick < tScreenStartMenu::MAX_RANDOM_PICKS; ++Pick) {
    const tDBEpisode* pEpisode = rDB.GetEpisodeByIndex(static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count))));
    if (!pEpisode || pEpisode->GetImageCount() <= 0) continue;
    const int32_t ID =
        pEpisode->GetImageID(static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(pEpisode->GetImageCount()))));
    const tDBImage* pImage = rDB.GetImageByID(ID);
    if (pImage && pImage->GetHasVideo()) return ID;
  }
  const int32_t Start = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)));
  for (int32_t e = 0; e < Count; ++e) {
    const int32_t ID = PictureWithVideo(rDB, rDB.GetEpisodeByIndex((Start + e) % Count), 0);
    if (ID >= 0) return ID;
  }
  return -1;
}

tMLScreen* FindScreenNoRef(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}

}  // namespace

tScreenStartMenu::tScreenStartMenuDS::tScreenStartMenuDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_pX360SignInDlgConfirmCallBack(nullptr) {
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tQFVars::tVar::TYPE_INTEGER, "GameLoaded", ID_GAMELOADED, 0}, {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  m_pX360SignInDlgConfirmCallBack = tMLBaseControl::CreateFunction(SIGNIN_PATH, X360SignInDlgConfirmCallBackFunc);
  if (m_pX360SignInDlgConfirmCallBack) m_pX360SignInDlgConfirmCallBack->SetData(this);
}

void tScreenStartMenu::InitialisePreLoad() {
  if (!m_pScreenStartMenuDS) m_pScreenStartMenuDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenStartMenuDS(DS_PATH, true);
  SetLoadedValue(0);
}

void tScreenStartMenu::InitialisePostLoad() { m_spStartMenuScreen = FindScreenNoRef(SCREEN_PATH); }

void tScreenStartMenu::X360SignInDlgConfirmCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action,
                                                        int32_t, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  const char* pPath = nullptr;
  switch (pCtrl->GetSelectFnParam()) {
    case 1:
      if (tOrbianSaveSystem* pSave = GetSaveData()) pSave->SetSavingEnabled(false, -1);
      pPath = "//MenuLib/Main/profile";
      break;
    case 2:
      pPath = "//MenuLib/Main/startmenu";
      break;
    default:
      return;
  }
  if (tMLScreen* pScreen = FindScreenNoRef(pPath)) tMenuLib::GoTo(pScreen, 0, false);
}

int32_t tScreenStartMenu::GetButtonReleased() {
  tQFInput* pInput = tQFInput::Get();
  int32_t First = -1;
  for (int32_t User = 0; User < 4; ++User) {
    tQFInput::tUser* pUser = pInput ? pInput->GetUser(User) : nullptr;
    m_Press[User] = pUser && pUser->IsInputConnected() ? pUser->ReadInput()->m_Pressed : 0;
    const uint32_t Released = m_PrevPress[User] & ~m_Press[User];
    m_PrevPress[User] = m_Press[User];
    if (First < 0 && (Released & START_BUTTONS) != 0) First = User;
  }
  return First;
}

void* tScreenStartMenu::StartScreenPostReadInput(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Now = QFSys_GetTime();
  const int32_t User = GetButtonReleased();
  if (User != -1 && m_StartPressedBy == -1) {
    QFAlgebra_SetRand(Now);
    m_StartPressedBy = User;
    if (!m_Loaded) {
      SetLoadedValue(0);
      tMLScreen::Update(false);
      m_FakedLoadComplete = true;
    }
  }
#if ORBIAN_RELEASE_BUILD
  if (!m_FakedLoadComplete && !m_Loaded) {
#else
  if (!m_FakedLoadComplete && !m_Loaded && QFSys_TimeDiff(tMain::GetTitleStartTime(), Now) > FAKE_LOAD_MS) {
#endif
    SetLoadedValue(1);
    tMLScreen::Update(false);
    m_FakedLoadComplete = true;
    m_uAttractModeTimer = Now;
  }
#if ORBIAN_RELEASE_BUILD
  if (!m_bLastInputSet || pLib->GetButtons(0) != 0) {
    m_bLastInputSet = true;
    m_LastInputTime = Now;
  }
#endif
  if (m_pAttractStream) {
    if (pLib->GetReleasedButtons(0) != 0) {
      pLib->SetReleasedButtons(0, 0);
      StopAttractFMV();
    }
    m_uAttractModeTimer = Now;
    return nullptr;
  }
  if (m_Loaded) {
    if (LoadedValue() == 0) m_uAttractModeTimer = Now;
    if (QFSys_TimeDiff(m_uAttractModeTimer, Now) > ATTRACT_IDLE_MS) {
#if ORBIAN_RELEASE_BUILD
      if (QFSys_TimeDiff(m_LastInputTime, Now) < ATTRACT_INPUT_LIMIT_MS) PlayRandomAttractFMV();
#else
      PlayRandomAttractFMV();
#endif
      m_uAttractModeTimer = Now;
    }
  }
  if (m_StartPressedBy != -1 && m_Loaded) {
    if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetStartButtonPressed(true, m_StartPressedBy);
  }
  return nullptr;
}

void tScreenStartMenu::PlayRandomAttractFMV() {
  tDBPackage& rDB = tDBPackage::Get();
#if ORBIAN_RELEASE_BUILD
  const int32_t PictureID = NextSequentialPicture(rDB);
#else
  const int32_t PictureID = RandomPicture(rDB);
#endif
  if (PictureID < 0) {
    m_uAttractModeTimer = QFSys_GetTime();
    return;
  }
  char Name[48];
  std::snprintf(Name, sizeof(Name), "video/1/%d.usm", static_cast<int>(PictureID));
  m_pAttractStream = tQFFMV::OpenStream(Name, tQFFMV::NORMAL, false, 0);
  QFASSERT(m_pAttractStream != nullptr, "7;m_pAttractStream is NULL");
  m_FrameDecoded = false;
  m_bBitmapFailed = false;
}

void tScreenStartMenu::StopAttractFMV() {
  // The decoder may still run: the stream goes once it has finished.
  if (m_pAttractStream) m_pAttractStream->AsyncDelete();
  m_pAttractStream = nullptr;
  if (m_pAttractBitmap) m_pAttractBitmap->Release();
  m_pAttractBitmap = nullptr;
  m_FrameDecoded = false;
}

void* tScreenStartMenu::StartScreenPostRender(tMLScreen*, int32_t, void*, void*, void*) {
  if (!m_pAttractStream) return nullptr;
  tQFFMV::tStream* pStream = m_pAttractStream;
  int32_t State = pStream->GetState();
  const int32_t Width = pStream->GetWidth();
  const int32_t Height = pStream->GetHeight();
  // A picture without a size cannot be fitted: the movie has failed.
  if ((State == tQFFMV::READY || State == tQFFMV::PLAYING || State == tQFFMV::PAUSED) && (Width <= 0 || Height <= 0))
    State = tQFFMV::FAIL;
  switch (State) {
    case tQFFMV::WAITING:
    case tQFFMV::BUFFERING:
      break;
    case tQFFMV::READY:
    case tQFFMV::PLAYING:
    case tQFFMV::PAUSED:
      if (!m_pAttractBitmap) {
        m_pAttractBitmap = tQFBitmap::CreateBitmap(MOVIE_BITMAP, Width, Height, tQFBitmap::BITMAP_MOVIE,
                                                   MOVIE_FORMAT_RGBA8, nullptr, nullptr);
        if (!m_pAttractBitmap) {
          // The movie stops; the idle timer starts another later.
          QFFAIL("7;m_pAttractBitmap is NULL");
          StopAttractFMV();
          m_Retry = 0;
          return nullptr;
        }
        tStartUp::SetUpBox(m_AttractScreenRegion, m_pAttractBitmap, Width, Height);
      } else {
        const bool bPaused = tScreenGameOptions::IsPauseMenuOpen();
        pStream->Pause(bPaused);
        if (!bPaused) {
          if (void* pFrame = pStream->GetNextFrame()) {
            m_FrameDecoded = true;
            pStream->CopyFrameToBitmap(pFrame, m_pAttractBitmap);
          }
        }
      }
      if (m_FrameDecoded) {
        const msmatrix* pSet = QF2D_Get3D();
        msmatrix Kept;
        if (pSet) Kept = *pSet;
        QF2D_Set3D(nullptr);
        QF2D_SetDepthTest(false);
        m_pAttractBitmap->PlotScaled(m_AttractScreenRegion, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 1.0f);
        QF2D_SetDepthTest(true);
        QF2D_Set3D(pSet ? &Kept : nullptr);
      }
      break;
    case tQFFMV::FAIL:
      StopAttractFMV();
      if (++m_Retry < MAX_RETRIES) {
        PlayRandomAttractFMV();
      } else {
        m_Retry = 0;
      }
      break;
    default:
      // INTERRUPTED, FINISHED or a negative state.
      m_Retry = 0;
      StopAttractFMV();
      break;
  }
  return nullptr;
}

void* tScreenStartMenu::EnterStartScreen(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  SetLoadedValue(m_Loaded ? 1 : 0);
  m_StartPressedBy = -1;
  tMenuLib* pLib = tMenuLib::Get();
  tMLScreen* pLogo = tMLScreen::Find(LOGO_PATH, false);
  if (pLogo) {
    if (pLib->GetScreenIndex(pLogo) < 0) {
      const int32_t Index = pScreen ? pLib->GetScreenIndex(pScreen) : -1;
      pLib->InsertScreen(pLogo, Index, false);
    }
    pLogo->DecRef();
  }
  m_uAttractModeTimer = QFSys_GetTime();
  tScreenProfile::SetSelectedProfile(1);
  tKeyboardManager::LoadResourceFiles();
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->OnStartScreen();
  tSoundManager::GetMusicManager()->ForceTitleMusic(true);
  tDBPackage::Get().GetProgression().StopPlayTime();
  tScreenGameOptions::EnablePause(false);
  tScreenGlobeMenu::ResetGlobeOverlay();
#if ORBIAN_RELEASE_BUILD
  if (tMascot* pMascot = tMascot::GetMascot()) pMascot->SetEnableAI(true, true);
#endif
  return nullptr;
}

void* tScreenStartMenu::StartScreenGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib::Get()->SetInsertionUserMask(0);
  return nullptr;
}

void* tScreenStartMenu::StartScreenLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tMLScreen* pTo = tMLHistory::GetChangeScreenTo();
  const char* pName = pTo ? pTo->GetName() : nullptr;
  if (!pName || strcasecmp(pName, "options") != 0) tMenuLib::Get()->SetInsertionUserMask(1);
  return nullptr;
}

void* tScreenStartMenu::LeaveStartScreen(tMLScreen*, int32_t, void*, void*, void*) {
  tCursor::SetUserCursorsToNoTeam();
  return nullptr;
}
