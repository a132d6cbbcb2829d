// Fake of what the save banner needs of the asset pool and the bitmaps (links
// in place of QFSavedG/WII/MSSavedGAssetsPlaceholder.cpp): a table of
// packages of pictures.  The aspect is the console setting.
//
//   FakeSavedG_SetPackage("//banner/icon_4_3", {FakeSavedG_Rgb5a3("frame0", 0x11, 4608)});
//   TestSettings_SetWideScreen(false);
//   QFSavedG_LoadResources();          // reads "//banner/icon" + "_4_3"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeSavedGPicture {
  std::string m_Name;
  int32_t m_Format;  // -1: not a bitmap
  std::vector<uint8_t> m_Texels;
};

// A picture of Bytes texel bytes, each Fill (format 5, RGB5A3, unless given).
FakeSavedGPicture FakeSavedG_Rgb5a3(const std::string& Name, uint8_t Fill, uint32_t Bytes, int32_t Format = 5);

// The package that a load of Path gives from now on; loads of other paths fail.
void FakeSavedG_SetPackage(const std::string& Path, const std::vector<FakeSavedGPicture>& Pictures);
void FakeSavedG_ClearPackages();
// Every path loaded so far, with the group current at each load.
struct FakeSavedGLoad {
  std::string m_Path;
  std::string m_Group;
};
std::vector<FakeSavedGLoad> FakeSavedG_Loads();
// Packages loaded and not yet released.
int32_t FakeSavedG_LivePackages();
// The current asset group as the stand-in keeps it ("" until one is entered).
std::string FakeSavedG_CurrentGroup();

