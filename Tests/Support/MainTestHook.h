// Test hook of the game's program object (tMain): sets what its accessors
// answer without running start-up: the language prefix of content files,
// the language and locality, the editing mode, the aspect, and the texts of
// the main, console-message and credits tables.
//
//   tMainTestHook::SetLanguagePrefix("enGB");
//   tMainTestHook::SetMainText("Metric1", "km");            // tMain::GetMainText
//   tMainTestHook::SetTRCText("savegame_heading", "Orbian"); // tMain::GetTRCText
//
// The tables are written from the texts set (an unknown key reads as
// itself, as in any table) and installed in the object; clearing them
// leaves tables without those texts.
#pragma once

#include <cstdint>
#include <string>

#include "QFSys/QFSys.h"

class tCursor;
class tQFBitmap;
class tQFText;

class tMainTestHook {
 public:
  static void SetLanguagePrefix(const char* pPrefix);
  static void SetLanguage(tQFSysLanguage Language, tQFSysLocality Locality);
  static void SetEditing(bool bEditing);
  static void SetWideScreen(bool bWide);
  // The strap reminder's suffix (kept, not copied) and the title's start
  // time (QFSys_GetTime milliseconds).
  static void SetLangAbbrev(const char* pSuffix);
  static void SetTitleStartTime(uint32_t Time);
  // The requested screen grab is done (as the main loop's grab clears it).
  static void FinishGrabScreen();

  // The cursor the main loop draws for that player (null: none).
  static void SetCursor(int32_t Index, tCursor* pCursor);
  // The render-buffer bitmap that screen grabs draw into (null: none).
  static void SetRenderBuffer(tQFBitmap* pBitmap);
  // The tables themselves (null: none loaded, the accessors answer gQFText).
  static void SetTables(tQFText* pMain, tQFText* pTRC, tQFText* pCredits);

  static void SetMainText(const std::string& ID, const std::string& Text);
  static void ClearMainTexts();
  static void SetTRCText(const std::string& ID, const std::string& Text);
  static void ClearTRCTexts();
  static void SetCreditsText(const std::string& ID, const std::string& Text);
  static void ClearCreditsTexts();
};
