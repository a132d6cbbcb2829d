// The start menu as the program draws it on the sample disc: the program
// runs headless on a copy of the disc that skips the intro pictures, the
// boxes of the screen files' controls are read in its screenshot, and the
// screenshot matches the flavour's stored image at each aspect, also on a
// copy whose every file but the registry is packed into "orbian.wad".
// The frog stands left of the title.  The development build's frog stays
// there; the release build's starts its walk between the title screen's
// four spots five seconds after the screen opens, and when that is depends
// on how long the start-up's loads took, so the release build's pictures are
// compared leaving the frog out (the pixels near its green, in either
// picture).  Its stored pictures show the frog before its first walk, as the
// development build's do (a release run of 240 frames; ORBIAN_UPDATE_IMAGES
// does not rewrite them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

namespace {

// A box of the screen files, in the units of their roots: each root is
// 1920 x 1485 with its top-left corner at (-960, -742) of the virtual screen
// (1920 wide, centred, 1440 high at 4:3 and 1080 at 16:9).
struct tLayoutBox {
  int32_t m_Left, m_Top, m_Right, m_Bottom;
};

class tPicture {
 public:
  tPicture(std::vector<uint8_t> Rgba, uint32_t Width, uint32_t Height, float VirtualHeight)
      : m_Rgba(std::move(Rgba)), m_Width(Width), m_Height(Height), m_VirtualHeight(VirtualHeight) {}

  uint32_t PixelX(int32_t X) const { return Clamp(X * static_cast<float>(m_Width) / 1920.0f, m_Width); }
  uint32_t PixelY(int32_t Y) const {
    return Clamp((static_cast<float>(Y) - 742.0f + m_VirtualHeight / 2.0f) * static_cast<float>(m_Height) /
                     m_VirtualHeight,
                 m_Height);
  }
  const uint8_t* At(uint32_t X, uint32_t Y) const { return &m_Rgba[(static_cast<size_t>(Y) * m_Width + X) * 4]; }
  const uint8_t* AtLayout(int32_t X, int32_t Y) const { return At(PixelX(X), PixelY(Y)); }

  // The pixels of the box for which Test answers true.
  template <typename tTest>
  int32_t Count(const tLayoutBox& Box, tTest Test) const {
    int32_t Found = 0;
    for (uint32_t Y = PixelY(Box.m_Top); Y < PixelY(Box.m_Bottom); ++Y)
      for (uint32_t X = PixelX(Box.m_Left); X < PixelX(Box.m_Right); ++X)
        if (Test(At(X, Y))) ++Found;
    return Found;
  }

 private:
  static uint32_t Clamp(float Value, uint32_t Size) {
    if (Value < 0.0f) return 0;
    const uint32_t Pixel = static_cast<uint32_t>(Value);
    return Pixel > Size ? Size : Pixel;
  }
  std::vector<uint8_t> m_Rgba;
  uint32_t m_Width, m_Height;
  float m_VirtualHeight;
};

// Light text: the backdrop's lightest colour is (88, 168, 224).
bool IsLight(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The orb's gold: red and green well above blue.
bool IsGold(const uint8_t* p) { return p[0] > 150 && p[1] > 100 && p[2] + 60 < p[0]; }

const char* const SKIP_LOGOS = "[Local]\r\nSkipLogos = TRUE\r\n";

// The frog's greens (its skin and spots): green far above red and blue,
// which no other colour of the title screen has.
bool IsFrogGreen(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 25; }

// The pixels of a 640 x 480 picture within FROG_EDGE pixels of the frog's
// green in either picture: the frog with its blended edges and its eyes.
constexpr int32_t FROG_EDGE = 3;
std::vector<bool> FrogMask(const std::vector<uint8_t>& rA, const std::vector<uint8_t>& rB) {
  std::vector<bool> Mask(640 * 480, false);
  for (int32_t Y = 0; Y < 480; ++Y)
    for (int32_t X = 0; X < 640; ++X) {
      const size_t At = (static_cast<size_t>(Y) * 640 + X) * 4;
      if (!IsFrogGreen(&rA[At]) && !IsFrogGreen(&rB[At])) continue;
      for (int32_t MY = std::max(0, Y - FROG_EDGE); MY <= std::min(479, Y + FROG_EDGE); ++MY)
        for (int32_t MX = std::max(0, X - FROG_EDGE); MX <= std::min(639, X + FROG_EDGE); ++MX)
          Mask[static_cast<size_t>(MY) * 640 + MX] = true;
    }
  return Mask;
}

// The frog's pixels in a picture.
int32_t FrogPixels(const std::vector<uint8_t>& rRgba) {
  int32_t Found = 0;
  for (size_t At = 0; At + 3 < rRgba.size(); At += 4)
    if (IsFrogGreen(&rRgba[At])) ++Found;
  return Found;
}

// "" when the picture matches the stored one outside the frog (the stored
// image's tolerance: at most 0.2 % of the pixels differ by more than 2 in a
// channel), else what did not match.
std::string CompareLeavingOutTheFrog(const std::vector<uint8_t>& rRgba, const std::string& Stored) {
  std::vector<uint8_t> Want;
  uint32_t Width = 0, Height = 0;
  if (!StoredImage_ReadPNG(Stored, Want, Width, Height)) return "no stored image " + Stored;
  if (Width != 640 || Height != 480 || rRgba.size() != Want.size()) return "the stored image's size differs";
  const std::vector<bool> Mask = FrogMask(rRgba, Want);
  int32_t Differing = 0;
  for (size_t i = 0; i < Mask.size(); ++i) {
    if (Mask[i]) continue;
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int32_t(rRgba[i * 4 + c]) - int32_t(Want[i * 4 + c])) > 2) {
        ++Differing;
        break;
      }
  }
  if (Differing * 500 <= 640 * 480) return "";
  return std::to_string(Differing) + " pixels beside the frog differ from " + Stored;
}

// The flavour's stored picture of a run ("startmenu", "attract") at an
// aspect ("4:3").
std::string StoredPicture(const std::string& Name, const std::string& Aspect) {
  const std::string Flavour = ORBIAN_RELEASE_BUILD ? "release" : "debug";
  return std::string(ORBIAN_TEST_SOURCE_DIR) + "/Tests/Data/SampleDisc/" + Name + "_" + Flavour + "_" +
         (Aspect == "4:3" ? "4x3" : "16x9") + ".png";
}

// The loads that follow the start menu's screens go on while it shows
// ("Loading..." in its prompt); on a busy machine they can outlast 240
// frames, so the pictures are taken later, when the prompt has settled.
// Nothing else on the title screen moves, so the picture is the same however
// many of the frames the loading took.
constexpr int32_t SETTLED_FRAMES = 600;

// The program run headless on a copy of the sample disc that skips the intro
// pictures (or, without bCopyDisc, on the disc folder the test makes in
// Folder()); each run its own save and output folders.
class tStartMenuRun {
 public:
  explicit tStartMenuRun(bool bCopyDisc = true) : m_Folder("startmenu") {
    if (!bCopyDisc) return;
    std::filesystem::copy(ORBIAN_TEST_BINARY_DIR "/disc", m_Folder / "disc", std::filesystem::copy_options::recursive);
    m_Folder.Write("disc/local.ini", SKIP_LOGOS);
  }
  // Runs the program with the options and reads its screenshot into rRgba;
  // the program's output is in Log().
  void Run(const std::string& Name, const std::string& Options, std::vector<uint8_t>& rRgba,
           int32_t Frames = SETTLED_FRAMES) {
    m_Folder.MakeFolder("save_" + Name);
    m_Folder.MakeFolder("out_" + Name);
    m_Shot = m_Folder / (Name + ".png");
    m_Log = m_Folder / (Name + ".log");
    // Only the last frame is looked at: the ones before the last ten draw
    // nothing.
    const std::string Command = std::string("'") + ORBIAN_TEST_PROGRAM + "' --headless --frames " +
                                std::to_string(Frames) + " --draw-from " + std::to_string(Frames - 10) + " " + Options +
                                " --disc '" + (m_Folder / "disc") + "' --save '" + (m_Folder / ("save_" + Name)) +
                                "' --out '" + (m_Folder / ("out_" + Name)) + "' --screenshot '" + m_Shot + "' >'" +
                                m_Log + "' 2>&1";
    ASSERT_EQ(std::system(Command.c_str()), 0) << Log();
    ASSERT_NE(Log().find("-- Start Main Loop --"), std::string::npos)
        << "the start menu was not up within " << Frames << " frames:\n"
        << Log();
    EXPECT_EQ(Log().find("fired at line"), std::string::npos) << "an assertion was reported:\n" << Log();
    uint32_t Width = 0, Height = 0;
    ASSERT_TRUE(StoredImage_ReadPNG(m_Shot, rRgba, Width, Height));
    ASSERT_EQ(Width, 640u);
    ASSERT_EQ(Height, 480u);
  }
  std::string Log() const { return ReadHostFile(m_Log); }
  TempFolder& Folder() { return m_Folder; }
  // The last run's picture matches the flavour's stored start menu (or the
  // stored picture of that name).
  // The release build's start menu is compared leaving the frog out.
  std::string CompareWithStored(const std::vector<uint8_t>& rRgba, const std::string& Aspect,
                                const std::string& Name = "startmenu") const {
    if (ORBIAN_RELEASE_BUILD && Name == "startmenu") {
      if (FrogPixels(rRgba) == 0) return "no frog on the title screen";
      return CompareLeavingOutTheFrog(rRgba, StoredPicture(Name, Aspect));
    }
    return StoredImage_Compare(rRgba, 640, 480, StoredPicture(Name, Aspect), {}, m_Folder.Path());
  }

 private:
  TempFolder m_Folder;
  std::string m_Log, m_Shot;
};

class StartMenuPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(StartMenuPicture, TheTitleAndThePromptShowOverTheBackdrop) {
  const std::string Aspect = GetParam();
  tStartMenuRun Program;
  std::vector<uint8_t> Rgba;
  ASSERT_NO_FATAL_FAILURE(Program.Run("startmenu", "--aspect " + Aspect, Rgba));
  EXPECT_EQ(Program.CompareWithStored(Rgba, Aspect), "") << Aspect;
  const uint32_t Width = 640, Height = 480;
  const tPicture Picture(std::move(Rgba), Width, Height, Aspect == "4:3" ? 1440.0f : 1080.0f);

  // The backdrop covers the whole picture: its corners are the gradient's
  // blue, not the white the frame is cleared to.
  for (const auto& Corner : {std::pair<uint32_t, uint32_t>{0, 0}, {Width - 1, 0}, {0, Height - 1},
                             {Width - 1, Height - 1}}) {
    const uint8_t* p = Picture.At(Corner.first, Corner.second);
    EXPECT_TRUE(p[2] > p[0] + 40 && !IsLight(p))
        << Aspect << " corner (" << Corner.first << ", " << Corner.second << ") is (" << int(p[0]) << ", "
        << int(p[1]) << ", " << int(p[2]) << ")";
  }

  // The title logo: the gold orb, "Orbian" and its subtitle.
  EXPECT_GT(Picture.Count({816, 240, 1104, 528}, IsGold), 1000) << Aspect << ": no orb";
  EXPECT_GT(Picture.Count({0, 580, 1920, 700}, IsLight), 30) << Aspect << ": no title";
  EXPECT_GT(Picture.Count({0, 710, 1920, 790}, IsLight), 100) << Aspect << ": no subtitle";

  // The prompt: its text on the dark panel, which is darker than the
  // backdrop beside it.
  EXPECT_GT(Picture.Count({460, 960, 1460, 1120}, IsLight), 50) << Aspect << ": no prompt text";
  const uint8_t* pPanel = Picture.AtLayout(500, 1040);
  const uint8_t* pBeside = Picture.AtLayout(300, 1040);
  EXPECT_GT(int(pBeside[1]) - int(pPanel[1]), 30)
      << Aspect << ": panel green " << int(pPanel[1]) << ", backdrop green " << int(pBeside[1]);
}

// Every file but the registry and the Home-button menu's files (which the
// console's Home menu reads straight from the disc) read through the
// archive: the picture is the same.
TEST(StartMenuPacked, TheStartMenuReadThroughTheArchiveLooksTheSame) {
  namespace fs = std::filesystem;
  tStartMenuRun Program(false);
  TempFolder& Folder = Program.Folder();
  const fs::path Built = ORBIAN_TEST_BINARY_DIR "/disc";
  const fs::path Packed = Folder / "packed";
  // The archive's own files, then every loose file of the built disc.
  fs::copy(ORBIAN_TEST_SOURCE_DIR "/Data/orbian", Packed, fs::copy_options::recursive);
  for (const fs::directory_entry& rEntry : fs::recursive_directory_iterator(Built)) {
    if (!rEntry.is_regular_file()) continue;
    const fs::path Relative = fs::relative(rEntry.path(), Built);
    const std::string Name = Relative.generic_string();
    if (Name == "QF.reg" || Name == "orbian.wad" || Name == "orbian_images.wad") continue;
    const fs::path To = Name.rfind("Vantrel/HomeButton/", 0) == 0 ? Folder / "disc" / Relative : Packed / Relative;
    fs::create_directories(To.parent_path());
    fs::copy_file(rEntry.path(), To, fs::copy_options::overwrite_existing);
  }
  Folder.Write("packed/local.ini", SKIP_LOGOS);
  Folder.MakeFolder("disc");
  fs::copy_file(Built / "QF.reg", Folder / "disc/QF.reg");
  fs::copy_file(Built / "orbian_images.wad", Folder / "disc/orbian_images.wad");
  const std::string Pack = std::string("'") + ORBIAN_WADTOOL + "' pack --order big --version 0x101 --compress auto '" +
                           Packed.string() + "' '" + (Folder / "disc/orbian.wad") + "' >/dev/null";
  ASSERT_EQ(std::system(Pack.c_str()), 0);

  std::vector<uint8_t> Rgba;
  ASSERT_NO_FATAL_FAILURE(Program.Run("packed", "--aspect 4:3", Rgba));
  EXPECT_EQ(Program.CompareWithStored(Rgba, "4:3"), "");
}

// After 30 s without input on the title screen the attract movie of the
// content's picture 104 plays over it, silent: frame 2,700 shows the movie's
// still picture fitted to the screen, with no report (the title music loops
// on meanwhile without touching the disc, which the movie forbids).
class StartMenuAttract : public ::testing::TestWithParam<const char*> {};

TEST_P(StartMenuAttract, TheMovieShowsAfterThirtySecondsWithoutInput) {
  const std::string Aspect = GetParam();
  tStartMenuRun Program;
  std::vector<uint8_t> Rgba;
  ASSERT_NO_FATAL_FAILURE(Program.Run("attract", "--aspect " + Aspect, Rgba, 2700));
  EXPECT_EQ(Program.CompareWithStored(Rgba, Aspect, "attract"), "") << Aspect;
}

// Without the attract movie on the disc the title screen's movies fail (ten
// in a row, then none until its idle time runs out again): frame 2,700 still
// shows the start menu, with no report.
TEST(StartMenuWithoutMovie, TheTitleScreenStaysWhenItsMovieIsMissing) {
  tStartMenuRun Program;
  std::filesystem::remove(Program.Folder() / "disc/video/1/104.usm");
  std::vector<uint8_t> Rgba;
  ASSERT_NO_FATAL_FAILURE(Program.Run("nomovie", "--aspect 4:3", Rgba, 2700));
  EXPECT_EQ(Program.CompareWithStored(Rgba, "4:3"), "");
}

// Frame 1,500, long after the title screen opened and before its attract
// movie: the development build's frog still stands at its place left of the
// title (the picture is the stored one, frog and all); the release build's
// has walked off between the screen's spots, so inside the box it stood in
// the picture differs from the stored one, while beside the frog it is the
// same and the frog is still on the screen.
TEST(StartMenuFrog, TheFrogStaysInTheDevelopmentBuildAndWalksAwayInTheRelease) {
  tStartMenuRun Program;
  std::vector<uint8_t> Rgba;
  ASSERT_NO_FATAL_FAILURE(Program.Run("frog", "--aspect 4:3", Rgba, 1500));
  EXPECT_EQ(Program.CompareWithStored(Rgba, "4:3"), "");
  EXPECT_GT(FrogPixels(Rgba), 500) << "no frog on the title screen";

  std::vector<uint8_t> Stored;
  uint32_t Width = 0, Height = 0;
  ASSERT_TRUE(StoredImage_ReadPNG(StoredPicture("startmenu", "4:3"), Stored, Width, Height));
  ASSERT_EQ(Stored.size(), Rgba.size());
  // The box the standing frog covers, in the roots' units (its default place
  // is (262, 592) of the root).
  const tLayoutBox Standing = {150, 480, 370, 700};
  const tPicture Now(Rgba, 640, 480, 1440.0f), Before(Stored, 640, 480, 1440.0f);
  ASSERT_GT(Before.Count(Standing, IsFrogGreen), 1000) << "the stored picture has no frog standing in the box";
  int32_t Differing = 0;
  for (uint32_t Y = Now.PixelY(Standing.m_Top); Y < Now.PixelY(Standing.m_Bottom); ++Y)
    for (uint32_t X = Now.PixelX(Standing.m_Left); X < Now.PixelX(Standing.m_Right); ++X) {
      const uint8_t* a = Now.At(X, Y);
      const uint8_t* b = Before.At(X, Y);
      if (std::abs(a[0] - b[0]) > 2 || std::abs(a[1] - b[1]) > 2 || std::abs(a[2] - b[2]) > 2) ++Differing;
    }
  if (ORBIAN_RELEASE_BUILD)
    EXPECT_GT(Differing, 500) << "the frog is still standing at its place";
  else
    EXPECT_EQ(Differing, 0) << "the frog moved";
}

INSTANTIATE_TEST_SUITE_P(Aspects, StartMenuPicture, ::testing::Values("4:3", "16:9"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param) == "4:3" ? "FourThree" : "SixteenNine";
                         });
INSTANTIATE_TEST_SUITE_P(Aspects, StartMenuAttract, ::testing::Values("4:3", "16:9"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param) == "4:3" ? "FourThree" : "SixteenNine";
                         });

// The pixels where two pictures differ (leaving out those inside pSkip):
// their count and the box round them.
struct tPixelBox {
  uint32_t m_Left, m_Top, m_Right, m_Bottom;
};
struct tDifference {
  int32_t m_Count = 0;
  uint32_t m_Left = 640, m_Top = 480, m_Right = 0, m_Bottom = 0;
  bool Within(const tPixelBox& rBox) const {
    return m_Count == 0 ||
           (m_Left >= rBox.m_Left && m_Top >= rBox.m_Top && m_Right <= rBox.m_Right && m_Bottom <= rBox.m_Bottom);
  }
};
// The release build's walking frog is left out of the comparison (see the
// file's head).
tDifference Compare(const std::vector<uint8_t>& rA, const std::vector<uint8_t>& rB,
                    const tPixelBox* pSkip = nullptr) {
  tDifference Diff;
  const std::vector<bool> Frog = ORBIAN_RELEASE_BUILD ? FrogMask(rA, rB) : std::vector<bool>(640 * 480, false);
  for (uint32_t Y = 0; Y < 480; ++Y) {
    for (uint32_t X = 0; X < 640; ++X) {
      if (pSkip && X >= pSkip->m_Left && X < pSkip->m_Right && Y >= pSkip->m_Top && Y < pSkip->m_Bottom) continue;
      if (Frog[static_cast<size_t>(Y) * 640 + X]) continue;
      const size_t At = (static_cast<size_t>(Y) * 640 + X) * 4;
      if (rA[At] == rB[At] && rA[At + 1] == rB[At + 1] && rA[At + 2] == rB[At + 2]) continue;
      ++Diff.m_Count;
      Diff.m_Left = std::min(Diff.m_Left, X);
      Diff.m_Top = std::min(Diff.m_Top, Y);
      Diff.m_Right = std::max(Diff.m_Right, X + 1);
      Diff.m_Bottom = std::max(Diff.m_Bottom, Y + 1);
    }
  }
  return Diff;
}

// The pointer over the start menu: a script connects remote 0 and puts its
// pointer on the picture; the picture then differs from the run without a
// script inside the box of the pointer's sprite (32 x 32, drawn at its own
// size) centred on the pointer, and elsewhere at most on the gold orb: the
// menu's fill light hangs on the main cursor's node, and the shadow pass
// aims it from where it rides, so the lit orb's shading follows the pointer
// (a light step at this distance).  A pointer taken off the picture leaves
// the picture as it was.
TEST(StartMenuPointer, ThePointerSpriteShowsWhereTheScriptPutsIt) {
  tStartMenuRun Program;
  Program.Folder().Write("on_script.txt", "0 0 connect\n60 0 pointer 200 150\n");
  Program.Folder().Write("off_script.txt", "0 0 connect\n60 0 pointer off\n");
  constexpr uint32_t HALF_SPRITE = 16, X = 200, Y = 150;
  const tPixelBox Sprite = {X - HALF_SPRITE, Y - HALF_SPRITE, X + HALF_SPRITE, Y + HALF_SPRITE};
  // The orb's box in pixels at 4:3 (the control's 288 x 288 at (816, 240)
  // of the title logo's root), rounded outwards.
  const tPixelBox Orb = {272, 72, 368, 170};
  constexpr int32_t FRAMES = SETTLED_FRAMES;
  tDifference Pointer, Beyond, Off;
  // Runs whose pictures without a pointer still disagree (the loads
  // outlasted even those frames) are made again.
  for (int32_t Attempt = 0; Attempt < 3; ++Attempt) {
    std::vector<uint8_t> Plain, On, NoPointer;
    ASSERT_NO_FATAL_FAILURE(Program.Run("plain", "", Plain, FRAMES));
    ASSERT_NO_FATAL_FAILURE(
        Program.Run("on", "--input-script '" + (Program.Folder() / "on_script.txt") + "'", On, FRAMES));
    ASSERT_NO_FATAL_FAILURE(
        Program.Run("off", "--input-script '" + (Program.Folder() / "off_script.txt") + "'", NoPointer, FRAMES));
    Pointer = Compare(Plain, On);
    Beyond = Compare(Plain, On, &Sprite);
    Off = Compare(Plain, NoPointer);
    if (Off.m_Count == 0 && Beyond.Within(Orb)) break;
  }
  EXPECT_GT(Pointer.m_Count - Beyond.m_Count, 100) << "the pointer's sprite is not drawn";
  EXPECT_TRUE(Beyond.Within(Orb))
      << Beyond.m_Count << " pixels beside the sprite and the orb differ, in (" << Beyond.m_Left << ", "
      << Beyond.m_Top << ") - (" << Beyond.m_Right << ", " << Beyond.m_Bottom << ")";
  EXPECT_EQ(Off.m_Count, 0) << "a pointer off the picture is drawn, or the pictures differ in (" << Off.m_Left
                            << ", " << Off.m_Top << ") - (" << Off.m_Right << ", " << Off.m_Bottom << ")";
}

}  // namespace
