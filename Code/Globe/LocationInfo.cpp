// The globe's location window (see LocationInfo.h): its data source, the
// window screen, what it shows for each kind of pin, the narration loaded
// once the globe stands still, and the window's size and anchor each frame.
#include "Globe/LocationInfo.h"

#include <cmath>
#include <cstdio>

#include "Audio/MusicManager.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "QFText/QFText.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "XQMem/XQMem.h"

namespace {

typedef tGlobePosition tPin;
typedef tGlobeDS tDS;

// Handed to StepDue by the fades and by the size change alike, so their speeds are counted in
// steps of this clock and not in frames.
constexpr uint32_t STEP_MS = 10;
// The window screen's update requests.
constexpr uint32_t UPDATE_OPEN = 5;
constexpr uint32_t UPDATE_FILLED = 10;
// A shown pin's window is gone this far from the front (km).
constexpr float SHOWN_SCALE_KM = 1200.0f;
// The window stands this far from the globe's centre.
constexpr float ANCHOR_LIFT = 111.0f;
// Growth and shrinking: this many steps from closed to full size.
constexpr float SCALE_STEPS = 20.0f;
// A share of the full window scale, not an absolute size: at a full scale of 1 a step is 0.05 and
// the tolerance 0.0001.
constexpr float SCALE_SNAP = 1e-4f;
// The image starts to show, and the narration loads, once the globe has
// stood still this long (ms).
constexpr uint32_t IMAGE_DELAY_MS = 800;
constexpr uint32_t AUDIO_DELAY_MS = 400;
// The image starts at 1, so 50 steps bring it to 251 and the 51st is clamped to 255.
constexpr int32_t FADE_STEP = 5;
// Used while a transition waits for the picture: from 1, ten steps give 251 and the eleventh is
// clamped to 255.
constexpr int32_t FAST_FADE_STEP = 25;
// 255 is 51 times this step, so a grab left to fade lands on exactly 0.
constexpr int32_t GRAB_FADE_STEP = 5;
constexpr int32_t INTEGRITY_CHECK_EVERY = 11;
constexpr int32_t HOME_TRANSITION_IMAGE = 4378;
// The puzzle kinds of the puzzle-select screen.
constexpr int32_t KIND_JIGSAW = 0;
constexpr int32_t KIND_SQUARES = 1;
constexpr int32_t KIND_SLIDE = 2;
// The font state the series colour is set for.
constexpr int32_t SERIES_FONT_STATE = 8;
// A blank rather than no text; writing it replaces what the previous pin left in a field.
constexpr const char* EMPTY_FIELD = " ";
constexpr float ASPECT_4_3 = 1.3333334f;
constexpr float ASPECT_16_9 = 1.7777778f;

// The grab's and the puzzle picture's paths.
char s_ScreenGrabPath[256] = "";
// Kept at file scope so that the path outlives the call that publishes it.
char s_PuzzleImagePath[128] = "";

// The alpha sits in the low byte under a white of three bytes: 128 gives 0xFFFFFF80. It must stay
// within 0-255, since a negative or larger number would carry into the colour bytes; the fades
// clamp or drop before they publish.
uint32_t WhiteWithAlpha(int32_t Alpha) { return 0xFFFFFF00u + static_cast<uint32_t>(Alpha); }

// A bounded copy cut on a whole character; null copies as empty.
template <int32_t N>
const char* CopyText(char (&To)[N], const char* pFrom) {
  // N is deduced from the destination array, so the limit cannot drift from the buffer's real
  // size; a plain pointer as destination does not compile.
  QFFont_EncodeStringNCopy(To, pFrom ? pFrom : "", N);
  return To;
}

// The kind is tested before the cast because GetObject serves pins of every kind. The result can
// also be null for an episode pin that has no record, so callers test it.
const tDBEpisode* EpisodeOf(const tPin& rPin) {
  return rPin.GetObjectType() == tPin::OBJECT_TYPE_EPISODE ? static_cast<const tDBEpisode*>(rPin.GetObject())
                                                           : nullptr;
}

bool IsPuzzle(tPin::tObjectType Type) {
  return Type == tPin::OBJECT_TYPE_SLIDEPUZZLE || Type == tPin::OBJECT_TYPE_JIGSAWPUZZLE ||
         Type == tPin::OBJECT_TYPE_SQUAREPUZZLE;
}

const tDBSeries* SeriesOf(const tDBPuzzle* pPuzzle) {
  return pPuzzle ? tDBPackage::Get().GetSeriesByID(pPuzzle->GetSeriesID()) : nullptr;
}

const tProfile* ActiveProfile() {
  tOrbianSaveSystem* pSave = GetSaveData();
  return pSave ? pSave->GetActiveProfile() : nullptr;
}

bool Paused() { return tScreenGameOptions::IsPauseMenuOpen(); }

// A sound the disc has; an entity claimed for a name the disc does not know
// goes back at once (null).
tSoundEntity* Found(tSoundEntity* pSE) {
  if (pSE && !pSE->GetHandle()) {
    pSE->Reset();
    return nullptr;
  }
  return pSE;
}

// The open/close control, or null (the screen holds it).
tMLBaseControl* CheckControl() {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(tLocationInfo::CHECK_CONTROL, false);
  // Gives back the reference that Find took. The pointer is meant for use at once: a caller must
  // neither store it nor release it again.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

}  // namespace

char tGlobeMgr::AssetPath[tGlobeMgr::ASSET_PATH_SIZE] = "";
char tGlobeMgr::AssetPath2[tGlobeMgr::ASSET_PATH_SIZE] = "";

// ---------------------------------------------------------------------------
// The data source and the window screen
// ---------------------------------------------------------------------------
tGlobeDS::tGlobeDS(const char* pName) : tMLDS(pName, true) {
  typedef tQFVars::tVar tV;
  // The row with TYPE_INVALID ends the list, so a new variable goes above it, with its ID added to
  // tGlobeDS.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "ObjectType", ID_OBJECT_TYPE, 0},
      {tV::TYPE_CONSTPSTRING, "EpisodeName", ID_EPISODE_NAME, 0},
      {tV::TYPE_CONSTPSTRING, "EpisodeComplete", ID_EPISODE_COMPLETE, 0},
      {tV::TYPE_CONSTPSTRING, "SeriesName", ID_SERIES_NAME, 0},
      {tV::TYPE_CONSTPSTRING, "PuzzleLevel", ID_PUZZLE_LEVEL, 0},
      {tV::TYPE_CONSTPSTRING, "MissingPieces", ID_MISSING_PIECES, 0},
      {tV::TYPE_CONSTPSTRING, "PuzzleTime", ID_PUZZLE_TIME, 0},
      {tV::TYPE_CONSTPSTRING, "PuzzleProfileName", ID_PUZZLE_PROFILE_NAME, 0},
      {tV::TYPE_CONSTPSTRING, "HomeProgress", ID_HOME_PROGRESS, 0},
      {tV::TYPE_CONSTPSTRING, "HomeProfileName", ID_HOME_PROFILE_NAME, 0},
      {tV::TYPE_CONSTPSTRING, "EpisodeImage", ID_EPISODE_IMAGE, 0},
      {tV::TYPE_CONSTPSTRING, "ScreenGrabImage", ID_SCREEN_GRAB_IMAGE, 0},
      {tV::TYPE_INTEGER, "SeriesColour", ID_SERIES_COLOUR, 0},
      {tV::TYPE_INTEGER, "ImageAlpha", ID_IMAGE_ALPHA, 0},
      {tV::TYPE_INTEGER, "GrabAlpha", ID_GRAB_ALPHA, 0},
      {tV::TYPE_QF2DBOX, "ImageRect", ID_IMAGE_RECT, 0},
      {tV::TYPE_FLOAT, "ImageAR", ID_IMAGE_AR, 0},
      {tV::TYPE_MATRIX44, "CurrPosMatrix", ID_CURR_POS_MATRIX, 0},
      {tV::TYPE_INTEGER, "Checked", ID_CHECKED, 0},
      {tV::TYPE_CONSTPSTRING, "IconImage", ID_ICON_IMAGE, 0},
      {tV::TYPE_INTEGER, "IsACrypticClue", ID_IS_CRYPTIC, 0},
      {tV::TYPE_INTEGER, "IsEpisode", ID_IS_EPISODE, 0},
      {tV::TYPE_INTEGER, "IsPuzzle", ID_IS_PUZZLE, 0},
      {tV::TYPE_INTEGER, "DispMissingPieces", ID_DISP_MISSING_PIECES, 0},
      {tV::TYPE_INTEGER, "IsHome", ID_IS_HOME, 0},
      {tV::TYPE_CONSTPSTRING, "CrypticText", ID_CRYPTIC_TEXT, 0},
      {tV::TYPE_MATRIX44, "CrypticPosMatrix", ID_CRYPTIC_POS_MATRIX, 0},
      {tV::TYPE_INTEGER, "CrypticSolved", ID_CRYPTIC_SOLVED, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
}

void tLocationInfo::InitialisePreLoad() {
  if (!m_pGlobeDS) m_pGlobeDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tGlobeDS(tGlobeDS::PATH);
}

void tLocationInfo::LoadLocationInfoScreen(bool bQuizGlobe) {
  // An open window is left alone; going on would insert the screen a second time and lose track of
  // the reference already held.
  if (m_pLocationInfo) return;
  // The reference from Find is kept in the member until RemoveLocationInfoScreen gives it back.
  m_pLocationInfo = tMLScreen::Find(SCREEN_PATH, false);
  if (!m_pLocationInfo) {
    QFFAIL("Location screen not found");
    return;
  }
  tMenuLib* pLib = tMenuLib::Get();
  // Stays -1 when the globe screen is not found, which sends even the quiz globe to the current
  // screen's index below.
  int32_t Index = -1;
  if (tMLScreen* pGlobe = tMLScreen::Find(GLOBE_SCREEN_PATH, false)) {
    Index = pLib->GetScreenIndex(pGlobe);
    // The globe screen was needed just for its index, so its reference goes back at once.
    pGlobe->DecRef();
  }
  if (Index < 0 || !bQuizGlobe) Index = pLib->GetCurrentScreenIndex();
  pLib->InsertScreen(m_pLocationInfo, Index, false);
  m_pLocationInfo->AddUpdate(UPDATE_OPEN);
  // RemoveLocationInfoScreen leaves the style in place, so a second opening still holds the
  // reference of the first and must release it before the pointer is overwritten.
  if (m_pFontStyle) m_pFontStyle->DecRef();
  m_pFontStyle = tMLStyle::Find(SERIES_STYLE, false);
}

void tGlobeMgr::RemoveLocationInfoScreen() {
  // A reference to the member, so that the null written at the end lands in the record and
  // LoadLocationInfoScreen can open the window again.
  tMLScreen*& rpScreen = m_LocationInfo.m_pLocationInfo;
  if (!rpScreen) return;
  // Taken out of the menu library first, while the reference held here still keeps the screen
  // alive.
  tMenuLib::Get()->RemoveScreen(rpScreen, nullptr);
  rpScreen->DecRef();
  rpScreen = nullptr;
}

// ---------------------------------------------------------------------------
// Image, region, grab and the open/close box
// ---------------------------------------------------------------------------
void tGlobeMgr::ZeroImageAlpha() { m_LocationInfo.m_nEpisodeImgAlpha = 0; }

// Changing m_nEpisodeImgAlpha does not reach the window by itself; whoever sets it has to see that
// this runs afterwards.
void tGlobeMgr::PublishImageAlpha() {
  if (DS()) DS()->SetInteger(tDS::ID_IMAGE_ALPHA, static_cast<int32_t>(WhiteWithAlpha(m_LocationInfo.m_nEpisodeImgAlpha)));
}

void tGlobeMgr::PublishScreenGrabAlpha() {
  if (DS()) DS()->SetInteger(tDS::ID_GRAB_ALPHA, static_cast<int32_t>(WhiteWithAlpha(m_LocationInfo.m_nScreenGrabAlpha)));
}

// The two directions differ. Opening just writes the variable, while closing also has to reset the
// control's own transition; when the control cannot be found, closing leaves the variable as it
// was.
void tGlobeMgr::SetLocatorCheckBox(bool bChecked) {
  if (!DS()) return;
  if (bChecked) {
    DS()->SetInteger(tDS::ID_CHECKED, 1);
    return;
  }
  if (tMLBaseControl* pCtrl = CheckControl()) {
    DS()->SetInteger(tDS::ID_CHECKED, 0);
    pCtrl->SetCheckedTransition(-1);
  }
}

// SetEpisodeLocInfo clears this buffer when a pin is filled in, so a path set here lasts until the
// next fill. A null path empties the picture.
void tGlobeMgr::SetWindowAssetPath(const char* pPath) {
  CopyText(AssetPath, pPath);
  if (DS()) DS()->SetString(tDS::ID_EPISODE_IMAGE, AssetPath);
}

void tGlobeMgr::SetWindowAssetPath2(const char* pPath) {
  // A null or empty path leaves the present grab as it is, unlike SetWindowAssetPath, where it
  // clears the picture.
  if (!pPath || !pPath[0]) return;
  CopyText(s_ScreenGrabPath, pPath);
  if (DS()) DS()->SetString(tDS::ID_SCREEN_GRAB_IMAGE, s_ScreenGrabPath);
  m_LocationInfo.m_bDisplayScreenGrab = true;
  // Restarts the fade clock together with the full opacity, so the first step down is counted from
  // now and not from an older fade.
  m_LocationInfo.m_nLastImgFade = QFSys_GetTime();
  m_LocationInfo.m_nScreenGrabAlpha = 255;
  PublishScreenGrabAlpha();
}

// Empties the buffers without telling the window; SetEpisodeLocInfo publishes AssetPath after the
// pin's kind has had its chance to fill it.
void tGlobeMgr::ClearWindowAssetPaths() {
  AssetPath[0] = 0;
  AssetPath2[0] = 0;
}

void tGlobeMgr::SetDefaultVideoRegionForWindow() {
  // Going back to the default also ends the protection of a region set through
  // SetWindowVideoParams.
  m_LocationInfo.m_bImgVideoRegionExplicitlySet = false;
  if (!DS()) return;
  DS()->SetFloat(tDS::ID_IMAGE_AR, tMain::RunningInWideScreen() ? ASPECT_16_9 : ASPECT_4_3);
  tQF2DBox Box;
  Box.Set(0.3125f, 0.0f, 0.6875f, 1.0f);
  DS()->SetQF2DBox(tDS::ID_IMAGE_RECT, &Box);
}

void tGlobeMgr::SetWindowVideoParams(const tQF2DBox* pBox) {
  if (!pBox) return;
  if (DS()) DS()->SetQF2DBox(tDS::ID_IMAGE_RECT, pBox);
  // Makes the next SetEpisodeLocInfo keep this region instead of the default, after which the flag
  // is spent. A DropScreenGrab in between restores the default and clears the flag, so the region
  // has to be set after it.
  m_LocationInfo.m_bImgVideoRegionExplicitlySet = true;
  tMLScreen::Update(false);
}

// Ends the grab and hands the window back to the picture. Clearing m_bDisplayScreenGrab is what
// moves UpdateLocationFades on to the picture's branch, and the picture's alpha of 0 makes it fade
// in from the start.
void tGlobeMgr::DropScreenGrab() {
  m_LocationInfo.m_nScreenGrabAlpha = 0;
  if (DS()) DS()->SetString(tDS::ID_SCREEN_GRAB_IMAGE, "");
  m_LocationInfo.m_bDisplayScreenGrab = false;
  m_LocationInfo.m_nEpisodeImgAlpha = 0;
  PublishScreenGrabAlpha();
  SetDefaultVideoRegionForWindow();
}

// ---------------------------------------------------------------------------
// Filling the window
// ---------------------------------------------------------------------------
void tGlobeMgr::SetSeriesColour(const tDBSeries* pSeries) {
  if (!pSeries) return;
  // One colour serves both the variable and the font style, so the two agree. A null series has
  // returned above and leaves the previous colour in both.
  const uint32_t Colour = pSeries->GetPaletteColour(0);
  if (DS()) DS()->SetInteger(tDS::ID_SERIES_COLOUR, static_cast<int32_t>(Colour));
  if (m_LocationInfo.m_pFontStyle) m_LocationInfo.m_pFontStyle->SetFontColour(Colour, SERIES_FONT_STATE, -1);
}

void tGlobeMgr::SetEpisodeInfo(const tGlobePosition& rPin, bool bQuizTransition, const char*& rpHeading) {
  // Used without a null test: SetEpisodeLocInfo has checked the data source and the pin's index
  // before it calls here.
  tGlobeDS* pDS = DS();
  // The kind flags are written together, since the data source still holds those of the previous
  // pin and two kinds could otherwise show at once.
  pDS->SetInteger(tDS::ID_IS_EPISODE, 1);
  pDS->SetInteger(tDS::ID_IS_PUZZLE, 0);
  pDS->SetInteger(tDS::ID_IS_HOME, 0);
  pDS->SetInteger(tDS::ID_DISP_MISSING_PIECES, 0);
  // Keeps UpdateLocationFades from starting the picture early for a waiting transition; while this
  // is set, the globe has to stand still for the full IMAGE_DELAY_MS. SetEpisodeLocInfo clears it
  // before each fill.
  m_bWaitingForVideo = true;
  const tDBEpisode* pEpisode = EpisodeOf(rPin);
  // Without a record the caller's blank heading stands, as rpHeading has not been touched yet.
  if (!pEpisode) return;
  // The text table formats into one buffer: each text is copied at once.
  rpHeading = CopyText(m_LocationInfo.m_szObjectName, tGlobeUtils::MainText("episode_heading"));
  // A quiz transition with two or more moving markers has no single episode to name, so a general
  // heading takes the name's place.
  const bool bMultiple = bQuizTransition && m_Transition.m_nNumAnimMarkers >= 2;
  CopyText(m_LocationInfo.m_szEpisodeName, bMultiple ? tGlobeUtils::MainText("multiple_heading") : pEpisode->GetName());
  pDS->SetString(tDS::ID_EPISODE_NAME, m_LocationInfo.m_szEpisodeName);
  const tDBSeries* pSeries = pEpisode->GetSeries();
  pDS->SetString(tDS::ID_SERIES_NAME, pSeries ? pSeries->GetName() : EMPTY_FIELD);
  SetSeriesColour(pSeries);
  // Just copied here, as the caller publishes AssetPath at its end. It has to come after
  // ClearWindowAssetPaths, which would wipe it.
  if (g_FETransition.IsWindowAssetPathSet()) CopyText(AssetPath, g_FETransition.GetWindowAssetPath());
}

void tGlobeMgr::SetPuzzleInfo(const tGlobePosition& rPin, const char*& rpHeading) {
  tGlobeDS* pDS = DS();
  const tPin::tObjectType Type = rPin.GetObjectType();
  pDS->SetInteger(tDS::ID_IS_EPISODE, 0);
  pDS->SetInteger(tDS::ID_IS_PUZZLE, 1);
  pDS->SetInteger(tDS::ID_IS_HOME, 0);
  const tDBPuzzle* pPuzzle = static_cast<const tDBPuzzle*>(rPin.GetObject());
  if (!pPuzzle) return;
  const tDBSeries* pSeries = SeriesOf(pPuzzle);
  // Whatever is neither slide nor square counts as a jigsaw, which holds because SetEpisodeLocInfo
  // sends just the three puzzle kinds here.
  const int32_t Kind = Type == tPin::OBJECT_TYPE_SLIDEPUZZLE    ? KIND_SLIDE
                       : Type == tPin::OBJECT_TYPE_SQUAREPUZZLE ? KIND_SQUARES
                                                                : KIND_JIGSAW;
  rpHeading = CopyText(m_LocationInfo.m_szObjectName, tGlobeUtils::MainText(Kind == KIND_SLIDE     ? "slider_heading"
                                                                           : Kind == KIND_SQUARES ? "square_heading"
                                                                                                  : "jigsaw_heading"));
  // Starts the puzzle-select screen on this puzzle, with -1 standing for an unknown series. Its
  // picture is collected later by UpdateLocationFades.
  tScreenPuzzleSelect::PreparePuzzle(pSeries ? pSeries->GetIndex() : -1, pPuzzle->GetProgressionIndex(), Kind);
  pDS->SetInteger(tDS::ID_DISP_MISSING_PIECES, Kind == KIND_SLIDE ? 0 : 1);
  CopyText(m_LocationInfo.m_szEpisodeName, pPuzzle->GetName(tDBPackage::Get()));
  pDS->SetString(tDS::ID_EPISODE_NAME, m_LocationInfo.m_szEpisodeName);
  if (pSeries) {
    pDS->SetString(tDS::ID_SERIES_NAME, pSeries->GetName());
    SetSeriesColour(pSeries);
  }
  // The picture's path is not known yet. UpdateLocationFades asks in later frames whether the
  // puzzle is ready, then publishes the path and clears this flag.
  m_LocationInfo.m_bWaitingForPuzzlePath = true;
}

void tGlobeMgr::SetHomeInfo() {
  tGlobeDS* pDS = DS();
  // The colour of the last series the filter shows.
  const tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pLast = nullptr;
  // The filter has one bit for each series, and the limit of 32 keeps the shift within its width.
  // The highest set bit wins: with at least four series, a filter of binary 1011 picks series 3.
  // With no bit set pLast stays null and the colour is unchanged.
  for (int32_t s = 0; s < rDB.GetSeriesCount() && s < 32; ++s)
    if (m_nCurrentFilter & (1u << s)) pLast = rDB.GetSeries(s);
  SetSeriesColour(pLast);
  pDS->SetInteger(tDS::ID_IS_EPISODE, 0);
  pDS->SetInteger(tDS::ID_IS_PUZZLE, 0);
  pDS->SetInteger(tDS::ID_IS_HOME, 1);
  pDS->SetInteger(tDS::ID_DISP_MISSING_PIECES, 0);
  pDS->SetString(tDS::ID_EPISODE_NAME, EMPTY_FIELD);
  pDS->SetString(tDS::ID_SERIES_NAME, EMPTY_FIELD);
  const tProfile* pProfile = ActiveProfile();
  if (pProfile && pProfile->GetPlayerName()[0]) pDS->SetString(tDS::ID_HOME_PROFILE_NAME, pProfile->GetPlayerName());
}

// Works in three stages: drop what belonged to the previous pin, let the pin's kind fill its
// fields, then publish the heading, icon, progress, picture path and alpha they share. A null data
// source or an index out of range stops it after the first stage.
void tGlobeMgr::SetEpisodeLocInfo(int32_t nLocationIdx, bool bQuizTransition) {
  tLocationInfo& rInfo = m_LocationInfo;
  // Has to come before the switch, because SetEpisodeInfo may put a transition's path into
  // AssetPath.
  ClearWindowAssetPaths();
  rInfo.m_bWaitingForPuzzlePath = false;
  m_bWaitingForVideo = false;
  // Lets UpdateLocationFades call StartAudioLoad once more for the new pin.
  m_bAudioTriggered = false;
  // The heap check runs on every eleventh fill and not on each one; the counter then starts again
  // from 0.
  if (++m_nLocChangedSinceIntegrityCheck >= INTEGRITY_CHECK_EVERY) {
    tXQMem::CheckIntegrity(true, 0);
    m_nLocChangedSinceIntegrityCheck = 0;
  }
  // Lets go of the previous pin's puzzle before SetPuzzleInfo prepares the new one; the other way
  // round, the new one would be released.
  tScreenPuzzleSelect::ReleasePuzzle();
  tGlobeDS* pDS = DS();
  if (!pDS || !m_PositionList || nLocationIdx < 0 || nLocationIdx >= m_nNumPins) return;
  if (bQuizTransition) DropScreenGrab();
  // When the alpha was set from outside, the open/close box is left alone here and the alpha
  // further down, so the window carries on unbroken into the new pin.
  if (!rInfo.m_bImgAlphaExplicitlySet) SetLocatorCheckBox(false);

  const tGlobePosition& rPin = m_PositionList[nLocationIdx];
  // Stands as the heading unless a kind replaces it, as for a clue or for a pin without a record.
  const char* pHeading = EMPTY_FIELD;
  switch (rPin.GetObjectType()) {
    case tPin::OBJECT_TYPE_EPISODE:
      SetEpisodeInfo(rPin, bQuizTransition, pHeading);
      break;
    case tPin::OBJECT_TYPE_SLIDEPUZZLE:
    case tPin::OBJECT_TYPE_JIGSAWPUZZLE:
    case tPin::OBJECT_TYPE_SQUAREPUZZLE:
      SetPuzzleInfo(rPin, pHeading);
      break;
    case tPin::OBJECT_TYPE_HOME:
      SetHomeInfo();
      pHeading = CopyText(rInfo.m_szObjectName, tGlobeUtils::MainText("home_heading"));
      break;
    case tPin::OBJECT_TYPE_CRYPTIC:
      UpdateCCNarration();
      break;
    default:
      break;
  }
  // CopyText returns its destination, so a heading already in m_szObjectName is recognised by its
  // address and not copied onto itself.
  if (pHeading != rInfo.m_szObjectName) CopyText(rInfo.m_szObjectName, pHeading);
  pDS->SetString(tDS::ID_OBJECT_TYPE, rInfo.m_szObjectName);
  pDS->SetString(tDS::ID_ICON_IMAGE, rPin.GetIconStr());
  // Reads m_nNearestTarget and not nLocationIdx, so the caller has to store the new pin there
  // first, as ShowLocationInfo does.
  UpdateLocationInfoProgress(bQuizTransition);
  // For a puzzle AssetPath is still empty at this point, which takes the previous picture away
  // until the puzzle's own path is ready.
  pDS->SetString(tDS::ID_EPISODE_IMAGE, AssetPath);
  if (!rInfo.m_bImgVideoRegionExplicitlySet && !g_FETransition.IsGlobeTransitionInProgress())
    SetDefaultVideoRegionForWindow();
  // A region from outside survives one fill; the next one takes the default again.
  rInfo.m_bImgVideoRegionExplicitlySet = false;
  if (!rInfo.m_bImgAlphaExplicitlySet) rInfo.m_nEpisodeImgAlpha = 0;
  PublishImageAlpha();
  if (rInfo.m_pLocationInfo) rInfo.m_pLocationInfo->AddUpdate(UPDATE_FILLED);
}

// ---------------------------------------------------------------------------
// Progress texts
// ---------------------------------------------------------------------------
void tGlobeMgr::SetPuzzleProgress(const tGlobePosition& rPin) {
  const tDBPuzzle* pPuzzle = static_cast<const tDBPuzzle*>(rPin.GetObject());
  const tDBSeries* pSeries = SeriesOf(pPuzzle);
  tOrbianSaveSystem* pSave = GetSaveData();
  // Puzzle, series and save data are all needed to look up a score; without one of them the
  // progress fields stay as they are.
  if (!pPuzzle || !pSeries || !pSave) return;
  const tProfileShared* pShared = pSave->GetProfileShared();
  const uint32_t Series = static_cast<uint32_t>(pSeries->GetIndex());
  const uint32_t Index = static_cast<uint32_t>(pPuzzle->GetProgressionIndex());
  const tPin::tObjectType Type = rPin.GetObjectType();
  const tProfileShared::tHighScore* pBest = Type == tPin::OBJECT_TYPE_SLIDEPUZZLE ? pShared->GetSliderHighScore(Series, Index)
                                            : Type == tPin::OBJECT_TYPE_JIGSAWPUZZLE
                                                ? pShared->GetJigsawHighScore(Series, Index)
                                                : pShared->GetSquareHighScore(Series, Index);
  if (!pBest) return;
  tGlobeDS* pDS = DS();
  char Time[32] = "";
  tScreenPuzzleHUD::GetTimeString(Time, pBest->Time / 1000, false);
  CopyText(m_LocationInfo.m_szProgressStr2, Time);
  pDS->SetString(tDS::ID_PUZZLE_TIME, m_LocationInfo.m_szProgressStr2);
  pDS->SetString(tDS::ID_PUZZLE_PROFILE_NAME, pBest->Name);
  // A slide puzzle carries its own level, while the others are numbered by their place in the
  // progression, which counts from 0: index 0 is shown as 1.
  const int32_t Level =
      Type == tPin::OBJECT_TYPE_SLIDEPUZZLE ? pPuzzle->GetLevel() : pPuzzle->GetProgressionIndex() + 1;
  char Text[256];
  // The buffer is much larger than the field on purpose. snprintf may cut in the middle of a
  // character, but at 255 bytes, far beyond the 64 that CopyText keeps and cuts on a whole
  // character.
  std::snprintf(Text, sizeof(Text), "%s %d", tGlobeUtils::MainText("level_heading"), Level);
  CopyText(m_LocationInfo.m_szProgressStr3, Text);
  pDS->SetString(tDS::ID_PUZZLE_LEVEL, m_LocationInfo.m_szProgressStr3);
}

void tGlobeMgr::UpdateLocationInfoProgress(bool bQuizTransition) {
  tGlobeDS* pDS = DS();
  // The window screen has to be open as well, so a fill made before LoadLocationInfoScreen
  // publishes no progress.
  if (!pDS || !m_LocationInfo.m_pLocationInfo || !m_PositionList || m_nNearestTarget < 0 ||
      m_nNearestTarget >= m_nNumPins)
    return;
  const tGlobePosition& rPin = m_PositionList[m_nNearestTarget];
  tDBPackage::tProgression& rProgression = tDBPackage::Get().GetProgression();
  char Text[64];
  switch (rPin.GetObjectType()) {
    case tPin::OBJECT_TYPE_EPISODE:
      if (bQuizTransition) break;
      if (m_bQuizGlobe) {
        // The quiz globe shows no score, so the field is blanked rather than left with an earlier
        // one.
        pDS->SetString(tDS::ID_EPISODE_COMPLETE, EMPTY_FIELD);
      } else if (const tDBEpisode* pEpisode = EpisodeOf(rPin)) {
        // Seven right answers out of ten questions read "7/10".
        std::snprintf(Text, sizeof(Text), "%d/%d", rProgression.GetQuizScore(pEpisode),
                      tQuizEngine::Instance()->GetQuestionCount());
        CopyText(m_LocationInfo.m_szProgressStr, Text);
        pDS->SetString(tDS::ID_EPISODE_COMPLETE, m_LocationInfo.m_szProgressStr);
      }
      break;
    case tPin::OBJECT_TYPE_HOME:
      std::snprintf(Text, sizeof(Text), "%d%%", rProgression.GetPercentComplete());
      CopyText(m_LocationInfo.m_szProgressStr, Text);
      pDS->SetString(tDS::ID_HOME_PROGRESS, m_LocationInfo.m_szProgressStr);
      break;
    case tPin::OBJECT_TYPE_CRYPTIC:
      if (const tDBCrypticClue* pClue = static_cast<const tDBCrypticClue*>(rPin.GetObject())) {
        pDS->SetString(tDS::ID_CRYPTIC_TEXT, pClue->GetString());
        pDS->SetInteger(tDS::ID_CRYPTIC_SOLVED, rProgression.IsCrypticClueCompleted(pClue) ? 1 : 0);
      }
      break;
    default:
      // The three puzzle kinds share one routine; a pin of some other kind has no progress to
      // show.
      if (IsPuzzle(rPin.GetObjectType())) SetPuzzleProgress(rPin);
      break;
  }
}

// ---------------------------------------------------------------------------
// Narration
// ---------------------------------------------------------------------------
void tGlobeMgr::DropNarration(tSoundEntity*& rpSE) {
  if (!rpSE) return;
  rpSE->Stop();
  // A sound still in the tutorial manager's queue is stopped but not reset, because the queue
  // still refers to it. The caller's pointer is cleared in both cases.
  if (!tSoundManager::GetTutorialManager()->EntityIsInQueue(rpSE)) rpSE->Reset();
  rpSE = nullptr;
}

void tGlobeMgr::StartAudioLoad() {
  // Compares with the pin of the last load, not the last pin shown. Going from an episode to no
  // pin and back keeps its sounds, while a stop of AUDIO_DELAY_MS at another pin records that one,
  // so the episode is loaded again on return.
  if (!m_bQuizGlobe && m_nNearestTarget != m_sLastNearestLocationIdx) {
    m_sLastNearestLocationIdx = m_nNearestTarget;
    const tDBEpisode* pEpisode = m_PositionList && m_nNearestTarget >= 0 && m_nNearestTarget < m_nNumPins
                                     ? EpisodeOf(m_PositionList[m_nNearestTarget])
                                     : nullptr;
    if (pEpisode) {
      QFDebug_Printf("GLOBE: Getting Narration Audio\n");
      const int32_t ID = pEpisode->GetEpisodeID();
      // Has to run before the pointer is overwritten: the sounds claimed here carry
      // SE_NO_AUTO_RESET, so this code must give them back itself.
      DropNarration(m_pEpisodeTitleNarration);
      char Name[64];
      // Episode 12 asks for "NARRATION_12#".
      std::snprintf(Name, sizeof(Name), "NARRATION_%d#", ID);
      tSoundManager* pSM = tSoundManager::GetIfCreated();
      // A sound manager that does not exist and a name the disc lacks both end as null, and so
      // both count as missing.
      m_pEpisodeTitleNarration = pSM ? Found(pSM->PreCacheSound(Name, false, false)) : nullptr;
      m_bTitleNarrationMissing = !m_pEpisodeTitleNarration;
      if (m_pEpisodeTitleNarration)
        m_pEpisodeTitleNarration->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
      else
        QFFAILF("SOUND ERROR: Failed to locate title narration for episode ID %d", ID);

      DropNarration(m_pNarrationSE);
      const tDBSeries* pSeries = pEpisode->GetSeries();
      m_pNarrationSE = Found(tMusicManager::TriggerCommentary(true, pSeries ? pSeries->GetSeriesID() : -1, ID));
      m_bCommentaryMissing = !m_pNarrationSE;
      if (m_pNarrationSE)
        m_pNarrationSE->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
      else
        QFFAILF("SOUND ERROR: Failed to locate narration for episode ID %d", ID);
      // The pointer is cut to its low 32 bits to fit %x, so a 64-bit build prints half of the
      // address.
      QFDebug_Printf("GLOBE: NARRATION IS 0x%x\n",
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_pNarrationSE) & 0xFFFFFFFFu));
    }
  }
  // Set even when nothing was loaded, or UpdateLocationFades would come back here in each frame
  // until the next fill.
  m_bAudioTriggered = true;
}

// ---------------------------------------------------------------------------
// The per-frame update
// ---------------------------------------------------------------------------
int32_t tGlobeMgr::ChooseLocationPin() {
  // -1 means that no pin is chosen. ShowLocationInfo still sizes the window then, from the
  // transition's previous target.
  if (m_Transition.m_bShowPrevTarget) return -1;
  // While a transition runs the pin is held, so pins that pass the front on the way do not take
  // over the window.
  if (m_Transition.m_eState != tGlobeTransition::TRANSITION_STATE_FINISHED) return m_nNearestTarget;
  const pvector2d vFront = FrontLocation();
  if (!m_bDestReached && m_nStartLoc > 0 && m_nGotoLoc > 0) {
    const float fStart = CalculateTargetDistance(vFront.X, vFront.Y, m_nStartLoc);
    const float fGoto = CalculateTargetDistance(vFront.X, vFront.Y, m_nGotoLoc);
    // On the way between two chosen pins just these two compete. The window changes over at the
    // halfway point, and a tie goes to the destination.
    return fStart < fGoto ? m_nStartLoc : m_nGotoLoc;
  }
  // Takes the larger of drag and movement speed for each axis, so the globe counts as fast whether
  // it is pulled or still turning by itself.
  pvector2d v = m_LocationInfo.m_vLastDragSpeed;
  if (std::fabs(m_vMovementSpeed.X) > std::fabs(v.X)) v.X = std::fabs(m_vMovementSpeed.X);
  if (std::fabs(m_vMovementSpeed.Y) > std::fabs(v.Y)) v.Y = std::fabs(m_vMovementSpeed.Y);
  float fDistance = 0.0f;
  // This first search may return a pin that is not visible, which is why visibility is tested
  // below.
  int32_t n = CalculateNearestTarget(vFront.X, vFront.Y, &fDistance, true);
  int32_t& rDiscovered = m_LocationInfo.m_nCurrentDiscoveredLoc;
  // The speed is the sum of both axes, not the length of the vector: with a maximum of 0.3, 0.04
  // and 0.05 still count as slow, 0.06 and 0.05 do not. A hidden pin is discovered just when the
  // globe is slow and the pin lies within the distance for the difficulty.
  if (std::fabs(v.X) + std::fabs(v.Y) < tGlobeUtils::GetMaxRotationSpeed() / 3.0f) {
    if (n >= 0 && !m_PositionList[n].IsVisible() && n != rDiscovered &&
        fDistance <= fHiddenScaleDist[DifficultyIndex()])
      rDiscovered = n;
  } else if (n != rDiscovered) {
    // At speed the search is repeated with its last argument false, unless the nearest pin is the
    // one already discovered; that one keeps its window while the globe moves on.
    n = CalculateNearestTarget(vFront.X, vFront.Y, &fDistance, false);
  }
  return n;
}

// Collects a finished puzzle picture, starts the narration, then takes one branch for the opacity:
// the grab fading out, the picture starting, or the picture fading in. ShowLocationInfo calls it
// in frames where the pin has not changed, so a new pin's fades begin a frame later at the
// earliest.
void tGlobeMgr::UpdateLocationFades() {
  tLocationInfo& rInfo = m_LocationInfo;
  const uint32_t Now = QFSys_GetTime();
  // Remembered so that the alpha is published and the screens updated just when it has changed.
  const int32_t AlphaBefore = rInfo.m_nEpisodeImgAlpha;
  if (rInfo.m_bWaitingForPuzzlePath && tScreenPuzzleSelect::IsSelectedPuzzleReady()) {
    char Path[256] = "";
    tScreenPuzzleSelect::GetSelectedPuzzleImagePath(Path);
    CopyText(s_PuzzleImagePath, Path);
    rInfo.m_bWaitingForPuzzlePath = false;
    if (DS()) DS()->SetString(tDS::ID_EPISODE_IMAGE, s_PuzzleImagePath);
    SetDefaultVideoRegionForWindow();
  }
  const uint32_t SinceMoved = QFSys_TimeDiff(m_nLastMovement, Now);
  // A closed window loads no narration, and a globe that spins past many pins loads none for them
  // either.
  if (!m_bAudioTriggered && rInfo.m_fScale > 0.0f && SinceMoved >= AUDIO_DELAY_MS) StartAudioLoad();

  if (rInfo.m_bDisplayScreenGrab) {
    // The grab stays at its present opacity for as long as the globe transition runs.
    if (!g_FETransition.IsGlobeTransitionInProgress()) {
      if (StepDue(rInfo.m_nLastImgFade, STEP_MS)) rInfo.m_nScreenGrabAlpha -= GRAB_FADE_STEP;
      // A waiting transition removes the grab at once. The drop also comes before the publishing
      // below, so a negative alpha does not reach WhiteWithAlpha.
      if (m_bWaitingForTransition || rInfo.m_nScreenGrabAlpha <= 0) DropScreenGrab();
      PublishScreenGrabAlpha();
    }
  } else if (rInfo.m_nEpisodeImgAlpha == 0) {
    // An alpha of 0 means that the picture has not started. It waits for an open window and
    // IMAGE_DELAY_MS of stillness; a waiting transition skips the delay unless a video is awaited.
    if (rInfo.m_fScale > 0.0f &&
        (SinceMoved >= IMAGE_DELAY_MS || (m_bWaitingForTransition && !m_bWaitingForVideo))) {
      // 1 is enough to leave the waiting state, so the next call takes the fade-in branch.
      rInfo.m_nEpisodeImgAlpha = 1;
      rInfo.m_nLastImgFade = Now;
    }
  } else if (rInfo.m_nEpisodeImgAlpha < 255) {
    // StepDue stands first so that it is asked during a pause as well; the step it reports is then
    // dropped.
    if (StepDue(rInfo.m_nLastImgFade, STEP_MS) && !Paused()) {
      const int32_t Step = m_bWaitingForTransition ? FAST_FADE_STEP : FADE_STEP;
      rInfo.m_nEpisodeImgAlpha = rInfo.m_nEpisodeImgAlpha + Step > 255 ? 255 : rInfo.m_nEpisodeImgAlpha + Step;
    }
  }
  if (rInfo.m_nEpisodeImgAlpha != AlphaBefore) {
    PublishImageAlpha();
    tMLScreen::Update(false);
  }
}

// Finds the size the window should have, moves the present size one step towards it, then builds
// the matrix that places it on the globe. The target comes from the transition's state for a
// previous target or a moving pin, and from the distance to the front for a resting pin.
void tGlobeMgr::UpdateWindowSizeAndAnchor(int32_t n) {
  tLocationInfo& rInfo = m_LocationInfo;
  const float W = tGlobeUtils::CalcWindowScale();
  const bool bPrev = m_Transition.m_bShowPrevTarget;
  // Null while the previous target is shown. Past the return below either bPrev holds or pPin is
  // set, which the later uses of pPin rely on.
  const tGlobePosition* pPin = !bPrev && n >= 0 && n < m_nNumPins && m_PositionList ? &m_PositionList[n] : nullptr;
  if (!bPrev && !pPin) return;
  const bool bAnimating = pPin && pPin->GetAnimating();
  float s = 0.0f;
  if (bPrev) {
    const bool bOpen = m_Transition.m_eState == tGlobeTransition::TRANSITION_STATE_FINISHED &&
                       g_FETransition.IsTransitioning();
    s = bOpen ? W : 0.0f;
    if (DS()) DS()->SetInteger(tDS::ID_CHECKED, bOpen ? 1 : 0);
  } else if (bAnimating) {
    const tGlobeTransition::tTransitionState e = m_Transition.m_eState;
    s = e == tGlobeTransition::TRANSITION_STATE_SHOW_LOCATOR || e == tGlobeTransition::TRANSITION_STATE_DISPLAY_INFO
            ? W
            : 0.0f;
  } else {
    const pvector2d vFront = FrontLocation();
    const float d = CalculateTargetDistance(vFront.X, vFront.Y, n);
    // A hidden pin shrinks over the same distance that ChooseLocationPin uses for discovery, so
    // its window is closed where discovery ends.
    const float D = pPin->IsVisible() ? SHOWN_SCALE_KM : fHiddenScaleDist[DifficultyIndex()];
    const float f = d / D;
    // Falls in a straight line from the full scale at the front to 0 at D and beyond: a shown pin
    // 300 km away gives 300 / 1200 = 0.25, so three quarters of W.
    s = (1.0f - (f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f)) * W;
  }

  if (StepDue(rInfo.m_nLastScaleUpdate, STEP_MS) && !Paused()) {
    // A size within a rounding error of the target is the target: no
    // extra step for what the sums lost.
    const float fStep = W / SCALE_STEPS, fNear = W * SCALE_SNAP;
    if (s > rInfo.m_fScale) {
      // Tested before the step is added, so the box is set once, as the window leaves 0.
      if (rInfo.m_fScale == 0.0f) SetLocatorCheckBox(true);
      rInfo.m_fScale = rInfo.m_fScale + fStep >= s - fNear ? s : rInfo.m_fScale + fStep;
    } else if (s < rInfo.m_fScale) {
      // Lands on s itself, so a closing window ends at exactly 0, which the comparisons with 0.0f
      // here rely on. At W = 1, a size of 0.05001 less a step of 0.05 leaves 0.00001, within the
      // tolerance, and becomes 0.
      rInfo.m_fScale = rInfo.m_fScale - fStep <= s + fNear ? s : rInfo.m_fScale - fStep;
      if (rInfo.m_fScale <= 0.0f) SetLocatorCheckBox(false);
    }
  }
  // A closed window forgets its picture, so on reopening it waits for stillness and fades in
  // again.
  if (rInfo.m_fScale == 0.0f && rInfo.m_nEpisodeImgAlpha > 0) {
    rInfo.m_nEpisodeImgAlpha = 0;
    PublishImageAlpha();
    tMLScreen::Update(false);
  }

  const pvector2d vPlace = bPrev ? m_Transition.m_vPrevTarget
                                 : bAnimating ? pPin->GetAnimLocation() : pPin->GetLocation();
  // Closed over a visible pin at rest, the anchor shrinks to nothing. For a hidden or moving pin
  // it keeps the marker scale even at size 0.
  const bool bHide = pPin && pPin->IsVisible() && !bAnimating && rInfo.m_fScale == 0.0f;
  // Without the globe's node there is nothing to hang the anchor on, but the size and the box
  // above have already been brought up to date.
  if (!m_pGlobeNode) return;
  msmatrix Turn, Lift, Scale, M;
  const float fScale = bHide ? 0.0f : tGlobeUtils::GetEpisodeMarkerScale();
  // The tilt is what is missing to a quarter turn: none for a Y of HALF_PI, the full quarter for a
  // Y of 0.
  tGlobeUtils::CreateIR(&Turn, tGlobeUtils::HALF_PI - vPlace.Y, 0.0f, vPlace.X);
  QFMatrix_CreateIT(&Lift, 0.0f, 0.0f, ANCHOR_LIFT);
  QFMatrix_CreateIS(&Scale, fScale, fScale, fScale);
  // The order matters: the lift follows the turn so that it points out of the globe at the pin's
  // place, and the scale comes last so that it does not change the lift's length.
  QFMatrix_Multiply(&M, m_pGlobeNode->GetWorldMatrix(), &Turn);
  QFMatrix_Multiply(&M, &M, &Lift);
  QFMatrix_Multiply(&M, &M, &Scale);
  rInfo.m_mLocMatrix = M;
  if (DS()) DS()->SetMSMatrix(tDS::ID_CURR_POS_MATRIX, &M);
}

// The window's work for one frame. A change of pin fills the window and restarts its size, an
// unchanged pin advances the fades, and in both cases the size and anchor follow.
void tGlobeMgr::ShowLocationInfo() {
  tLocationInfo& rInfo = m_LocationInfo;
  if (!rInfo.m_pLocationInfo) return;
  const int32_t n = ChooseLocationPin();
  if (n != m_nNearestTarget) {
    // The grab belongs to the pin being left, so it goes before the new one is filled in, except
    // during a globe transition, which still shows it.
    if (m_nNearestTarget != -1 && !g_FETransition.IsGlobeTransitionInProgress() && rInfo.m_bDisplayScreenGrab)
      DropScreenGrab();
    // Stored before the fill, because UpdateLocationInfoProgress reads the pin from here.
    m_nNearestTarget = n;
    if (n != -1) SetEpisodeLocInfo(n, false);
    rInfo.m_nLastScaleUpdate = QFSys_GetTime();
    // The new window grows from 0, unless the alpha was set from outside; then it takes over the
    // present size.
    if (!rInfo.m_bImgAlphaExplicitlySet) rInfo.m_fScale = 0.0f;
    // A discovery ends with the change of pin. If the new pin is itself hidden and close enough,
    // ChooseLocationPin records it again in the next slow frame.
    rInfo.m_nCurrentDiscoveredLoc = -1;
    const bool bCryptic = n >= 0 && m_PositionList && n < m_nNumPins &&
                          m_PositionList[n].GetObjectType() == tPin::OBJECT_TYPE_CRYPTIC;
    if (DS()) DS()->SetInteger(tDS::ID_IS_CRYPTIC, bCryptic ? 1 : 0);
    // Cleared after the fill and the size test, which both read it, so the setting covers one
    // change of pin.
    rInfo.m_bImgAlphaExplicitlySet = false;
  } else if (n != -1) {
    UpdateLocationFades();
  }
  if (n != -1 || m_Transition.m_bShowPrevTarget) UpdateWindowSizeAndAnchor(n);
  // With no pin and no previous target, a matrix of scale 0 makes the window vanish at once
  // instead of shrinking in steps.
  if (n == -1 && !m_Transition.m_bShowPrevTarget && m_nNearestTarget == -1) {
    rInfo.m_fScale = 0.0f;
    QFMatrix_CreateIS(&rInfo.m_mLocMatrix, 0.0f, 0.0f, 0.0f);
    if (DS()) DS()->SetMSMatrix(tDS::ID_CURR_POS_MATRIX, &rInfo.m_mLocMatrix);
  }
}

// ---------------------------------------------------------------------------
// The home transition image
// ---------------------------------------------------------------------------
void tGlobeMgr::LoadHomeTransitionImage() {
  if (m_HomeTransitionLoadTriggered) return;
  // Empties the list first, so that the image added next is the first item, the one
  // GetHomeTransitionImageAssetPath reads.
  m_HomeTransitionImage.Release();
  m_HomeTransitionImage.AddImage(HOME_TRANSITION_IMAGE, true);
  m_HomeTransitionLoadTriggered = true;
}

void tGlobeMgr::ReleaseHomeTransitionImage() { m_HomeTransitionImage.Release(); }

// The caller's buffer must hold at least ASSET_PATH_SIZE bytes, as that is the limit passed on to
// GetPath.
void tGlobeMgr::GetHomeTransitionImageAssetPath(char* pAssetPath) {
  if (!pAssetPath) return;
  // Ended first, so a caller gets an empty path and not old contents when the image has not been
  // set up.
  pAssetPath[0] = 0;
  tFEMediaItem* pItem = m_HomeTransitionImage.GetItemCount() > 0 ? m_HomeTransitionImage.GetFirstItem() : nullptr;
  if (pItem)
    pItem->GetPath(pAssetPath, ASSET_PATH_SIZE);
  else
    QFFAIL("1;Home transition image not setup");
}
