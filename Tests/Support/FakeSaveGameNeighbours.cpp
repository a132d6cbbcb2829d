/*
 * Answers the saved game's text lookups from a map that tests fill, under a lock, and counts the
 * fastest-puzzle awards it reports.
 */
#include "Support/FakeSaveGameNeighbours.h"

#include <map>
#include <mutex>

#include "SaveGame/SaveGameNeighbours.h"

namespace {
std::mutex s_Lock;
std::map<std::string, std::string>& Texts() {
  static std::map<std::string, std::string> s_Texts;
  return s_Texts;
}
int s_FastestPuzzleCount = 0;
}  // namespace

void FakeSaveGame_SetConsoleText(const std::string& ID, const std::string& Text) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Texts()[ID] = Text;
}

void FakeSaveGame_ClearConsoleTexts() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  Texts().clear();
}

int FakeSaveGame_GetFastestPuzzleCount() { return s_FastestPuzzleCount; }
void FakeSaveGame_ResetFastestPuzzleCount() { s_FastestPuzzleCount = 0; }

// The answer points into the map or back at pID, so a text from the map holds only until that ID
// is set again or the texts are cleared. A null pID is looked up as the empty string.
const char* SaveGame_LookUpConsoleText(const char* pID) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  const auto It = Texts().find(pID ? pID : "");
  // Like the text tables, an unknown ID answers itself.
  return It != Texts().end() ? It->second.c_str() : (pID ? pID : "");
}

void SaveGame_EarntFastestPuzzle() { ++s_FastestPuzzleCount; }
