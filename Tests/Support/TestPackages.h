// Asset packages for tests: written from descriptions (Tools/AstPack) onto a
// disc folder or into memory, and read back through the pool.
//
//   class MyTest : public PackageTest {};
//   TEST_F(MyTest, Loads) {
//     WritePackage("models/box.ast", "set QFAS\nasset TAST \"box\"\n  u32 7\n");
//     tQFAssetBlock Block;
//     EXPECT_TRUE(tQFAssetPool::Load("models/box", &Block, true));
//     Block.Release();
//   }
//
// Each test gets the asset fixture's group (current), a fresh disc folder
// with the file layer over it, a recorder of assertions, and the test asset
// types and the variable-set asset types registered.  Assets of those types
// left anywhere are destroyed at the end.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/AssertRecorder.h"
#include "Support/TempFolder.h"
#include "Support/TestAssets.h"

// The package a description describes; a description the writer refuses
// fails the test and gives no bytes.
std::vector<uint8_t> TestPackage(const std::string& Description);

class PackageTest : public AssetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the package (or the bytes) to the disc as Name.
  void WritePackage(const std::string& Name, const std::string& Description);
  void WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes);
  // A memory path ('*') naming a copy of the bytes, claimed from the heap
  // and kept until the end of the test.
  std::string MemoryPath(const std::vector<uint8_t>& Bytes);
  // Copies a file of the sample disc the build wrote onto the test's disc
  // under the same name; false when the build wrote no such file.
  bool CopySampleDiscFile(const std::string& Name);

  // True when the text was asserted, or when assertions are compiled out.
  bool Asserted(const std::string& Text, bool bSubString = false) const {
    return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, bSubString);
  }

  AssertRecorder m_Asserts;
  TempFolder m_Disc{"orbian-pkg"};

 private:
  std::vector<void*> m_Claims;
};
