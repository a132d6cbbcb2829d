// The file layer over a disc folder and an output folder made for one test.
//
//   class LegacyDisc : public FileLayerTest {};
//   TEST_F(LegacyDisc, Reads) {
//     m_Disc.Write("data.bin", "...");        // files appear on the disc
//     uint32_t File = QFFile_Open("data.bin");
//     ... HostDVDGetLog() ...                 // the disc's transfers
//   }
//
// The base chain (QFFile_Initialise) is started once per process; each test
// gets fresh folders, an empty transfer log, no remapped names, no resolution
// variants and a recorder of assertions and debug prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Support/AssertRecorder.h"
#include "Support/TempFolder.h"

// What QFFile_Initialise did the first time: the order in which three mount
// callbacks (joined as 1, 2, 3) were called, and the chain's type ids, head
// first, as the first of them saw it.
struct FileLayerStartUp {
  std::vector<int32_t> m_CallOrder;
  std::vector<uint32_t> m_ChainAtMount;
};
const FileLayerStartUp& EnsureFileLayer();

// The chain's type ids, head first.
std::vector<uint32_t> FileChainTypes();

// How many of the disc's logged transfers are of this kind.
int32_t CountOps(HostDVDOp Op);

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the disc service's folders again (after files were added to the disc).
  void RefreshDisc();

  AssertRecorder m_Asserts;
  TempFolder m_Disc{"orbian-disc"};
  TempFolder m_Out{"orbian-out"};
};
