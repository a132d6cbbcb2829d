/*
 * Turns package descriptions into bytes and puts them where the asset pool can load them: in the
 * test's disc folder, or in claimed memory named by a memory path. SetUp points the drive at the
 * folder and starts the file layer before the asset fixture. TearDown works the other way:
 * leftover assets go first, then the fixture, and the claimed memory last, since assets may have
 * been loaded from it.
 */
#include "Support/TestPackages.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "AstPack.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MenuLib.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/FileLayerFixture.h"
#include "TestPaths.h"
#include "XQMem/XQMem.h"

std::vector<uint8_t> TestPackage(const std::string& Description) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AstPack_Build(Description, Bytes, Error)) {
    ADD_FAILURE() << "package description refused: " << Error;
    return {};
  }
  return Bytes;
}

void PackageTest::SetUp() {
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  EnsureFileLayer();
  HostDVDClearInjectedStates();
  QFFile_SetupNameRemapping(nullptr, false);
  tQFAssetEx::Initialise();
  tQFAssetMatrix::Initialise();
  tQFAssetVector::Initialise();
  AssetTest::SetUp();
}

void PackageTest::TearDown() {
  tQFAssetPool::SetSecondarySearchGroup(nullptr);
  PresentFrames(3);
  // Destroying one asset may release others, so look again after each.
  for (;;) {
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    tQFAsset* pAsset = nullptr;
    while (tQFAsset* p = Assets.GetNext()) {
      // The menu library's global data source lives as long as the library,
      // which the suites start once for the process: it stays.
      if (p == static_cast<tQFAsset*>(tMenuLib::GetGlobalDS())) continue;
      // Three types are destroyed here and others are passed over. The outer loop ends once a
      // whole walk from the root meets none of the three, so an asset skipped above must not count
      // as found, or the loop would not end.
      const uint32_t Type = p->GetTypeID();
      if (Type == tQFAssetEx::TypeID || Type == tQFAssetMatrix::TypeID || Type == tQFAssetVector::TypeID) {
        pAsset = p;
        break;
      }
    }
    if (!pAsset) break;
    QFDelete(pAsset);
  }
  AssetTest::TearDown();
  for (void* p : m_Claims) tXQMem::Release(p);
  m_Claims.clear();
}

void PackageTest::WritePackage(const std::string& Name, const std::string& Description) {
  // A refused description has already failed the test by now, but WriteBytes is still called, with
  // no bytes.
  WriteBytes(Name, TestPackage(Description));
}

void PackageTest::WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  m_Disc.WriteBytes(Name, Bytes.data(), Bytes.size());
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
}

bool PackageTest::CopySampleDiscFile(const std::string& Name) {
  std::ifstream In(std::string(ORBIAN_TEST_BINARY_DIR "/disc/") + Name, std::ios::binary);
  if (!In.good()) return false;
  WriteBytes(Name, std::vector<uint8_t>(std::istreambuf_iterator<char>(In), {}));
  return true;
}

std::string PackageTest::MemoryPath(const std::vector<uint8_t>& Bytes) {
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  // An empty package claims one byte, so that there is still an address to name; the path carries
  // the true size, 0.
  void* p = tXQMem::Claim(Size > 0 ? Size : 1, XQMEM_NORMAL, __LINE__, "TestPackages");
  if (!p) {
    ADD_FAILURE() << "no memory for a package of " << Size << " bytes";
    return "*0,0";
  }
  if (Size > 0) std::memcpy(p, Bytes.data(), Bytes.size());
  // Kept for TearDown, because the path returned is plain text and owns nothing.
  m_Claims.push_back(p);
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(p, Size, Path);
  return Path;
}
