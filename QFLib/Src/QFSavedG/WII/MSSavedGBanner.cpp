// The save banner: title, subtitle, banner picture and animated icon that the
// console's data management shows beside the saved game.
//
// The pictures come from two asset packages named by the registry, each with
// a suffix for the screen's aspect ratio; they are copied into the device's
// banner record, which the close of a written file stores as "banner.bin".
#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFSavedG/QFSavedG.h"
#include "QFSavedG/WII/MSSavedGAssets.h"
#include "QFSavedG/WII/MSSavedGInternal.h"
#include "QFScreen/MSScreen.h"
#include "QFSys/QFSys.h"

namespace {

const char* s_pAssetBrowserPath = "//";
const char* s_pIconBlockPath = "";
const char* s_pBannerBlockPath = "";
int32_t s_IconSpeed = 1;  // 1 fast, 2 medium, 3 slow
tMSSavedGPackage* s_pIconBlock = nullptr;
tMSSavedGPackage* s_pBannerBlock = nullptr;
uint32_t s_IconNumMaps = 0;
uint32_t s_HeaderSize = 0;

// Frame i's speed takes bits 2i and 2i+1 of the big-endian speed word.
void SetIconSpeedBits(NANDBanner& rBanner, uint32_t Frame, uint32_t Speed) {
  uint16_t Word = ByteOrder_LoadBE16(rBanner.iconSpeed);
  Word = static_cast<uint16_t>((Word & ~(3u << (2 * Frame))) | ((Speed & 3u) << (2 * Frame)));
  ByteOrder_StoreBE16(rBanner.iconSpeed, Word);
}

// The package path with the suffix of the screen's aspect ratio.
tMSSavedGPackage* LoadPackage(const char* pPath) {
  char Name[256];
  const int Length = std::snprintf(Name, sizeof(Name), "%s%s", pPath, MSScreen_IsWideScreen() ? "_16_9" : "_4_3");
  QFASSERT(Length > 0 && Length < static_cast<int>(sizeof(Name)), "Banner package path too long");
  if (Length <= 0 || Length >= static_cast<int>(sizeof(Name))) return nullptr;
  return MSSavedG_LoadPackage(Name);
}

// Copies a picture's texels when it is an RGB5A3 bitmap holding at least
// Bytes of them; otherwise the destination stays zero.  False then.
bool CopyPicture(const tMSSavedGPicture& rPicture, uint8_t* pDst, uint32_t Bytes) {
  if (rPicture.m_Format != MSSAVEDG_FORMAT_RGB5A3 || !rPicture.m_pTexels || rPicture.m_TexelBytes < Bytes) return false;
  std::memcpy(pDst, rPicture.m_pTexels, Bytes);
  return true;
}

const char* NameOf(const tMSSavedGPicture& rPicture) { return rPicture.m_pName ? rPicture.m_pName : "(unknown)"; }

}  // namespace

void MSSavedG_ReadBannerKeys() {
  const char* pValue = QFSys_GetRegString("mcardassetpath", "//");
  s_pAssetBrowserPath = pValue ? pValue : "//";
  pValue = QFSys_GetRegString("mcardiconpath", "");
  s_pIconBlockPath = pValue ? pValue : "";
  pValue = QFSys_GetRegString("mcardbannerpath", "");
  s_pBannerBlockPath = pValue ? pValue : "";
  s_IconSpeed = QFSys_GetRegInt("mcardiconspeed", 2);
  QFASSERT(s_IconSpeed >= 1 && s_IconSpeed <= 3,
           "Invalid mcardiconspeed: should be 1, 2 or 3 (fast, medium or slow)");  // it stays in effect
}

void MSSavedG_ClearBannerState() {
  s_pIconBlock = nullptr;
  s_pBannerBlock = nullptr;
  s_IconNumMaps = 0;
  s_HeaderSize = 0;
}

uint32_t MSSavedG_GetHeaderSize() { return s_HeaderSize; }

uint32_t QFSavedG_GetHeaderSize() { return s_HeaderSize; }

uint32_t QFSavedG_GetIconFrameCount() { return s_IconNumMaps; }

void MSSavedG_SetBannerTexts(const char* pComment1, const char* pComment2) {
  NANDBanner& rBanner = MSSavedG_Device().Banner;
  const char* apLines[2] = {pComment1, pComment2};
  for (int Line = 0; Line < 2; ++Line) {
    // A line read from a file may lack its terminator: it ends at 32 bytes.
    char Text[33];
    std::memcpy(Text, apLines[Line], 32);
    Text[32] = 0;
    uint16_t Units[NAND_BANNER_TITLE_UNITS];
    QFFont_EncodeStringUTF16Sz(Units, Text, NAND_BANNER_TITLE_UNITS);  // at most 31 characters and a zero
    std::memset(rBanner.comment[Line], 0, sizeof(rBanner.comment[Line]));
    for (uint32_t i = 0; i < NAND_BANNER_TITLE_UNITS && Units[i]; ++i)
      ByteOrder_StoreBE16(&rBanner.comment[Line][i * 2], Units[i]);
  }
}

void QFSavedG_LoadResources() {
  QFASSERT(s_pIconBlock == nullptr, "s_pIconBlock == NULL");
  QFASSERT(s_IconNumMaps == 0, "s_IconNumMaps == 0");
  QFASSERT(s_pBannerBlock == nullptr, "s_pBannerBlock == NULL");
  _qfsgdevice& rDevice = MSSavedG_Device();
  void* pPreviousGroup = MSSavedG_EnterAssetGroup(s_pAssetBrowserPath);

  const uint16_t Empty[1] = {0};
  NANDInitBanner(&rDevice.Banner, 0, Empty, Empty);

  uint32_t Frames = 0;
  if (s_pIconBlockPath[0]) {
    s_pIconBlock = LoadPackage(s_pIconBlockPath);
    const int32_t Count = s_pIconBlock ? MSSavedG_GetPictureCount(s_pIconBlock) : 0;
    // The banner holds 8 frames; the first 8 of a larger package are used.
    QFASSERT(Count <= static_cast<int32_t>(NAND_BANNER_ICON_MAX), "Too many icon frames: only the first 8 are used");
    Frames = Count < 0 ? 0 : Count > static_cast<int32_t>(NAND_BANNER_ICON_MAX) ? NAND_BANNER_ICON_MAX : Count;
    for (uint32_t i = 0; i < Frames; ++i) {
      tMSSavedGPicture Picture = {nullptr, -1, nullptr, 0};
      MSSavedG_GetPicture(s_pIconBlock, static_cast<int32_t>(i), Picture);
      if (!CopyPicture(Picture, rDevice.Banner.iconTexture[i], NAND_BANNER_ICON_BYTES))
        QFFAILF("Icon texture format is incorrect (%s)", NameOf(Picture));
      SetIconSpeedBits(rDevice.Banner, i, static_cast<uint32_t>(s_IconSpeed));
    }
    if (Frames < NAND_BANNER_ICON_MAX) SetIconSpeedBits(rDevice.Banner, Frames, 0);  // ends the animation
  }
  s_IconNumMaps = Frames;

  if (s_pBannerBlockPath[0]) {
    s_pBannerBlock = LoadPackage(s_pBannerBlockPath);
    tMSSavedGPicture Picture = {nullptr, -1, nullptr, 0};
    if (s_pBannerBlock && MSSavedG_GetPictureCount(s_pBannerBlock) > 0) MSSavedG_GetPicture(s_pBannerBlock, 0, Picture);
    if (!CopyPicture(Picture, rDevice.Banner.bannerTexture, NAND_BANNER_TEXTURE_BYTES))
      QFFAILF("Banner texture format is incorrect (%s)", NameOf(Picture));
  }

  s_HeaderSize = NAND_BANNER_SIZE_NO_ICON + NAND_BANNER_ICON_BYTES * Frames;
  MSSavedG_LeaveAssetGroup(pPreviousGroup);
}

void QFSavedG_ReleaseResources() {
  if (s_pIconBlock) MSSavedG_ReleasePackage(s_pIconBlock);
  if (s_pBannerBlock) MSSavedG_ReleasePackage(s_pBannerBlock);
  s_pIconBlock = nullptr;
  s_pBannerBlock = nullptr;
  s_IconNumMaps = 0;
  std::memset(&MSSavedG_Device().Banner, 0, sizeof(NANDBanner));
}
