// The Home-button menu driver: loads the menu's files at start-up, notices
// HOME at each frame end, asks the game, pauses sound and rumble, feeds the
// console layer's menu the controllers and draws it over the frame, and
// carries out the player's choice.  When the game refuses, a refusal icon
// fades in and out instead.
#include <cmath>
#include <cstring>

#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/TPL.h"
#include "Platform/VI.h"
#include "Platform/WPAD.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFSnd/QFSnd.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace MSHomeMenu {

// True from the HOME press until the menu closes or the refusal icon has faded out, so it covers
// both cases. While it is set, Activate returns at once and the game is not asked again.
std::atomic<bool> s_bHomeMenuActive{false};
// Has meaning only together with s_bHomeMenuActive: it sends Poll to the refusal icon instead of
// the menu library, which was never created for this press.
bool s_bHomeMenuActiveBan = false;
// Null means that the menu may always open; otherwise a false result refuses it.
tMSHomeMenuActivateFn s_fnHomeMenuStart = nullptr;
void* s_pHomeMenuStartData = nullptr;
tMSHomeMenuFinishedFn s_fnHomeMenuEnd = nullptr;
void* s_pHomeMenuEndData = nullptr;
// Opacity of the refusal icon, kept within 0 to 1. Reaching exactly 1 starts the hold, and exactly
// 0 ends the refusal.
float s_HomeMenuBanAlpha = 0.0f;
float s_HomeMenuBanPause = 0.0f;
int32_t s_HomeMenuBanHoldFrames = 0;
bool s_bHomeMenuBanFadeOut = false;
void* s_HomeMenuBanIcon = nullptr;
bool s_bHomeMenuBanIconBound = false;
// The blocks from here to s_pMem are claimed once by Initialise and lent to the menu library at
// each opening. Close leaves them alone, so a later opening needs no disc access.
void* s_pSoundData = nullptr;
void* s_pSoundBuffer = nullptr;
void* s_pLayoutBuf = nullptr;
uint32_t s_LayoutBufSize = 0;
void* s_pSpkSeBuf = nullptr;
void* s_pConfigBuf = nullptr;
uint32_t s_ConfigBufSize = 0;
void* s_pMsgBuf = nullptr;
uint32_t s_MsgBufSize = 0;
void* s_pMem = nullptr;
// The gamma in force before HOME was pressed. Both ways out, Close and the end of the refusal
// icon, put it back.
float s_OldGamma = 1.0f;
int32_t s_HomeMenuHeap = MSHOMEMENU_DEFAULT_HEAP;
uint32_t SystemTime = 0;
bool s_bSystemTimeRead = false;
HBMDataInfo s_HomeMenuInfo = {};
HBMControllerData s_HomeMenuControllerData = {};

}  // namespace MSHomeMenu

using namespace MSHomeMenu;

namespace {

constexpr int32_t NUM_USERS = 8;
// The claim word without its heap bits: Normal memory, 32-byte aligned.
constexpr int32_t CLAIM_BASE = XQMEM_NORMAL | XQMem_Align(32);
// Stops the build if the memory manager's flag values change, since the heap bits are ORed into
// this exact word.
static_assert(CLAIM_BASE == static_cast<int32_t>(0x80000500u));
// The 16:9 setting's horizontal adjustment of the library's drawing.
constexpr float ADJUST_WIDE_X = 1.3684211f;
// The pointer's position before a controller reports one: off the picture.
constexpr float POS_OFF = -10.0f;

// The menu projection's half-extent, as the last SetProjection set it.
float s_ViewHalfWidth = 304.0f;
// Both extents start at the 4:3 values, 304 by 228, which SetProjection also gives when there is
// no render mode to scale by.
float s_ViewHalfHeight = 228.0f;

// Indexed by the console's language number, so the order is fixed. Entry 8 uses the same file as
// entry 0.
const char* const kLayoutFiles[] = {
    MSHOMEMENU_FOLDER "homeBtn.arc",     MSHOMEMENU_FOLDER "homeBtn_ENG.arc", MSHOMEMENU_FOLDER "homeBtn_GER.arc",
    MSHOMEMENU_FOLDER "homeBtn_FRA.arc", MSHOMEMENU_FOLDER "homeBtn_SPA.arc", MSHOMEMENU_FOLDER "homeBtn_ITA.arc",
    MSHOMEMENU_FOLDER "homeBtn_NED.arc", MSHOMEMENU_FOLDER "homeBtn_CHN.arc", MSHOMEMENU_FOLDER "homeBtn.arc",
    MSHOMEMENU_FOLDER "homeBtn_KOR.arc"};

// A rate of zero or below falls back to 60, giving 16.67 ms, so that callers can divide by the
// result.
float FramePeriodMS() { return 1000.0f / (FPS > 0.0f ? FPS : 60.0f); }

// Does nothing while no sound manager exists, so the menu can open and close without one.
void PauseAllSound(bool bPause) {
  if (tQFSnd::Created()) tQFSnd::Get()->PauseAll(nullptr, bPause);
}

// Takes the pointer by reference and nulls it, so a second release of the same variable has no
// effect.
void Release(void*& rpBlock) {
  if (rpBlock) tXQMem::Release(rpBlock);
  rpBlock = nullptr;
}

}  // namespace

// The release build takes the heap from SetHeap; the development build uses the default heap.
int32_t MSScreenHomeMenu_ClaimFlags() {
#if ORBIAN_RELEASE_BUILD
  return CLAIM_BASE | s_HomeMenuHeap;
#else
  return CLAIM_BASE | MSHOMEMENU_DEFAULT_HEAP;
#endif
}

void* MSScreenHomeMenu_AllocMEM1(uint32_t Size) {
  return tXQMem::Claim(static_cast<int32_t>(Size), MSScreenHomeMenu_ClaimFlags(), __LINE__, "MSScreenHomeMenu.cpp");
}

// Returns a block the caller owns, or null when the file cannot be opened, is empty or too long,
// or memory runs out. In those cases the length stays at the 0 written first. pLength may be null.
void* MSScreenHomeMenu_ReadDvdFile(const char* pPath, uint32_t* pLength) {
  if (pLength) *pLength = 0;
  DVDFileInfo File;
  if (!DVDOpen(pPath, &File)) {
    QFASSERTF(false, "Failed to open file (%s)", pPath);
    return nullptr;
  }
  const uint32_t Length = File.length;
  // Rounding a longer length up to 32 bytes would overflow the claim's size.
  if (Length > MSHOMEMENU_MAX_FILE_LENGTH) {
    DVDClose(&File);
    return nullptr;
  }
  // Disc reads work in 32-byte units, so the block and the transfer are rounded up: a 100-byte
  // file gives (100 + 31) & ~31 = 128, leaving 28 bytes to clear. An empty file rounds to 0 and
  // claims nothing.
  const uint32_t Rounded = (Length + 31u) & ~31u;
  void* pBlock = Rounded ? MSScreenHomeMenu_AllocMEM1(Rounded) : nullptr;
  if (!pBlock) {
    DVDClose(&File);
    return nullptr;
  }
  // The disc layer transfers only the bytes that exist: the padding is ours.
  std::memset(static_cast<uint8_t*>(pBlock) + Length, 0, Rounded - Length);
  const BOOL ReadBytes = DVDReadAsyncPrio(&File, pBlock, static_cast<int32_t>(Rounded), 0, nullptr, DVD_PRIO_MEDIUM);
  QFASSERT(ReadBytes > 0, "ReadBytes > 0");
  // File lives on this stack frame and its command block is in use until the transfer ends, so the
  // wait must come before the close and the return.
  if (ReadBytes > 0) MSSys_DVDReadAsyncWait(&File.cb);
  // The caller gets the file's true length, not the rounded one.
  if (pLength) *pLength = Length;
  DVDClose(&File);
  return pBlock;
}

// A language outside the table, negative or past its end, gets the first entry, so the result is
// never null.
const char* MSScreenHomeMenu_LayoutFile(int32_t Language) {
  return Language >= 0 && Language < static_cast<int32_t>(sizeof kLayoutFiles / sizeof kLayoutFiles[0])
             ? kLayoutFiles[Language]
             : kLayoutFiles[0];
}

// Runs before the first opening, and once only, because it overwrites the block pointers without
// releasing what they held. A heap chosen with SetHeap has to be set before this, as the claims
// are made here.
void MSScreenHomeMenu_Initialise() {
  const char* pLayout = MSScreenHomeMenu_LayoutFile(SCGetLanguage());
  uint32_t IconSize = 0;
  s_HomeMenuBanIcon = MSScreenHomeMenu_ReadDvdFile(MSHOMEMENU_FOLDER "homeBtnIcon.tpl", &IconSize);
  // Only a file that was read is bound; a bad one is refused by the bind and
  // leaves the icon undrawn.
  s_bHomeMenuBanIconBound = s_HomeMenuBanIcon && TPLBind(s_HomeMenuBanIcon, IconSize);
  s_pSoundData = MSScreenHomeMenu_ReadDvdFile(MSHOMEMENU_FOLDER "HomeButtonSe.arc", nullptr);
  s_pSoundBuffer = MSScreenHomeMenu_AllocMEM1(MSHOMEMENU_SOUND_BUFFER_SIZE);
  s_pLayoutBuf = MSScreenHomeMenu_ReadDvdFile(pLayout, &s_LayoutBufSize);
  s_pSpkSeBuf = MSScreenHomeMenu_ReadDvdFile(MSHOMEMENU_FOLDER "SpeakerSe.arc", nullptr);
  s_pConfigBuf = MSScreenHomeMenu_ReadDvdFile(MSHOMEMENU_FOLDER "config.txt", &s_ConfigBufSize);
  s_pMsgBuf = MSScreenHomeMenu_ReadDvdFile(MSHOMEMENU_FOLDER "home_nosave.csv", &s_MsgBufSize);
  s_pMem = MSScreenHomeMenu_AllocMEM1(MSHOMEMENU_MEM_SIZE);
  HostHBMSetDrawSink(MSScreenHomeMenu_DrawSink());
}

// Also true while only the refusal icon is showing.
bool MSScreenHomeMenu_IsActive() { return s_bHomeMenuActive.load(); }

// Turns elapsed time into menu updates, rounded to the nearest frame and held to 1 to 4, so the
// menu keeps its speed when frames are slow. At 60 frames a second, 33 ms gives floor((33 + 8.33)
// / 16.67) = 2, and 100 ms gives 6, cut to 4.
int32_t MSScreenHomeMenu_UpdateCount(uint32_t ElapsedMS) {
  const float Period = FramePeriodMS();
  const float Updates = std::floor((static_cast<float>(ElapsedMS) + Period * 0.5f) / Period);
  // Written as a negated test so that a NaN also ends as one update, before the conversion to an
  // integer.
  if (!(Updates >= 1.0f)) return 1;
  return Updates > 4.0f ? 4 : static_cast<int32_t>(Updates);
}

// Any result not listed, such as -1, makes InitialiseController drop the channel's pad pointer.
bool MSScreenHomeMenu_ProbeGivesController(int32_t Result) {
  return Result == 0 || Result == -2 || Result == -3 || Result == -4 || Result == -7;
}

void MSScreenHomeMenu_Poll() {
  const uint32_t Now = QFSys_GetTime();
  // The first call has no earlier time to compare with, so it starts from now: Elapsed is 0 and
  // UpdateCount answers 1.
  if (!s_bSystemTimeRead) {
    SystemTime = Now;
    s_bSystemTimeRead = true;
  }
  // Unsigned: the difference is right across the clock's wrap.
  const uint32_t Elapsed = Now - SystemTime;
  // Stored on every call, even with the menu shut, so that the first frame after opening measures
  // one frame and not the whole time since the last menu.
  SystemTime = Now;

  // Comes before the test below, so a press is answered in the same frame, with the menu or with
  // the icon.
  MSScreenHomeMenu_Activate();
  if (!s_bHomeMenuActive) return;
  // Projection and drawing state are set again on each active frame, because the game's own
  // drawing comes in between.
  MSScreenHomeMenu_SetProjection();
  MSScreenHomeMenu_InitialiseGX();
  if (s_bHomeMenuActiveBan) {
    MSScreenHomeMenu_RenderBanIcon(Elapsed);
    return;
  }
  const int32_t Updates = MSScreenHomeMenu_UpdateCount(Elapsed);
#if !ORBIAN_RELEASE_BUILD
  QFDebug_Printf("HOME Menu Updates: %d\n", Updates);
#endif
  for (int32_t i = 0; i < Updates; ++i) {
    // Only the repeated updates poll again; the first one uses the input as it stands.
    if (i > 0) tMSInput::Get()->Poll();
    HBMUpdateSound();
    MSScreenHomeMenu_InitialiseController();
    // A result of zero or more means that the player has chosen. Close deletes the library's menu,
    // so the return must skip both the remaining updates and HBMDraw.
    if (HBMCalc(&s_HomeMenuControllerData) >= 0) {
      MSScreenHomeMenu_Close();
      return;
    }
  }
  HBMDraw();
}

// Refreshes the library's view of each channel before every HBMCalc. A channel without a
// controller gets a null pad pointer.
void MSScreenHomeMenu_InitialiseController() {
  tMSInput* pInput = tMSInput::Get();
  for (int32_t Chan = 0; Chan < HBM_NUM_CHANNELS; ++Chan) {
    HBMKPadData& rPad = s_HomeMenuControllerData.wiiCon[Chan];
    // Kept only for the development build's message, which reports a channel that gained or lost
    // its pad.
    const KPADStatus* pWas = rPad.kpad;
    const int32_t Result = WPADProbe(Chan, &rPad.use_devtype);
    if (MSScreenHomeMenu_ProbeGivesController(Result)) {
      rPad.kpad = pInput->GetKPadStatus(Chan);
      // When the pointer reading is not valid the last position stays, so the cursor rests where
      // it was instead of jumping.
      if (rPad.kpad && rPad.kpad->dpd_valid_fg > 0) rPad.pos = rPad.kpad->pos;
    } else {
      rPad.kpad = nullptr;
    }
#if !ORBIAN_RELEASE_BUILD
    if ((pWas == nullptr) != (rPad.kpad == nullptr)) QFDebug_Printf("Reassigned: %d\n", Chan);
#else
    (void)pWas;
#endif
  }
}

// Looks for a HOME press from any of the eight users and, if the game agrees, opens the menu. On a
// refusal the sound, the rumble and the library are left untouched, so Close and the finished
// callback play no part.
void MSScreenHomeMenu_Activate() {
  if (s_bHomeMenuActive) return;
#if ORBIAN_RELEASE_BUILD
  // Once a reset is under way the menu must not open over it.
  if (MSSys_IsResetting()) return;
#endif
  // Before the input manager exists there is no one to press HOME.
  if (!QFInput_IsCreated()) return;
  tQFInput* pInput = tQFInput::Get();
  bool bPressed = false;
  for (int32_t User = 0; User < NUM_USERS; ++User) {
    const tQFInput::tReadData* pRead = pInput->GetUser(User)->ReadInput();
#if ORBIAN_RELEASE_BUILD
    if (pRead && (pRead->m_Pressed & tQFInput::ACTION_BUTTON5)) {
      bPressed = true;
      break;
    }
#else
    // The development build reads the users but never opens the menu.
    (void)pRead;
#endif
  }
  if (!bPressed) return;
  // Set before the game's callback runs, so IsActive already answers true inside it.
  s_bHomeMenuActive = true;
  // Must be read before the next line replaces it with the neutral 1.0.
  s_OldGamma = QFScreen_GetGamma();
  QFScreen_SetGamma(1.0f, false);
  if (s_fnHomeMenuStart && !s_fnHomeMenuStart(s_pHomeMenuStartData)) {
    s_bHomeMenuActiveBan = true;
    return;
  }
  // Stops every user's rumble, since a motor left running would go on for as long as the menu is
  // open.
  for (int32_t User = 0; User < NUM_USERS; ++User) pInput->GetUser(User)->Vibrate(0.0f, 0);
  tMSInput::Get()->Poll();
  PauseAllSound(true);
#if !ORBIAN_RELEASE_BUILD
  QFDebug_Printf("Opening HOME Menu\n");
#endif
  // The info block has to be complete before HBMCreate receives it; the adjustment and the sound
  // follow once the library is initialised.
  MSScreenHomeMenu_InitialiseHomeButtonInfo();
  HBMCreate(&s_HomeMenuInfo);
  HBMInit();
  MSScreenHomeMenu_SetAdjustValue();
  MSScreenHomeMenu_InitialiseSound();
}

// Run at each opening, so that the language, aspect ratio and frame rate are those in force now,
// and no cursor starts at its place from the last menu.
void MSScreenHomeMenu_InitialiseHomeButtonInfo() {
  for (HBMKPadData& rPad : s_HomeMenuControllerData.wiiCon) {
    rPad.pos.x = POS_OFF;
    rPad.pos.y = POS_OFF;
    rPad.use_devtype = 0;
  }
  HBMDataInfo& r = s_HomeMenuInfo;
  r.layoutBuf = s_pLayoutBuf;
  r.spkSeBuf = s_pSpkSeBuf;
  r.msgBuf = s_pMsgBuf;
  r.configBuf = s_pConfigBuf;
  r.mem = s_pMem;
  r.sound_callback = MSScreenHomeMenu_SoundCallback;
  r.backFlag = 1;
  // Only the low 8 bits of the language are passed on.
  r.region = SCGetLanguage() & 0xFF;
  r.cursor = 0;
  r.messageFlag = 0;
  r.configBufSize = s_ConfigBufSize;
  r.memSize = MSHOMEMENU_MEM_SIZE;
  // Animation step per update, in sixtieths of a second: 1.0 at 60 frames a second, 1.2 at 50, 2.0
  // at 30.
  r.frameDelta = 60.0f / (FPS > 0.0f ? FPS : 60.0f);
  // The wide factor equals 416 / 304, the ratio of the two half-widths that SetProjection uses.
  r.adjust.x = MSScreen_IsWideScreen() ? ADJUST_WIDE_X : 1.0f;
  r.adjust.y = 1.0f;
  r.pAllocator = nullptr;
  r.layoutBufSize = s_LayoutBufSize;
  r.msgBufSize = s_MsgBufSize;
}

void MSScreenHomeMenu_SetAdjustValue() { HBMSetAdjustFlag(true); }

void MSScreenHomeMenu_InitialiseSound() {
  HBMCreateSound(s_pSoundData, s_pSoundBuffer, MSHOMEMENU_SOUND_BUFFER_SIZE);
}

// Every event is answered with 0; the development build also logs it.
int32_t MSScreenHomeMenu_SoundCallback(int32_t Event, int32_t Num) {
#if !ORBIAN_RELEASE_BUILD
  QFDebug_Printf("SoundCallback: %d, %d\n", Event, Num);
#else
  (void)Event;
  (void)Num;
#endif
  return 0;
}

// Carries out the player's choice and then takes the menu down. The release build goes through the
// system module's requests, while the development build calls the console's functions directly.
void MSScreenHomeMenu_Close() {
  // Read first, because HBMDelete below takes down the menu that holds the answer.
  const int32_t Button = HBMGetSelectBtnNum();
#if ORBIAN_RELEASE_BUILD
  switch (Button) {
    case HBM_SELECT_HOMEBTN:
      PauseAllSound(false);
      break;
    case HBM_SELECT_BTN1:
      MSSys_ForceReturnToMenu();
      break;
    case HBM_SELECT_BTN2:
      MSSys_ForceReset();
      break;
    default:
      break;
  }
  // With the console buttons disabled a request is not taken and the game
  // goes on: it must not go on with its sound paused for good.
  if ((Button == HBM_SELECT_BTN1 || Button == HBM_SELECT_BTN2) && !MSSys_IsResetting()) PauseAllSound(false);
#else
  QFDebug_Printf("Select Button: %d\n", Button);
  PauseAllSound(false);
  if (Button == HBM_SELECT_BTN1) {
    QFScreen_SetGamma(1.0f, true);
    QFDebug_Printf("OSReturnToMenu()\n");
    OSReturnToMenu();
  } else if (Button == HBM_SELECT_BTN2) {
    QFScreen_SetGamma(1.0f, true);
    QFDebug_Printf("OSRestart()\n");
    OSRestart(0);
  }
#endif
  HBMDelete();
  HBMDeleteSound();
  // Cleared before the finished callback, so the game sees the menu as closed there. The gamma
  // comes back after the callback, which therefore still runs at neutral gamma.
  s_bHomeMenuActive = false;
  if (s_fnHomeMenuEnd) s_fnHomeMenuEnd(s_pHomeMenuEndData);
  QFScreen_SetGamma(s_OldGamma, false);
}

// Scales the menu's base extent by the render mode's size against a reference size for the TV
// format and aspect. For 4:3 outside PAL with viWidth 640 and efbHeight 480, the half-width is 304
// * 640 / 670 = 290.4 and the half-height 228 * 480 / 460 = 237.9.
void MSScreenHomeMenu_SetProjection() {
  // Comes first, so that the menu's own projection, loaded below, replaces the one set here.
  MSScreen_Set2D(true, true);
  const bool bWide = MSScreen_IsWideScreen();
  const bool bPal = VIGetTvFormat() == VI_PAL;
  const float RefWidth = bWide ? (bPal ? 682.0f : 686.0f) : (bPal ? 666.0f : 670.0f);
  const float RefHeight = bPal ? 456.0f : 460.0f;
  const float HalfWidth = bWide ? 416.0f : 304.0f;
  float Sx = 1.0f, Sy = 1.0f;
  // Without a render mode both scales stay 1 and the base extent is used.
  if (const GXRenderModeObj* pMode = g_WIIScreen.pRenderMode) {
    Sx = static_cast<float>(pMode->viWidth) / RefWidth;
    Sy = static_cast<float>(pMode->efbHeight) / RefHeight;
  }
  s_ViewHalfWidth = HalfWidth * Sx;
  s_ViewHalfHeight = 228.0f * Sy;
  Mtx44 Projection;
  // Top is positive and bottom negative, so y grows upwards with the origin at the centre. The
  // icon's coordinates rely on this.
  C_MTXOrtho(Projection, s_ViewHalfHeight, -s_ViewHalfHeight, -s_ViewHalfWidth, s_ViewHalfWidth, 0.0f, 500.0f);
  GXSetProjection(Projection, GX_ORTHOGRAPHIC);
  // The hardware now holds a projection the screen module did not load, so its record is marked
  // out of date.
  MSScreen_SetDirty();
}

void MSScreenHomeMenu_GetViewExtent(float* pHalfWidth, float* pHalfHeight) {
  *pHalfWidth = s_ViewHalfWidth;
  *pHalfHeight = s_ViewHalfHeight;
}

// Sets a known starting state for untextured, vertex-coloured drawing without blending.
// RenderBanIcon then replaces the parts it needs.
void MSScreenHomeMenu_InitialiseGX() {
  GXClearVtxDesc();
  GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGB, GX_RGB8, 0);
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetNumChans(1);
  GXSetNumTexGens(0);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXSetNumIndStages(0);
  // Takes all 16 stages off indirect texturing, so nothing the game set up there leaks into the
  // menu.
  for (int32_t Stage = 0; Stage < 16; ++Stage) GXSetTevDirect(static_cast<GXTevStageID>(Stage));
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  GXSetCurrentMtx(GX_PNMTX0);
  GXSetColorUpdate(GX_TRUE);
  GXSetAlphaUpdate(GX_TRUE);
  GXSetZCompLoc(GX_FALSE);
  GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
  // These two keep their own record of the hardware state, which the direct calls above bypassed.
  // Without the marks the game's next drawing could skip settings it needs.
  tTEV::SetDirty();
  tWIILightManager::SetDirty();
}

// One frame of the refusal: fade in, hold, fade out, then end. If a frame lasts a quarter of the
// fade time, Step is 0.25 and full opacity comes on the fourth call.
void MSScreenHomeMenu_RenderBanIcon(uint32_t ElapsedMS) {
  const float Step = static_cast<float>(ElapsedMS) / MSHOMEMENU_BAN_FADE_MS;
  if (!s_bHomeMenuBanFadeOut && s_HomeMenuBanAlpha < 1.0f) {
    s_HomeMenuBanAlpha = std::fmin(s_HomeMenuBanAlpha + Step, 1.0f);
  } else if (s_bHomeMenuBanFadeOut) {
    s_HomeMenuBanAlpha = std::fmax(s_HomeMenuBanAlpha - Step, 0.0f);
  }
  // The exact comparisons with 0 and 1 work because fmax and fmin clamp to those very values.
  if (s_HomeMenuBanAlpha == 0.0f) {
    s_bHomeMenuActive = false;
    s_bHomeMenuActiveBan = false;
    s_bHomeMenuBanFadeOut = false;
    s_HomeMenuBanPause = 0.0f;
    s_HomeMenuBanHoldFrames = 0;
    // The refused opening set the gamma to neutral: the player's own comes back.
    QFScreen_SetGamma(s_OldGamma, false);
    return;
  }
  const uint8_t AlphaByte = static_cast<uint8_t>(255.0f * s_HomeMenuBanAlpha);
  if (s_HomeMenuBanAlpha == 1.0f && !s_bHomeMenuBanFadeOut) {
    // The hold counts whole frame periods, so that it lasts exactly as many
    // frames as a second has, whatever the rounding of one period.
    const float Period = FramePeriodMS();
    // The frame that reaches full opacity already counts as the first of the hold.
    ++s_HomeMenuBanHoldFrames;
    s_HomeMenuBanPause = static_cast<float>(s_HomeMenuBanHoldFrames) * Period;
    // Rounded to the nearest frame, because a quotient just under a whole number would otherwise
    // lose a frame.
    if (s_HomeMenuBanHoldFrames >= static_cast<int32_t>(std::lround(MSHOMEMENU_BAN_HOLD_MS / Period)))
      s_bHomeMenuBanFadeOut = true;
  }
  // Tested only after the timing above, so a missing icon still runs its course and ends the
  // active state.
  if (!s_bHomeMenuBanIconBound) return;
  GXTexObj Texture;
  if (!TPLGetGXTexObjFromPalette(s_HomeMenuBanIcon, &Texture, 0)) return;

  GXClearVtxDesc();
  GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XY, GX_S16, 0);
  GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  // Multiplies the texture's alpha by the register's, so the fade also scales the icon's soft
  // edges. The colour comes from the texture unchanged.
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_A0, GX_CA_ZERO);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  const GXColor Register0 = {255, 255, 255, AlphaByte};
  GXSetTevColor(GX_TEVREG0, Register0);
  GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  // No depth test or write: the icon lies over the finished frame whatever its depth values are.
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  GXSetCurrentMtx(GX_PNMTX0);
  GXLoadTexObj(&Texture, GX_TEXMAP0);

  // A 56 by 56 square in the upper left, from y 132 to 188. It spans x -302 to -246 on a wide
  // picture and -280 to -224 otherwise.
  const int16_t Left = MSScreen_IsWideScreen() ? -302 : -280;
  const int16_t Right = static_cast<int16_t>(Left + 56);
  // With y pointing up, the upper edge at 188 takes texture row 0 and the lower edge at 132 takes
  // row 1, which keeps the image upright.
  GXBegin(GX_QUADS, GX_VTXFMT5, 4);
  GXPosition2s16(Left, 132);
  GXTexCoord2s16(0, 1);
  GXPosition2s16(Left, 188);
  GXTexCoord2s16(0, 0);
  GXPosition2s16(Right, 188);
  GXTexCoord2s16(1, 0);
  GXPosition2s16(Right, 132);
  GXTexCoord2s16(1, 1);
  GXEnd();
  // Marked again, because the state was changed after InitialiseGX made its marks.
  tTEV::SetDirty();
  tWIILightManager::SetDirty();
}

// pData is handed back unchanged at each call, so it must stay valid while the callback is set. A
// null function lets the menu open without asking.
void MSScreenHomeMenu_SetActivateCallback(tMSHomeMenuActivateFn pFn, void* pData) {
  s_fnHomeMenuStart = pFn;
  s_pHomeMenuStartData = pData;
}

void MSScreenHomeMenu_SetFinishedCallback(tMSHomeMenuFinishedFn pFn, void* pData) {
  s_fnHomeMenuEnd = pFn;
  s_pHomeMenuEndData = pData;
}

// Asks the game's start callback without opening anything, so whatever that callback does happens
// here too.
bool MSScreenHomeMenu_MayActivate() { return s_fnHomeMenuStart ? s_fnHomeMenuStart(s_pHomeMenuStartData) : true; }

#if ORBIAN_RELEASE_BUILD
// Affects later claims only; blocks already loaded stay in their heap.
void MSScreenHomeMenu_SetHeap(int32_t HeapBits) { s_HomeMenuHeap = HeapBits; }
int32_t MSScreenHomeMenu_GetHeap() { return s_HomeMenuHeap; }
#endif

// Returns the driver to its state before Initialise, the only place where the menu's blocks are
// released.
void MSScreenHomeMenu_ResetForTests() {
  // Unbinding needs the icon's block, so it comes before the loop releases it.
  if (s_bHomeMenuBanIconBound) TPLUnbind(s_HomeMenuBanIcon);
  s_bHomeMenuBanIconBound = false;
  for (void** pp : {&s_HomeMenuBanIcon, &s_pSoundData, &s_pSoundBuffer, &s_pLayoutBuf, &s_pSpkSeBuf, &s_pConfigBuf,
                    &s_pMsgBuf, &s_pMem})
    Release(*pp);
  s_LayoutBufSize = s_ConfigBufSize = s_MsgBufSize = 0;
  s_bHomeMenuActive = false;
  s_bHomeMenuActiveBan = false;
  s_fnHomeMenuStart = nullptr;
  s_pHomeMenuStartData = nullptr;
  s_fnHomeMenuEnd = nullptr;
  s_pHomeMenuEndData = nullptr;
  s_HomeMenuBanAlpha = 0.0f;
  s_HomeMenuBanPause = 0.0f;
  s_HomeMenuBanHoldFrames = 0;
  s_bHomeMenuBanFadeOut = false;
  s_OldGamma = 1.0f;
  s_HomeMenuHeap = MSHOMEMENU_DEFAULT_HEAP;
  SystemTime = 0;
  s_bSystemTimeRead = false;
  s_HomeMenuInfo = HBMDataInfo{};
  s_HomeMenuControllerData = HBMControllerData{};
  s_ViewHalfWidth = 304.0f;
  s_ViewHalfHeight = 228.0f;
  HostHBMReset();
}
