/*
 * Answers tMain's questions about language, locality, editing mode and texts from values a test
 * sets; only the wide-screen state comes from the screen module. The two text tables collect their
 * strings in a map. When a table is asked for after a change, the map is written out as source
 * text, built into bytes and loaded into a real tQFText.
 */
#include "Support/Fakes/FakeMain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Main/Main.h"
#include "QFScreen/MSScreen.h"
#include "QFText/QFText.h"
#include "TextTableWriter.h"

namespace {

// A text table written from a map of texts, rebuilt when the map changes.
// Built on first use and never destroyed: its table lives in the engine's
// heaps.
class tFakeTable {
 public:
  explicit tFakeTable(const char* pName) : m_pName(pName) {}

  // Only marks the table as changed: however many texts are set in a row, the table is built once,
  // at the next Get.
  void Set(const std::string& ID, const std::string& Text) {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    m_Texts[ID] = Text;
    m_bChanged = true;
  }
  void Clear() {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    m_Texts.clear();
    // Drops the loaded messages at once; the next Get then loads a table that holds the further
    // string alone.
    Text().ReleaseMessages();
    m_bChanged = true;
  }
  tQFText* Get() {
    std::lock_guard<std::recursive_mutex> Lock(m_Lock);
    if (m_bChanged) {
      // One further string, so that the table is never without textual ids.
      std::string Source = std::string("fake_") + m_pName + "\t" + m_pName + "\n";
      // One line for each text: Metric1 set to km adds "Metric1", a tab and "km".
      for (const auto& [ID, Text] : m_Texts) Source += ID + "\t" + Text + "\n";
      std::vector<uint8_t> Bytes;
      std::string Error;
      if (!TextTable_Build(Source, Bytes, Error)) {
        // Marks the test as failed without stopping it. m_bChanged stays true, so the next Get
        // builds again instead of returning a stale table.
        ADD_FAILURE() << "the fake " << m_pName << " text table: " << Error;
        return nullptr;
      }
      Text().GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), m_pName);
      m_bChanged = false;
    }
    return &Text();
  }

 private:
  // Called with m_Lock held. The object is made once and then refilled, so a pointer from an
  // earlier Get still leads to the current table.
  tQFText& Text() {
    if (!m_pText) m_pText = new tQFText(0, 0);
    return *m_pText;
  }

  // Kept as a pointer, so the name must outlive the table; both tables below pass literals.
  const char* m_pName;
  std::recursive_mutex m_Lock;
  std::map<std::string, std::string> m_Texts;
  tQFText* m_pText = nullptr;
  bool m_bChanged = true;
};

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

}  // namespace

// Independent of FakeMain_SetLanguage: a test that needs the prefix and the language to agree sets
// both.
void FakeMain_SetLanguagePrefix(const char* pPrefix) { Prefix() = pPrefix; }

namespace {
std::atomic<int32_t> s_Language{QFSYS_ENGLISH};
std::atomic<int32_t> s_Locality{QFSYS_GB};
}  // namespace
void FakeMain_SetLanguage(tQFSysLanguage Language, tQFSysLocality Locality) {
  s_Language = Language;
  s_Locality = Locality;
}
tQFSysLanguage tMain::GetLanguage() { return static_cast<tQFSysLanguage>(s_Language.load()); }
tQFSysLocality tMain::GetLocality() { return static_cast<tQFSysLocality>(s_Locality.load()); }
// Points into the stored string, so the result holds only until the prefix is set again.
const char* tMain::GetLanguagePrefix() { return Prefix().c_str(); }
bool tMain::RunningInWideScreen() { return MSScreen_IsWideScreen(); }

namespace {
bool s_bEditing = false;
}  // namespace

bool tMain::GetEditing() { return s_bEditing; }

void FakeMain_SetEditing(bool bEditing) { s_bEditing = bEditing; }

void FakeUnits_SetName(const char* pKey, const char* pName) { MainTable().Set(pKey, pName); }
void FakeUnits_ClearNames() { MainTable().Clear(); }
tQFText* tMain::GetMainText() { return MainTable().Get(); }

void FakeSaveGame_SetConsoleText(const std::string& ID, const std::string& Text) { TRCTable().Set(ID, Text); }
void FakeSaveGame_ClearConsoleTexts() { TRCTable().Clear(); }
tQFText* tMain::GetTRCText() { return TRCTable().Get(); }
