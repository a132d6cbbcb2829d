// File records of the loading manager and its cache.
#include <cstring>
#include <strings.h>

#include "LoadingManager/LoadingManager.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// Copies at most FILENAME_SIZE - 1 characters; true when the whole name fitted.
bool CopyName(char (&rDest)[tLMFile::FILENAME_SIZE], const char* pName) {
  const size_t Length = pName ? std::strlen(pName) : 0;
  const size_t Copied = Length < sizeof(rDest) - 1 ? Length : sizeof(rDest) - 1;
  if (Copied) std::memcpy(rDest, pName, Copied);
  rDest[Copied] = '\0';
  return Copied == Length;
}

}  // namespace

tLMFile::tLMFile(const char* pFilename)
    : m_LoadResult(LM_RESULT_NONE),
      m_pCBInfo(nullptr),
      m_RefCount(0),
      m_pAssetGroup(nullptr),
      m_pAssetGroup2(nullptr),
      m_pData(nullptr),
      m_DataBytes(0),
      m_bReleaseData(true),
      m_bInLMQueue(false),
      m_bDoNotCache(false),
      m_pCustomLoadCB(nullptr),
      m_pCustomLoadData(nullptr) {
  if (!CopyName(m_Filename, pFilename)) QFFAIL("5;tLMFile filename buffer too small");
}

tLMFile::~tLMFile() {
  QFASSERTF(m_RefCount == 0, "6;Deleting tLMFile but reference count is not 0\nFilename: %s", m_Filename);
  QFASSERTF(!m_bInLMQueue, "7;Deleting tLMFile that is in a Loading Manager queue\nFilename: %s", m_Filename);
  if (m_bReleaseData && m_pData) tXQMem::Release(m_pData);
  m_pData = nullptr;
  m_AssetBlock.SafeRelease();
  // Callback records of a file freed before its delivery (at shut-down).
  while (m_pCBInfo) {
    tLMLoadReqCBInfo* pNext = m_pCBInfo->UnLinkNodeFwd();
    QFDelete(m_pCBInfo);
    m_pCBInfo = pNext;
  }
}

void* tLMFile::GetData() const { return const_cast<char*>(m_Filename); }

bool tLMFile::CompareFilename(const char* pFilename) const {
  return pFilename && strcasecmp(m_Filename, pFilename) == 0;
}

bool tLMFile::IsPending() const {
  const tLMFileResult Result = GetLoadResult();
  if (Result == LM_RESULT_NONE) return true;
  // The block is complete once the result is stored; its assets become valid
  // when the main thread finalises them.
  return Result == LM_RESULT_LOADED && !m_AssetBlock.AreAssetsAllValid();
}

bool tLMFile::IsReady() const { return GetLoadResult() == LM_RESULT_LOADED && !IsPending(); }

void tLMFile::DecRef() {
  if (!g_pLoadingManager) return;
  g_pLoadingManager->LockMutex();
  // At 1 only the cache holds the file: the caller has no reference left,
  // and taking the cache's would leave a file with no count in its lists.
  if (m_RefCount <= 1)
    QFFAIL("5^;Calling DecRef but ref count already 0");
  else
    DecRefLocked();
  g_pLoadingManager->UnlockMutex();
}

bool tLMFile::CancelLoading() { return g_pLoadingManager && g_pLoadingManager->CancelFileLoad(this); }

void tLMFile::SetDoNotCache() {
  if (!g_pLoadingManager) return;
  g_pLoadingManager->LockMutex();
  m_bDoNotCache = true;
  g_pLoadingManager->UnlockMutex();
}

void tLMFile::IncRefLocked() {
  g_pLoadingManager->CheckInsideMutex();
  // The file is wanted again: it leaves the unused list for the end of the
  // list of files in use.
  if (m_RefCount == 1) {
    UnLinkNodeFwd();
    LinkNodeBefore(g_pLoadingManager->GetCache().m_RefFiles);
  }
  ++m_RefCount;
}

void tLMFile::DecRefLocked() {
  g_pLoadingManager->CheckInsideMutex();
  if (m_RefCount <= 0) {
    QFFAIL("5^;Calling DecRef but ref count already 0");
    return;
  }
  --m_RefCount;
  if (m_RefCount != 1) return;
  if (m_bDoNotCache) {
    DoRelease();
  } else {
    UnLinkNodeFwd();
    LinkNodeBefore(g_pLoadingManager->GetCache().m_UnrefFiles);
  }
}

bool tLMFile::DoRelease() {
  g_pLoadingManager->CheckInsideMutex();
  if (m_RefCount != 1) {
    QFFAILF("5;tLMFile::DoRelease called but reference count is not 1\nFilename: %s", m_Filename);
    return false;
  }
  m_RefCount = 0;
  UnLinkNodeFwd();
  QFDelete(this);
  return true;
}

void tLMFile::AddCallback(tLMLoadReqCB pCallback, void* pUserData) {
  g_pLoadingManager->CheckInsideMutex();
  tLMLoadReqCBInfo* pInfo = new (XQMEM_NORMAL, __LINE__, __FILE__) tLMLoadReqCBInfo(pCallback, pUserData);
  if (!pInfo) return;
  if (m_pCBInfo) {
    pInfo->LinkNodeBefore(*m_pCBInfo);  // before the first of a ring: the end
  } else {
    pInfo->Init(nullptr, nullptr, true);
    m_pCBInfo = pInfo;
  }
}

// ---------------------------------------------------------------------------
// The cache
// ---------------------------------------------------------------------------
tLMFileCache::tLMFileCache() : m_RefFiles("List head node"), m_UnrefFiles("List head node") {
  m_RefFiles.Init(nullptr, nullptr, true);
  m_UnrefFiles.Init(nullptr, nullptr, true);
}

tLMFileCache::~tLMFileCache() {}

tLMFile* tLMFileCache::Find(const char* pFilename) {
  g_pLoadingManager->CheckInsideMutex();
  for (tLMFile* pHead : {&m_RefFiles, &m_UnrefFiles})
    for (tLMFile* pFile = pHead->GetNext(); pFile != pHead; pFile = pFile->GetNext())
      if (pFile->CompareFilename(pFilename)) return pFile;
  return nullptr;
}

void tLMFileCache::AddFile(tLMFile* pFile) {
  QFASSERT(pFile->m_RefCount == 1, "6;tLMFileCache::AddFile assumes file passed to it will have ref count of 1");
  pFile->IncRefLocked();
}

bool tLMFileCache::ReleaseOldest() {
  tLMFile* pOldest = m_UnrefFiles.GetNext();
  return pOldest != &m_UnrefFiles && pOldest->DoRelease();
}

void tLMFileCache::ReleaseAllUnreferenced() {
  while (ReleaseOldest()) {
  }
}
