// Stand-ins for the content database's neighbours (see FakeContentNeighbours.h).
#include "Support/FakeContentNeighbours.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Audio/SoundEntity.h"
#include "Main/Main.h"
#include "QFText/QFText.h"
#include "TextTableWriter.h"

namespace {
std::string& Prefix() {
  static std::string s_Prefix = "enGB";
  return s_Prefix;
}
std::map<std::string, std::string>& Names() {
  static std::map<std::string, std::string> s_Names;
  return s_Names;
}
// Built on first use and never destroyed: its table lives in the engine's
// heaps.
tQFText& MainText() {
  static tQFText* s_pText = new tQFText(0, 0);
  return *s_pText;
}
bool& MainTextChanged() {
  static bool s_bChanged = true;
  return s_bChanged;
}
std::vector<FakeSoundFlag>& Flags() {
  static std::vector<FakeSoundFlag> s_Flags;
  return s_Flags;
}
}  // namespace

void FakeMain_SetLanguagePrefix(const char* pPrefix) { Prefix() = pPrefix; }
const char* tMain::GetLanguagePrefix() { return Prefix().c_str(); }

void tSoundEntity::SetFlag(uint32_t Flag) { Flags().push_back({this, Flag}); }
std::vector<FakeSoundFlag> FakeSound_Flags() { return Flags(); }
void FakeSound_ClearFlags() { Flags().clear(); }

void FakeUnits_SetName(const char* pKey, const char* pName) {
  Names()[pKey] = pName;
  MainTextChanged() = true;
}
void FakeUnits_ClearNames() {
  Names().clear();
  MainText().ReleaseMessages();
  MainTextChanged() = true;
}

tQFText* tMain::GetMainText() {
  if (MainTextChanged()) {
    // The unit names as a text table of their own, with one further string
    // so that the table is never without textual ids.
    std::string Source = "fake_main_text\tmain text\n";
    for (const auto& [Key, Name] : Names()) Source += Key + "\t" + Name + "\n";
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (!TextTable_Build(Source, Bytes, Error)) {
      ADD_FAILURE() << "the fake main text table: " << Error;
      return nullptr;
    }
    MainText().GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "fake main text");
    MainTextChanged() = false;
  }
  return &MainText();
}
