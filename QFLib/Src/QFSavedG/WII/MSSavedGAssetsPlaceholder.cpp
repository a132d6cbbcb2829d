// Placeholder of the save banner's pictures until the bitmap assets exist: no
// package loads, so the banner and icons are left blank.
#include "QFSavedG/WII/MSSavedGAssets.h"

void* MSSavedG_EnterAssetGroup(const char*) { return nullptr; }

void MSSavedG_LeaveAssetGroup(void*) {}

tMSSavedGPackage* MSSavedG_LoadPackage(const char*) { return nullptr; }

int32_t MSSavedG_GetPictureCount(const tMSSavedGPackage*) { return 0; }

bool MSSavedG_GetPicture(const tMSSavedGPackage*, int32_t, tMSSavedGPicture&) { return false; }

void MSSavedG_ReleasePackage(tMSSavedGPackage*) {}
