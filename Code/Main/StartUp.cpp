// The intro screens: the list, the loads of their pictures, the polls that
// show them, the fades and the intro movies.
#include "Main/StartUp.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "LoadingManager/LoadingManager.h"
#include "Platform/HostText.h"
#include "Main/Main.h"
#include "Main/OrbianGame.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

tQFFMV::tStream* tStartUp::m_sStream = nullptr;

namespace {

constexpr const char* STRAP_PREFIX = "strap_reminder";
// The intro's movie bitmap, and the proportions a movie is boxed in.
constexpr const char* MOVIE_BITMAP = "mov1";
constexpr int32_t MOVIE_FORMAT_RGBA8 = 2;
constexpr int32_t MOVIE_BOX_WIDTH = 16, MOVIE_BOX_HEIGHT = 9;
// The colour the screen is cleared to while there is no picture.
constexpr uint32_t NO_PICTURE_COLOUR = 0;

void RealWait(uint32_t Milliseconds) { QFSys_Sleep(Milliseconds); }
tStartUp::tWaitFn s_pWaitFn = RealWait;

// --- Bounded conversions with the rules of "%d" and "%x" ---
// Each reads from p up to End (never past it), skipping leading spaces,
// taking an optional sign and, for hexadecimal, an optional "0x"; values
// beyond 32 bits saturate.  False (p unmoved) when no digit follows.

bool ReadNumber(const char*& p, const char* pEnd, bool bHex, bool& rNegative, uint64_t& rMagnitude) {
  const char* q = p;
  while (q < pEnd && *q == ' ') ++q;
  rNegative = false;
  if (q < pEnd && (*q == '+' || *q == '-')) rNegative = *q++ == '-';
  const int32_t Base = bHex ? 16 : 10;
  if (bHex && pEnd - q >= 3 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && HostHexDigit(q[2]) >= 0) q += 2;
  constexpr uint64_t CAP = 0x100000000ull;  // anything above 32 bits is as large
  uint64_t Value = 0;
  const char* pDigits = q;
  for (int32_t Digit; q < pEnd && (Digit = HostHexDigit(*q)) >= 0 && Digit < Base; ++q) {
    Value = Value * static_cast<uint64_t>(Base) + static_cast<uint64_t>(Digit);
    if (Value > CAP) Value = CAP;
  }
  if (q == pDigits) return false;
  rMagnitude = Value;
  p = q;
  return true;
}

bool ReadDecimal(const char*& p, const char* pEnd, int32_t& rValue) {
  bool bNegative;
  uint64_t Magnitude;
  if (!ReadNumber(p, pEnd, false, bNegative, Magnitude)) return false;
  if (bNegative)
    rValue = Magnitude > 0x80000000ull ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(Magnitude));
  else
    rValue = Magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(Magnitude);
  return true;
}

bool ReadHex(const char*& p, const char* pEnd, uint32_t& rValue) {
  bool bNegative;
  uint64_t Magnitude;
  if (!ReadNumber(p, pEnd, true, bNegative, Magnitude)) return false;
  // As the C library's unsigned conversion: a negative value wraps, a value
  // beyond 32 bits saturates.
  const uint32_t Value = Magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(Magnitude);
  rValue = bNegative && Magnitude <= 0xFFFFFFFFull ? 0u - Value : Value;
  return true;
}

// A literal comma, as the format's ',' matches it: nothing skipped before.
bool ReadComma(const char*& p, const char* pEnd) {
  if (p >= pEnd || *p != ',') return false;
  ++p;
  return true;
}

// The next line of [p, pEnd): leading bytes up to 32 skipped, the line ends
// at any byte below 32.  False when only such bytes remain.
bool NextLine(const char*& p, const char* pEnd, const char*& rStart, const char*& rEnd) {
  while (p < pEnd && static_cast<unsigned char>(*p) <= 32) ++p;
  if (p >= pEnd) return false;
  rStart = p;
  while (p < pEnd && static_cast<unsigned char>(*p) >= 32) ++p;
  rEnd = p;
  return true;
}

// "strap_reminder..." (any case) becomes everything up to its first
// underscore, the strap suffix and ".ast", within the name's field.
void LocaliseStrapName(char* pName, int32_t Size) {
  if (strncasecmp(pName, STRAP_PREFIX, std::strlen(STRAP_PREFIX)) != 0) return;
  char* pUnderscore = std::strchr(pName, '_');
  const char* pSuffix = tMain::GetLangLocalAbbrv();
  const int32_t Kept = static_cast<int32_t>(pUnderscore - pName) + 1;
  std::snprintf(pUnderscore + 1, static_cast<size_t>(Size - Kept), "%s.ast", pSuffix ? pSuffix : "");
}

void CheckMainThread(const char* pWhat) {
  QFASSERTF(tQFThread::IsGraphicsThread(), "%s draws and must run on the main thread", pWhat);
}

}  // namespace

// --- The list ---

tStartUp::tStartUp(const char* pListFileName)
    : m_CurScreen(-1),
      m_NumScreens(0),
      m_SkipScreen(false),
      m_ButtonPressed(false),
      m_FullyVisibleTime(0),
      m_pInitialScreen(nullptr),
      m_pScreens(nullptr),
      m_PercentLoadedSet(0),
      m_pRenderDebugFn(nullptr),
      m_pRenderDebugData(nullptr) {
  void* pText = nullptr;
  // Read whole and terminated; a missing or empty file is an empty list.
  const int32_t Size = QFFile_ReadAll(pListFileName, XQMEM_NORMAL, &pText, 1);
  if (pText) {
    if (Size > 0) ParseList(static_cast<const char*>(pText), Size);
    tXQMem::Release(pText);
  }
}

tStartUp::~tStartUp() {
  if (m_pScreens) {
    for (int32_t i = 0; i < m_NumScreens; ++i)
      if (m_pScreens[i].m_pLMFile) m_pScreens[i].m_pLMFile->DecRef();
    tXQMem::Release(m_pScreens);
  }
}

void tStartUp::ParseList(const char* pText, int32_t Size) {
  const char* p = pText;
  const char* const pEnd = pText + Size;
  const char *pLine, *pLineEnd;
  if (!NextLine(p, pEnd, pLine, pLineEnd)) return;
  int32_t Announced = 0;
  const char* q = pLine;
  if (!ReadDecimal(q, pLineEnd, Announced) || Announced < 0) {
    QFASSERTL(false, ASSERT_FATAL, "File format of intro screen list is incorrect, failed to load number of screens.");
    return;
  }
  // Every entry needs a line of its own, so no more are claimed than lines
  // follow (a huge count in a short file claims little).
  // The claim's size must fit its 32-bit count too.
  constexpr int32_t MAX_SCREENS = INT32_MAX / static_cast<int32_t>(sizeof(tScreen));
  int32_t Lines = 0;
  for (const char *r = p, *a, *b; Lines < Announced && Lines < MAX_SCREENS && NextLine(r, pEnd, a, b);) ++Lines;
  if (Lines > 0) {
    m_pScreens = static_cast<tScreen*>(tXQMem::Claim(Lines * static_cast<int32_t>(sizeof(tScreen)),
                                                      XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__));
    if (!m_pScreens) return;
  }

  int32_t Read = 0;
  while (NextLine(p, pEnd, pLine, pLineEnd)) {
    if (Read >= Lines) {
      QFASSERTL(false, ASSERT_FATAL, "More screens in screen list than specified on first line");
      break;
    }
    tScreen& rScreen = m_pScreens[Read];
    std::memset(&rScreen, 0, sizeof(rScreen));
    const char* pComma = static_cast<const char*>(std::memchr(pLine, ',', static_cast<size_t>(pLineEnd - pLine)));
    const char* pNameEnd = pComma ? pComma : pLineEnd;
    int32_t NameLength = static_cast<int32_t>(pNameEnd - pLine);
    if (NameLength >= NAME_SIZE) {
      QFASSERTL(false, ASSERT_FATAL, "Path of file too long.");
      NameLength = NAME_SIZE - 1;
    }
    std::memcpy(rScreen.m_pName, pLine, static_cast<size_t>(NameLength));
    rScreen.m_pName[NameLength] = 0;
    rScreen.m_Start = DEFAULT_COLOUR;
    rScreen.m_End = DEFAULT_COLOUR;
    rScreen.m_Repeat = 0;

    // "%d,%d,%x,%x,%d" after the name's comma: time, buttons, start, end,
    // repeat.  Reading stops at the first field that does not convert.
    int32_t Fields = 0;
    if (pComma) {
      q = pComma + 1;
      int32_t Value;
      if (ReadDecimal(q, pLineEnd, Value)) {
        rScreen.m_Length = static_cast<uint32_t>(Value);
        ++Fields;
        if (ReadComma(q, pLineEnd) && ReadDecimal(q, pLineEnd, Value)) {
          rScreen.m_Buttons = static_cast<uint32_t>(Value);
          ++Fields;
          if (ReadComma(q, pLineEnd) && ReadHex(q, pLineEnd, rScreen.m_Start)) {
            ++Fields;
            if (ReadComma(q, pLineEnd) && ReadHex(q, pLineEnd, rScreen.m_End)) {
              ++Fields;
              if (ReadComma(q, pLineEnd) && ReadDecimal(q, pLineEnd, Value)) rScreen.m_Repeat = Value;
            }
          }
        }
      }
    }
    if (Fields < 2) {
      QFASSERTL(false, ASSERT_FATAL,
                "Format of intro screen list is incorrect, expected: pathname, number of ms to remain visible, "
                "buttons to skip.");
      continue;
    }
    LocaliseStrapName(rScreen.m_pName, NAME_SIZE);
    ++Read;
  }
  m_NumScreens = Read;
  QFASSERTL(Read >= Announced, ASSERT_FATAL,
            "Number of screens specified does not match number of screens specified on 1st line");
}

// --- The pictures ---

void tStartUp::BeginLoadingImages(tQFBitmap* pInitial, uint32_t InitialTime) {
  m_pInitialScreen = pInitial;
  m_FullyVisibleTime = InitialTime;
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(IMAGE_GROUP, false);
  if (!g_pLoadingManager) return;
  for (int32_t i = 0; i < m_NumScreens; ++i) {
    tScreen& rScreen = m_pScreens[i];
    if (rScreen.m_Length == 0) continue;   // a movie
    if (i == 0 && pInitial) continue;      // already showing
    if (rScreen.m_pLMFile) {
      QFASSERTL(false, ASSERT_DEFAULT, "Already asked for this file to be loaded?");
      continue;
    }
    rScreen.m_pLMFile = g_pLoadingManager->LoadFile(rScreen.m_pName, pGroup, nullptr, nullptr, nullptr);
  }
}

tQFBitmap* tStartUp::GetImage(int32_t Index) {
  if (Index < 0 || Index >= m_NumScreens) return nullptr;
  tScreen& rScreen = m_pScreens[Index];
  if (!rScreen.m_pLMFile) return Index == 0 ? m_pInitialScreen : nullptr;
  if (rScreen.m_pLMFile->IsPending()) return nullptr;
  tQFAsset* pFirst = rScreen.m_pLMFile->GetLoadResult() == LM_RESULT_LOADED
                         ? rScreen.m_pLMFile->GetAssetBlock()->GetAsset(0)
                         : nullptr;
  if (!pFirst) {
    QFFAILF("Failed to load '%s'", rScreen.m_pName);
    return nullptr;
  }
  // Anything but a bitmap is passed over like a picture that did not load.
  if (pFirst->GetTypeID() != tQFBitmap::TypeID) {
    QFASSERTL(false, ASSERT_FATAL, "First asset is not a bitmap.");
    return nullptr;
  }
  return static_cast<tQFBitmap*>(pFirst);
}

bool tStartUp::IsNextScreenImagePending() const {
  const int32_t Next = m_CurScreen + 1;
  if (Next < 0 || Next >= m_NumScreens) return false;
  const tLMFile* pFile = m_pScreens[Next].m_pLMFile;
  return pFile && pFile->IsPending();
}

void tStartUp::ReleaseImage(int32_t Index) {
  if (Index < 0 || Index >= m_NumScreens) return;
  tScreen& rScreen = m_pScreens[Index];
  if (rScreen.m_pLMFile) {
    rScreen.m_pLMFile->DecRef();
    rScreen.m_pLMFile = nullptr;
  }
  if (g_pLoadingManager) g_pLoadingManager->FileCacheFlush();
}

void tStartUp::ReleaseImages() {
  for (int32_t i = 0; i < m_NumScreens; ++i) ReleaseImage(i);
  // The group goes with its last picture.
  tQFAssetPool::DeleteGroup(IMAGE_GROUP, false);
}

// --- Polls ---

bool tStartUp::Poll(int32_t Percent, void* pData) {
  tStartUp* pIntro = static_cast<tStartUp*>(pData);
  if (!pIntro) return true;
  if (tQFThread::IsGraphicsThread()) return pIntro->DoPoll(Percent);
  pIntro->SetPercentLoaded(Percent);
  return false;
}

uint32_t tStartUp::CheckPads() {
  QFInputI_Poll(nullptr, nullptr);
  uint32_t Pressed = 0;
  for (int32_t User = 0; User < 4; ++User)
    if (tQFInput::tUser* pUser = tQFInput::Get()->GetUser(User))
      if (const tQFInput::tReadData* pRead = pUser->ReadInput()) Pressed |= pRead->m_Pressed;
  return Pressed;
}

void tStartUp::WatchButtons(uint32_t Allowed, bool bGuard) {
  if (CheckPads() & Allowed) {
    m_ButtonPressed = true;
  } else if (m_ButtonPressed) {
    m_ButtonPressed = false;
    if (!bGuard || QFSys_TimeDiff(tMain::GetTitleStartTime(), QFSys_GetTime()) > SKIP_GUARD_MS) m_SkipScreen = true;
  }
}

void tStartUp::StayFrame() {
  tQFBitmap* pBitmap = GetImage(m_CurScreen);
  if (pBitmap && pBitmap->GetWidth() > 0 && pBitmap->GetHeight() > 0) {
    tQF2DBox Box;
    SetUpBox(Box, pBitmap, pBitmap->GetWidth(), pBitmap->GetHeight());
    pBitmap->PlotScaled(Box, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 1.0f);
  } else {
    QFScreen_Clear(NO_PICTURE_COLOUR, 15, 0);
  }
  if (m_CurScreen >= 0 && m_CurScreen < m_NumScreens) WatchButtons(m_pScreens[m_CurScreen].m_Buttons, true);
  RenderDebugInfo();
  QFScreen_Ready();
}

void tStartUp::Advance() {
  const int32_t Old = m_CurScreen;
  const bool bInGroup = Old >= 0 && m_pScreens[Old].m_Repeat >= 1;
  if (m_SkipScreen) {
    // The whole group goes: on to the first entry outside it.
    int32_t Next = Old + 1;
    if (bInGroup)
      while (Next < m_NumScreens && m_pScreens[Next].m_Repeat != 0) ++Next;
    m_CurScreen = Next;
    m_SkipScreen = false;
  } else if (bInGroup) {
    if (Old + 1 < m_NumScreens && m_pScreens[Old + 1].m_Repeat >= 1) {
      m_CurScreen = Old + 1;
    } else {
      // The group's last entry: back to its first, one repeat fewer each,
      // so a count of n plays the group n + 1 times.
      int32_t First = Old;
      --m_pScreens[First].m_Repeat;
      while (First > 0 && m_pScreens[First - 1].m_Repeat >= 1) --m_pScreens[--First].m_Repeat;
      m_CurScreen = First;
    }
  } else {
    m_CurScreen = Old + 1;
  }
}

bool tStartUp::DoPoll(int32_t Percent) {
  CheckMainThread("tStartUp::DoPoll");
  if (Percent < 0) Percent = m_PercentLoadedSet.load(std::memory_order_relaxed);
  if (m_NumScreens <= 0 || m_CurScreen >= m_NumScreens) {
    if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(false);
    ReleaseImages();
    return true;
  }
  for (;;) {
    // Stay while the screen has time left (a time of 0 leaves none), while
    // the last screen waits for loading, while the next picture loads and
    // until the game flow's start-up check is done.
    bool bStay = false;
    if (m_CurScreen >= 0 && !m_SkipScreen) {
      const uint32_t Length = m_pScreens[m_CurScreen].m_Length;
      bStay = Length != 0 && QFSys_TimeDiff(m_FullyVisibleTime, QFSys_GetTime()) <= Length;
    }
    if (m_CurScreen >= m_NumScreens - 1 && Percent != LOADING_COMPLETE) bStay = true;
    if (IsNextScreenImagePending()) bStay = true;
    if (!tOrbianGame::Get()->IsStartupCheckComplete()) bStay = true;
    if (bStay) {
      StayFrame();
      return false;
    }

    const int32_t Old = m_CurScreen;
    Advance();
    const bool bMovie = m_CurScreen < m_NumScreens && m_pScreens[m_CurScreen].m_Length == 0;
    if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(bMovie);

    if (Old >= 0) {
      if (tQFBitmap* pOld = GetImage(Old); pOld && pOld->GetWidth() > 0 && pOld->GetHeight() > 0)
        FadeScreen(pOld, m_pScreens[Old].m_End, FADE_MS, false);
      if (m_pScreens[Old].m_Repeat == 0 && m_CurScreen > Old) ReleaseImage(Old);
    }
    if (m_CurScreen >= m_NumScreens) {
      ReleaseImages();
      return true;
    }
    tScreen& rScreen = m_pScreens[m_CurScreen];
    if (bMovie) {
      DoFMV(rScreen.m_pName);
      m_ButtonPressed = false;
      continue;
    }
    tQFBitmap* pNew = GetImage(m_CurScreen);
    if (Old < 0 && m_CurScreen == 0 && !rScreen.m_pLMFile && pNew) {
      // The picture the engine already shows: no fade, and its time runs
      // from when it was shown.
    } else if (pNew && pNew->GetWidth() > 0 && pNew->GetHeight() > 0) {
      FadeScreen(pNew, rScreen.m_Start, FADE_MS, true);
      m_FullyVisibleTime = QFSys_GetTime();
    } else {
      // A missing picture is passed over at the next poll.
      rScreen.m_Length = 0;
      m_FullyVisibleTime = QFSys_GetTime();
    }
    return false;
  }
}

// --- Drawing ---

uint32_t tStartUp::FadeScreen(tQFBitmap* pBitmap, uint32_t Colour, uint32_t TimeMS, bool bFadeIn) {
  CheckMainThread("tStartUp::FadeScreen");
  uint32_t Pressed = 0;
  tQF2DBox Box;
  const bool bDraw = pBitmap && pBitmap->GetWidth() > 0 && pBitmap->GetHeight() > 0;
  if (bDraw) SetUpBox(Box, pBitmap, pBitmap->GetWidth(), pBitmap->GetHeight());
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  const uint32_t Start = QFSys_GetTime();
  for (int32_t FramesAfter = -1; FramesAfter < 2;) {
    const uint64_t Elapsed = QFSys_TimeDiff(Start, QFSys_GetTime());
    const uint64_t Scaled = TimeMS == 0 ? 255u : Elapsed * 255u / TimeMS;
    const uint32_t Level = Scaled > 255u ? 255u : static_cast<uint32_t>(Scaled);
    const uint32_t Alpha = bFadeIn ? 255u - Level : Level;
    const uint32_t Overlay = (Colour & 0xFFFFFF00u) | Alpha;
    if (bDraw) pBitmap->PlotScaled(Box, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 1.0f);
    const tQF2DCoordCol Quad[4] = {{Screen.TopLeft.X, Screen.TopLeft.Y, Overlay},
                                   {Screen.BotRight.X, Screen.TopLeft.Y, Overlay},
                                   {Screen.TopLeft.X, Screen.BotRight.Y, Overlay},
                                   {Screen.BotRight.X, Screen.BotRight.Y, Overlay}};
    QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
    Pressed |= CheckPads();
    RenderDebugInfo();
    QFScreen_Ready();
    if (Level >= 255u) ++FramesAfter;
  }
  m_FullyVisibleTime = QFSys_GetTime();
  return Pressed;
}

void tStartUp::SetWaitFn(tWaitFn pFn) { s_pWaitFn = pFn ? pFn : RealWait; }

void tStartUp::WII_Disc_Error_Callback(bool bError) {
  if (m_sStream) m_sStream->Pause(bError);
}

void tStartUp::DoFMV(const char* pName) {
  CheckMainThread("tStartUp::DoFMV");
  MSSys_SetDiskErrorCallback(WII_Disc_Error_Callback);
  m_sStream = tQFFMV::OpenStream(pName, tQFFMV::NORMAL, true, 0);
  if (!m_sStream) {
    // A movie that cannot be opened is passed over.
    QFScreen_Ready();
    return;
  }

  // Wait for the stream to open, bounded in both builds.
  const uint32_t WaitStart = QFSys_GetTime();
#if ORBIAN_RELEASE_BUILD
  while (m_sStream->GetState() == tQFFMV::WAITING &&
         QFSys_TimeDiff(WaitStart, QFSys_GetTime()) < MOVIE_OPEN_LIMIT_MS)
    QFScreen_Ready();
#else
  bool bSuspended = false;
  for (;;) {
    if (m_sStream->GetState() != tQFFMV::WAITING) break;
    const uint32_t Waited = QFSys_TimeDiff(WaitStart, QFSys_GetTime());
    if (Waited >= MOVIE_OPEN_LIMIT_MS) break;
    if (Waited > MOVIE_SUSPEND_MS && !bSuspended) {
      QFScreen_Suspend(__LINE__, __FILE__);
      bSuspended = true;
    }
    s_pWaitFn(MOVIE_WAIT_STEP_MS);
  }
  if (bSuspended) QFScreen_Resume(true, __LINE__, __FILE__);
#endif
  if (m_sStream->GetState() == tQFFMV::WAITING || m_sStream->GetState() == tQFFMV::FAIL ||
      m_sStream->GetWidth() <= 0 || m_sStream->GetHeight() <= 0) {
    QFDelete(m_sStream);
    m_sStream = nullptr;
    return;
  }

  tQFBitmap* pBitmap = tQFBitmap::CreateBitmap(MOVIE_BITMAP, m_sStream->GetWidth(), m_sStream->GetHeight(),
                                               tQFBitmap::BITMAP_MOVIE, MOVIE_FORMAT_RGBA8, nullptr, nullptr);
  tQF2DBox Box;
  SetUpBox(Box, pBitmap, MOVIE_BOX_WIDTH, MOVIE_BOX_HEIGHT);
  const uint32_t Allowed =
      m_CurScreen >= 0 && m_CurScreen < m_NumScreens ? m_pScreens[m_CurScreen].m_Buttons : 0u;
  bool bCopied = false;
  while (!m_sStream->Finished() && !m_SkipScreen) {
    if (void* pFrame = m_sStream->GetNextFrame(); pFrame && pBitmap) {
      m_sStream->CopyFrameToBitmap(pFrame, pBitmap);
      bCopied = true;
    }
    if (bCopied) pBitmap->PlotScaled(Box, tQFBitmap::PLOTSOLID, 0xFFFFFFFF, 1.0f);
    RenderDebugInfo();
    QFScreen_Ready();
    WatchButtons(Allowed, false);
  }
  m_SkipScreen = false;
  QFDelete(m_sStream);
  m_sStream = nullptr;
  if (pBitmap) pBitmap->Release();
  QFScreen_Ready();
}

void tStartUp::RenderDebugInfo() {
  if (m_pRenderDebugFn) m_pRenderDebugFn(this, m_pRenderDebugData);
}
