// The Home-button menu driver's module state and its inner steps, for the
// driver's own files and its tests (the only way to reach the development
// build's closing step, since that build never opens the menu).
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/HomeMenu.h"
#include "QFScreen/MSScreenHomeMenu.h"

// The folder of the menu's files on the disc.
#define MSHOMEMENU_FOLDER "Vantrel/HomeButton/"
// The library's work buffers.
constexpr uint32_t MSHOMEMENU_SOUND_BUFFER_SIZE = 100096;
constexpr uint32_t MSHOMEMENU_MEM_SIZE = 0x80000;
// Heap bits until the game sets others: heap 1.
constexpr int32_t MSHOMEMENU_DEFAULT_HEAP = 0x20;
// A longer file counts as unreadable, so that rounding it up to 32 bytes
// cannot overflow.
constexpr uint32_t MSHOMEMENU_MAX_FILE_LENGTH = 0x7FFFFFE0;
// The refusal icon: fade time, hold time (ms).
constexpr float MSHOMEMENU_BAN_FADE_MS = 250.0f;
constexpr float MSHOMEMENU_BAN_HOLD_MS = 1000.0f;

namespace MSHomeMenu {

extern std::atomic<bool> s_bHomeMenuActive;
extern bool s_bHomeMenuActiveBan;
extern tMSHomeMenuActivateFn s_fnHomeMenuStart;
extern void* s_pHomeMenuStartData;
extern tMSHomeMenuFinishedFn s_fnHomeMenuEnd;
extern void* s_pHomeMenuEndData;
extern float s_HomeMenuBanAlpha;
extern float s_HomeMenuBanPause;
extern int32_t s_HomeMenuBanHoldFrames;  // frames the icon has been fully opaque
extern bool s_bHomeMenuBanFadeOut;
extern void* s_HomeMenuBanIcon;
extern bool s_bHomeMenuBanIconBound;
extern void* s_pSoundData;
extern void* s_pSoundBuffer;
extern void* s_pLayoutBuf;
extern uint32_t s_LayoutBufSize;
extern void* s_pSpkSeBuf;
extern void* s_pConfigBuf;
extern uint32_t s_ConfigBufSize;
extern void* s_pMsgBuf;
extern uint32_t s_MsgBufSize;
extern void* s_pMem;
extern float s_OldGamma;
extern int32_t s_HomeMenuHeap;
extern uint32_t SystemTime;
extern bool s_bSystemTimeRead;
extern HBMDataInfo s_HomeMenuInfo;
extern HBMControllerData s_HomeMenuControllerData;

}  // namespace MSHomeMenu

// The claim flag word of every claim of the driver.
int32_t MSScreenHomeMenu_ClaimFlags();
void* MSScreenHomeMenu_AllocMEM1(uint32_t Size);
// The file whole in a block rounded up to 32 bytes (the rest zeroed), its
// length in *pLength; null (and 0) when it cannot be read.
void* MSScreenHomeMenu_ReadDvdFile(const char* pPath, uint32_t* pLength);
// The layout file for a language code.
const char* MSScreenHomeMenu_LayoutFile(int32_t Language);
void MSScreenHomeMenu_Activate();
// Closes the menu on the library's choice.
void MSScreenHomeMenu_Close();
void MSScreenHomeMenu_SetProjection();
void MSScreenHomeMenu_InitialiseGX();
void MSScreenHomeMenu_RenderBanIcon(uint32_t ElapsedMS);
void MSScreenHomeMenu_InitialiseHomeButtonInfo();
void MSScreenHomeMenu_InitialiseSound();
void MSScreenHomeMenu_InitialiseController();
void MSScreenHomeMenu_SetAdjustValue();
int32_t MSScreenHomeMenu_SoundCallback(int32_t Event, int32_t Num);
// Library updates for a poll's elapsed time: frame periods, rounded, 1-4.
int32_t MSScreenHomeMenu_UpdateCount(uint32_t ElapsedMS);
// Whether a probe result counts as a usable controller.
bool MSScreenHomeMenu_ProbeGivesController(int32_t Result);
// The menu projection's half-extent in its own units (what the pointer
// spans), as the last MSScreenHomeMenu_SetProjection set it.
void MSScreenHomeMenu_GetViewExtent(float* pHalfWidth, float* pHalfHeight);
// The draw sink over the engine's 2D drawing and fonts.
const HostHBMDrawSink* MSScreenHomeMenu_DrawSink();

// Tests: releases the files and puts every field back to its start.
void MSScreenHomeMenu_ResetForTests();
