// Frame snapshots: "SHOT%04d.yuv" in the write folder, numbered from the
// first free number, with their header and the shown frame buffer's bytes.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DVD.h"
#include "Platform/Settings.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFScreen/QFScreen.h"
#include "Support/AssertRecorder.h"
#include "Support/ScreenModule.h"
#include "Support/TempFolder.h"

namespace {

// A 16-byte header and two bytes a pixel: 16 + 614,400 = 614,416 bytes.
constexpr size_t SHOT_SIZE = 16 + 640 * 480 * 2;

class Snapshot : public ::testing::Test {
 protected:
  // m_Saved is declared first, so it holds the old folders before the body changes them. The
  // destructor's body puts them back before the temporary folders are destroyed.
  Snapshot() : m_Saved(HostGetConfig()) { HostDVDSetFolders(m_Disc.Path(), m_Out.Path()); }
  ~Snapshot() override { HostDVDSetFolders(m_Saved.disc, m_Saved.out); }

  HostConfig m_Saved;
  TempFolder m_Disc{"orbian-shot-disc"};
  TempFolder m_Out{"orbian-shot-out"};
  AssertRecorder m_Asserts;
};

std::string Header(const std::string& File) { return File.substr(0, 16); }

}  // namespace

TEST_F(Snapshot, NumbersFollowTheFilesThereAndCarryTheHeader) {
  ScopedScreenModule Screen;
  m_Out.Write("SHOT0000.yuv", "old");
  m_Out.Write("SHOT0001.yuv", "old");
  QFScreen_Ready();
  EXPECT_FALSE(m_Out.Exists("SHOT0002.yuv")) << "only when asked";
  QFScreen_SnapShot();
  QFScreen_Ready();
  QFScreen_SnapShot();
  QFScreen_Ready();
  // No request is pending now, so this frame must not write SHOT0004.yuv: one request makes one
  // file.
  QFScreen_Ready();
  for (const char* pName : {"SHOT0002.yuv", "SHOT0003.yuv"}) {
    const std::string File = m_Out.Read(pName);
    ASSERT_EQ(File.size(), SHOT_SIZE) << pName;
    // The length is passed because the header contains zero bytes, which would otherwise end the
    // string. After the two tags come the width 0x0280 = 640 and the height 0x01E0 = 480, each as
    // four big-endian bytes.
    EXPECT_EQ(Header(File), std::string("NGC\0YUV\0\0\0\x02\x80\0\0\x01\xE0", 16)) << pName;
  }
  EXPECT_FALSE(m_Out.Exists("SHOT0004.yuv"));
  EXPECT_EQ(m_Out.Read("SHOT0000.yuv"), "old");
}

TEST_F(Snapshot, WhiteAndBlackFramesReadAsVideoLevels) {
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) GTEST_SKIP() << "no OpenGL here";
  // The frame end's copy clears to the colour: the frame after shows it.
  QFScreen_SetColour(0xFFFFFFFF);
  QFScreen_Ready();
  QFScreen_SnapShot();
  QFScreen_Ready();
  QFScreen_SetColour(0x000000FF);
  QFScreen_Ready();
  QFScreen_SnapShot();
  QFScreen_Ready();
  const std::string White = m_Out.Read("SHOT0000.yuv");
  const std::string Black = m_Out.Read("SHOT0001.yuv");
  ASSERT_EQ(White.size(), SHOT_SIZE);
  ASSERT_EQ(Black.size(), SHOT_SIZE);
  // YUV 4:2:2: Y0 U Y1 V.
  for (size_t Pixel : {size_t(0), size_t(640 * 240 + 320), size_t(640 * 480 - 2)}) {
    // Two pixels share four bytes, so an even pixel's luma lies at Pixel * 2 after the header. The
    // three picked are the first, one in the middle (row 240, column 320) and the first of the
    // last pair. White is 235 and black 16 in video range.
    EXPECT_EQ(static_cast<uint8_t>(White[16 + Pixel * 2]), 235) << Pixel;
    EXPECT_EQ(static_cast<uint8_t>(Black[16 + Pixel * 2]), 16) << Pixel;
  }
}

TEST_F(Snapshot, ASnapshotThatCannotBeWrittenIsDropped) {
  ScopedScreenModule Screen;
  HostDVDSetFolders(m_Disc.Path(), "");
  QFScreen_SnapShot();
  QFScreen_Ready();
  HostDVDSetFolders(m_Disc.Path(), m_Out.Path());
  // The folder can be written again here, so a request that had been kept would make its file in
  // this frame.
  QFScreen_Ready();
  EXPECT_FALSE(m_Out.Exists("SHOT0000.yuv")) << "the request was cleared";
  EXPECT_FALSE(m_Out.Exists("SHOT0001.yuv"));

  // Under a render target the frame buffer is not the target's size: the
  // snapshot is skipped the same way.
  tWIIBitmap* pTarget = tWIIBitmap::CreateBitmap("ShotTarget", 64, 64, GX_TF_RGBA8, false, nullptr, nullptr);
  ASSERT_NE(pTarget, nullptr);
  QFScreen_SetRenderBuffer(pTarget, false, nullptr, 0);
  QFScreen_SnapShot();
  QFScreen_Ready();
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
  // The frame buffer has its full size again, so a request held over from the target's frame would
  // show up here.
  QFScreen_Ready();
  EXPECT_FALSE(m_Out.Exists("SHOT0000.yuv"));
  EXPECT_FALSE(m_Out.Exists("SHOT0001.yuv"));
  // Released only after the screen has been given a null target, as it was drawing into this
  // bitmap until then.
  pTarget->Release();
}
