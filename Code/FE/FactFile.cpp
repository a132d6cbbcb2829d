/*
 * Ties a content record to a media set that loads its first picture, and lends live objects small
 * numbers to pass as screen parameters. Binding another record replaces the set but leaves the
 * number alone, while Release and the destructor give up both. A number given up resolves to null
 * until ToParam hands its slot to another object.
 */
#include "FE/FactFile.h"

#include "DB/DBFactFile.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "XQMem/XQMem.h"

namespace {

// The fact files that hold a screen-parameter number: entry n is number n + 1.
tFactFile* s_LiveFactFiles[tFactFile::MAX_LIVE] = {};

}  // namespace

tFactFile::~tFactFile() { Release(); }

void tFactFile::Initialise(const tDBFactFile* pFactFile, int32_t SeriesID) {
  m_SeriesID = SeriesID;
  Initialise(pFactFile);
}

void tFactFile::Initialise(const tDBFactFile* pFactFile) {
  QFASSERTF(QFDebug_IsValidPointer(pFactFile), "Invalid Pointer '%s' = 0x%08X", "pFactfile",
            QFDebug_PointerLow32(pFactFile));
  // The old set goes before the new pointer is judged, so a refused record leaves the object
  // unbound and not on its former picture.
  ReleaseSet();
  m_pFactFile = nullptr;
  if (!QFDebug_IsValidPointer(pFactFile)) return;
  m_pFactFile = pFactFile;
  if (pFactFile->GetImageCount() <= 0) return;

  m_pMediaSet = new (XQMem_Align(16), __LINE__, __FILE__) tFEMediaItemSet();
  if (!m_pMediaSet) return;
  const tDBImage* pImage = tDBPackage::Get().GetImageByID(pFactFile->GetImageID(0));
  if (!pImage) return;
  const char* pAssetFile = pImage->GetAssetFilename();
  QFDebug_Printf("Request load of fact file: %s\n", pAssetFile ? pAssetFile : "");
  m_pMediaItem = m_pMediaSet->AddImage(pImage, true);
  QFASSERTL(m_pMediaItem, ASSERT_DEFAULT, "m_pMediaItem is null.");
  m_pMediaSet->Update();
}

void tFactFile::Release() {
  ReleaseSet();
  m_pFactFile = nullptr;
  LeaveParamTable();
}

void tFactFile::ReleaseSet() {
  if (m_pMediaSet) {
    m_pMediaSet->Release();
    QFDelete(m_pMediaSet);
  }
  m_pMediaSet = nullptr;
  m_pMediaItem = nullptr;
}

void tFactFile::LeaveParamTable() {
  for (tFactFile*& rEntry : s_LiveFactFiles)
    if (rEntry == this) rEntry = nullptr;
}

int32_t tFactFile::ToParam(tFactFile* pFactFile) {
  if (!pFactFile) return 0;
  int32_t Free = -1;
  // The search runs on past a free slot, because the object may already hold a later one: with
  // entry 0 free and the object in entry 2, the answer is 3, not 1.
  for (int32_t i = 0; i < MAX_LIVE; ++i) {
    if (s_LiveFactFiles[i] == pFactFile) return i + 1;
    if (!s_LiveFactFiles[i] && Free < 0) Free = i;
  }
  QFASSERTL(Free >= 0, ASSERT_ERROR, "Too many fact files are open as screen parameters");
  if (Free < 0) return 0;
  s_LiveFactFiles[Free] = pFactFile;
  return Free + 1;
}

tFactFile* tFactFile::ParamToFactFile(int32_t Param) {
  if (Param < 1 || Param > MAX_LIVE) return nullptr;
  return s_LiveFactFiles[Param - 1];
}
