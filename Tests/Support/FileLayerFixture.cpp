/*
 * Starts the file layer once per process and puts the disc service back to a known state around
 * each test. EnsureFileLayer runs QFFile_Initialise with three recording callbacks joined and
 * keeps what they saw; SetUp and TearDown clear what tests leave behind.
 */
#include "Support/FileLayerFixture.h"
#include "Support/TestSettings.h"

#include <mutex>

#include "Platform/DVD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"

namespace {

FileLayerStartUp s_StartUp;

int32_t RecordMount(void*, void* pUserData) {
  const int32_t Which = static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserData));
  // An empty order marks the first callback, the one that takes the snapshot of the chain.
  if (s_StartUp.m_CallOrder.empty()) s_StartUp.m_ChainAtMount = FileChainTypes();
  s_StartUp.m_CallOrder.push_back(Which);
  return 0;
}

}  // namespace

int32_t CountOps(HostDVDOp Op) {
  int32_t n = 0;
  for (const HostDVDLogEntry& e : HostDVDGetLog()) n += e.op == Op;
  return n;
}

std::vector<uint32_t> FileChainTypes() {
  std::vector<uint32_t> Types;
  for (tFileSystem* pFs = tFileSystem::GetRootFileSystem(); pFs; pFs = pFs->GetNextFileSystem())
    Types.push_back(pFs->GetType());
  return Types;
}

const FileLayerStartUp& EnsureFileLayer() {
  static std::once_flag s_Once;
  // Later calls skip the start-up and return the same record.
  std::call_once(s_Once, [] {
    for (intptr_t Which = 1; Which <= 3; ++Which)
      g_QFCB_MountExtendedFileSystems.AddFn(RecordMount, reinterpret_cast<void*>(Which));
    QFFile_Initialise();
    for (intptr_t Which = 1; Which <= 3; ++Which)
      g_QFCB_MountExtendedFileSystems.RemoveFn(RecordMount, reinterpret_cast<void*>(Which));
  });
  return s_StartUp;
}

void FileLayerTest::SetUp() {
  // Set before EnsureFileLayer, so that the start-up during the first test already has folders.
  HostDVDSetFolders(m_Disc.Path(), m_Out.Path() + "/out");
  EnsureFileLayer();
  HostDVDClearInjectedStates();
  // Cleared after EnsureFileLayer, so that transfers made by the start-up do not count in the
  // test's log.
  HostDVDClearLog();
  HostDVDSetLogging(true);
  QFFile_SetupNameRemapping(nullptr, false);
  QFFile_ReleaseMultiRes();
  TestSettings_SetWideScreen(false);
}

void FileLayerTest::TearDown() {
  HostDVDSetLogging(false);
  HostDVDClearLog();
  HostDVDClearInjectedStates();
  QFFile_SetupNameRemapping(nullptr, false);
  QFFile_ReleaseMultiRes();
}

void FileLayerTest::RefreshDisc() { HostDVDSetFolders(m_Disc.Path(), m_Out.Path() + "/out"); }
