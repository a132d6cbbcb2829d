// The intro screens: the list, the drawing box, the fades, the polls that
// show the pictures and the intro movies.  Pictures are bmpack packages on
// the test's disc, loaded by the real loading manager without its thread;
// the clock is manual and moves 10 ms with every presented frame, at which
// the test may press or release a remote's buttons.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BmPack.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "Main/StartUp.h"
#include "SaveGame/OrbianGame.h"
#include "QFCallBack/QFCallBack.h"
#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "Platform/KPAD.h"
#include "Platform/OS.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/InputFixture.h"
#include "Support/MainTestHook.h"
#include "Support/ScreenModule.h"
#include "Support/TestPackages.h"
#include "XQMem/XQMem.h"

namespace {

// The game flow's start-up check, which the intro waits for: the game sets
// it only from its own flow, so a test reaches the field through a class
// derived for the purpose.
void SetStartupCheckComplete(bool bComplete) {
  // A derived class may name a protected member of its base through itself. The result has the
  // type "member of tGame", as the field is declared there, so it can be applied to the real game
  // object without pretending that the object is an Access.
  struct Access : tGame {
    static bool tGame::*Field() { return &Access::m_bStartupCheckComplete; }
  };
  static_cast<tGame*>(tOrbianGame::Get())->*Access::Field() = bComplete;
}

}  // namespace

namespace {

// The expected counts below rest on this step. A 500 ms fade shows frames at 0, 10 and so on to
// 500, which is 51, and two more: 53 frames or 530 ms.
constexpr uint32_t kFrameMS = 10;
constexpr uint32_t kSkipA = 0x10;  // ACTION_BUTTON1, the remote's A

// What one presented frame showed.
struct tFrame {
  uint32_t m_Time;         // ms since the test's start, when presented
  int32_t m_Textured;      // textured draws (pictures)
  int32_t m_OverlayAlpha;  // the alpha of the last untextured quad, -1 without one
  int32_t m_Draws;         // every draw
};

class IntroScreens;
// The present hook is a plain function without a user argument, so it finds the running test here.
// While this is null the hook does nothing.
IntroScreens* s_pTest = nullptr;

class IntroScreens : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    FakeNeighbours_Reset();
    tQFFMV::SetStreamFactory(nullptr);
    // The check counts as done by default, as the intro does not start without it; the one test
    // about that wait clears it.
    SetStartupCheckComplete(true);
    tMainTestHook::SetWideScreen(false);
    tMainTestHook::SetLangAbbrev("enGB");
    m_Input.ConnectAll();
    // The title's start time is the same instant as the test's zero, so times given to HoldAt can
    // be compared directly with the title's first second.
    m_Start = QFSys_GetTime();
    tMainTestHook::SetTitleStartTime(m_Start);
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    // As in the game, finished loads are handed on at every frame swap.
    g_QFCB_FrameSwap.AddFn(tMain::ScreenReadyCallback, nullptr);
    s_pTest = this;
    // The earlier hook is kept and put back in TearDown, so that other fixtures find the present
    // hook as it was.
    m_pPreviousHook = HostOSSetPresentHook(OnPresent);
    // Draws left from earlier work would otherwise be counted in the first frame.
    if (HostGXRecording* pRecording = HostGXGetRecording()) pRecording->Clear();
  }
  void TearDown() override {
    // Unhooked first, so that the frames presented further down do not call back into a test that
    // is ending, nor into an m_OnFrame whose captured locals are gone.
    HostOSSetPresentHook(m_pPreviousHook);
    s_pTest = nullptr;
    tStartUp::SetWaitFn(nullptr);
    MSSys_SetDiskErrorCallback(nullptr);
    HostDVDClearInjectedStates();
    g_QFCB_FrameSwap.RemoveFn(tMain::ScreenReadyCallback, nullptr);
    tLoadingManager::Shutdown();
    PresentFrames(3);
    FakeNeighbours_Reset();
    tQFFMV::SetStreamFactory(nullptr);
    SetStartupCheckComplete(true);
    tMainTestHook::SetLangAbbrev(nullptr);
    PackageTest::TearDown();
  }

  static void OnPresent() {
    IntroScreens* pTest = s_pTest;
    if (!pTest) return;
    // The time is taken before the clock moves, so a frame carries the time at which it was
    // presented.
    tFrame Frame{pTest->Now(), 0, -1, 0};
    if (HostGXRecording* pRecording = HostGXGetRecording()) {
      Frame.m_Draws = static_cast<int32_t>(pRecording->draws.size());
      // A draw with textures counts as a picture. An untextured one of four vertices with the 0x10
      // bit counts as the overlay; if there are several, the last one's alpha stands.
      for (const HostGXRecordedDraw& rDraw : pRecording->draws) {
        if (!rDraw.textures.empty())
          ++Frame.m_Textured;
        else if (rDraw.vertices.size() == 4 && (rDraw.vertices[0].present & 0x10))
          Frame.m_OverlayAlpha = rDraw.vertices[0].color[0][3];
      }
      // The recording is emptied after each frame, as the counts are per frame.
      pRecording->Clear();
    }
    pTest->m_Frames.push_back(Frame);
    pTest->m_Clock.AdvanceMilliseconds(kFrameMS);
    // Scripted input falls due as the clock passes its time.
    const uint32_t Now = pTest->Now();
    // The map is sorted by time, so entries that fall due together are applied in order and the
    // latest stands. Each is erased once applied, so it acts once.
    while (!pTest->m_Script.empty() && pTest->m_Script.begin()->first <= Now) {
      pTest->m_Input.Press(0, pTest->m_Script.begin()->second);
      pTest->m_Script.erase(pTest->m_Script.begin());
    }
    // Called last, so that the callback finds this frame at the back of m_Frames and the clock
    // already moved on.
    if (pTest->m_OnFrame) pTest->m_OnFrame();
  }

  uint32_t Now() const { return QFSys_TimeDiff(m_Start, QFSys_GetTime()); }
  // Holds KPAD buttons from that time (ms since the start) on.
  void HoldAt(uint32_t Time, uint32_t Buttons) { m_Script[Time] = Buttons; }

  // Each list replaces the same file, which is read when a tStartUp is constructed; the list must
  // therefore be written first.
  void WriteList(const std::string& Text) { WriteBytes("Startup/test.txt", std::vector<uint8_t>(Text.begin(), Text.end())); }
  // A W × H picture package named Name (".ast" added).
  void WritePicture(const std::string& Name, int32_t W = 256, int32_t H = 192) {
    tBmPackBitmap Bitmap;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "Startup/pic" would give "pic".
    Bitmap.m_Name = Name.substr(Name.rfind('/') + 1);
    Bitmap.m_Format = 5;  // RGB5A3
    BmPack_Fill(Bitmap, W, H, 0x336699FF);
    std::vector<uint8_t> Bytes;
    std::string Error;
    ASSERT_TRUE(BmPack_Write({Bitmap}, false, Bytes, Error)) << Error;
    WriteBytes(Name + ".ast", Bytes);
  }

  // Polls until the intro finishes or Limit ms have passed; answers whether
  // it finished.  Progress gives the loading progress at each time.
  bool PollUntil(tStartUp& rIntro, uint32_t Limit, const std::function<int32_t(uint32_t)>& Progress) {
    // Limit is a time since the test's start, not a duration. The loop ends because the clock
    // moves with presented frames; a poll that neither finished nor presented one would keep it
    // here.
    while (Now() < Limit)
      if (rIntro.DoPoll(Progress(Now()))) return true;
    return false;
  }
  static int32_t Loaded(uint32_t) { return 100; }

  // The screen index shown at each poll, with the time of the poll.
  std::vector<std::pair<uint32_t, int32_t>> Timeline(tStartUp& rIntro, uint32_t Limit) {
    // Only changes are noted, with the time after the poll, so the fades a poll runs are included
    // in it. When the intro finishes, the index past the last entry is noted too: a list of four
    // ends with 4.
    std::vector<std::pair<uint32_t, int32_t>> Shown;
    while (Now() < Limit) {
      const bool bDone = rIntro.DoPoll(100);
      if (Shown.empty() || Shown.back().second != rIntro.GetCurScreen())
        Shown.emplace_back(Now(), rIntro.GetCurScreen());
      if (bDone) break;
    }
    return Shown;
  }

  ScopedScreenModule m_Screen;
  InputFixture m_Input;
  FakeClock m_Clock;
  uint32_t m_Start = 0;
  std::vector<tFrame> m_Frames;
  std::map<uint32_t, uint32_t> m_Script;
  std::function<void()> m_OnFrame;
  HostOSPresentHook m_pPreviousHook = nullptr;
};

// A scripted movie stream: opens after OpenAfter looks at its state (never
// with -1), gives a picture every frame and finishes after Frames pictures.
struct FakeStream : public tQFFMV::tStream {
  FakeStream(tQFFMV::tState State, int32_t Width, int32_t Height) {
    m_State = State;
    m_Width = Width;
    m_Height = Height;
    // The latest stream can be reached from a test's frame callback. The destructor clears the
    // pointer, so the callback must check it for null.
    s_pLive = this;
  }
  ~FakeStream() override { s_pLive = nullptr; ++s_Deleted; }
  // Odd calls give null and even ones the picture, so 20 calls yield 10 pictures and the player
  // has to cope with frames that bring nothing new.
  void* GetNextFrame() override {
    ++m_Taken;
    if (g_pLoadingManager) s_Suspended.push_back(g_pLoadingManager->IsLoadingSuspended());
    return m_Taken % 2 == 0 ? &m_Pixel : nullptr;  // a picture every other frame
  }
  void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) override {
    // A copy counts only when the frame is the one handed out and the target is the "mov1" bitmap
    // in the stream's own size.
    if (pFrame == &m_Pixel && pBitmap && std::strcmp(pBitmap->GetName(), "mov1") == 0 &&
        pBitmap->GetWidth() == m_Width && pBitmap->GetHeight() == m_Height)
      ++m_Copied;
  }
  // The end goes by frames asked for, not pictures given, so m_Frames is also the number of looks
  // the player gets.
  bool Finished() override { return m_Taken >= m_Frames; }
  void Pause(bool bPause) override { m_Pauses.push_back(bPause); }

  int32_t m_Frames = 20;
  int32_t m_Taken = 0;
  int32_t m_Copied = 0;
  uint32_t m_Pixel = 0;
  std::vector<bool> m_Pauses;
  static FakeStream* s_pLive;
  static int32_t s_Deleted;
  // Whether loading was suspended at each frame taken.
  static std::vector<bool> s_Suspended;
};
FakeStream* FakeStream::s_pLive = nullptr;
int32_t FakeStream::s_Deleted = 0;
std::vector<bool> FakeStream::s_Suspended;

// The next stream the opener hands out.
tQFFMV::tState s_OpenState = tQFFMV::READY;
// The opener is a plain function pointer and cannot carry settings, so they pass through these
// variables.
int32_t s_OpenWidth = 64, s_OpenHeight = 36, s_OpenFrames = 20;
std::vector<std::string> s_Opened;
tQFFMV::tStream* OpenFake(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS) {
  // The arguments are joined as name, play mode, audio and start, so a test can compare an opening
  // with one string, such as "intro,1,1,0".
  s_Opened.push_back(std::string(pName) + "," + std::to_string(PlayMode) + "," + (bAudio ? "1" : "0") + "," +
                     std::to_string(StartMS));
  // The stream now belongs to the player, which deletes it; s_Deleted lets the tests check that
  // this happens once.
  FakeStream* pStream = new (XQMEM_NORMAL, __LINE__, __FILE__) FakeStream(s_OpenState, s_OpenWidth, s_OpenHeight);
  pStream->m_Frames = s_OpenFrames;
  return pStream;
}
// Also clears what earlier movies left in the static counters, so it must run before each movie
// that is checked by them.
void UseFakeMovies(tQFFMV::tState State, int32_t Width, int32_t Height, int32_t Frames = 20) {
  s_OpenState = State;
  s_OpenWidth = Width;
  s_OpenHeight = Height;
  s_OpenFrames = Frames;
  s_Opened.clear();
  FakeStream::s_Deleted = 0;
  FakeStream::s_Suspended.clear();
  tQFFMV::SetStreamFactory(OpenFake);
}
// An opener that makes nothing (a stream that cannot be claimed).
tQFFMV::tStream* OpenNothing(const char*, int32_t, bool, int32_t) { return nullptr; }

}  // namespace

// --- The list ---

TEST_F(IntroScreens, ListFilesParseToTheirEntries) {
  // Longer than the name field, which keeps 127 characters.
  const std::string Long(200, 'n');
  struct tCase {
    const char* m_pWhat;
    std::string m_Text;  // "" writes no file
    std::vector<std::string> m_Entries;  // "name|time|buttons|start|end|repeat"
    std::vector<std::string> m_Reports;
  };
  const char* const kFormat =
      "Format of intro screen list is incorrect, expected: pathname, number of ms to remain visible, buttons to skip.";
  const char* const kCount = "File format of intro screen list is incorrect, failed to load number of screens.";
  const char* const kMore = "More screens in screen list than specified on first line";
  const char* const kFewer = "Number of screens specified does not match number of screens specified on 1st line";
  // Times and buttons are read as decimal, start and end as hex. Values out of range go to the
  // nearest end: 99999999999 becomes 2147483647, and -99999999999 becomes the lowest 32-bit
  // integer, printed unsigned as 2147483648. A malformed line takes no place, so the next entry
  // moves up and the final count then falls short too, which gives two reports.
  const tCase Cases[] = {
      {"two full lines", "2\nlogo,1500,16,000000ff,ff0000ff,0\nmovie,0,4259856,12345678,9abcdef0,3\n",
       {"logo|1500|16|ff|ff0000ff|0", "movie|0|4259856|12345678|9abcdef0|3"}, {}},
      {"name and time only keep the defaults", "1\nlogo,700,0\n", {"logo|700|0|ffffffff|ffffffff|0"}, {}},
      {"blank lines and a last line without its end", "\n\n  2\r\n\r\n  a,1,2\n\n\tb,3,4", {"a|1|2|ffffffff|ffffffff|0", "b|3|4|ffffffff|ffffffff|0"}, {}},
      {"one field does not count", "2\nbad\nb,3,4\n", {"b|3|4|ffffffff|ffffffff|0"}, {kFormat, kFewer}},
      {"more lines than announced", "3\na,1,1\nb,1,1\nc,1,1\nd,1,1\n",
       {"a|1|1|ffffffff|ffffffff|0", "b|1|1|ffffffff|ffffffff|0", "c|1|1|ffffffff|ffffffff|0"}, {kMore}},
      {"fewer lines than announced", "3\na,1,1\nb,1,1\n", {"a|1|1|ffffffff|ffffffff|0", "b|1|1|ffffffff|ffffffff|0"}, {kFewer}},
      {"an unreadable count", "x\na,1,1\n", {}, {kCount}},
      {"a negative count", "-5\na,1,1\n", {}, {kCount}},
      {"no file", "", {}, {}},
      {"an empty file", " \n\n", {}, {}},
      {"a huge count claims what the lines hold", "1000000000\na,1,1\n", {"a|1|1|ffffffff|ffffffff|0"}, {kFewer}},
      {"numbers beyond 32 bits saturate", "1\na,99999999999,-99999999999,1ffffffff,-1,7\n",
       {"a|2147483647|2147483648|ffffffff|ffffffff|7"}, {}},
      {"a long name is cut to its field", "1\n" + Long + ",5,6\n", {Long.substr(0, 127) + "|5|6|ffffffff|ffffffff|0"},
       {"Path of file too long."}},
      {"the strap reminder is localised", "2\nStrap_Reminder_xx,1500,16\nStartup/strap_reminder_enGB,1,1\n",
       {"Strap_enGB.ast|1500|16|ffffffff|ffffffff|0", "Startup/strap_reminder_enGB|1|1|ffffffff|ffffffff|0"}, {}},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    // The address difference is the case's index, so each case reads a file of its own, and the
    // case with an empty text really finds none.
    const std::string File = std::string("Startup/case") + std::to_string(&c - Cases) + ".txt";
    if (!c.m_Text.empty()) WriteBytes(File, std::vector<uint8_t>(c.m_Text.begin(), c.m_Text.end()));
    // The list is parsed in the constructor, so the record is cleared just before it.
    m_Asserts.Clear();
    tStartUp Intro(File.c_str());
    std::vector<std::string> Entries;
    for (int32_t i = 0; i < Intro.GetNumScreens(); ++i) {
      const tStartUp::tScreen* p = Intro.GetScreen(i);
      char Line[300];
      std::snprintf(Line, sizeof(Line), "%s|%u|%u|%x|%x|%d", p->m_pName, p->m_Length, p->m_Buttons, p->m_Start,
                    p->m_End, p->m_Repeat);
      Entries.push_back(Line);
    }
    EXPECT_EQ(Entries, c.m_Entries);
#if !ORBIAN_RELEASE_BUILD
    std::vector<std::string> Reports;
    // The texts are compared as a whole list, so a missing, extra or reordered report fails as
    // well.
    for (const RecordedAssert& r : m_Asserts.Asserts()) Reports.push_back(r.m_Text);
    EXPECT_EQ(Reports, c.m_Reports);
    for (const RecordedAssert& r : m_Asserts.Asserts()) EXPECT_EQ(r.m_EffectiveLevel, ASSERT_FATAL) << r.m_Text;
#endif
  }
}

// --- The box and the fades ---

TEST_F(IntroScreens, TheBoxCoversTheScreenInThePicturesProportions) {
  // The picture keeps its proportions and may run past the edges, never short of them. A 4:3
  // picture on a 16:9 screen needs 480 × (16/9) / (4/3) = 640 lines, 80 over at top and bottom. A
  // 2:1 picture on 4:3 needs 640 × 2 / (4/3) = 960 columns, 160 over at each side.
  struct tCase {
    bool m_bWide;
    int32_t m_W, m_H;
    float m_Box[4];
  } const Cases[] = {
      {false, 256, 192, {0, 0, 640, 480}},
      {true, 16, 9, {0, 0, 640, 480}},
      {true, 256, 192, {0, -80, 640, 560}},
      {false, 512, 256, {-160, 0, 800, 480}},
  };
  ASSERT_EQ(__QFScreen.Width, 640);
  ASSERT_EQ(__QFScreen.Height, 480);
  for (const tCase& c : Cases) {
    tMainTestHook::SetWideScreen(c.m_bWide);
    tQF2DBox Box;
    tStartUp::SetUpBox(Box, nullptr, c.m_W, c.m_H);
    EXPECT_NEAR(Box.TopLeft.X, c.m_Box[0], 0.01f) << c.m_W << "x" << c.m_H << (c.m_bWide ? " wide" : "");
    EXPECT_NEAR(Box.TopLeft.Y, c.m_Box[1], 0.01f);
    EXPECT_NEAR(Box.BotRight.X, c.m_Box[2], 0.01f);
    EXPECT_NEAR(Box.BotRight.Y, c.m_Box[3], 0.01f);
  }
  tMainTestHook::SetWideScreen(false);
}

TEST_F(IntroScreens, AFadeMovesTheOverlayAlphaThenShowsTwoFramesMore) {
  WritePicture("pic");
  // An intro without entries is enough here: the test calls FadeScreen itself with a picture it
  // loads.
  WriteList("0\n");
  tStartUp Intro("Startup/test.txt");
  tLMFile* pFile = g_pLoadingManager->LoadFile("pic", tQFAssetPool::GetCurrentGroup(), nullptr, nullptr, nullptr);
  ASSERT_NE(pFile, nullptr);
  // Finished loads are handed on at a frame swap, so one frame must pass before the file is ready.
  PresentFrames(1);
  ASSERT_TRUE(pFile->IsReady());
  tQFBitmap* pBitmap = static_cast<tQFBitmap*>(pFile->GetAssetBlock()->GetAsset(0));
  for (const bool bIn : {true, false}) {
    SCOPED_TRACE(bIn ? "fading in" : "fading out");
    m_Frames.clear();
    // The press begins and ends inside the fade, so the button is already up at the end. It is
    // returned only if the fade gathers buttons as it goes.
    HoldAt(Now() + 200, KPAD_BUTTON_A);
    HoldAt(Now() + 300, 0);
    const uint32_t Start = Now();
    const uint32_t Buttons = Intro.FadeScreen(pBitmap, 0x00000000, 500, bIn);
    EXPECT_TRUE(Buttons & kSkipA) << "the button held during the fade is returned";
    std::map<uint32_t, int32_t> Alpha;
    for (const tFrame& f : m_Frames) {
      EXPECT_EQ(f.m_Textured, 1) << "the picture under the overlay";
      Alpha[f.m_Time - Start] = f.m_OverlayAlpha;
    }
    // Fading in takes the cover from 255 to 0, fading out from 0 to 255. Halfway is 127.5: the way
    // out gives 127, and the way in gives 255 - 127 = 128.
    EXPECT_EQ(Alpha[0], bIn ? 255 : 0);
    EXPECT_EQ(Alpha[250], bIn ? 128 : 127);
    EXPECT_EQ(Alpha[500], bIn ? 0 : 255);
    ASSERT_EQ(m_Frames.size(), 53u) << "frames at 0 to 500 ms, then two more";
    EXPECT_EQ(Intro.GetFullyVisibleTime() - m_Start, Start + 530) << "noted after the two frames";
  }
  pFile->DecRef();
}

// --- Polls ---

TEST_F(IntroScreens, ASkipCountsOnlyAfterTheTitlesFirstSecond) {
  WritePicture("a");
  WritePicture("b");
  // Both pictures would stay for 5 seconds, far past the limit, so a change of screen can come
  // only from a skip.
  WriteList("2\na,5000,16\nb,5000,16\n");
  tStartUp Intro("Startup/test.txt");
  Intro.BeginLoadingImages(nullptr, 0);
  HoldAt(600, KPAD_BUTTON_A);
  HoldAt(800, 0);
  HoldAt(1100, KPAD_BUTTON_A);
  HoldAt(1200, 0);
  // The limit is checked between polls. The poll that sees the release at 1,200 ms starts before
  // 1,400 and runs on through both fades of 530 ms each, so its time is past the limit.
  const auto Shown = Timeline(Intro, 1400);
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0].second, 0);
  EXPECT_EQ(Shown[1].second, 1);
  // Advancing fades a out and b in (1,060 ms of frames) before the poll
  // returns.
  EXPECT_GE(Shown[1].first, 1200u + 1060u) << "the release at 800 ms did nothing";
  EXPECT_LT(Shown[1].first, 1250u + 1060u) << "the release at 1,200 ms skipped";
}

TEST_F(IntroScreens, TheLastPictureWaitsForLoadingThenEverythingIsReleased) {
  WritePicture("a");
  WriteList("1\na,100,16\n");
  tStartUp Intro("Startup/test.txt");
  Intro.BeginLoadingImages(nullptr, 0);
  ASSERT_NE(tQFAssetPool::GetGroup(tStartUp::IMAGE_GROUP), nullptr);
  // Progress stays at 50, so the picture must hold long after its own 100 ms.
  EXPECT_FALSE(PollUntil(Intro, 3000, [](uint32_t) { return 50; }));
  EXPECT_EQ(Intro.GetCurScreen(), 0) << "stays past its time while loading goes on";
  EXPECT_EQ(m_Frames.back().m_Textured, 1);
  EXPECT_TRUE(PollUntil(Intro, 5000, Loaded));
  EXPECT_EQ(Intro.GetScreen(0)->m_pLMFile, nullptr);
  // The file pointer is dropped as the intro ends, but the group needs some more frames before it
  // is gone.
  PresentFrames(4);
  EXPECT_EQ(tQFAssetPool::GetGroup(tStartUp::IMAGE_GROUP), nullptr) << "the group went with its pictures";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(IntroScreens, ARepeatGroupPlaysCountPlusOneTimesAndASkipLeavesIt) {
  for (const char* p : {"a", "b", "c", "d"}) WritePicture(p);
  // b and c are neighbours with the same repeat count of 2, which makes them one group: played
  // once and repeated twice, three times in all. The final 4 in the expected order is the index
  // past d.
  WriteList("4\na,100,16\nb,1000,16,ffffffff,ffffffff,2\nc,1000,16,ffffffff,ffffffff,2\nd,100,16\n");
  {
    tStartUp Intro("Startup/test.txt");
    Intro.BeginLoadingImages(nullptr, 0);
    std::vector<int32_t> Order;
    for (const auto& Shown : Timeline(Intro, 60000)) Order.push_back(Shown.second);
    EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 2, 1, 2, 1, 2, 3, 4}));
  }
  {
    tStartUp Intro("Startup/test.txt");
    Intro.BeginLoadingImages(nullptr, 0);
    // A release while c shows the first time leaves the group for d.
    HoldAt(Now() + 3900, KPAD_BUTTON_A);
    // a is fully in at about 530 ms and stays 100, two fades take 1,060, b stays 1,000 and two
    // more fades follow. So c stands from about 3,750 to 4,750 ms, and this release falls inside
    // that time.
    HoldAt(Now() + 4000, 0);
    std::vector<int32_t> Order;
    for (const auto& Shown : Timeline(Intro, Now() + 60000)) Order.push_back(Shown.second);
    EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  }
}

TEST_F(IntroScreens, AMovieEntryPlaysWithLoadingSuspended) {
  UseFakeMovies(tQFFMV::READY, 64, 36, 20);
  WritePicture("a");
  WriteList("2\nintro,0,16\na,100,16\n");
  tStartUp Intro("Startup/test.txt");
  Intro.BeginLoadingImages(nullptr, 0);
  // One poll plays the whole movie: all 20 looks at the stream happen before it returns, and the
  // intro then stands on the next entry.
  EXPECT_FALSE(Intro.DoPoll(100));
  ASSERT_EQ(s_Opened, (std::vector<std::string>{"intro,1,1,0"}));
  EXPECT_EQ(FakeStream::s_Deleted, 1);
  // There is one sample for each frame taken, so loading is shown to be suspended for the whole
  // movie and not just at its start.
  ASSERT_EQ(FakeStream::s_Suspended.size(), 20u);
  for (const bool bSuspended : FakeStream::s_Suspended) EXPECT_TRUE(bSuspended);
  EXPECT_EQ(Intro.GetCurScreen(), 1) << "on to the picture after the movie";
  EXPECT_FALSE(g_pLoadingManager->IsLoadingSuspended()) << "resumed after the movie";
  EXPECT_TRUE(PollUntil(Intro, 5000, Loaded));
}

TEST_F(IntroScreens, TheInitialPictureIsNotFadedAndAMissingOneIsPassedOver) {
  WritePicture("strap");
  WritePicture("c");
  WriteList("3\nstrap,1000,16\nmissing,1000,16\nc,100,16\n");
  // The test holds this file itself, as the engine would, and keeps it until the end because the
  // intro draws the bitmap without loading entry 0.
  tLMFile* pStrap = g_pLoadingManager->LoadFile("strap", tQFAssetPool::GetCurrentGroup(), nullptr, nullptr, nullptr);
  PresentFrames(1);
  tQFBitmap* pInitial = static_cast<tQFBitmap*>(pStrap->GetAssetBlock()->GetAsset(0));
  tStartUp Intro("Startup/test.txt");
  const uint32_t Shown = QFSys_GetTime() - 300;  // the engine showed it 300 ms ago
  Intro.BeginLoadingImages(pInitial, Shown);
  EXPECT_EQ(Intro.GetScreen(0)->m_pLMFile, nullptr) << "entry 0 is already showing";
  m_Frames.clear();
  EXPECT_FALSE(Intro.DoPoll(-1));
  EXPECT_EQ(Intro.GetCurScreen(), 0);
  EXPECT_EQ(Intro.GetFullyVisibleTime(), Shown) << "its time runs from when it was shown";
  ASSERT_EQ(m_Frames.size(), 0u) << "no fade";
  // 700 ms later it fades out, and the missing picture is passed over.
  const auto Order = Timeline(Intro, 3000);
  ASSERT_GE(Order.size(), 3u);
  EXPECT_EQ(Order[0].second, 0);
  EXPECT_EQ(Order[1].second, 1);
  EXPECT_EQ(Order[2].second, 2);
  // Of the 1,000 ms, 300 had gone before the intro began. The remaining 700 and a fade-out of 530
  // bring the first change.
  EXPECT_GE(Order[1].first, 700u + 530u) << "the strap stayed its time from when it was shown, then faded out";
  EXPECT_LT(Order[1].first, 700u + 530u + 3 * kFrameMS);
  EXPECT_EQ(Order[2].first - Order[1].first, 530u) << "at the next poll, only c's fade in between";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Failed to load 'missing'")) << m_Asserts.Describe();
#endif
  pStrap->DecRef();
}

TEST_F(IntroScreens, TheIntroWaitsForTheStartUpCheckAndOtherThreadsOnlyHandOverProgress) {
  WritePicture("a");
  WriteList("1\na,100,16\n");
  tStartUp Intro("Startup/test.txt");
  Intro.BeginLoadingImages(nullptr, 0);
  SetStartupCheckComplete(false);
  // Loading is reported complete throughout, so the unfinished check alone holds the intro back.
  EXPECT_FALSE(PollUntil(Intro, 500, Loaded));
  EXPECT_EQ(Intro.GetCurScreen(), -1) << "the first picture waits too";
  SetStartupCheckComplete(true);

  // Starts as true, so the false below must come from the call on the other thread.
  std::atomic<bool> bAnswer{true};
  std::thread Loader([&] { bAnswer = tStartUp::Poll(100, &Intro); });
  // Joined before the next poll, so the handed-over value is in place and the two threads do not
  // use the intro at once.
  Loader.join();
  EXPECT_FALSE(bAnswer.load());
  // A progress of -1 brings no news, so the intro can end only with the 100 that the other thread
  // left.
  EXPECT_TRUE(PollUntil(Intro, 5000, [](uint32_t) { return -1; })) << "the handed-over 100 ends the intro";
}

// --- Movies ---

TEST_F(IntroScreens, AMovieThatNeverOpensIsGivenUpAfterTenSeconds) {
  UseFakeMovies(tQFFMV::WAITING, 64, 36);
  WriteList("0\n");
  tStartUp Intro("Startup/test.txt");
  // The development build's waits move the clock instead of sleeping.
  static FakeClock* s_pClock;
  // The wait function captures nothing, so it reaches the clock and the counter through statics.
  // Both are set anew here, as statics outlive a single run of the test.
  s_pClock = &m_Clock;
  static int32_t s_Waits;
  s_Waits = 0;
  tStartUp::SetWaitFn([](uint32_t Milliseconds) {
    ++s_Waits;
    s_pClock->AdvanceMilliseconds(Milliseconds);
  });
  const uint32_t Start = Now();
  Intro.DoFMV("stuck");
  EXPECT_GE(Now() - Start, 10000u);
  EXPECT_LT(Now() - Start, 10100u);
  EXPECT_EQ(FakeStream::s_Deleted, 1);
  EXPECT_EQ(tStartUp::GetStream(), nullptr);
#if ORBIAN_RELEASE_BUILD
  // The release build waits by presenting frames, which move the clock 10 ms each: about 1,000
  // frames for ten seconds. The development build calls the wait function and presents only the
  // one frame.
  EXPECT_EQ(s_Waits, 0);
  EXPECT_GE(m_Frames.size(), 999u) << "a frame after each look";
#else
  EXPECT_GE(s_Waits, 990) << "10 ms steps";
  EXPECT_EQ(m_Frames.size(), 1u) << "the screen suspended once (presenting its frame)";
#endif
}

TEST_F(IntroScreens, MoviesThatFailOrHaveNoSizeReturnAtOnce) {
  WriteList("0\n");
  tStartUp Intro("Startup/test.txt");
  struct tCase {
    tQFFMV::tState m_State;
    // A failed stream and a ready one lacking width or height are treated alike: deleted, with no
    // frame shown.
    int32_t m_W, m_H;
  } const Cases[] = {{tQFFMV::FAIL, 64, 36}, {tQFFMV::READY, 0, 36}, {tQFFMV::READY, 64, 0}};
  for (const tCase& c : Cases) {
    UseFakeMovies(c.m_State, c.m_W, c.m_H);
    m_Frames.clear();
    Intro.DoFMV("bad");
    EXPECT_EQ(FakeStream::s_Deleted, 1);
    EXPECT_TRUE(m_Frames.empty());
  }
  // An opener that returns null is a case of its own: there is no stream to delete, and one frame
  // is presented.
  tQFFMV::SetStreamFactory(OpenNothing);
  m_Frames.clear();
  Intro.DoFMV("none");
  EXPECT_EQ(m_Frames.size(), 1u) << "no stream: one frame, then on";
}

TEST_F(IntroScreens, AMoviePlaysIntoItsBitmapUntilItEndsOrIsSkipped) {
  WriteList("1\nintro,0,16\n");
  std::vector<bool> Drawn;
  int32_t Copied = 0;
  m_OnFrame = [&] {
    // The pointer is null once the player has deleted the stream, so frames after the movie are
    // not counted. The number of copies is saved on each frame for the same reason.
    if (FakeStream* p = FakeStream::s_pLive) {
      Drawn.push_back(m_Frames.back().m_Draws > 0);
      Copied = p->m_Copied;
    }
  };
  UseFakeMovies(tQFFMV::READY, 64, 36, 20);
  {
    tStartUp Intro("Startup/test.txt");
    EXPECT_TRUE(Intro.DoPoll(100));
  }
  ASSERT_EQ(Drawn.size(), 20u) << "a frame for each look until it finished";
  // The first look yields null, so there is no bitmap content to draw yet; the second brings the
  // first picture.
  EXPECT_FALSE(Drawn[0]) << "nothing drawn before the first copy";
  EXPECT_TRUE(Drawn[1]);
  EXPECT_EQ(Copied, 10) << "every picture copied into \"mov1\"";

  // An allowed button held and released: the movie ends there.
  UseFakeMovies(tQFFMV::READY, 64, 36, 1000);
  Drawn.clear();
  // At 10 ms a frame, 1,000 frames would last 10 seconds, so an end after ten can only come from
  // the release at 100 ms. The press at 50 ms must not end it.
  HoldAt(Now() + 50, KPAD_BUTTON_A);
  HoldAt(Now() + 100, 0);
  {
    tStartUp Intro("Startup/test.txt");
    EXPECT_TRUE(Intro.DoPoll(100));
  }
  EXPECT_EQ(Drawn.size(), 10u) << "released at 100 ms, after ten frames";
  EXPECT_EQ(FakeStream::s_Deleted, 1);
}

TEST_F(IntroScreens, ADiscErrorPausesTheMovieAndRecoveryResumesIt) {
  UseFakeMovies(tQFFMV::READY, 64, 36, 10);
  WriteList("0\n");
  tStartUp Intro("Startup/test.txt");
  // The disc error state is shared by the whole program, so it is reset before the test and again
  // after it.
  MSSys_ResetState();
  MSSys_EnableConsoleButtons();
  std::vector<bool> Pauses;
  int32_t Frame = 0;
  m_OnFrame = [&] {
    if (FakeStream* p = FakeStream::s_pLive) {
      // The error appears while the third frame is presented, so the movie is already running when
      // the disc goes missing; the states then run out and the drive recovers.
      if (++Frame == 3) HostDVDInjectDriveStates({DVD_STATE_NO_DISK, DVD_STATE_NO_DISK, DVD_STATE_END});
      // Copied on each frame, because the stream and its list are gone once DoFMV returns.
      Pauses = p->m_Pauses;
    }
  };
  Intro.DoFMV("intro");
  // Two error states in a row must give one pause, followed by one resume.
  EXPECT_EQ(Pauses, (std::vector<bool>{true, false}));
  MSSys_ResetState();
}
