// The options screen and pause menu: its data source and named functions,
// the global START hook, the screen's handlers, the platform callbacks, the
// curves the sound manager reads and the switches the running mode sets.
// Its state is in ScreenGameOptionsState.cpp, the start-up registrations
// in ScreenGameOptionsSetUp.cpp.
#include "Screen/ScreenGameOptions.h"

#include <locale.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Audio/MusicManager.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFIni/QFIni.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGallery.h"
#include "XQMem/XQMem.h"

using tDS = tScreenGameOptions::tScreenGameOptionsDS;

// Number of values of each option, in the order of tOption: a value runs from 0 to the count less
// one. The first four are the ten-step sliders, the rest have two choices. OnValueSelect refuses a
// value outside this range and OnOptionUpDownShortCut clamps to it, so a new option needs its
// entry here at the same index.
const int32_t tDS::s_Steps[OPTION_COUNT] = {10, 10, 10, 10, 2, 2, 2, 2, 2, 2};

namespace {

// The test's curves, in place of "Options.ini"'s (null: none).
tScreenGameOptions::tCurveSource* s_pCurveSource = nullptr;

// Text IDs of the groups in the order of their group values. SetGroupLabel reads entry Group - 1,
// since the value before the first group means that no group is open.
const char* const s_GroupLabels[] = {"tag_pictures", "audio_options", "controls_options",
                                     "visuals_options", "restart_game", "quit_game"};

// Without a main text the ID itself is returned, so a label still has something to show.
const char* MainText(const char* pID) {
  tQFText* pText = tMain::GetMainText();
  return pText ? pText->MessageLookUp(pID) : pID;
}

// Null until the data source exists, so callers check it or go through Get and Set, which do.
tDS* DS() { return tScreenGameOptions::m_pScreenGameOptionsDS; }

// Gives 0 without a data source, which a caller cannot tell from a stored 0.
int32_t Get(uint32_t ID) { return DS() ? DS()->GetInteger(static_cast<int32_t>(ID)) : 0; }
// A value the screens show changes: they are asked to read their values
// again, or the open group, the selector and the chosen values would stay
// as they were drawn.
void Set(uint32_t ID, int32_t Value) {
  // An equal value returns before the redraw request, so callers may set the same value again at
  // no cost.
  if (!DS() || DS()->GetInteger(static_cast<int32_t>(ID)) == Value) return;
  DS()->SetInteger(static_cast<int32_t>(ID), Value);
  tScreenGameOptions::UpdateScreens();
}

// Null both without a save system and without an active profile; callers treat the two alike.
tProfile* ActiveProfile() {
  tOrbianSaveSystem* pSave = GetSaveData();
  return pSave ? pSave->GetActiveProfile() : nullptr;
}

// Silent when there is no sound manager, so the menu's logic does not depend on one.
void PlayUISound(const char* pName) {
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  if (!pSM) return;
#if ORBIAN_RELEASE_BUILD
  pSM->Play_UI(pName, false);
#else
  pSM->PlaySound(pName, false, false);
#endif
}

#if ORBIAN_RELEASE_BUILD
// The pause menu stands over the episode screen.
bool IsOverEpisodeScreen() {
  // The null test matters: with no episode screen and no previous screen, two null pointers would
  // compare equal and the menu would seem to stand over the episode.
  tMLScreen* pEpisode = tScreenEpisode::GetScreen();
  return pEpisode && tMLHistory::GetPrevScreen() == pEpisode;
}
#endif

// The tag-pictures group is offered.  Over the episode screen it shows one
// of the page's own pictures, so only while the page can show one.
bool TagPicturesOffered() {
  if (!tScreenGallery::HasTaggableImages()) return false;
#if ORBIAN_RELEASE_BUILD
  if (IsOverEpisodeScreen()) return tScreenEpisode::CanViewAnImage();
#endif
  return true;
}

#if ORBIAN_RELEASE_BUILD
// An option that gains focus is heard when it is not the one focused last.
void FocusOptionSound(int32_t Option) {
  // An option outside the range is ignored and does not replace the remembered one. Focus going 3,
  // 3, 4 sounds for the first 3 (unless 3 was remembered already) and for the 4.
  if (Option < 0 || Option >= tDS::OPTION_COUNT || Option == tScreenGameOptions::m_eLastOption) return;
  tScreenGameOptions::m_eLastOption = Option;
  PlayUISound("UI_GENERIC_MULTISELECT_1#");
}
#endif

// The released buttons of every menu user, less those bits.
void ClearReleased(uint32_t Keep) {
  // Keep holds the bits that stay set. A word of all ones is left whole, because
  // CapturePauseButton skips that exact value and masking it would turn it into what looks like
  // ordinary buttons.
  tMenuLib* pLib = tMenuLib::Get();
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    const uint32_t Released = pLib->GetReleasedButtons(User);
    if (Released != 0xFFFFFFFFu) pLib->SetReleasedButtons(User, Released & Keep);
  }
}

// A "C" locale for the curve numbers, whatever the process locale.
locale_t CLocale() {
  // Made on the first call and kept for the life of the program. With a process locale that writes
  // a decimal comma, "0.5" would stop at the point, and ParseCurve would then find '.' where it
  // wants ',' and reject the curve.
  static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return s_Locale;
}

}  // namespace

// Creates the variables the screen files bind to and the functions their controls call. The
// current option starts as music, but its "SS" flag is raised only by the first SetCurrentOption.
tDS::tScreenGameOptionsDS(const char* pName, bool bRegister)
    : tMLDS(pName, bRegister), m_pOnExitGame(nullptr), m_pOnRestartGame(nullptr), m_CurrentOption(OPTION_AUDIO_MUSIC) {
  using tVar = tQFVars::tVar;
  // OptionID(i) holds the value of option i and CurrentID(i) tells whether i is the current one.
  // The numbers must agree with tOption and s_Steps, since the code computes these IDs from the
  // option. The TYPE_INVALID entry ends the list.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tVar::TYPE_CONSTPSTRING, "OptionGroupLabel", ID_LABEL, 0},
      {tVar::TYPE_INTEGER, "OptionGroupCentered", ID_CENTERED, 0},
      {tVar::TYPE_INTEGER, "OptionGroupHighlight", ID_HIGHLIGHT, 0},
      {tVar::TYPE_INTEGER, "Music", OptionID(0), 0},
      {tVar::TYPE_INTEGER, "SoundEffects", OptionID(1), 0},
      {tVar::TYPE_INTEGER, "Narration", OptionID(2), 0},
      {tVar::TYPE_INTEGER, "Brightness", OptionID(3), 0},
      {tVar::TYPE_INTEGER, "Measurement", OptionID(4), 0},
      {tVar::TYPE_INTEGER, "Speed", OptionID(5), 0},
      {tVar::TYPE_INTEGER, "Temperature", OptionID(6), 0},
      {tVar::TYPE_INTEGER, "Rumble", OptionID(7), 0},
      {tVar::TYPE_INTEGER, "Tilt", OptionID(8), 0},
      {tVar::TYPE_INTEGER, "YesNo", OptionID(9), 0},
      {tVar::TYPE_INTEGER, "SSMusic", CurrentID(0), 0},
      {tVar::TYPE_INTEGER, "SSSoundEffects", CurrentID(1), 0},
      {tVar::TYPE_INTEGER, "SSNarration", CurrentID(2), 0},
      {tVar::TYPE_INTEGER, "SSBrightness", CurrentID(3), 0},
      {tVar::TYPE_INTEGER, "SSMeasurement", CurrentID(4), 0},
      {tVar::TYPE_INTEGER, "SSSpeed", CurrentID(5), 0},
      {tVar::TYPE_INTEGER, "SSTemperature", CurrentID(6), 0},
      {tVar::TYPE_INTEGER, "SSRumble", CurrentID(7), 0},
      {tVar::TYPE_INTEGER, "SSTilt", CurrentID(8), 0},
      {tVar::TYPE_INTEGER, "SSYesNo", CurrentID(9), 0},
      {tVar::TYPE_INTEGER, "EnableExit", ID_EXIT, 0},
      {tVar::TYPE_INTEGER, "EnableRestart", ID_RESTART, 0},
      {tVar::TYPE_INTEGER, "EnableTilt", ID_TILT, 0},
      {tVar::TYPE_INTEGER, "EnableRumble", ID_RUMBLE, 0},
      {tVar::TYPE_INTEGER, "EnableGalleryTag", ID_GALLERY, 0},
      {tVar::TYPE_INTEGER, "EnableControlOptions", ID_CONTROLS, 0},
      {tVar::TYPE_INTEGER, "EnableMetrics", ID_METRICS, 0},
      {tVar::TYPE_INTEGER, "ShowMenu", ID_SHOW, 0},
      {tVar::TYPE_INTEGER, "DisconnectDialog", ID_DISCONNECT, 0},
      {tVar::TYPE_CONSTPSTRING, "RestartQuestion", ID_QUESTION, 0},
      {tVar::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  struct tNamed {
    const char* m_pPath;
    tMLSelectFunc::tFnWithData m_pFn;
  };
  // The paths are what the screen files use to name a handler, so renaming one here means changing
  // the screens as well.
  static const tNamed s_Functions[] = {
      {"//func/OnOptionGroupSelect", OnOptionGroupSelect},
      {"//func/OnOptionGroupLeftRight", OnOptionGroupLeftRight},
      {"//func/OnOptionSelect", OnOptionSelect},
      {"//func/OnValueSelect", OnValueSelect},
      {"//func/OnOptionUpDownShortCut", OnOptionUpDownShortCut},
      {"//func/OnOptionBackShortcut", OnOptionBackShortcut}};
  for (const tNamed& rNamed : s_Functions) {
    tMLSelectFunc* pFn = tMLBaseControl::CreateFunction(rNamed.m_pPath, rNamed.m_pFn);
    // One failed creation is reported and the loop goes on, so the other functions still get
    // registered.
    if (!pFn) {
      QFFAILF("8;Unable to allocate MLFunc %s", rNamed.m_pPath);
      continue;
    }
    pFn->SetData(this);
  }
}

// Makes exactly one "SS" flag 1: option 3 sets SSBrightness and clears the other nine. An option
// outside the range is reported and the former one stays current, which keeps m_CurrentOption
// usable as an index into s_Steps.
void tDS::SetCurrentOption(int32_t Option) {
  if (Option < 0 || Option >= OPTION_COUNT) {
    QFFAILF("6;No such option: %d", static_cast<int>(Option));
    return;
  }
  m_CurrentOption = static_cast<tOption>(Option);
  for (int32_t i = 0; i < OPTION_COUNT; ++i) SetInteger(static_cast<int32_t>(CurrentID(i)), i == Option ? 1 : 0);
}

// --- Curves ---

bool tScreenGameOptions::ParseCurve(const char* pText, float* pValues) {
  // Reads ten numbers from text such as "{0,1,2,3,4,5,6,7,8,9}". Reading ends with the tenth
  // number, and what follows it is not looked at. On failure pValues may already hold the first
  // few numbers, so the caller must not use it.
  if (!pText || *pText != '{') return false;
  const char* p = pText + 1;
  for (int32_t i = 0; i < 10; ++i) {
    if (i > 0) {
      // The comma must follow the number directly: "{1, 2" goes on, "{1 ,2" fails. White space is
      // skipped only in front of a number.
      if (*p != ',') return false;
      ++p;
    }
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* pEnd = nullptr;
    const float Value = strtof_l(p, &pEnd, CLocale());
    // pEnd still at p means no digits were found, as in "{,". The finite test turns away "nan",
    // "inf" and numbers too large for a float, such as 1e50, before they can reach the sound
    // levels or the gamma.
    if (pEnd == p || !std::isfinite(Value)) return false;
    pValues[i] = Value;
    p = pEnd;
  }
  return true;
}

// Replaces the loaded curves: from pText when it is given, otherwise from the file INI_NAME. After
// a failed load m_pOptionIni is null and the earlier curves are gone, so RemapOptionValue reports
// it and returns 0.
void tScreenGameOptions::LoadOptionIni(const char* pText, int32_t Size) {
  QFDelete(m_pOptionIni);
  m_pOptionIni = nullptr;
  tQFIni* pIni = nullptr;
  if (pText) {
    pIni = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFIni();
    pIni->Parse(pText, Size);
  } else {
    pIni = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFIni(INI_NAME);
  }
  // A file that cannot be read leaves no sections: nothing was loaded.
  if (!pIni->GetFirstSection()) {
    QFDelete(pIni);
    pIni = nullptr;
  }
  m_pOptionIni = pIni;
}

// Only the pointer is kept, so the source must outlive its use; null brings back the curves of the
// ini file.
void tScreenGameOptions::SetCurveSourceForTest(tCurveSource* pSource) { s_pCurveSource = pSource; }

float tScreenGameOptions::RemapOptionValue(const char* pSection, const char* pCurve, int32_t Step) {
  // The test source comes before the range check and gets the step unclamped.
  if (s_pCurveSource) return s_pCurveSource->Remap(pSection, pCurve, Step);
  if (Step < 0 || Step > 9) {
    QFFAIL("7;Value out of range");
    // A step out of range is reported and then clamped, so -1 reads entry 0 and 12 reads entry 9.
    // The failures below return 0.0f instead.
    Step = Step < 0 ? 0 : 9;
  }
  if (!m_pOptionIni) {
    QFFAIL("6;Options.ini not loaded");
    return 0.0f;
  }
  if (!pSection) pSection = "";
  if (!pCurve) pCurve = "";
  tQFIni::tSection* pSec = m_pOptionIni->GetSection(pSection);
  if (!pSec) {
    QFFAILF("6;[%s] Section not found in Options.ini", pSection);
    return 0.0f;
  }
  tQFIni::tVariable* pVar = pSec->GetVariable(pCurve);
  if (!pVar) {
    QFFAILF("6;\"%s\" variable not found in Options.ini", pCurve);
    return 0.0f;
  }
  float Values[10];
  // The whole curve is parsed on each call, so an error in any entry fails it even when the wanted
  // entry is readable.
  if (!ParseCurve(pVar->GetString(), Values)) {
    QFFAILF("6;Syntax error reading variable \"%s\" in Options.ini", pCurve);
    return 0.0f;
  }
  return Values[Step];
}

// --- The switches the running mode sets ---

bool tScreenGameOptions::IsPauseMenuOpen() { return m_PauseMenuState != 0; }

tMLScreen* tScreenGameOptions::GetScreen() { return m_pScreen; }

// There is one exit function at a time, and a mode must unregister its own before another
// registers. The pointer and ID_EXIT change together: the variable lets OnOptionGroupLeftRight
// stop on the quit group, and the pointer is what SelectYes calls.
void tScreenGameOptions::RegisterExitFunction(tExitFunc pFunc) {
  tScreenGameOptionsDS* pDS = m_pScreenGameOptionsDS;
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnExitGame == nullptr,
           "6;ExitFunction already registered! Someone hasn't called UnregisterExitFunction?");
  pDS->m_pOnExitGame = pFunc;
  pDS->SetInteger(static_cast<int32_t>(ID_EXIT), 1);
}

// Clears the pointer and the variable together, so that the quit group is not reachable with
// nothing to call.
void tScreenGameOptions::UnregisterExitFunction() {
  tScreenGameOptionsDS* pDS = m_pScreenGameOptionsDS;
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnExitGame != nullptr, "6;No exit function to unregister");
  pDS->m_pOnExitGame = nullptr;
  pDS->SetInteger(static_cast<int32_t>(ID_EXIT), 0);
}

bool tScreenGameOptions::HasExitFunction() {
  return m_pScreenGameOptionsDS && m_pScreenGameOptionsDS->m_pOnExitGame != nullptr;
}

// Does nothing without a data source, where the register functions report an error.
void tScreenGameOptions::SetMetricsEnable(bool bEnable) {
  if (m_pScreenGameOptionsDS) m_pScreenGameOptionsDS->SetInteger(static_cast<int32_t>(ID_METRICS), bEnable ? 1 : 0);
}

// Read by ControllerConnectedCallback, which then leaves the pause menu open when the last missing
// controller returns.
void tScreenGameOptions::SetPauseOnReconnection(bool bPause) { m_bPauseOnReconnection = bPause; }

// --- Registration and switches ---

void tScreenGameOptions::RegisterRestartFunction(tExitFunc pFunc) {
  tDS* pDS = DS();
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnRestartGame == nullptr,
           "6;RestartFunction already registered! Someone hasn't called UnregisterRestartFunction?");
  pDS->m_pOnRestartGame = pFunc;
  // Set also asks the screens to redraw, so an open menu shows the restart group at once.
  Set(ID_RESTART, 1);
}

void tScreenGameOptions::UnregisterRestartFunction() {
  tDS* pDS = DS();
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnRestartGame != nullptr, "6;No Restart function to unregister");
  pDS->m_pOnRestartGame = nullptr;
  Set(ID_RESTART, 0);
}

// Gates the START button, the loading of the profile's values in OptionScreenEnter and the saving
// in OptionScreenLeave. It should be on only while a profile is active, and turning it off does
// not close an open menu.
void tScreenGameOptions::EnablePause(bool bEnable) { m_bEnablePause = bEnable; }

// Either screen may be null, in which case it is passed over.
void tScreenGameOptions::UpdateScreens() {
  if (m_pScreen) m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  if (m_pShowImageScreen) m_pShowImageScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// Encodes the group's text into m_acOptionLabel and publishes that buffer as ID_LABEL. The range
// check guards the index into s_GroupLabels.
void tScreenGameOptions::SetGroupLabel(int32_t Group) {
  if (Group < GROUP_TAG_PICTURES || Group > GROUP_QUIT) {
    QFFAIL("6;Invalid option");
    return;
  }
  QFFont_EncodeStringNCopy(m_acOptionLabel, MainText(s_GroupLabels[Group - 1]), LABEL_SIZE);
  if (DS()) DS()->SetString(static_cast<int32_t>(ID_LABEL), m_acOptionLabel);
  // The label goes through SetString, not Set, so the redraw has to be asked for here.
  UpdateScreens();
}

// The state is a set of bits, one for each reason to pause. The first bit to appear opens the
// options screen and the last one to go returns to the previous screen; changes in between keep
// the screen. For example, a controller lost while the player has paused adds a bit, and its
// return leaves the player's menu open.
void tScreenGameOptions::SetPauseState(int32_t State) {
  // With no current screen the request is dropped and the state stays as it was.
  if (!tMLHistory::GetCurrentScreen() || State == m_PauseMenuState) return;
  Set(ID_DISCONNECT, (State & PAUSE_DISCONNECT) != 0 ? 1 : 0);
  // SaveCurrentOptionValue compares ID_SHOW with 1, so PAUSE_PLAYER has to remain bit 0.
  Set(ID_SHOW, State & PAUSE_PLAYER);
  if (m_PauseMenuState == 0) {
    if (m_pScreen) {
      tMenuLib::GoTo(m_pScreen, 0, true);
    } else {
      tMenuLib::GoTo(SCREEN_PATH, 0, true);
    }
    // The setting of the game below is kept here, before the lines further down overwrite it;
    // closing puts it back.
    m_bNextScreenEnable = tMenuLib::GetAllowNextPrevButtons();
  } else if (State == 0) {
    tMLHistory::Prev(false, 1);
  }
  // A missing controller or the home menu blocks next and previous even when the player's own
  // pause is set too, so this case must be tested first.
  if ((State & (PAUSE_DISCONNECT | PAUSE_HOME_MENU)) != 0) {
    tMenuLib::SetAllowNextPrevButtons(false);
  } else if (State == 0) {
    tMenuLib::SetAllowNextPrevButtons(m_bNextScreenEnable);
  } else {
    tMenuLib::SetAllowNextPrevButtons(true);
  }
  UpdateScreens();
  // Stored last, because the tests above compare the new state with the old one to tell opening
  // from closing.
  m_PauseMenuState = State;
}

// --- Handlers ---

void* tScreenGameOptions::CapturePauseButton(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  // START works only with the menu closed or open for the player alone. While a dialog or system
  // menu holds the pause, the press is neither used nor cleared here.
  if (m_bEnablePause && (m_PauseMenuState == 0 || m_PauseMenuState == PAUSE_PLAYER)) {
    QFASSERT(ActiveProfile() != nullptr, "7;Enable Pause must be false unless valid profile is available");
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
      if (!AcceptInputFromUser(User)) continue;
      const uint32_t Released = pLib->GetReleasedButtons(User);
      // A word of all ones is skipped, as its START bit would otherwise read as a press.
      if (Released == 0xFFFFFFFFu || (Released & tQFInput::ACTION_START) == 0) continue;
      // The START bit is taken out, so code that reads the released buttons later does not act on
      // the same press.
      pLib->SetReleasedButtons(User, Released & ~static_cast<uint32_t>(tQFInput::ACTION_START));
      // The menu belongs to the user who pressed START: for user 2 the mask is 4 and all the other
      // users are ignored. OptionScreenLeave lifts this when the menu returns to the previous
      // screen.
      m_UserMask = 1u << static_cast<uint32_t>(User);
      pLib->SetIgnoreUserMask(~m_UserMask);
      // The toggle opens the menu from 0 and closes it from PAUSE_PLAYER.
      SetPauseState(m_PauseMenuState ^ PAUSE_PLAYER);
      // One press per call: a second user's START in the same pass would toggle the menu straight
      // back.
      break;
    }
  }
  // While a controller is missing, Back and button 2 are removed for all menu users; their other
  // buttons pass.
  if ((m_PauseMenuState & PAUSE_DISCONNECT) != 0)
    ClearReleased(~static_cast<uint32_t>(tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON2));
  return nullptr;
}

// Readies the menu: copies the profile's settings into the variables, closes any open group and
// centres the first group on offer. OptionScreenLeave undoes the stick link and the narration
// pause made here.
void* tScreenGameOptions::OptionScreenEnter(tMLScreen*, int32_t, void*, void*, void*) {
  tMain& rMain = tMain::Get();
  // Read before it is forced on, so that leaving can restore what the game had.
  m_Linked = rMain.GetLinkAnalogueAndDPad();
  rMain.SetLinkAnalogueAndDPad(true);
  if (m_bEnablePause) {
    tSoundManager::GetTutorialManager()->PauseAllNarration(true);
    Set(ID_HIGHLIGHT, GROUP_NONE);
    // Without an active profile there are no values to show.
    if (tProfile* pProfile = ActiveProfile()) {
      Set(OptionID(tDS::OPTION_AUDIO_MUSIC), pProfile->GetMusicVolume());
      Set(OptionID(tDS::OPTION_AUDIO_SOUNDEFFECTS), pProfile->GetEffectsVolume());
      Set(OptionID(tDS::OPTION_AUDIO_NARRATION), pProfile->GetNarrationVolume());
      Set(OptionID(tDS::OPTION_VISUAL_BRIGHTNESS), pProfile->GetBrightness());
      // In the two-way options 0 stands for metric or enabled and 1 for the other choice, hence
      // the inverted tests. SaveCurrentOptionValue turns it back with Value == 0.
      Set(OptionID(tDS::OPTION_VISUAL_MEASUREMENT), pProfile->GetUseMetricDistance() ? 0 : 1);
      Set(OptionID(tDS::OPTION_VISUAL_SPEED), pProfile->GetUseMetricSpeed() ? 0 : 1);
      Set(OptionID(tDS::OPTION_VISUAL_TEMPERATURE), pProfile->GetUseMetricTemperature() ? 0 : 1);
      Set(OptionID(tDS::OPTION_CONTROL_RUMBLE), pProfile->GetEnableRumble() ? 0 : 1);
      Set(OptionID(tDS::OPTION_CONTROL_TILT), pProfile->GetEnableTilt() ? 0 : 1);
    }
    // The confirmation starts on no, since 1 is what makes SelectYes run.
    Set(OptionID(tDS::OPTION_CONFIRM_YESNO), 0);
    Set(ID_CONTROLS, 1);
    Set(ID_TILT, 1);
    // ID_GALLERY does more than show the group: at 0 OnOptionGroupLeftRight steps over it. The
    // menu then starts on the audio group.
    if (TagPicturesOffered()) {
      Set(ID_CENTERED, GROUP_TAG_PICTURES);
      Set(ID_GALLERY, 1);
      SetGroupLabel(GROUP_TAG_PICTURES);
      // The gallery's first picture loads while the menu shows.
      if (m_PauseMenuState == PAUSE_PLAYER) tScreenGallery::PreCacheFirstImage();
    } else {
      Set(ID_CENTERED, GROUP_AUDIO);
      Set(ID_GALLERY, 0);
      SetGroupLabel(GROUP_AUDIO);
    }
  }
  // Changes are counted from here. Filling the variables above is not a change by the player and
  // must not cause a save on leaving.
  m_bUpdateText = false;
  m_bSettingsChanged = false;
  // A flight the menu interrupts lands now: it would otherwise go on under
  // the menu and after it.
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->EndNonScreenCameraMove();
  // A screen entered while the state is still 0 gets the player's bit here; without it ID_SHOW
  // would not be 1 and changed values would not be stored.
  if (m_PauseMenuState == 0) {
    SetPauseState(PAUSE_PLAYER);
    m_bNextScreenEnable = tMenuLib::GetAllowNextPrevButtons();
  }
  PlayUISound("UI_GENERIC_OPEN_SWOOSH#");
  return nullptr;
}

// Runs on every way out. The narration, stick link and changed settings are dealt with each time,
// but the pause itself ends only on a return to the previous screen.
void* tScreenGameOptions::OptionScreenLeave(tMLScreen*, int32_t Reason, void*, void*, void*) {
  tScreenGallery::ReleasePreCachedFirstImage();
  tMain::Get().SetLinkAnalogueAndDPad(m_Linked);
  tSoundManager::GetTutorialManager()->PauseAllNarration(false);
  if (m_bEnablePause) {
    m_acOptionLabel[0] = 0;
    // The profile is saved once on leaving, not at each slider step, and not at all when nothing
    // was changed.
    if (m_bSettingsChanged) {
      // Reformatting the database's strings is needed only when a unit was changed, which is what
      // m_bUpdateText records.
      if (m_bUpdateText) tDBPackage::Get().UpdateStringFormatting();
      if (tOrbianSaveSystem* pSave = GetSaveData()) {
#if ORBIAN_RELEASE_BUILD
        pSave->TriggerAutosave(false);
#else
        pSave->SaveProgress();
#endif
      }
      m_bSettingsChanged = false;
    }
  }
  // Users 4 to 7 have no released buttons in the menu library.
  tMenuLib* pLib = tMenuLib::Get();
  // Cleared so that the press that left the menu is not taken up by the screen that follows.
  for (int32_t User = 0; User < 8; ++User) pLib->SetReleasedButtons(User, 0);
  tMLScreen* pTo = tMLHistory::GetChangeScreenTo();
  // Names are compared without regard to case, and a null name is tested first because strcasecmp
  // needs a string.
  const bool bToGallery = Reason == tMLHistory::CHANGESCREEN_GOTO && pTo && pTo->GetName() &&
                          strcasecmp(pTo->GetName(), "gallery") == 0;
  // On the way to the gallery the buttons stay as the menu set them; on other ways out they return
  // to the kept setting.
  if (!bToGallery) tMenuLib::SetAllowNextPrevButtons(m_bNextScreenEnable);
  Set(ID_DISCONNECT, 0);
  // Back in the game the state is 0 and all users count again. On the way to the gallery the state
  // is kept, so OptionScreenEnter does not begin a new pause when the menu comes back.
  if (Reason == tMLHistory::CHANGESCREEN_PREV) {
    m_PauseMenuState = 0;
    m_UserMask = 255;
    pLib->SetIgnoreUserMask(0);
  }
  return nullptr;
}

// Drives the loading of the gallery's first picture and finishes what OnOptionGroupSelect began:
// once the picture is ready, the wait ends and the gallery opens.
void* tScreenGameOptions::OptionScreenUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tScreenGallery::UpdatePreCacheFirstImage();
  if (m_bGotoGallery && tScreenGallery::IsPreCachedFirstImageReady()) {
    tMenuLib::Get()->SetIgnoreInput(false);
    // Cleared before the change of screen, so a further update does not ask for the gallery again.
    m_bGotoGallery = false;
    // 256 is 0x100: the low byte gives series 0, and the bit above it opens the gallery in
    // selection mode.
    tMenuLib::GoTo(GALLERY_PATH, 256, true);
  }
  return nullptr;
}

// --- Named functions ---

void tScreenGameOptions::OnOptionGroupLeftRight(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User,
                                                void*) {
  if (!AcceptInputFromUser(User) || Action != ACTION_MAINACTION || !pCtrl) return;
  // The control's parameter is the step: negative for left, positive for right.
  const int32_t Direction = pCtrl->GetSelectFnParam();
  // A zero step would leave the loop below standing on a hidden group for good.
  if (Direction == 0) {
    QFFAIL("6;This should probably never happen");
    return;
  }
  const int32_t Current = Get(ID_CENTERED);
  // Summed in 64 bits, so no parameter from a screen file can overflow it.
  int64_t Group = static_cast<int64_t>(Current) + Direction;
  for (;;) {
    // The row does not wrap: past either end the handler returns with the centred group unchanged.
    if (Group < GROUP_TAG_PICTURES || Group > GROUP_QUIT) return;
    // Hidden groups are stepped over. Going right from the visuals group with no restart function
    // but an exit function, restart is passed and quit gets centred; with neither, the loop runs
    // past quit and nothing changes.
    if ((Group == GROUP_QUIT && Get(ID_EXIT) == 0) || (Group == GROUP_RESTART && Get(ID_RESTART) == 0) ||
        (Group == GROUP_TAG_PICTURES && Get(ID_GALLERY) == 0) || (Group == GROUP_CONTROLS && Get(ID_CONTROLS) == 0)) {
      Group += Direction;
      continue;
    }
    break;
  }
  if (Group != Current) {
    if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlayScrollSound(true, false, Direction < 0);
  }
  Set(ID_CENTERED, static_cast<int32_t>(Group));
  SetGroupLabel(static_cast<int32_t>(Group));
}

// The main action opens the centred group by making it the highlighted one. ACTION_CHECKED closes
// the open group and shows the label of the group given by the control's parameter.
void tScreenGameOptions::OnOptionGroupSelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User,
                                             void*) {
  if (!AcceptInputFromUser(User) || !pCtrl) return;
  if (Action == ACTION_MAINACTION) {
    const int32_t Group = Get(ID_CENTERED);
    // The tag-pictures group has no options to open, so it is not highlighted; it leads to a
    // picture instead.
    if (Group != GROUP_TAG_PICTURES) Set(ID_HIGHLIGHT, Group);
    if (Group == GROUP_TAG_PICTURES) {
#if ORBIAN_RELEASE_BUILD
      // Over the episode screen the gallery is not used: the request is left with that screen
      // first, then the menu goes back to it.
      if (tScreenGallery::HasTaggableImages() && IsOverEpisodeScreen()) {
        // The episode screen shows the picture itself once it is back.
        tScreenEpisode::ViewAnImage();
        tMLHistory::Prev(false, 1);
        return;
      }
#endif
      if (tScreenGallery::HasTaggableImages()) {
        // The gallery opens once its first picture is cached; the menu
        // takes no input meanwhile.
        m_bGotoGallery = true;
        // OptionScreenUpdate turns input on again when it opens the gallery, so that handler must
        // keep running until then.
        tMenuLib::Get()->SetIgnoreInput(true);
      } else {
#if !ORBIAN_RELEASE_BUILD
        QFFAIL("No taggable images - but images option was shown on the menu");
#endif
      }
    } else if (Group == GROUP_RESTART || Group == GROUP_QUIT) {
      // Back to no each time, so a yes chosen in an earlier question cannot confirm this one.
      Set(OptionID(tDS::OPTION_CONFIRM_YESNO), 0);
      if (DS())
        DS()->SetString(static_cast<int32_t>(ID_QUESTION),
                        MainText(Group == GROUP_RESTART ? "restart_game_question" : "quit_game_question"));
    }
  } else if (Action == ACTION_CHECKED) {
    SetGroupLabel(pCtrl->GetSelectFnParam());
    Set(ID_HIGHLIGHT, GROUP_NONE);
  }
}

// Focus on an option makes it current, which is what the up and down shortcuts and
// SaveCurrentOptionValue go by. The main action closes the group, and on the confirmation it first
// carries out a chosen yes.
void tScreenGameOptions::OnOptionSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                        void*) {
  if (!AcceptInputFromUser(User) || !pCtrl || !DS()) return;
  if (Action == ACTION_GAINEDFOCUS) {
    DS()->SetCurrentOption(pCtrl->GetSelectFnParam());
#if ORBIAN_RELEASE_BUILD
    FocusOptionSound(pCtrl->GetSelectFnParam());
#endif
  } else if (Action == ACTION_MAINACTION) {
    if (DS()->m_CurrentOption == tDS::OPTION_CONFIRM_YESNO && Get(OptionID(tDS::OPTION_CONFIRM_YESNO)) == 1)
      SelectYes(pCtrl, pParent, User);
    // Must come after SelectYes, which reads ID_HIGHLIGHT to tell quit from restart.
    Set(ID_HIGHLIGHT, GROUP_NONE);
  }
}

void tScreenGameOptions::OnValueSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                       void*) {
  if (!AcceptInputFromUser(User) || !pCtrl || !DS()) return;
  tMLBaseControl* pOptionCtrl = pCtrl->GetParent();
  // The value control holds the value and its parent the option. Without a parent the option is
  // -1, which the range checks refuse.
  const int32_t Option = pOptionCtrl ? pOptionCtrl->GetSelectFnParam() : -1;
  if (Action == ACTION_GAINEDFOCUS) {
    DS()->SetCurrentOption(Option);
#if ORBIAN_RELEASE_BUILD
    if (Option >= 0 && Option < tDS::OPTION_COUNT) PlayUISound("UI_GENERIC_PLACEBET_MEDH#");
#endif
  } else if (Action == ACTION_MAINACTION) {
    if (Option < 0 || Option >= tDS::OPTION_COUNT) {
      QFFAILF("6;No such option: %d", static_cast<int>(Option));
      return;
    }
    // On the ten-step sliders the controls count from 0 for value 1: parameter 8 gives 9, the last
    // step, while 9 gives 10 and is refused. The two-way options use the parameter as it is.
    const int32_t Value = pCtrl->GetSelectFnParam() + (Option <= tDS::OPTION_VISUAL_BRIGHTNESS ? 1 : 0);
    if (Value < 0 || Value >= tDS::s_Steps[Option]) {
      QFFAILF("6;Value %d is outside the option's steps", static_cast<int>(Value));
      return;
    }
    // Made current before the save, because SaveCurrentOptionValue stores to the current option
    // and takes no option of its own.
    DS()->SetCurrentOption(Option);
    Set(OptionID(Option), Value);
    SaveCurrentOptionValue(Value, User);
    if (Option == tDS::OPTION_CONFIRM_YESNO) {
      // Picking yes acts at once, without a second press; picking no just closes the question.
      if (Get(OptionID(tDS::OPTION_CONFIRM_YESNO)) == 1) {
        SelectYes(pCtrl, pParent, User);
      } else {
        Set(ID_HIGHLIGHT, GROUP_NONE);
      }
    }
  }
}

void tScreenGameOptions::OnOptionUpDownShortCut(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User,
                                                void*) {
  if (!AcceptInputFromUser(User) || Action != ACTION_MAINACTION || !pCtrl || !DS()) return;
  const int32_t Option = DS()->m_CurrentOption;
  const int32_t Steps = tDS::s_Steps[Option];
  const int32_t Direction = pCtrl->GetSelectFnParam();
#if ORBIAN_RELEASE_BUILD
  if (Option == tDS::OPTION_CONFIRM_YESNO && Direction != 0)
    PlayUISound(Direction < 0 ? "UI_GENERIC_PLACEBET_MEDL#" : "UI_GENERIC_PLACEBET_MEDH#");
#endif
  // Widened to 64 bits before adding, then clamped. Music at 9 with a step of +1 gives 10, goes
  // back to 9 and clears m_bDoAudio, so this press makes no blip.
  int64_t Value = static_cast<int64_t>(Get(OptionID(Option))) + Direction;
  // A clamped step is silent.  Only the volumes blip (and arm the blip again),
  // so the other options leave it armed: the next volume step is heard.
  const bool bBlips = Option <= tDS::OPTION_AUDIO_NARRATION;
  if (Value < 0) {
    Value = 0;
    if (bBlips) m_bDoAudio = false;
  } else if (Value >= Steps) {
    Value = Steps - 1;
    if (bBlips) m_bDoAudio = false;
  }
  Set(OptionID(Option), static_cast<int32_t>(Value));
  // Also called for a clamped step: for a volume, PlayAudioSliderBlip has to run to arm the blip
  // again.
  SaveCurrentOptionValue(static_cast<int32_t>(Value), User);
}

// Closes the group but takes nothing back: the values were applied as they were changed.
void tScreenGameOptions::OnOptionBackShortcut(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (!AcceptInputFromUser(User) || Action != ACTION_MAINACTION) return;
#if ORBIAN_RELEASE_BUILD
  PlayUISound("UI_GENERIC_RELEASED_BACK#");
#endif
  Set(ID_HIGHLIGHT, GROUP_NONE);
}

// Stores the value in the active profile and applies it right away where it can be heard, seen or
// felt. The save itself waits for OptionScreenLeave, which m_bSettingsChanged tells that there is
// something to save.
void tScreenGameOptions::SaveCurrentOptionValue(int32_t Value, int32_t User) {
  if (!DS() || Get(ID_SHOW) != 1) return;
  const int32_t Option = DS()->m_CurrentOption;
  // Without an active profile the variables change but nothing is stored.
  tProfile* pProfile = ActiveProfile();
  switch (Option) {
    case tDS::OPTION_AUDIO_MUSIC:
    case tDS::OPTION_AUDIO_SOUNDEFFECTS:
    case tDS::OPTION_AUDIO_NARRATION:
      if (pProfile) {
        const uint8_t Step = static_cast<uint8_t>(Value);
        if (Option == tDS::OPTION_AUDIO_MUSIC) pProfile->SetMusicVolume(Step);
        if (Option == tDS::OPTION_AUDIO_SOUNDEFFECTS) pProfile->SetEffectsVolume(Step);
        if (Option == tDS::OPTION_AUDIO_NARRATION) pProfile->SetNarrationVolume(Step);
        // Comes after the setters, as it takes the levels from the profile, and before the blip,
        // so that the blip follows the new level.
        tSoundManager::SetProfileLevels(pProfile);
      }
      PlayAudioSliderBlip(Value, Option == tDS::OPTION_AUDIO_NARRATION);
      break;
    case tDS::OPTION_VISUAL_BRIGHTNESS:
      if (pProfile) pProfile->SetBrightness(static_cast<uint8_t>(Value));
      // The step is an index into the gamma curve, not a gamma value. It is applied even without a
      // profile, so the screen still follows the slider.
      QFScreen_SetGamma(RemapOptionValue("Video", "Gamma Range", Value), true);
      break;
    case tDS::OPTION_VISUAL_MEASUREMENT:
    case tDS::OPTION_VISUAL_SPEED:
    case tDS::OPTION_VISUAL_TEMPERATURE:
      if (pProfile) {
        if (Option == tDS::OPTION_VISUAL_MEASUREMENT) pProfile->SetUseMetricDistance(Value == 0);
        if (Option == tDS::OPTION_VISUAL_SPEED) pProfile->SetUseMetricSpeed(Value == 0);
        if (Option == tDS::OPTION_VISUAL_TEMPERATURE) pProfile->SetUseMetricTemperature(Value == 0);
      }
      // Only noted here; the strings are reformatted once, when the menu is left.
      m_bUpdateText = true;
      break;
    case tDS::OPTION_CONTROL_RUMBLE:
      // Acts only on a real change, so choosing "on" again does not vibrate a second time.
      // Switching on gives a short vibration as a sample.
      if (pProfile && pProfile->GetEnableRumble() != (Value == 0)) {
        pProfile->SetEnableRumble(Value == 0);
        if (Value == 0) {
          // The menu user is mapped to an input port first; a negative port means there is no
          // controller to vibrate.
          const int32_t Port = tMenuLib::GetCurrentUser(User);
          tQFInput* pInput = tQFInput::Get();
          if (Port >= 0 && pInput) {
            if (tQFInput::tUser* pUser = pInput->GetUser(Port)) pUser->Vibrate(1.0f, 100);
          }
        }
      }
      break;
    case tDS::OPTION_CONTROL_TILT:
      if (pProfile) pProfile->SetEnableTilt(Value == 0);
      break;
    default:
      break;
  }
  // The yes or no answer is no setting, so it alone must not cause a save.
  if (Option != tDS::OPTION_CONFIRM_YESNO) m_bSettingsChanged = true;
}

// m_bDoAudio is a one-time mute: when it is false this call is silent and sets it again, so the
// next one sounds.
void tScreenGameOptions::PlayAudioSliderBlip(int32_t Value, bool bNarration) {
  if (!m_bDoAudio) {
    m_bDoAudio = true;
    return;
  }
  // The pitch name follows the level in bands: 0 to 2, 3 to 4, 5 to 6, and 7 up. Value 5, for
  // instance, plays the MEDH sound.
  const char* pName = Value <= 2   ? "UI_GENERIC_PLACEBET_LOW#"
                      : Value <= 4 ? "UI_GENERIC_PLACEBET_MEDL#"
                      : Value <= 6 ? "UI_GENERIC_PLACEBET_MEDH#"
                                   : "UI_GENERIC_PLACEBET_HIGH#";
  PlayUISound(pName);
  if (!bNarration) return;
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  if (!pSM) return;
  // The sample started by an earlier step is stopped first, so quick steps do not talk over each
  // other.
  if (m_pNarrationSE) {
    m_pNarrationSE->Stop();
    m_pNarrationSE->Reset();
    m_pNarrationSE = nullptr;
  }
  char Name[48];
  // The buffer holds any int: 27 characters of prefix, at most 11 of number, the '#' and the
  // ending null make 40 of 48.
  std::snprintf(Name, sizeof(Name), "NARRATION_QUESTION_CORRECT_%d#", static_cast<int>(QFAlgebra_Rnd(16) + 1));
  m_pNarrationSE = pSM->PlaySound(Name, false, true);
  if (m_pNarrationSE) m_pNarrationSE->SetFlag(2);
}

// The highlighted group tells which question was answered, so callers must not clear ID_HIGHLIGHT
// beforehand.
void tScreenGameOptions::SelectYes(tMLBaseControl* pCtrl, tMLBaseControl* pParent, int32_t User) {
  tDS* pDS = DS();
  if (!pDS) return;
  switch (Get(ID_HIGHLIGHT)) {
    case GROUP_QUIT: {
      // Overrides the setting kept at opening, so that OptionScreenLeave allows the next and
      // previous buttons after a quit.
      m_bNextScreenEnable = true;
      Set(ID_HIGHLIGHT, GROUP_NONE);
      Set(ID_CENTERED, GROUP_NONE);
      QFASSERT(m_bEnablePause, "7;Quit chosen while pausing is disabled");
      QFASSERT(m_PauseMenuState != 0, "7;Quit chosen while the pause menu is closed");
      tMLSelectFunc* pExit = pDS->m_pOnExitGame;
      if (!pExit) {
        QFFAIL("6;Quit button should not be available unless OnExitGame function has been registered!");
        return;
      }
#if ORBIAN_RELEASE_BUILD
      tSoundManager::GetTutorialManager()->TerminateAllNarration(true);
#endif
      // The menu goes back first and the exit function runs after it, so a change of screen made
      // by that function is asked for after this one.
      tMLHistory::Prev(false, 1);
      pExit->Call(pCtrl, pParent, ACTION_MAINACTION, User);
      break;
    }
    case GROUP_RESTART: {
      Set(ID_HIGHLIGHT, GROUP_NONE);
      Set(ID_CENTERED, GROUP_NONE);
      tMLSelectFunc* pRestart = pDS->m_pOnRestartGame;
      if (!pRestart) {
        QFFAIL("6;Restart button should not be available unless OnRestartGame function has been registered!");
        return;
      }
      // Same order as for quit, but the next and previous setting kept at opening is left alone.
      tMLHistory::Prev(false, 1);
      pRestart->Call(pCtrl, pParent, ACTION_MAINACTION, User);
      break;
    }
    default:
      QFFAIL("6;Confirmation dialog should only appear when Quit or Restart buttons are selected");
      break;
  }
}

// --- Platform callbacks ---

int32_t tScreenGameOptions::ControllerDisconnectedCallback(void* pSystemData, void*) {
  QFDebug_Printf("ControllerDisconnectedCallback\n");
  // The pointer carries a number, not an address: its low four bits are the controllers, one bit
  // each.
  const uint32_t Users = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pSystemData)) & 0xF;
  if (Users != 0) {
    // Shifted by four, the controllers have their own bits in the state: losing controller 1 (mask
    // 2) adds 0x20 and leaves the player's bit as it is.
    SetPauseState(m_PauseMenuState | static_cast<int32_t>(Users << 4));
    // Set again because SetPauseState returns early when the state does not change, and
    // OptionScreenLeave may have cleared the variable meanwhile.
    Set(ID_DISCONNECT, 1);
    UpdateScreens();
  }
  return 1;
}

int32_t tScreenGameOptions::ControllerConnectedCallback(void* pSystemData, void*) {
  const uint32_t Users = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pSystemData)) & 0xF;
  // Takes away only the controllers that came back: with 1 and 2 missing (0x60), the return of 1
  // leaves 0x40 and the dialog stays.
  int32_t State = m_PauseMenuState & ~static_cast<int32_t>(Users << 4);
  // Only the return of the last missing controller counts, and only if it was noted as missing.
  // The player's bit then keeps the menu open, so play does not resume by itself.
  if (m_bEnablePause && m_bPauseOnReconnection && (State & PAUSE_DISCONNECT) == 0 && State != m_PauseMenuState)
    State |= PAUSE_PLAYER;
  SetPauseState(State);
  return 1;
}

int32_t tScreenGameOptions::SignInDialogDisplayedCallback(void* pSystemData, void*) {
  const int32_t bShown = static_cast<int32_t>(reinterpret_cast<intptr_t>(pSystemData));
  QFDebug_Printf("SignInDialogDisplayedCallback %d\n", static_cast<int>(bShown));
  // Only the one bit changes, so a dialog shown over the player's menu leaves that menu open when
  // it closes.
  SetPauseState(bShown ? (m_PauseMenuState | PAUSE_SYSTEM_MENU) : (m_PauseMenuState & ~PAUSE_SYSTEM_MENU));
  return 0;
}

int32_t tScreenGameOptions::PlatformMenuDisplayedCallback(void*, void*) {
  SetPauseState(m_PauseMenuState | PAUSE_SYSTEM_MENU);
  // The music is stopped here and let go again in PlatformMenuClosedCallback, so the two calls
  // must stay paired.
  tSoundManager::GetMusicManager()->StopAllMusic(true);
  return 0;
}

int32_t tScreenGameOptions::PlatformMenuClosedCallback(void*, void*) {
  SetPauseState(m_PauseMenuState & ~PAUSE_SYSTEM_MENU);
  tSoundManager::GetMusicManager()->StopAllMusic(false);
  return 0;
}

bool tScreenGameOptions::WiiHomeMenuOpenedCallback(void*) {
  // With no screen up there is nothing to pause; false is returned before the state or the sound
  // is touched.
  if (!tMLHistory::GetCurrentScreen()) return false;
  SetPauseState(m_PauseMenuState | PAUSE_HOME_MENU);
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetIsInHomeScreen(true);
#else
  tSoundManager::GetMusicManager()->StopAllMusic(true);
#endif
  return true;
}

void tScreenGameOptions::WiiHomeMenuClosedCallback(void*) {
#if ORBIAN_RELEASE_BUILD
  // During a reset the pause and the sound stay as they are, so the game does not start up again
  // on its way out.
  if (MSSys_IsResetting()) return;
#endif
  SetPauseState(m_PauseMenuState & ~PAUSE_HOME_MENU);
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetIsInHomeScreen(false);
#else
  tSoundManager::GetMusicManager()->StopAllMusic(false);
#endif
}
