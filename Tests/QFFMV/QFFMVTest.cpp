// The movie module's streams on movies that moviemake writes: names, states,
// requests, pictures and their times, refusals, deletion and auto-streams.
#include <algorithm>
#include <cstring>

#include "MovieFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "Support/FakeClock.h"
#include "XQMem/XQMem.h"

namespace {

// Takes pictures as the clock moves one frame period at a time; Check sees
// each (frame id, pixels).
template <typename tCheck>
int32_t TakeFrames(FakeClock& Clock, tQFFMV::tStream* p, int32_t Steps, uint32_t Rate, tCheck Check) {
  // Steps limits the clock moves, not the pictures: a step whose wait ends without one is used up
  // as well.
  int32_t Taken = 0;
  for (int32_t i = 0; i < Steps && !p->Finished(); ++i) {
    void* pFrame = nullptr;
    // The decode thread fills the pools on its own time: wait for the due
    // frame, not for a time.
    MovieWaitUntil([&] {
      // The clock stands still during the wait, so repeated calls ask for the same due picture and
      // cannot run ahead of it.
      pFrame = p->GetNextFrame();
      // Finishing and failing also end the wait; otherwise a stream with no more pictures would
      // hold the test for the full ten seconds.
      return pFrame != nullptr || p->Finished() || p->GetState() == tQFFMV::FAIL;
    });
    if (pFrame) {
      ++Taken;
      // Runs before the clock moves and before another picture is taken, so the stream's time and
      // frame info still belong to pFrame.
      Check(pFrame);
    }
    Clock.AdvanceTicks(OSSecondsToTicks(1) / Rate);
  }
  return Taken;
}

}  // namespace

class QFFMV : public MovieTest {};

// A bare name goes into Movies, while a name with a folder keeps it. Backslashes become slashes,
// and .usm is added unless the last part already has an extension: the dot in "dir.x/name" belongs
// to the folder and does not count.
TEST_F(QFFMV, NamesOpenTheFilesOfTheMoviesFolder) {
  struct tCase {
    const char* m_pName;
    const char* m_pFile;
  } const Cases[] = {
      {"intro", "Movies/intro.usm"},
      {"video\\1\\3", "video/1/3.usm"},
      {"clip.usm", "Movies/clip.usm"},
      {"Movies/a", "Movies/a.usm"},
      {"dir.x/name", "dir.x/name.usm"},
  };
  for (const tCase& c : Cases) {
    char File[256];
    tWIIFMVStream::MakeFileName(c.m_pName, File, sizeof(File));
    EXPECT_STREQ(File, c.m_pFile) << c.m_pName;
  }
  // The stream opens that file.
  WriteMovie("video/1/3.usm", MovieDesc(16, 8, 2));
  tQFFMV::tStream* p = tQFFMV::OpenStream("video\\1\\3", tQFFMV::NORMAL, false, 0);
  ASSERT_NE(p, nullptr);
  // The stream keeps the finished path, not the name it was opened with, and its thread is named
  // after that path.
  EXPECT_STREQ(static_cast<tWIIFMVStream*>(p)->GetName(), "video/1/3.usm");
  EXPECT_STREQ(static_cast<tWIIFMVStream*>(p)->GetThreadName(), "Decoding video/1/3.usm");
  EXPECT_TRUE(WaitFor(p, tQFFMV::READY));
  QFDelete(p);
}

TEST_F(QFFMV, ALongNameFailsAtOnceWithoutAThreadAndTheCountFollowsTheStreams) {
  const int32_t Before = tQFFMV::tStream::GetStreamCount();
  // One character more than the 63 that are allowed.
  const std::string Long(64, 'a');
  tQFFMV::tStream* p = tQFFMV::OpenStream(Long.c_str(), tQFFMV::NORMAL, true, 0);
  // A refused name still yields a stream object, in state FAIL; it is counted like the others and
  // has to be deleted.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetState(), tQFFMV::FAIL);
  EXPECT_FALSE(static_cast<tWIIFMVStream*>(p)->HasThread());
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("longer than 63 characters", true)) << m_Asserts.Describe();
#endif
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Before + 1);
  p->AsyncDelete();  // finished at once: destroyed at once
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Before);
}

TEST_F(QFFMV, EveryPictureIsTheDescribedFrameAndTheMovieFinishes) {
  // moviemake's packed words go into the pools as they are decoded; planar
  // pictures go through the converter.  Both give the described pixels,
  // opaque.
  for (const char* pLayout : {"", "video planar\n"}) {
    SCOPED_TRACE(*pLayout ? "planar" : "packed");
    // Made before the stream is opened and anew for each layout, so both runs start from the same
    // time.
    FakeClock Clock(OSSecondsToTicks(100));
    const std::string Desc = MovieDesc(20, 12, 12, 30, pLayout);
    // Parsed from the same text that is written to disc, so MovieMake_DrawFrame can give the
    // expected pixels for any frame id.
    const MovieMake_Desc D = Parse(Desc);
    WriteMovie("Movies/bars.usm", Desc);
    tQFFMV::tStream* p = tQFFMV::OpenStream("bars", tQFFMV::NORMAL, false, 0);
    ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
    EXPECT_EQ(p->GetWidth(), 20);
    EXPECT_EQ(p->GetHeight(), 12);
    // 12 pictures at 30 a second last 400 ms.
    EXPECT_EQ(p->GetLength(), 400u);
    auto* s = static_cast<tWIIFMVStream*>(p);
    uint32_t Last = 0;
    // The first id is 0 and Last starts at 0, so the rising check has to skip the first picture.
    bool bFirst = true;
    // 40 steps leave room beyond the 12 pictures, so the loop ends because the stream finishes and
    // not because the steps run out.
    const int32_t Taken = TakeFrames(Clock, p, 40, 30, [&](void* pFrame) {
      const uint32_t Id = tQFFMVTestAccess::FrameInfo(*s).frame_id;
      EXPECT_TRUE(bFirst || Id > Last);
      bFirst = false;
      Last = Id;
      const std::vector<uint32_t> Want = MovieMake_DrawFrame(D, Id);
      EXPECT_EQ(std::memcmp(pFrame, Want.data(), Want.size() * 4), 0) << "frame " << Id;
      // Picture times are whole milliseconds, rounded down: picture 5 is at 166.
      EXPECT_EQ(p->GetTime(), Id * 1000 / 30);
    });
    EXPECT_EQ(p->GetState(), tQFFMV::FINISHED);
    // Rising ids alone would allow gaps; 12 pictures ending at id 11 show that none was skipped.
    EXPECT_EQ(Taken, 12);
    EXPECT_EQ(Last, 11u);
    QFDelete(p);
  }
}

TEST_F(QFFMV, AStartPositionGivesItsFrameFirst) {
  FakeClock Clock(OSSecondsToTicks(100));
  WriteMovie("Movies/long.usm", MovieDesc(8, 8, 90));
  // The position is in milliseconds: 1000 ms at 30 pictures a second is picture 30, well inside
  // the 90.
  tQFFMV::tStream* p = tQFFMV::OpenStream("long", tQFFMV::NORMAL, false, 1000);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  void* pFrame = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (pFrame = p->GetNextFrame()) != nullptr; }));
  EXPECT_EQ(tQFFMVTestAccess::FrameInfo(*static_cast<tWIIFMVStream*>(p)).frame_id, 30u);
  EXPECT_EQ(p->GetTime(), 1000u);
  EXPECT_TRUE(WaitFor(p, tQFFMV::PLAYING)) << "the first picture starts playback";
  QFDelete(p);
}

// Six pictures at 30 a second last 200 ms. The frame id keeps counting across the wrap while
// GetTime starts over: id 6 falls on 200 ms and reads 0, id 7 on 233 ms and reads 33.
TEST_F(QFFMV, ALoopingStreamWrapsItsTimeWhileFrameTimesRise) {
  FakeClock Clock(OSSecondsToTicks(100));
  WriteMovie("Movies/loop.usm", MovieDesc(8, 8, 6, 30));
  tQFFMV::tStream* p = tQFFMV::OpenStream("loop", tQFFMV::LOOPED, false, 0);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  EXPECT_EQ(p->GetLength(), 200u);
  auto* s = static_cast<tWIIFMVStream*>(p);
  std::vector<uint32_t> Times, Ids;
  TakeFrames(Clock, p, 14, 30, [&](void*) {
    Times.push_back(p->GetTime());
    Ids.push_back(tQFFMVTestAccess::FrameInfo(*s).frame_id);
  });
  // Guards the fixed indexes 6 and 7 below, and ensures that two whole passes of the movie were
  // seen.
  ASSERT_GE(Ids.size(), 13u);
  for (size_t i = 1; i < Ids.size(); ++i) EXPECT_GT(Ids[i], Ids[i - 1]);
  EXPECT_EQ(Ids[6], 6u);
  EXPECT_EQ(Times[6], 0u) << "the time wraps at the length";
  EXPECT_EQ(Times[7], 33u);
  EXPECT_FALSE(p->Finished());
  QFDelete(p);
}

TEST_F(QFFMV, RefusedFilesFailWithoutAPicture) {
  // The ASSERT leaves only this lambda; the case then goes on with whatever is on the disc.
  auto Write = [](MovieTest&, const std::string& Path, HostMVWriteDesc D) {
    std::string Error;
    ASSERT_TRUE(HostMVWriteMovie(Path, D, &Error)) << Error;
  };
  // Valid apart from its codec flag, so it also serves as the base of the size case.
  HostMVWriteDesc Huff;
  Huff.m_Width = 16;
  Huff.m_Height = 16;
  Huff.m_Frames = 2;
  Huff.m_bRefusedVideoCodec = true;
  // A movie with one channel of sound and no pictures.
  HostMVWriteDesc NoVideo;
  NoVideo.m_bNoVideo = true;
  NoVideo.m_AudioChannels = 1;
  NoVideo.m_AudioSamples = 3200;
  const struct {
    const char* m_pWhat;
    int m_Kind;
  } Cases[] = {{"another video codec", 0}, {"1025 x 16", 1}, {"no frames", 2}, {"an empty file", 3}, {"a missing file", 4},
               {"not a movie", 5}};
  for (const auto& c : Cases) {
    const std::string Path = m_Disc / "Movies/bad.usm";
    // The host writer takes a plain path, so the folder is made beforehand.
    m_Disc.MakeFolder("Movies");
    // Removes the previous case's file. The missing-file case relies on this, as it writes nothing
    // itself.
    std::remove(Path.c_str());
    switch (c.m_Kind) {
      case 0: Write(*this, Path, Huff); break;
      case 1: {
        HostMVWriteDesc D = Huff;
        // With the codec accepted again, the width of 1025 is the one thing left to refuse.
        D.m_bRefusedVideoCodec = false;
        D.m_Width = 1025;
        D.m_Height = 16;
        Write(*this, Path, D);
        break;
      }
      case 2: Write(*this, Path, NoVideo); break;
      case 3: m_Disc.Write("Movies/bad.usm", ""); break;
      case 4: break;
      case 5: m_Disc.Write("Movies/bad.usm", std::string(4000, 'x')); break;
    }
    RefreshDisc();
    tQFFMV::tStream* p = tQFFMV::OpenStream("bad", tQFFMV::NORMAL, true, 0);
    // Ten decode passes at most.
    EXPECT_TRUE(WaitUntil([&] { return p->GetState() == tQFFMV::FAIL; }, 2000)) << c.m_pWhat;
    EXPECT_EQ(p->GetNextFrame(), nullptr) << c.m_pWhat;
#if !ORBIAN_RELEASE_BUILD
    // An empty file fails on its size, which the stream may see before or after the kit's
    // header step reports it, so only the other cases must have reached the kit's error.
    if (c.m_Kind != 3) {
      EXPECT_TRUE(m_Asserts.Printed().find("CRI_Error:") != std::string::npos) << c.m_pWhat;
    }
#else
    EXPECT_TRUE(m_Asserts.Printed().find("CRI_Error:") == std::string::npos) << c.m_pWhat;
#endif
    // Without this, a message from one case would satisfy the check of the next.
    m_Asserts.Clear();
    QFDelete(p);
  }
}

TEST_F(QFFMV, WithoutFFmpegAMovieFailsWithTheLoadersReasonAndPlaysOnceItIsBack) {
  // Written while the libraries still load, because the writer needs libavcodec too, as the
  // refusal further down shows.
  WriteMovie("Movies/nolib.usm", MovieDesc(8, 8, 3));
  std::vector<std::string> Names = HostMVLibraryNames();
  // Matched by prefix, since the number after ".so." depends on the FFmpeg version.
  auto Codec = std::find_if(Names.begin(), Names.end(), [](const std::string& n) { return n.rfind("libavcodec.so.", 0) == 0; });
  ASSERT_NE(Codec, Names.end());
  *Codec = "libavcodec.so.0.missing";
  // Holds for the whole process until the empty list below. The checks in between are EXPECTs, so
  // a failure among them cannot skip the restoring call.
  HostMVUseLibraryNames(Names);
  tQFFMV::tStream* p = tQFFMV::OpenStream("nolib", tQFFMV::NORMAL, true, 0);
  EXPECT_TRUE(WaitFor(p, tQFFMV::FAIL));
  EXPECT_EQ(p->GetNextFrame(), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("CRI_Error: movie 'Movies/nolib.usm': cannot load libavcodec.so.0.missing: "),
            std::string::npos)
      << m_Asserts.Printed();
#endif
  QFDelete(p);
  // The tools' writer and the benchmark's decode say the same.
  std::string Error;
  EXPECT_FALSE(HostMVWriteMovie(m_Disc / "Movies/other.usm", HostMVWriteDesc(), &Error));
  EXPECT_EQ(Error.rfind("cannot load libavcodec.so.0.missing: ", 0), 0u) << Error;
  EXPECT_EQ(HostMVBareDecode(m_Disc / "Movies/nolib.usm"), -1);

  // An empty list brings the default names back; the same movie then opens in the same process.
  HostMVUseLibraryNames({});
  p = tQFFMV::OpenStream("nolib", tQFFMV::NORMAL, true, 0);
  EXPECT_TRUE(WaitFor(p, tQFFMV::READY));
  QFDelete(p);
  // The bare decode returns the number of pictures, 3 here, where the failure above gave -1.
  EXPECT_EQ(HostMVBareDecode(m_Disc / "Movies/nolib.usm"), 3);
}

// A request is kept apart from the state and carried out by the decode thread, so the test waits
// after each one that fits. Pause(false) fits only once the stream is paused; on a playing stream
// it stays in the request field until another takes its place.
TEST_F(QFFMV, RequestsFollowTheStateAndANewerOneReplacesAnUnexecutedOne) {
  WriteMovie("Movies/req.usm", MovieDesc(8, 8, 30));
  tQFFMV::tStream* p = tQFFMV::OpenStream("req", tQFFMV::NORMAL, false, 0);
  auto* s = static_cast<tWIIFMVStream*>(p);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  p->Pause(true);  // READY -> PAUSED
  ASSERT_TRUE(WaitFor(p, tQFFMV::PAUSED));
  p->Pause(false);
  ASSERT_TRUE(WaitFor(p, tQFFMV::PLAYING));
  // While decoding is held requests wait, and a newer one replaces the
  // older; one that does not fit the state stays pending through the passes
  // that follow.
  HostMVSetDecodingHeld(true);
  p->Pause(false);  // on PLAYING: does not fit, stays pending
  EXPECT_TRUE(WaitUntil([&] { return tQFFMVTestAccess::Requested(*s) == tQFFMV::PLAYING; }));
  HostMVSetDecodingHeld(false);
  // Three finished passes show that the thread had its chance to act on the request and left it
  // alone; a look without them could simply be too early.
  RunDecodePasses(p, 3);
  EXPECT_EQ(p->GetState(), tQFFMV::PLAYING);
  EXPECT_EQ(tQFFMVTestAccess::Requested(*s), tQFFMV::PLAYING) << "a request that does not fit stays pending";
  p->Pause(true);  // replaces it
  ASSERT_TRUE(WaitFor(p, tQFFMV::PAUSED));
  QFDelete(p);
}

TEST_F(QFFMV, AHeldStreamStaysWaiting) {
  WriteMovie("Movies/held.usm", MovieDesc(8, 8, 3));
  // Set before the stream is opened, so its thread cannot get to the header first.
  HostMVSetDecodingHeld(true);
  tQFFMV::tStream* p = tQFFMV::OpenStream("held", tQFFMV::NORMAL, false, 0);
  // Counting passes instead of sleeping makes sure the thread really ran and still did not leave
  // WAITING.
  RunDecodePasses(p, 3);
  EXPECT_EQ(p->GetState(), tQFFMV::WAITING);
  EXPECT_EQ(p->GetNextFrame(), nullptr) << "no picture before the header";
  HostMVSetDecodingHeld(false);
  EXPECT_TRUE(WaitFor(p, tQFFMV::READY));
  QFDelete(p);
}

TEST_F(QFFMV, AsyncDeleteOfAPlayingStreamReturnsAtOnceAndEndsInAFrameSwap) {
  WriteMovie("Movies/del.usm", MovieDesc(8, 8, 30));
  const int32_t Before = tQFFMV::tStream::GetStreamCount();
  tQFFMV::tStream* p = tQFFMV::OpenStream("del", tQFFMV::LOOPED, false, 0);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  // From here on p must not be used: the stream destroys itself at a moment the test does not
  // choose.
  p->AsyncDelete();
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Before + 1) << "not yet destroyed";
  EXPECT_TRUE(WaitUntil([&] {
    // The last step of the deletion runs from this callback on the test's own thread, so the count
    // would not fall without the call.
    g_QFCB_FrameSwap.CallFns(nullptr);
    return tQFFMV::tStream::GetStreamCount() == Before;
  }));
}

TEST_F(QFFMV, TwoAutoStreamsOfOneNameAreOneBitmapWhoseTexelsComeWithThePicture) {
  FakeClock Clock(OSSecondsToTicks(100));
  const std::string Desc = MovieDesc(12, 8, 4);
  WriteMovie("Movies/auto.usm", Desc);
  const int32_t Before = tQFFMV::tStream::GetStreamCount();
  // Both calls return the same bitmap, but each one adds a reference, which is why there are two
  // DecRef calls at the end.
  tQFBitmap* a = tQFFMV::AddStream("Movies/auto.usm");
  tQFBitmap* b = tQFFMV::AddStream("Movies/auto.usm");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Before + 1);
  auto* w = static_cast<tWIIBitmap*>(a);
  EXPECT_EQ(w->GetImageData(), nullptr) << "no texels before the movie's size is known";
  ASSERT_TRUE(WaitUntil([&] {
    // The test never asks the stream for a picture: the frame swap callback does that and fills
    // the bitmap.
    g_QFCB_FrameSwap.CallFns(nullptr);
    return w->GetImageData() != nullptr && w->GetWidth() == 12;
  }));
  EXPECT_EQ(w->GetImageFormat(), GX_TF_RGBA8);
  // The first picture lands in the tiles: texel (0, 0) is the bar (white),
  // texel (5, 2) the gradient.
  const std::vector<uint32_t> Frame0 = MovieMake_DrawFrame(Parse(Desc), 0);
  ASSERT_TRUE(WaitUntil([&] {
    g_QFCB_FrameSwap.CallFns(nullptr);
    const uint8_t* t = static_cast<const uint8_t*>(w->GetImageData());
    // Bytes 1, 32 and 33 are the red, green and blue of texel (0, 0), all 0xFF under the white
    // bar.
    return t[1] == 0xFF && t[32] == 0xFF && t[33] == 0xFF;
  }));
  const uint8_t* t = static_cast<const uint8_t*>(w->GetImageData());
  // (5, 2): tile 1, texel 2 * 4 + 1.
  const uint8_t* pTexel = t + 64 + (2 * 4 + 1) * 2;
  // The described picture is stored row by row, 12 pixels wide: index 29.
  const uint32_t Want = Frame0[2 * 12 + 5];
  EXPECT_EQ(pTexel[0], 0xFF);
  EXPECT_EQ(pTexel[1], uint8_t(Want >> 16));
  EXPECT_EQ(pTexel[32], uint8_t(Want >> 8));
  EXPECT_EQ(pTexel[33], uint8_t(Want));
  a->DecRef();
  b->DecRef();
  // No one else holds the bitmap now: the stream ends with the next frames.
  EXPECT_TRUE(WaitUntil([&] {
    g_QFCB_FrameSwap.CallFns(nullptr);
    return tQFFMV::tStream::GetStreamCount() == Before;
  }));
}

// Of the three bitmaps, the first has the wrong size, the second the wrong format and the third
// fits. A refused copy is reported once and leaves the bitmap's texels as they were.
TEST_F(QFFMV, APictureGoesOnlyIntoA32BitBitmapOfTheMoviesSize) {
  FakeClock Clock(OSSecondsToTicks(100));
  WriteMovie("Movies/copy.usm", MovieDesc(8, 8, 3));
  tQFFMV::tStream* p = tQFFMV::OpenStream("copy", tQFFMV::NORMAL, false, 0);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  void* pFrame = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (pFrame = p->GetNextFrame()) != nullptr; }));
  tWIIBitmap* pSmall = tWIIBitmap::CreateBitmap("small", 4, 4, GX_TF_RGBA8, false, nullptr, nullptr);
  tWIIBitmap* p16 = tWIIBitmap::CreateBitmap("sixteen", 8, 8, GX_TF_RGB565, false, nullptr, nullptr);
  tWIIBitmap* pRight = tWIIBitmap::CreateBitmap("right", 8, 8, GX_TF_RGBA8, false, nullptr, nullptr);
  // A copy of the texels as they are before the refused call, to compare with afterwards.
  std::vector<uint8_t> Small(static_cast<uint8_t*>(pSmall->GetImageData()),
                             static_cast<uint8_t*>(pSmall->GetImageData()) + pSmall->GetImageSize(false));
  p->CopyFrameToBitmap(pFrame, pSmall);
  p->CopyFrameToBitmap(pFrame, p16);
  EXPECT_EQ(std::memcmp(Small.data(), pSmall->GetImageData(), Small.size()), 0);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("cannot be copied into bitmap"), 2) << m_Asserts.Describe();
#endif
  p->CopyFrameToBitmap(pFrame, pRight);
  // Byte 0 is the alpha of texel (0, 0), and movie pictures are opaque.
  EXPECT_EQ(static_cast<uint8_t*>(pRight->GetImageData())[0], 0xFF);
  pSmall->Release();
  p16->Release();
  pRight->Release();
  QFDelete(p);
}

TEST_F(QFFMV, EveryTexelLandsInItsTileHalvesWholeTilesAndEdgesAlike) {
  // 6 x 5: a whole tile and a part tile across, a part tile row down.
  WriteMovie("Movies/tiles.usm", MovieDesc(6, 5, 2));
  // The stream only supplies the movie's size here; the pixels come from the test, and no picture
  // is taken from the movie.
  tQFFMV::tStream* p = tQFFMV::OpenStream("tiles", tQFFMV::NORMAL, false, 0);
  ASSERT_TRUE(WaitFor(p, tQFFMV::READY));
  std::vector<uint32_t> Picture(6 * 5);
  // The four channels rise by 1, 3, 5 and 7 per pixel, so swapped channels or misplaced texels
  // show. The largest product, 29 * 7 = 203, fits in a byte, so no channel carries into the next.
  for (size_t i = 0; i < Picture.size(); ++i) Picture[i] = 0x80000000u + uint32_t(i) * 0x01030507u;
  tWIIBitmap* pBitmap = tWIIBitmap::CreateBitmap("tiles", 6, 5, GX_TF_RGBA8, false, nullptr, nullptr);
  p->CopyFrameToBitmap(Picture.data(), pBitmap);
  const uint8_t* t = static_cast<const uint8_t*>(pBitmap->GetImageData());
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      // Six texels across take two tiles, hence the factor 2 for the tile row. Texel (5, 4) is in
      // tile 1 * 2 + 1 = 3 at byte 192, row 0 and column 1 within it: alpha at 194, red at 195,
      // green at 226 and blue at 227.
      const uint32_t Want = Picture[size_t(y) * 6 + size_t(x)];
      // Tiles of 4 x 4 texels, 64 bytes: alpha-red pairs, then green-blue.
      const uint8_t* pTexel = t + (y / 4 * 2 + x / 4) * 64 + ((y & 3) * 4 + (x & 3)) * 2;
      EXPECT_EQ(pTexel[0], uint8_t(Want >> 24)) << x << "," << y;
      EXPECT_EQ(pTexel[1], uint8_t(Want >> 16)) << x << "," << y;
      EXPECT_EQ(pTexel[32], uint8_t(Want >> 8)) << x << "," << y;
      EXPECT_EQ(pTexel[33], uint8_t(Want)) << x << "," << y;
    }
  pBitmap->Release();
  QFDelete(p);
}
