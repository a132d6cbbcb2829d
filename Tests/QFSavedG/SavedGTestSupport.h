// The save-data layer over the host's internal memory in a temporary folder,
// for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Platform/NAND.h"
#include "QFSavedG/QFSavedG.h"
#include "QFSys/QFSys.h"
#include "Support/AssertRecorder.h"
#include "AstPack.h"
#include "BmPack.h"
#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FileLayerFixture.h"
#include "Support/TempFolder.h"
#include "Support/TestSettings.h"

// Registry keys for one test (strings and integers), put back afterwards.
class TestRegistry {
 public:
  TestRegistry() : m_pSaved(g_MSSystem.pRegistry), m_SavedCount(g_MSSystem.NumRegs) { Apply(); }
  ~TestRegistry() {
    g_MSSystem.pRegistry = m_pSaved;
    g_MSSystem.NumRegs = m_SavedCount;
  }
  void SetString(const char* pKey, const char* pValue) {
    m_Texts.emplace_back(pKey);
    const char* pID = m_Texts.back().c_str();
    m_Texts.emplace_back(pValue);
    m_Entries.push_back({pID, m_Texts.back().c_str(), 0});
    Apply();
  }
  void SetInt(const char* pKey, uint32_t Value) {
    m_Texts.emplace_back(pKey);
    m_Entries.push_back({m_Texts.back().c_str(), nullptr, Value});
    Apply();
  }

 private:
  void Apply() {
    g_MSSystem.pRegistry = m_Entries.empty() ? nullptr : m_Entries.data();
    g_MSSystem.NumRegs = static_cast<int32_t>(m_Entries.size());
  }
  std::deque<std::string> m_Texts;
  std::vector<tQFSys_Registry> m_Entries;
  tQFSys_Registry* m_pSaved;
  int32_t m_SavedCount;
};

class SavedGFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HostNANDReset();
    HostNANDSetFolder(m_Root.Path() + "/save");
    QFSavedG_ResetState();
    HostDVDSetFolders(m_Root.Path() + "/disc", m_Root.Path() + "/out");
    EnsureFileLayer();
    tQFAssetEx::Initialise();
    TestSettings_SetWideScreen(false);
  }
  void TearDown() override {
    QFSavedG_ReleaseResources();
    HostNANDReset();
    QFSavedG_ResetState();
  }

  // A w × h picture of one colour (0xRRGGBBAA) in a console format.
  static tBmPackBitmap Picture(const std::string& Name, uint32_t Colour, int32_t w = 48, int32_t h = 48,
                               uint32_t Format = GX_TF_RGB5A3) {
    tBmPackBitmap b;
    b.m_Name = Name;
    b.m_Format = Format;
    BmPack_Fill(b, w, h, Colour);
    return b;
  }
  // The texel bytes that picture has.
  static std::string Texels(const tBmPackBitmap& b) {
    std::string Out(GXGetTexBufferSize(static_cast<uint16_t>(b.m_Width), static_cast<uint16_t>(b.m_Height), b.m_Format,
                                       GX_FALSE, 0),
                    '\0');
    HostGXEncodeTexture(b.m_Format, b.m_Rgba.data(), static_cast<uint32_t>(b.m_Width), static_cast<uint32_t>(b.m_Height),
                        Out.data(), static_cast<uint32_t>(Out.size()));
    return Out;
  }
  // Writes the package of the bitmaps (and Extra, a description of further
  // records) onto the disc as Name.ast.
  void WritePictures(const std::string& Name, const std::vector<tBmPackBitmap>& Bitmaps,
                     const std::string& Extra = std::string()) {
    std::string Text, Error;
    ASSERT_TRUE(BmPack_Describe(Bitmaps, false, Text, Error)) << Error;
    std::vector<uint8_t> Bytes;
    ASSERT_TRUE(AstPack_Build(Text + Extra, Bytes, Error)) << Error;
    WriteDisc(Name, Bytes);
  }
  void WriteDisc(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    m_Root.WriteBytes("disc/" + Name + ".ast", Bytes.data(), Bytes.size());
    HostDVDSetFolders(m_Root.Path() + "/disc", m_Root.Path() + "/out");
  }
  // Assets left in a group (0 when it is gone).
  static int32_t AssetsIn(const char* pPath) {
    tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(pPath);
    return pGroup ? pGroup->GetNumAssets() : 0;
  }

  // Initialises the layer with the registry as the test set it.
  void Initialise() { QFSavedG_Initialise("Orbian"); }

  // Polls the pending operation to its end and answers its result.
  uintptr_t Complete() {
    uintptr_t Result = 0xDEADu;
    for (int i = 0; i < 1000; ++i) {
      if (QFSavedG_Sync(true, &Result)) return Result;
      HostNANDWaitIdle();
    }
    ADD_FAILURE() << "operation did not complete";
    return Result;
  }

  _qfsgdevice* Device() {
    EXPECT_EQ(QFSavedG_GetDevice(0), 0u);
    return reinterpret_cast<_qfsgdevice*>(Complete());
  }
  _qfsgfile* Open(const char* pName, QFSavedG_FileMode Mode) {
    EXPECT_EQ(QFSavedG_OpenFile(Device(), pName, Mode, pName), 0u);
    return reinterpret_cast<_qfsgfile*>(Complete());
  }
  uintptr_t Close(_qfsgfile* pFile) {
    EXPECT_EQ(QFSavedG_CloseFile(pFile), 0u);
    return Complete();
  }
  uintptr_t Write(_qfsgfile* pFile, const std::string& Data) {
    EXPECT_EQ(QFSavedG_Write(pFile, Data.data(), static_cast<uint32_t>(Data.size())), 0u);
    return Complete();
  }
  uintptr_t FileSize(const char* pName) {
    EXPECT_EQ(QFSavedG_FileSize(Device(), pName), 0u);
    return Complete();
  }
  // Writes a save file through the layer: description, then payload.
  void SaveFile(const char* pName, const std::string& Payload, const char* pDescription = nullptr) {
    _qfsgfile* pFile = Open(pName, FileMode_Write);
    ASSERT_NE(pFile, nullptr);
    if (pDescription) {
      ASSERT_EQ(QFSavedG_SetDescription(pFile, pDescription), 0u);
      Complete();
    }
    ASSERT_EQ(Write(pFile, Payload), Payload.size());
    ASSERT_EQ(Close(pFile), 0u);
    ASSERT_EQ(QFSavedG_GetLastError(), QFSavedG_NoError);
  }

  // The assertion was raised (the release build raises none).
  void ExpectAssert(const std::string& Text, bool bSubString = false) {
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(m_Asserts.Contains(Text, bSubString)) << Text << "\n" << m_Asserts.Describe();
#else
    (void)Text;
    (void)bSubString;
#endif
  }

  std::string HostRead(const std::string& Name) const { return m_Root.Read("save/" + Name); }
  void HostWrite(const std::string& Name, const std::string& Data) const { m_Root.Write("save/" + Name, Data); }
  bool HostExists(const std::string& Name) const { return m_Root.Exists("save/" + Name); }

  TempFolder m_Root{"orbian-savedg"};
  TestRegistry m_Registry;
  AssertRecorder m_Asserts;
};
