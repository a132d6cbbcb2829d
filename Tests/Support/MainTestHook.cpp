/*
 * Writes test values straight into the program's single tMain object. The text setters go further:
 * they change a map of texts, build a real table from it and install that table's pointer. Nothing
 * is put back afterwards, so values stay until another call replaces them.
 */
#include "Support/MainTestHook.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Main/Main.h"
#include "QFText/QFText.h"
#include "TextTableWriter.h"

namespace {

// A text table written from a map of texts, rebuilt when the map changes.
// Built on first use and never destroyed: its table lives in the engine's
// heaps.
class tFakeTable {
 public:
  explicit tFakeTable(const char* pName) : m_pName(pName) {}

  // Only records the text, replacing an earlier one with the same ID; the table is built by the
  // next Get.
  void Set(const std::string& ID, const std::string& Text) {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    m_Texts[ID] = Text;
    m_bChanged = true;
  }
  void Clear() {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    m_Texts.clear();
    // Text() makes the table object if there is none yet, so clearing before any Set works too.
    Text().ReleaseMessages();
    m_bChanged = true;
  }
  tQFText* Get() {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    // The flag starts true, so the first Get builds a table even when no text was set.
    if (m_bChanged) {
      // One further string, so that the table is never without textual ids.
      std::string Source = std::string("fake_") + m_pName + "\t" + m_pName + "\n";
      // For the main table with "A" set to "Hi", the source is the rows "fake_main", tab, "main"
      // and "A", tab, "Hi".
      for (const auto& [ID, Text] : m_Texts) Source += ID + "\t" + Text + "\n";
      std::vector<uint8_t> Bytes;
      std::string Error;
      if (!TextTable_Build(Source, Bytes, Error)) {
        ADD_FAILURE() << "the fake " << m_pName << " text table: " << Error;
        // The flag stays true on failure, so the next Get tries again, and the caller installs a
        // null table meanwhile.
        return nullptr;
      }
      Text().GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), m_pName);
      m_bChanged = false;
    }
    return &Text();
  }

 private:
  // Creates the object late, at the first use, and then keeps the same one, so the address that
  // Get returns does not change between rebuilds.
  tQFText& Text() {
    if (!m_pText) m_pText = new tQFText(0, 0);
    return *m_pText;
  }

  const char* m_pName;
  std::recursive_mutex m_Lock;
  std::map<std::string, std::string> m_Texts;
  tQFText* m_pText = nullptr;
  bool m_bChanged = true;
};

// Owns the characters that m_pLangPrefix points to, so it has to outlive every test.
std::string& Prefix() {
  static std::string s_Prefix = "enGB";
  return s_Prefix;
}
tFakeTable& MainTable() {
  static tFakeTable* s_pTable = new tFakeTable("main");
  return *s_pTable;
}
tFakeTable& TRCTable() {
  static tFakeTable* s_pTable = new tFakeTable("trc");
  return *s_pTable;
}
tFakeTable& CreditsTable() {
  static tFakeTable* s_pTable = new tFakeTable("credits");
  return *s_pTable;
}

}  // namespace

void tMainTestHook::SetLanguagePrefix(const char* pPrefix) {
  Prefix() = pPrefix;
  // Assigning the string may move its buffer, so the pointer is taken again each time.
  tMain::m_Main.m_pLangPrefix = Prefix().c_str();
}

void tMainTestHook::SetLanguage(tQFSysLanguage Language, tQFSysLocality Locality) {
  tMain::m_Main.m_Language = Language;
  tMain::m_Main.m_Locality = Locality;
}

void tMainTestHook::SetEditing(bool bEditing) { tMain::m_Main.m_bEditing = bEditing; }

void tMainTestHook::SetWideScreen(bool bWide) { tMain::m_Main.m_WideScreen = bWide; }

// Unlike the prefix, the suffix is not copied here, so the caller's string has to stay alive while
// it is in use.
void tMainTestHook::SetLangAbbrev(const char* pSuffix) { tMain::m_pLangAbbrev = pSuffix; }

void tMainTestHook::SetTitleStartTime(uint32_t Time) { tMain::m_Main.m_StartTime = Time; }
void tMainTestHook::FinishGrabScreen() { tMain::m_Main.m_bGrabScreen = false; }

void tMainTestHook::SetCursor(int32_t Index, tCursor* pCursor) {
  // An index outside 0 to MAX_CURSORS - 1 is ignored without a report.
  if (Index >= 0 && Index < tMain::MAX_CURSORS) tMain::m_Main.m_pCursors[Index] = pCursor;
}

void tMainTestHook::SetRenderBuffer(tQFBitmap* pBitmap) { tMain::m_Main.m_PostProcessRenderBuffer = pBitmap; }

// Installs the caller's tables as they are, replacing all three pointers at once; a later text
// setter points its own table back at the fake one.
void tMainTestHook::SetTables(tQFText* pMain, tQFText* pTRC, tQFText* pCredits) {
  tMain::m_Main.m_pMainText = pMain;
  tMain::m_Main.m_pTRCText = pTRC;
  tMain::m_Main.m_pCreditsText = pCredits;
}

void tMainTestHook::SetMainText(const std::string& ID, const std::string& Text) {
  MainTable().Set(ID, Text);
  tMain::m_Main.m_pMainText = MainTable().Get();
}
// Leaves a table holding just the one fake string rather than a null pointer, so looking up
// earlier texts finds them gone.
void tMainTestHook::ClearMainTexts() {
  MainTable().Clear();
  tMain::m_Main.m_pMainText = MainTable().Get();
}
void tMainTestHook::SetTRCText(const std::string& ID, const std::string& Text) {
  TRCTable().Set(ID, Text);
  tMain::m_Main.m_pTRCText = TRCTable().Get();
}
void tMainTestHook::ClearTRCTexts() {
  TRCTable().Clear();
  tMain::m_Main.m_pTRCText = TRCTable().Get();
}
void tMainTestHook::SetCreditsText(const std::string& ID, const std::string& Text) {
  CreditsTable().Set(ID, Text);
  tMain::m_Main.m_pCreditsText = CreditsTable().Get();
}
void tMainTestHook::ClearCreditsTexts() {
  CreditsTable().Clear();
  tMain::m_Main.m_pCreditsText = CreditsTable().Get();
}
