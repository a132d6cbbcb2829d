// Post-processing tests: the asset pool with the console bitmap type, a
// test group, a recorder of reports, and the pool emptied at the end.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GXHost.h"
#include "QF3D/TEV.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFPostProcess/QFPostProcess.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAssets.h"

class PostProcessTest : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    tWIIBitmap::GetAssetType();
  }
  void TearDown() override {
    for (int32_t i = 0; i < tQFPostProcess::POOL_SIZE; ++i)
      if (tQFBitmap* p = tQFPostProcess::PoolSlot(i)) tQFPostProcess::ReleaseRenderTargetFromPool(p);
    PresentFrames(3);
    AssetTest::TearDown();
  }
  // True when the text was reported, or when reports are compiled out.
  bool Reported(const std::string& Text) const { return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, true); }

  AssertRecorder m_Asserts;
};

// A bitmap of one colour (0xRRGGBBAA) in the current group, RGBA8.
inline tWIIBitmap* PostProcessTest_Bitmap(const char* pName, int32_t Width, int32_t Height, uint32_t Colour) {
  std::vector<uint8_t> Rgba(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
  for (size_t i = 0; i < Rgba.size(); i += 4)
    for (int32_t c = 0; c < 4; ++c) Rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(Colour >> (24 - 8 * c));
  std::vector<uint8_t> Texels(HostGXLevelSize(GX_TF_RGBA8, static_cast<uint32_t>(Width), static_cast<uint32_t>(Height)));
  HostGXEncodeTexture(GX_TF_RGBA8, Rgba.data(), static_cast<uint32_t>(Width), static_cast<uint32_t>(Height),
                      Texels.data(), static_cast<uint32_t>(Texels.size()));
  return tWIIBitmap::CreateBitmap(pName, Width, Height, GX_TF_RGBA8, false, Texels.data(), nullptr);
}
