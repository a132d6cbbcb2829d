// A save system of its own for one test, with a small chunk set of plain
// bytes beside the system's own chunks.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DB/DBPackage.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveFile.h"
#include "Support/AssertRecorder.h"
#include "Support/MainTestHook.h"
#include "TestPaths.h"

// Live data of the test chunks: odd sizes, plain bytes, the default copies.
struct TestChunkData {
  uint8_t m_PerProfile[5];  // chunk 60, one slot of three
  uint8_t m_Shared[3];      // chunk 70
  int m_PerProfileResets = 0;
  int m_SharedResets = 0;

  static void ResetPerProfile(void* pUser) {
    auto* p = static_cast<TestChunkData*>(pUser);
    std::memset(p->m_PerProfile, 0xA0, sizeof(p->m_PerProfile));
    ++p->m_PerProfileResets;
  }
  static void ResetShared(void* pUser) {
    auto* p = static_cast<TestChunkData*>(pUser);
    std::memset(p->m_Shared, 0xB0, sizeof(p->m_Shared));
    ++p->m_SharedResets;
  }
};

inline void RegisterTestChunks(tOrbianSaveSystem& rSystem, TestChunkData& rData, bool bSharedFirst = false) {
  auto PerProfile = [&] {
    rSystem.RegisterSaveData(tOrbianSaveSystem::SID_JigsawData, sizeof(rData.m_PerProfile), 1, rData.m_PerProfile,
                             TestChunkData::ResetPerProfile, nullptr, nullptr, "JigsawData", true, &rData);
  };
  auto Shared = [&] {
    rSystem.RegisterSaveData(tOrbianSaveSystem::SID_Leaderboard, sizeof(rData.m_Shared), 1, rData.m_Shared,
                             TestChunkData::ResetShared, nullptr, nullptr, "Leaderboard", false, &rData);
  };
  if (bSharedFirst) {
    Shared();
    PerProfile();
  } else {
    PerProfile();
    Shared();
  }
}

// Leaves only the test chunks: the file is a few dozen bytes.
inline void UnregisterOwnChunks(tOrbianSaveSystem& rSystem) {
  rSystem.GetProfileShared()->UnregisterSaveChunks();
  rSystem.UnregisterSaveData(tOrbianSaveSystem::SID_Profiles);
}

inline std::unique_ptr<tOrbianSaveSystem> MakeSaveSystem() {
  return std::make_unique<tOrbianSaveSystem>(1, 0, "Orbian", "Orbian");
}

// The whole file as the driver builds it.
inline std::vector<uint8_t> BuildFile(tOrbianSaveSystem& rSystem) {
  EXPECT_TRUE(rSystem.SetupBuffer(true));
  return std::vector<uint8_t>(rSystem.GetBuffer(), rSystem.GetBuffer() + rSystem.GetBufferSize());
}

// Sets the checksum of a file changed on purpose, so that a later check is
// the one that sees the change.
inline void Rechecksum(std::vector<uint8_t>& rFile) {
  ByteOrder_StoreBE32(rFile.data(), SaveFile_Checksum(rFile.data(), static_cast<uint32_t>(rFile.size())));
}

// Runs the savedump tool with the arguments: its output and exit status.
inline std::pair<std::string, int> SaveDump_Run(const std::string& Arguments) {
  const std::string Command = std::string(ORBIAN_TEST_TOOLS_DIR "/savedump ") + Arguments + " 2>&1";
  FILE* pPipe = popen(Command.c_str(), "r");
  if (!pPipe) return {"", -1};
  std::string Output;
  char Buffer[512];
  while (size_t n = fread(Buffer, 1, sizeof(Buffer), pPipe)) Output.append(Buffer, n);
  const int Status = pclose(pPipe);
  return {Output, WIFEXITED(Status) ? WEXITSTATUS(Status) : -1};
}
