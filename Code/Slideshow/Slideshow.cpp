// The slideshow screensaver: when it starts and stops, which picture comes
// next, and how the shown one is drawn.
#include "Slideshow/Slideshow.h"

#include <cstdio>
#include <strings.h>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FERenderImage.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCursor/QFCursor.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFThread.h"

// Enabled means the slideshow may start; on means it is running, perhaps still without a picture.
// Paused stops only the timed requests for further pictures. The loading and displaying pointers
// each own a reference, which passes from the first to the second when a load is ready.
bool tSlideshow::s_bIsEnabled = false;
bool tSlideshow::s_bIsOn = false;
float tSlideshow::s_fEnabledTimer = 0.0f;
tQFAssetGroup* tSlideshow::s_pAssetGroup = nullptr;
tLMFile* tSlideshow::s_pLoadingFile = nullptr;
tLMFile* tSlideshow::s_pDisplayingFile = nullptr;
float tSlideshow::s_fDisplayingTimer = 0.0f;
bool tSlideshow::m_bTitleMusicInitial = false;
bool tSlideshow::m_bHasDoneMusicSwitch = false;
bool tSlideshow::s_bPaused = false;
uint32_t tSlideshow::s_StartTime = 0;
uint16_t tSlideshow::m_RecentFileIDs[RECENT_COUNT] = {
    NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID,
    NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID, NO_ID};
// Starts at the end so that the first increment in TryImage goes past it and wraps to slot 0.
int32_t tSlideshow::m_RecentFileIndex = RECENT_COUNT;
int32_t tSlideshow::s_LoadingImageID = -1;
tUVTransform tSlideshow::s_UVTransform;
float tSlideshow::s_fLastCursorX = 0.0f;
float tSlideshow::s_fLastCursorY = 0.0f;

namespace {

// The file name of a content picture; an id of any value fits.
constexpr const char* PICTURE_FORMAT = "images/1/%d.ast";
// The longest name has 9 characters of folder, 11 for -2147483648 and 4 of extension, which is 25
// with the terminator.
constexpr int32_t PICTURE_NAME_SIZE = 32;
constexpr int32_t MENU_USERS = 4;
// Where the shown file's name is written: its shadow at (352, 302) less half
// the screen, the name itself two pixels right and down.
constexpr float NAME_X = 352.0f, NAME_Y = 302.0f, NAME_OFFSET = 2.0f;

void FlushFileCache() {
  if (g_pLoadingManager) g_pLoadingManager->FileCacheFlush();
}

// The result lets callers leave as well as assert, so the shared state, which has no lock, is not
// touched from another thread.
bool OnMainThread(const char* pWhat) {
  QFASSERTF(tQFThread::IsGraphicsThread(), "%s must run on the main thread", pWhat);
  return tQFThread::IsGraphicsThread();
}

}  // namespace

void tSlideshow::Initialise() {
  // Pictures are loaded into this group, so it must exist before the first Update that can start a
  // load.
  s_pAssetGroup = tQFAssetPool::CreateGroup(GROUP, false);
  for (uint16_t& rID : m_RecentFileIDs) rID = NO_ID;
}

bool tSlideshow::IsOn() { return s_bIsOn; }

void tSlideshow::ReleaseDisplayed() {
  if (!s_pDisplayingFile) return;
  s_pDisplayingFile->DecRef();
  s_pDisplayingFile = nullptr;
  // The flush comes after the reference is dropped, so that the cache is asked to let go once this
  // class no longer holds the file.
  FlushFileCache();
}

// Ends a running show even when called with true, and the idle time starts over. A load still
// under way is left alone; Update releases it when it completes, as s_bIsOn is then false.
void tSlideshow::SetEnabled(bool bEnabled) {
  s_bIsEnabled = bEnabled;
  // The music stays forced until the next showing ends.
  if (s_bIsOn) {
    s_bIsOn = false;
    ReleaseDisplayed();
  }
  s_fEnabledTimer = 0.0f;
}

tQFBitmap* tSlideshow::DisplayedBitmap() {
  if (!s_pDisplayingFile) return nullptr;
  tQFAsset* pFirst = s_pDisplayingFile->GetAssetBlock()->GetAsset(0);
  // The type is compared before the cast, so a file whose first asset is something else gives null
  // instead of a wrong pointer.
  return pFirst && pFirst->GetTypeID() == tQFBitmap::TypeID ? static_cast<tQFBitmap*>(pFirst) : nullptr;
}

// Has a side effect: it stores the cursor position, so a movement is reported by one call only.
// For the same reason the loop does not return at the first active user, which would leave the
// stored position stale.
bool tSlideshow::Activity() {
  bool bActivity = false;
  tQFInput* pInput = tQFInput::Get();
  for (int32_t User = 0; User < MENU_USERS; ++User) {
    const int32_t InputUser = tMenuLib::GetCurrentUser(User);
    if (InputUser < 0 || !pInput) continue;
    tQFInput::tUser* pUser = pInput->GetUser(InputUser);
    if (!pUser || !pUser->IsInputConnected()) continue;
    const tQFInput::tReadData* pRead = pUser->ReadInput();
    if (!pRead) continue;
    if (pRead->m_Pressed != 0 || pRead->m_Offset > STICK_ACTIVITY || pRead->m_Offset < -STICK_ACTIVITY ||
        pRead->m_Offset2 > STICK_ACTIVITY || pRead->m_Offset2 < -STICK_ACTIVITY)
      bActivity = true;
  }
  if (tQFCursor* pCursor = tMenuLib::Get()->GetCursor(0)) {
    float X = 0.0f, Y = 0.0f;
    pCursor->GetPosition(X, Y);
    if (X != s_fLastCursorX || Y != s_fLastCursorY) bActivity = true;
    s_fLastCursorX = X;
    s_fLastCursorY = Y;
  }
  return bActivity;
}

void tSlideshow::Stop() {
  s_bIsOn = false;
  s_fEnabledTimer = 0.0f;
  // Music is restored only if the start of a show changed it, and clearing the flag lets the next
  // start save the setting afresh.
  if (m_bHasDoneMusicSwitch) {
    tSoundManager::GetMusicManager()->ForceTitleMusic(m_bTitleMusicInitial);
    m_bHasDoneMusicSwitch = false;
  }
  if (s_pDisplayingFile) {
    // The input that stopped the slideshow must not act on the menu.
    tMenuLib::Get()->DebounceButtons();
    ReleaseDisplayed();
  }
}

void tSlideshow::Update(float fFrameTimeMS) {
  if (!OnMainThread("tSlideshow::Update")) return;
  // Loads are settled before the enabled test below, so a file requested before the slideshow was
  // disabled still has its reference released.
  if (s_pLoadingFile) {
    if (s_pLoadingFile->IsReady()) {
      if (s_bIsOn) {
        ReleaseDisplayed();
        // The reference moves over with the pointer, so there is no DecRef here. The old picture
        // stays up until this moment, which avoids a blank screen between two pictures.
        s_pDisplayingFile = s_pLoadingFile;
        // Back to the default first, so the last picture's transform is not kept if this file
        // holds no bitmap. The calculation needs s_LoadingImageID and must come before it is
        // cleared.
        s_UVTransform = tUVTransform();
        if (tQFBitmap* pBitmap = DisplayedBitmap())
          tFEUtil::CalcUVTransformImageID(&s_UVTransform, pBitmap, s_LoadingImageID,
                                          MSScreen_IsWideScreen() ? DB_ASPECT_RATIO_16_9 : DB_ASPECT_RATIO_4_3);
        s_fDisplayingTimer = 0.0f;
      } else {
        // The show ended while this was loading, so the file is given up without being shown.
        s_pLoadingFile->DecRef();
      }
      s_pLoadingFile = nullptr;
      s_LoadingImageID = -1;
      FlushFileCache();
    } else if (!s_pLoadingFile->IsPending()) {
      // A load that failed is dropped, and while showing another picture is
      // asked for at once (the update's only request).
      s_pLoadingFile->DecRef();
      s_pLoadingFile = nullptr;
      s_LoadingImageID = -1;
      FlushFileCache();
      if (s_bIsOn && !s_bPaused) LoadRandomImage();
    }
  }
  if (!s_bIsEnabled) return;
  s_fEnabledTimer += fFrameTimeMS;
  // Called on each enabled update, running or not, to keep the stored cursor position current.
  const bool bActivity = Activity();

  if (s_bIsOn) {
    s_fDisplayingTimer += fFrameTimeMS;
    if (bActivity) {
      Stop();
    } else if (s_pDisplayingFile && !s_pLoadingFile && s_fDisplayingTimer > PICTURE_MS) {
      // Past LOAD_LIMIT_MS from the start of the show no new picture is requested. The last one
      // stays on screen until there is activity.
      if (QFSys_TimeDiff(s_StartTime, QFSys_GetTime()) >= LOAD_LIMIT_MS) s_bPaused = true;
      // When nothing qualifies the shown picture starts its time again, so
      // the next try comes a picture's time later.
      if (!s_bPaused && !LoadRandomImage()) s_fDisplayingTimer = 0.0f;
    }
    return;
  }

  tTutorialManager* pNarration = tSoundManager::GetTutorialManager();
  // Narration counts as activity: the full idle time has to pass again after it ends.
  if (bActivity || !pNarration->IsNarrationFinished() || !pNarration->GetCurrentSegmentFinished()) {
    s_fEnabledTimer = 0.0f;
  } else if (s_fEnabledTimer > START_AFTER_MS) {
    s_bIsOn = true;
    s_bPaused = false;
    s_StartTime = QFSys_GetTime();
    // After SetEnabled has cut a show short the music is still forced. Saving again here would
    // store that forced value and lose the real one.
    if (!m_bHasDoneMusicSwitch) {
      tMusicManager* pMusic = tSoundManager::GetMusicManager();
      m_bTitleMusicInitial = pMusic->GetForceTitleMusic();
      pMusic->ForceTitleMusic(true);
      m_bHasDoneMusicSwitch = true;
    }
    LoadRandomImage();
  }
}

// Returns true only when a load has begun. Refused are videos, non-content images, the picture on
// screen and recent ones.
bool tSlideshow::TryImage(const tDBImage* pImage) {
  if (!pImage || pImage->GetHasVideo() || pImage->GetNonContentImage()) return false;
  const int32_t ID = pImage->GetImageID();
  char Name[PICTURE_NAME_SIZE];
  std::snprintf(Name, sizeof(Name), PICTURE_FORMAT, static_cast<int>(ID));
  if (s_pDisplayingFile && strcasecmp(s_pDisplayingFile->GetFilename(), Name) == 0) return false;
  // Only the low 16 bits are remembered, so IDs 65536 apart count as the same: 65537 is stored as
  // 1.
  const uint16_t Low = static_cast<uint16_t>(ID);
  for (const uint16_t Recent : m_RecentFileIDs)
    if (Recent == Low) return false;
  if (++m_RecentFileIndex >= RECENT_COUNT) m_RecentFileIndex = 0;
  // Recorded before the file is looked for, so an image with no file is also passed over until its
  // slot is reused.
  m_RecentFileIDs[m_RecentFileIndex] = Low;
  if (!QFFile_Exists(Name) || !g_pLoadingManager) return false;
  s_LoadingImageID = ID;
  s_pLoadingFile = g_pLoadingManager->LoadFile(Name, s_pAssetGroup, nullptr, nullptr, nullptr);
  return s_pLoadingFile != nullptr;
}

bool tSlideshow::LoadRandomImage() {
  tDBPackage& rDB = tDBPackage::Get();
  const int32_t Count = rDB.GetImageCount();
  if (Count <= 0) return false;
  // A bounded number of random draws, then one walk over every image from a
  // random place, so that a database without an eligible picture (or with
  // all of them among the recent ones) ends the choice.
  for (int32_t Draw = 0; Draw < MAX_RANDOM_DRAWS; ++Draw)
    if (TryImage(rDB.GetImageByIndex(static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)))))) return true;
  // With 10 images and a start at 7 the walk tries 7, 8, 9, then 0 to 6, each once. The early
  // return for an empty database also keeps the modulo from dividing by zero.
  const int32_t First = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Count)));
  for (int32_t i = 0; i < Count; ++i)
    if (TryImage(rDB.GetImageByIndex((First + i) % Count))) return true;
  return false;
}

void tSlideshow::Render() {
  // While the first picture is loading the show is on but there is nothing to draw.
  if (!s_bIsOn || !s_pDisplayingFile) return;
  if (!OnMainThread("tSlideshow::Render")) return;
  tQFBitmap* pBitmap = DisplayedBitmap();
  if (!pBitmap) {
    QFFAIL("Programming error, trying to display a slideshow image that's not loaded");
    return;
  }
  if (MSScreen_IsWideScreen()) {
    tQF2DBox Screen;
    QF2D_GetScreenRect(&Screen);
    // Stretches the whole bitmap over the screen; s_UVTransform is applied only in the other
    // branch.
    pBitmap->PlotScaled(Screen, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 1.0f);
  } else {
    tFERenderImage::RenderImage(pBitmap, s_UVTransform, 255, 0.0f);
  }
  const char* pName = s_pDisplayingFile->GetFilename();
  // Text positions count from the middle of the screen: a width of 640 gives 352 - 320 = 32.
  const float X = NAME_X - static_cast<float>(__QFScreen.Width / 2);
  const float Y = NAME_Y - static_cast<float>(__QFScreen.Height / 2);
  // The shadow is drawn first so that the white name lies over it.
  QFFont_PlotI(nullptr, 0, 0x000000FF, pName, X, Y, nullptr, 1.0f, 1.0f);
  QFFont_PlotI(nullptr, 0, 0xFFFFFFFF, pName, X + NAME_OFFSET, Y + NAME_OFFSET, nullptr, 1.0f, 1.0f);
}
