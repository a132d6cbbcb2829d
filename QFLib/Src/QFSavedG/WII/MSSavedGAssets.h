// What the save banner needs of the asset pool and the bitmaps.
//
// The banner and icon pictures come from asset packages loaded into a block
// of the asset group that the registry names; each picture is a bitmap in the
// console's texture layout.  These calls are the whole of that need, served
// by the asset pool and the console bitmaps (MSSavedGAssets.cpp).
#pragma once

#include <cstdint>

// The console texture format of the banner's pictures (RGB5A3).
constexpr int32_t MSSAVEDG_FORMAT_RGB5A3 = 5;

// One picture of a package.
struct tMSSavedGPicture {
  const char* m_pName;     // the asset's name, for messages
  int32_t m_Format;        // console texture format; -1 when the asset is no bitmap
  const void* m_pTexels;   // texel data in the console's texture layout
  uint32_t m_TexelBytes;   // bytes at m_pTexels
};

// A loaded package: a block of assets that holds a reference on each.
class tMSSavedGPackage;

// Makes the asset group at pPath (created when missing) the calling thread's
// current group and answers the group that was current before.
void* MSSavedG_EnterAssetGroup(const char* pPath);
// Makes the group EnterAssetGroup answered current again.
void MSSavedG_LeaveAssetGroup(void* pPrevious);

// Loads the package into a new block of the current group; null when it
// cannot be read (what loaded before the fault is released).
tMSSavedGPackage* MSSavedG_LoadPackage(const char* pFilename);
// The number of assets in the block, and one of them.
int32_t MSSavedG_GetPictureCount(const tMSSavedGPackage* pPackage);
bool MSSavedG_GetPicture(const tMSSavedGPackage* pPackage, int32_t Index, tMSSavedGPicture& rPicture);
// Releases the block and the references it holds.
void MSSavedG_ReleasePackage(tMSSavedGPackage* pPackage);
