// The package reader: ".ast" files of one or more sets of asset records.
//
// A set: the magic "QFAS" (big-endian words) or "SAFQ" (little-endian), the
// word "SETF", the set version and the record count, then the records.  A
// record is an asset record (type id, version word, asset data size, chunk
// data size, padded name, asset data, chunk entries), an append record
// ('APP@' and an asset record that loads without resetting the asset) or a
// reference record ('REF@', version word, two size words, padded name, type
// id, padded name of the asset referred to, flags word, reference data).  A
// chunk entry: chunk type, version, id, data size, data.
//
// Everything read is checked against the file first: counts and sizes that
// the rest of the file cannot hold end the load, and each loader reads
// inside a window that ends at the size its record declares, after which
// the reader goes on at the declared end.  A reference record is the
// exception: its two size words carry no meaning (writers put anything
// there), so its reference data is what the new asset's LoadReferenceData
// reads, inside the rest of the file, and the next record starts where that
// reading stopped.
#include <cstdio>
#include <cstring>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"

namespace {

constexpr uint32_t kReferenceRecord = QFAsset_FourCC("REF@");
constexpr uint32_t kAppendRecord = QFAsset_FourCC("APP@");
constexpr uint32_t kSetWord = QFAsset_FourCC("SETF");
// The smallest record: a kind word, three header words and a name of 4.
constexpr int32_t kMinRecordBytes = 20;
constexpr int32_t kChunkHeaderBytes = 16;
constexpr int32_t kMaxName = 256;
// A file of this size or less holds no set.
constexpr int32_t kMinFileBytes = 16;

enum tResult { RECORD_DONE, LOAD_FAILED };

class tPackageReader {
 public:
  tPackageReader(tQFAssetFile& rFile, tQFAssetBlock* pBlock, const char* pFileName)
      : m_rFile(rFile), m_pBlock(pBlock), m_pFileName(pFileName) {}

  // Reads every set to the end of the file; false on a malformed file.
  bool ReadSets();

 private:
  tResult ReadRecord(uint32_t SetVersion);
  tResult ReadReference(const char* pName, uint32_t Type, uint32_t SetVersion);
  // Chunk entries of ChunkSize bytes into pAsset; true when one failed.
  bool ReadChunks(tQFAsset& rAsset, int32_t ChunkEnd);
  // Bytes from the read position to the end of the file.
  int64_t BytesLeft() const { return static_cast<int64_t>(m_rFile.GetSize()) - m_rFile.GetCurrentPtr(); }
  // Moves on to End (never behind the read position).
  bool SkipTo(int32_t End) { return m_rFile.Skip(End - m_rFile.GetCurrentPtr()); }
  // Gives the asset's reference to the block, or drops it without one.
  void Hand(tQFAsset* pAsset) {
    if (m_pBlock)
      m_pBlock->AddAsset(pAsset);
    else
      pAsset->DecRef();
  }

  tQFAssetFile& m_rFile;
  tQFAssetBlock* m_pBlock;
  const char* m_pFileName;
};

// Limits the file to a loader's window for the scope and notes whether the
// loader tried to read past it.
class tLoaderWindow {
 public:
  tLoaderWindow(tQFAssetFile& rFile, int32_t End) : m_rFile(rFile), m_Previous(rFile.SetReadLimit(End)) {
    rFile.ClearReadPastLimit();
  }
  ~tLoaderWindow() { m_rFile.SetReadLimit(m_Previous); }
  bool ReadTooMuch() const { return m_rFile.ReadPastLimit(); }

 private:
  tQFAssetFile& m_rFile;
  int32_t m_Previous;
};

bool tPackageReader::ReadSets() {
  uint32_t Expected = 0;
  while (!m_rFile.EndOfFile()) {
    uint8_t Magic[4];
    if (!m_rFile.Get8s(Magic, 4)) return false;
    if (std::memcmp(Magic, "QFAS", 4) == 0)
      m_rFile.SetSwap(false);
    else if (std::memcmp(Magic, "SAFQ", 4) == 0)
      m_rFile.SetSwap(true);
    else
      return false;
    uint32_t SetWord, SetVersion, Count;
    if (!m_rFile.Get32(&SetWord) || SetWord != kSetWord) return false;
    if (!m_rFile.Get32(&SetVersion) || !m_rFile.Get32(&Count)) return false;
    // The count must fit what the rest of the file can hold before the
    // block grows to it.
    if (Count > BytesLeft() / kMinRecordBytes) return false;
    Expected += Count;
    if (m_pBlock && Expected > 0) m_pBlock->ResizeAssetBlock(static_cast<int32_t>(Expected));
    for (uint32_t i = 0; i < Count; ++i) {
      // A set that ends before its count is a cut file.
      if (m_rFile.EndOfFile()) return false;
      if (ReadRecord(SetVersion) == LOAD_FAILED) return false;
    }
  }
  return true;
}

tResult tPackageReader::ReadRecord(uint32_t SetVersion) {
  uint32_t Kind;
  if (!m_rFile.Get32(&Kind)) return LOAD_FAILED;
  const bool bReference = Kind == kReferenceRecord;
  const bool bAppend = Kind == kAppendRecord;
  uint32_t Type = Kind;
  if (bAppend && !m_rFile.Get32(&Type)) return LOAD_FAILED;
  uint32_t VersionWord, DataSize, ChunkSize;
  if (!m_rFile.Get32(&VersionWord) || !m_rFile.Get32(&DataSize) || !m_rFile.Get32(&ChunkSize)) return LOAD_FAILED;
  char Name[kMaxName];
  if (!m_rFile.GetStringRounded(Name, sizeof(Name))) {
    QFFAILF("Failed to load asset file '%s'", m_pFileName);
    return LOAD_FAILED;
  }
  if (bReference) {
    if (!m_rFile.Get32(&Type)) return LOAD_FAILED;
    return ReadReference(Name, Type, SetVersion);
  }
  const int32_t Version = static_cast<int32_t>(VersionWord & 0xFFFF);
  // Sizes beyond the file end the load.
  if (static_cast<int64_t>(DataSize) + ChunkSize > BytesLeft()) return LOAD_FAILED;
  const int32_t DataEnd = m_rFile.GetCurrentPtr() + static_cast<int32_t>(DataSize);
  const int32_t ChunkEnd = DataEnd + static_cast<int32_t>(ChunkSize);

  tQFAsset* pAsset = tQFAssetPool::Find(Name, Type, true);
  if (!pAsset) QFFAILF("Failed to create asset named: %s, type: %08x", Name, Type);
  if (pAsset) {
    if (pAsset->IgnoreReloads()) {
      if (!SkipTo(ChunkEnd)) return LOAD_FAILED;
      Hand(pAsset);
      return RECORD_DONE;
    }
    if (!pAsset->SafeToReload()) {
      // The reader's own reference and a block's are expected.
      QFASSERTF(pAsset->GetReferenceCount() < 3, "Trying to reload an asset '%s' that is in use (NumReferences == %d)",
                Name, pAsset->GetReferenceCount() - 1);
      tQFAssetReferenceable* pReferenceable = pAsset->GetAssetReferenceable();
      QFASSERTF(!pReferenceable || !pReferenceable->GetReference(),
                "Trying to reload an asset '%s' that is being referenced", Name);
    }
    if (!bAppend) pAsset->StartReset();
  }

  bool bLoaded = false;
  bool bTooMuch = false;
  if (pAsset) {
    tLoaderWindow Window(m_rFile, DataEnd);
    bLoaded = pAsset->StartLoad(m_rFile, static_cast<int32_t>(DataSize), Version);
    bTooMuch = Window.ReadTooMuch();
    if (bLoaded && !bAppend) pAsset->MarkChunksAsOld();
  }
  if (!bLoaded) {
    if (pAsset) pAsset->DecRef();
    if (!SkipTo(ChunkEnd)) return LOAD_FAILED;
    QFFAILF("Failed to load asset file '%s' while loading asset '%s'", m_pFileName, Name);
    return RECORD_DONE;
  }
  if (bTooMuch) QFFAILF("Asset file '%s' loaded too many bytes while loading asset '%s'", m_pFileName, Name);
  if (!SkipTo(DataEnd)) return LOAD_FAILED;

  const bool bError = ReadChunks(*pAsset, ChunkEnd);
  if (!SkipTo(ChunkEnd)) return LOAD_FAILED;
  if (!bAppend) {
    if (bError) pAsset->MarkChunksAsOld();
    pAsset->DeleteOldChunks();
  }
  if (pAsset->EndLoad(bError))
    pAsset->Finalise();
  else
    tQFAsset::AddToFinaliseList(pAsset);
  Hand(pAsset);
  return RECORD_DONE;
}

bool tPackageReader::ReadChunks(tQFAsset& rAsset, int32_t ChunkEnd) {
  tQFAssetErr::Reset();
  bool bError = false;
  while (m_rFile.GetCurrentPtr() < ChunkEnd) {
    const int32_t Left = ChunkEnd - m_rFile.GetCurrentPtr();
    uint32_t Header[4];
    // An entry whose header or data passes the record's chunk data does not
    // fill it exactly; the rest of the record is skipped.
    if (Left < kChunkHeaderBytes) {
      QFFAILF("Chunks in file '%s' do not occupy the correct amount of data.", m_pFileName);
      break;
    }
    if (!m_rFile.Get32s(Header, 4)) {
      if (m_rFile.EndOfFile())
        QFFAILF("Unexpected end of asset file '%s'", m_pFileName);
      else
        QFFAILF("Failed to read from asset file '%s'", m_pFileName);
      break;
    }
    const uint32_t ChunkType = Header[0];
    const int32_t ChunkVersion = static_cast<int32_t>(Header[1]);
    const int32_t ChunkId = static_cast<int32_t>(Header[2]);
    const uint32_t DataSize = Header[3];
    if (DataSize > static_cast<uint32_t>(Left - kChunkHeaderBytes)) {
      QFFAILF("Chunks in file '%s' do not occupy the correct amount of data.", m_pFileName);
      break;
    }
    const int32_t DataEnd = m_rFile.GetCurrentPtr() + static_cast<int32_t>(DataSize);
    if (!bError) {
      tQFAsset::tChunk* pChunk = rAsset.FindChunk(ChunkId, ChunkType, false);
      if (pChunk)
        pChunk->StartReset();
      else
        pChunk = rAsset.CreateChunk(ChunkType, ChunkId);
      // A chunk type the asset's type does not know is skipped.
      if (pChunk) {
        tLoaderWindow Window(m_rFile, DataEnd);
        pChunk->Load(m_rFile, static_cast<int32_t>(DataSize), ChunkVersion);
        if (!tQFAssetErr::Ok()) {
          QFFAILL(ASSERT_DEFAULT, tQFAssetErr::GetErr());
          tQFAssetErr::Reset();
          bError = true;
        }
        if (Window.ReadTooMuch()) {
          QFFAILL(ASSERT_DEFAULT, "Chunk read too much data");
          bError = true;
        }
      }
    }
    if (!SkipTo(DataEnd)) break;
  }
  return bError;
}

tResult tPackageReader::ReadReference(const char* pName, uint32_t Type, uint32_t SetVersion) {
  char ParentName[kMaxName];
  if (!m_rFile.GetStringRounded(ParentName, sizeof(ParentName))) {
    QFFAILF("Failed to load reference name from asset file '%s'", m_pFileName);
    return LOAD_FAILED;
  }
  uint32_t Flags;
  if (!m_rFile.Get32(&Flags)) {
    QFFAILF("Failed to load reference modify flags from asset file '%s'", m_pFileName);
    return LOAD_FAILED;
  }
  tQFAsset* pParent = tQFAssetPool::Find(ParentName, Type, false);
  if (!pParent) {
    QFFAILL(ASSERT_FATAL,
            "Failed to find asset we are trying to reference. Parent assets must be loaded before any references");
    return LOAD_FAILED;
  }
  pParent->DecRef();
  tQFAssetReferenceable* pFrom = pParent->GetAssetReferenceable();
  if (!pFrom) {
    QFFAILF("9;Asset '%s' of type %08x can not be referred to", ParentName, Type);
    return LOAD_FAILED;
  }
  tQFAssetReferenceable* pReference = tQFAssetPool::Reference(pName, Type, *pFrom, Flags);
  if (!pReference) return LOAD_FAILED;
  // The record's size words are not read: the reference data ends where
  // LoadReferenceData stops, and its window is the rest of the file (a
  // record at the very end has none).  A loader that needs more than is
  // left sees the end of the file and answers for itself.
  bool bLoaded;
  {
    tLoaderWindow Window(m_rFile, m_rFile.GetSize());
    bLoaded = pReference->LoadReferenceData(m_rFile, static_cast<int32_t>(SetVersion));
  }
  if (!bLoaded) {
    pReference->DecRef();
    return LOAD_FAILED;
  }
  Hand(pReference);
  return RECORD_DONE;
}

}  // namespace

bool tQFAssetPool::LoadEx(const char* pFilePath, tQFAssetBlock* pAssetBlock, bool bAssert) {
  if (!pFilePath) return false;
  char Path[1024];
  const bool bAddExtension = !std::strchr(pFilePath, '.') && pFilePath[0] != '*';
  const int32_t Length = std::snprintf(Path, sizeof(Path), bAddExtension ? "%s.ast" : "%s", pFilePath);

  tQFAssetFile File;
  if (Length < 0 || Length >= static_cast<int32_t>(sizeof(Path)) || !File.Open(Path)) {
    if (bAssert) QFFAILF("File '%s' does not exist.", pFilePath);
    return false;
  }
  if (File.GetSize() <= kMinFileBytes) {
    File.Close();
    QFFAILF("File '%s' is not an asset file.", pFilePath);
    return false;
  }
  if (!GetCurrentGroup()) SetGroup(GetRoot());

  // Assets already in the block wait in a temporary block: those the file
  // holds again are reloaded in place and handed back, the others go at the
  // end.
  tQFAssetBlock Previous;
  const char* pFileName = pFilePath;
  if (pAssetBlock) {
    if (pAssetBlock->GetNumIndicesInBlock() > 0) {
      pAssetBlock->Move(Previous);
      QFFAILL(ASSERT_DEFAULT,
              "You should not load into a block that already contains assets. Any assets that were in the block and "
              "have not been reloaded will be released.");
    }
    pAssetBlock->SetAssetBlock(0, GetCurrentGroup(), pFilePath, 0);
    if (pAssetBlock->GetName()) pFileName = pAssetBlock->GetName();
  }
  File.SetPathName(pFileName);

  tPackageReader Reader(File, pAssetBlock, pFileName);
  const bool bOk = Reader.ReadSets();
  File.Close();
  Previous.Release();
  if (!bOk) QFFAILF("File '%s' is not an asset file.", pFileName);
  return bOk;
}
