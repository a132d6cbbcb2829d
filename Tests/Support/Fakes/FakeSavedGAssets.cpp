// Stand-ins for the save banner's asset, bitmap and screen needs.  Linked
// only into tests; the program gets them from the asset pool, the bitmaps
// and the screen module.
#include "Support/Fakes/FakeSavedGAssets.h"

#include <map>
#include <mutex>

#include "QFSavedG/WII/MSSavedGAssets.h"

// Holds its own copy of the pictures, so a loaded package stays the same when a test changes or
// clears the table.
class tMSSavedGPackage {
 public:
  std::vector<FakeSavedGPicture> m_Pictures;
};

namespace {
// Guards the table, the loads, the group and the live count below.
std::mutex s_Lock;
std::map<std::string, std::vector<FakeSavedGPicture>> s_Packages;
std::vector<FakeSavedGLoad> s_Loads;
std::string s_CurrentGroup;
int32_t s_Live = 0;
}  // namespace

FakeSavedGPicture FakeSavedG_Rgb5a3(const std::string& Name, uint8_t Fill, uint32_t Bytes, int32_t Format) {
  return FakeSavedGPicture{Name, Format, std::vector<uint8_t>(Bytes, Fill)};
}

void FakeSavedG_SetPackage(const std::string& Path, const std::vector<FakeSavedGPicture>& Pictures) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  s_Packages[Path] = Pictures;
}

// The live count is left alone: packages still loaded stay counted until they are released.
void FakeSavedG_ClearPackages() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  s_Packages.clear();
  s_Loads.clear();
  s_CurrentGroup.clear();
}

std::vector<FakeSavedGLoad> FakeSavedG_Loads() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return s_Loads;
}

int32_t FakeSavedG_LivePackages() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return s_Live;
}

std::string FakeSavedG_CurrentGroup() {
  std::lock_guard<std::mutex> Lock(s_Lock);
  return s_CurrentGroup;
}


// Returns the previous group as a heap string, which MSSavedG_LeaveAssetGroup restores and
// deletes, so each result must be handed back exactly once. Nested groups are left in reverse
// order: entering "a" and then "b" returns "" and then "a".
void* MSSavedG_EnterAssetGroup(const char* pPath) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  std::string* pPrevious = new std::string(s_CurrentGroup);
  s_CurrentGroup = pPath ? pPath : "";
  return pPrevious;
}

void MSSavedG_LeaveAssetGroup(void* pPrevious) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  std::string* pGroup = static_cast<std::string*>(pPrevious);
  s_CurrentGroup = *pGroup;
  delete pGroup;
}

tMSSavedGPackage* MSSavedG_LoadPackage(const char* pFilename) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  // Recorded before the lookup, so loads that fail are listed too.
  s_Loads.push_back({pFilename, s_CurrentGroup});
  auto It = s_Packages.find(pFilename);
  if (It == s_Packages.end()) return nullptr;
  ++s_Live;
  return new tMSSavedGPackage{It->second};
}

int32_t MSSavedG_GetPictureCount(const tMSSavedGPackage* pPackage) {
  return static_cast<int32_t>(pPackage->m_Pictures.size());
}

bool MSSavedG_GetPicture(const tMSSavedGPackage* pPackage, int32_t Index, tMSSavedGPicture& rPicture) {
  // An index out of range answers false and leaves rPicture untouched.
  if (Index < 0 || Index >= static_cast<int32_t>(pPackage->m_Pictures.size())) return false;
  const FakeSavedGPicture& rFake = pPackage->m_Pictures[static_cast<size_t>(Index)];
  // The name and texel pointers lead into the package, so they are valid only until it is
  // released.
  rPicture = {rFake.m_Name.c_str(), rFake.m_Format, rFake.m_Texels.data(), static_cast<uint32_t>(rFake.m_Texels.size())};
  return true;
}

void MSSavedG_ReleasePackage(tMSSavedGPackage* pPackage) {
  std::lock_guard<std::mutex> Lock(s_Lock);
  --s_Live;
  delete pPackage;
}

