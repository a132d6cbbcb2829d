// The sample disc's globe drawn headless through OpenGL, bound as the globe
// menu binds it, at 4:3 and 16:9: the place the rotation puts at the front
// is the place drawn in the middle of the globe's disc, found by the colour
// of its marker dot on the map.  So the rotation, the map's place on the
// sphere and the camera agree, and a click and a go-to end where they aim.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GlobeFixture.h"
#include "Globe/GlobeArcMgr.h"
#include "Globe/GlobeText.h"
#include "MenuLib/MenuLib.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/KPAD.h"
#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFModel/QFModel.h"
#include "Support/ScreenModule.h"
#include "Support/StoredImage.h"
#include "Support/TestSettings.h"
#include "TestPaths.h"

namespace {

constexpr uint32_t kShotW = 640, kShotH = 480;

// A marker dot of the sample map: its place (degrees) and its colour's hue.
struct tMapDot {
  const char* pName;
  float fLatDeg, fLongDeg;
  float fHue;
};
const tMapDot kHomeDot = {"home", 38.89f, -77.02f, 300.0f};
const tMapDot kOriginDot = {"0 N 0 E", 0.0f, 0.0f, 60.0f};
// The sample episodes' dots (Data/Disc/menu/globe_map.picture), one for
// each place.  (The dot of 103 and 122 is left out: 121's dot, 0.8 degrees
// away, is drawn over half of it, so what shows of it is off its place.)
const tMapDot kEpisodeDots[] = {
    {"100", 1.0f, 36.0f, 0.0f},           {"101", -3.0f, -60.0f, 30.0f},  {"102", 78.0f, 16.0f, 180.0f},
    {"104 and 118", 51.5f, 0.0f, 330.0f}, {"105", 57.0f, -135.0f, 45.0f}, {"121", -2.0f, 34.0f, 150.0f},
    {"110", -18.0f, 147.0f, 15.0f},       {"111", 0.0f, -30.0f, 315.0f},  {"112", -65.0f, -60.0f, 165.0f},
    {"113", -13.0f, -72.0f, 285.0f},      {"114", 28.0f, 86.0f, 75.0f},   {"115", 46.0f, 8.0f, 255.0f},
    {"116", 25.0f, 13.0f, 345.0f},        {"117", 51.0f, 10.0f, 90.0f}};

const tMapDot& EpisodeDot(const std::string& Name) {
  for (const tMapDot& rDot : kEpisodeDots)
    if (Name == rDot.pName) return rDot;
  ADD_FAILURE() << "no dot " << Name;
  return kEpisodeDots[0];
}

struct tDotFound {
  bool bFound = false;
  float fX = 0.0f, fY = 0.0f;
  float fWidth = 0.0f;  // a disc's
};

class GlobeOnScreen : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    m_pScreenModule = std::make_unique<ScopedScreenModule>(HostGXBackendKind::OpenGLHeadless);
    if (!m_pScreenModule->Started()) GTEST_SKIP() << "no headless OpenGL 3.3 context";
    m_bSampleDiscPackage = true;
    // The scene's world pass sorts what it draws, as the game's start-up
    // sets it up.
    tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  }
  void TearDown() override {
    GlobeFixture::TearDown();
    tQFBinSort::Release();
    m_pScreenModule.reset();
    TestSettings_SetWideScreen(false);
  }

  // The globe menu's globe at the aspect, turned home.
  void OpenMenuGlobe(bool bWide) {
    TestSettings_SetWideScreen(bWide);
    Open(true, true, false);
    Globe()->SetGlobeLocationToHome();
    Frame(2);
  }

  // The frame as the menus draw it.
  void Draw() {
    tMenuLib::Get()->Render(false);
    GXDrawDone();
    m_Shot.assign(kShotW * kShotH * 4, 0);
    ASSERT_TRUE(HostGXReadEFB(0, 0, kShotW, kShotH, m_Shot.data()));
  }

  // The middle of the globe's disc: the middle of what differs from the
  // ground, the colour of the picture's corner.
  tDotFound DiscCentre() const {
    int32_t MinX = kShotW, MaxX = -1, MinY = kShotH, MaxY = -1;
    for (uint32_t y = 0; y < kShotH; ++y)
      for (uint32_t x = 0; x < kShotW; ++x) {
        const uint8_t* p = &m_Shot[(y * kShotW + x) * 4];
        if (std::abs(p[0] - m_Shot[0]) + std::abs(p[1] - m_Shot[1]) + std::abs(p[2] - m_Shot[2]) < 24) continue;
        MinX = std::min<int32_t>(MinX, x);
        MaxX = std::max<int32_t>(MaxX, x);
        MinY = std::min<int32_t>(MinY, y);
        MaxY = std::max<int32_t>(MaxY, y);
      }
    tDotFound Found;
    Found.bFound = MaxX >= MinX && MaxY >= MinY;
    Found.fX = (MinX + MaxX + 1) * 0.5f;
    Found.fY = (MinY + MaxY + 1) * 0.5f;
    Found.fWidth = static_cast<float>(MaxX - MinX + 1);
    return Found;
  }

  // The middle of the dot of that colour within Reach pixels of (fX, fY):
  // the strongly coloured pixels of its hue (the atmosphere's blue and the
  // light shift it a little), at least MinValue bright, taken round the one
  // with the most such neighbours, so that a stray pixel of a nearby hue
  // does not count.
  tDotFound DotNear(const tMapDot& rDot, float fX, float fY, float Reach, float MinValue = 0.25f) const {
    std::vector<std::pair<int32_t, int32_t>> Matches;
    for (uint32_t y = 0; y < kShotH; ++y)
      for (uint32_t x = 0; x < kShotW; ++x) {
        if (std::hypot(x + 0.5f - fX, y + 0.5f - fY) > Reach) continue;
        const uint8_t* p = &m_Shot[(y * kShotW + x) * 4];
        const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
        const float Max = std::max({r, g, b}), Min = std::min({r, g, b});
        if (Max < MinValue || Max - Min < 0.6f * Max) continue;
        float Hue = 0.0f;
        const float Span = Max - Min;
        if (Max == r)
          Hue = 60.0f * std::fmod((g - b) / Span + 6.0f, 6.0f);
        else if (Max == g)
          Hue = 60.0f * ((b - r) / Span + 2.0f);
        else
          Hue = 60.0f * ((r - g) / Span + 4.0f);
        const float Off = std::fabs(Hue - rDot.fHue);
        if (std::min(Off, 360.0f - Off) > 16.0f) continue;
        Matches.emplace_back(x, y);
      }
    auto Near = [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
      return std::abs(a.first - b.first) <= 4 && std::abs(a.second - b.second) <= 4;
    };
    size_t Seed = 0;
    int32_t SeedCount = -1;
    for (size_t i = 0; i < Matches.size(); ++i) {
      const int32_t Count = static_cast<int32_t>(
          std::count_if(Matches.begin(), Matches.end(), [&](const auto& m) { return Near(m, Matches[i]); }));
      if (Count > SeedCount) {
        SeedCount = Count;
        Seed = i;
      }
    }
    tDotFound Found;
    float SumX = 0.0f, SumY = 0.0f;
    int32_t Count = 0;
    for (const auto& m : Matches)
      if (Near(m, Matches[Seed])) {
        SumX += m.first + 0.5f;
        SumY += m.second + 0.5f;
        ++Count;
      }
    Found.bFound = Count > 0;
    if (Count) {
      Found.fX = SumX / Count;
      Found.fY = SumY / Count;
    }
    return Found;
  }

  // The dot lies in the middle of the disc (3 pixels); the picture is kept
  // for a failure.
  void ExpectDotInTheMiddle(const tMapDot& rDot, const std::string& Shot) {
    const tDotFound Centre = DiscCentre();
    ASSERT_TRUE(Centre.bFound) << "no globe drawn";
    // The whole globe shows, on its ground.
    EXPECT_GT(Centre.fWidth, 150.0f) << Keep(Shot);
    EXPECT_LT(Centre.fWidth, 600.0f) << Keep(Shot);
    const tDotFound Dot = DotNear(rDot, Centre.fX, Centre.fY, 20.0f);
    const float Off = Dot.bFound ? std::hypot(Dot.fX - Centre.fX, Dot.fY - Centre.fY) : 1e9f;
    EXPECT_LE(Off, 3.0f) << rDot.pName << "'s dot at (" << Dot.fX << ", " << Dot.fY << "), the disc's middle at ("
                         << Centre.fX << ", " << Centre.fY << "); the picture: " << Keep(Shot);
  }

  std::string Keep(const std::string& Name) {
    // Kept in the build tree, where a failure's picture can be looked at.
    const std::string Folder = ORBIAN_TEST_BINARY_DIR "/globe_on_screen";
    std::filesystem::create_directories(Folder);
    const std::string Path = Folder + "/" + Name + ".png";
    StoredImage_WritePNG(Path, m_Shot, kShotW, kShotH);
    return Path;
  }

  // Runs frames until the globe holds still (at most Limit).
  void Settle(int32_t Limit = 600) {
    for (int32_t i = 0; i < Limit; ++i) {
      const pvector2d Before = Globe()->GetGlobeRotation();
      Frame();
      const pvector2d After = Globe()->GetGlobeRotation();
      if (Before.X == After.X && Before.Y == After.Y && tGA::DestReached(Globe())) return;
    }
  }

  // A go-to of the place to the front, run to its end.
  void GoTo(const tMapDot& rDot) {
    Globe()->GoToLocationNow(rDot.fLongDeg * DEG, rDot.fLatDeg * DEG, true);
    Settle();
  }

  std::unique_ptr<ScopedScreenModule> m_pScreenModule;
  std::vector<uint8_t> m_Shot;
};

TEST_F(GlobeOnScreen, TheHomeDotFacesTheCameraAt4x3) {
  OpenMenuGlobe(false);
  Draw();
  ExpectDotInTheMiddle(kHomeDot, "home_4x3");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(GlobeOnScreen, TheHomeDotFacesTheCameraAt16x9) {
  OpenMenuGlobe(true);
  Draw();
  ExpectDotInTheMiddle(kHomeDot, "home_16x9");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(GlobeOnScreen, AClickedDotTurnsToTheMiddle) {
  OpenMenuGlobe(false);
  // 30 W first, where the origin's dot lies well inside the disc.
  GoTo(EpisodeDot("111"));
  Draw();
  const tDotFound Centre = DiscCentre();
  const tDotFound Dot = DotNear(kOriginDot, Centre.fX, Centre.fY, 200.0f);
  ASSERT_TRUE(Dot.bFound) << Keep("before_click");
  EXPECT_GT(Dot.fX, Centre.fX + 40.0f) << "east lies to the right: " << Keep("before_click");
  m_Remote.m_bPointerOn = true;
  m_Remote.m_PointerX = Dot.fX;
  m_Remote.m_PointerY = Dot.fY;
  Frame(4);
  m_Remote.m_Hold = KPAD_BUTTON_A;
  Frame(2);
  m_Remote.m_Hold = 0;
  Frame(45);
  Draw();
  ExpectDotInTheMiddle(kOriginDot, "clicked");
}

TEST_F(GlobeOnScreen, AGoToBringsEachEpisodesDotToTheMiddle) {
  OpenMenuGlobe(false);
  for (const tMapDot& rDot : kEpisodeDots) {
    GoTo(rDot);
    Draw();
    ExpectDotInTheMiddle(rDot, std::string("episode_") + rDot.pName);
  }
  // The map is not mirrored: from the front at 0 N 0 E, 121's dot (34 E)
  // lies to the right; from 60 N 0 E, 102's dot (78 N) lies above.
  GoTo(kOriginDot);
  Draw();
  tDotFound Centre = DiscCentre();
  const tDotFound East = DotNear(EpisodeDot("121"), Centre.fX, Centre.fY, 200.0f);
  EXPECT_GT(East.fX, Centre.fX + 40.0f) << Keep("east");
  EXPECT_NEAR(East.fY, Centre.fY, 20.0f) << Keep("east");
  GoTo(tMapDot{"60 N 0 E", 60.0f, 0.0f, 0.0f});
  Draw();
  Centre = DiscCentre();
  const tDotFound North = DotNear(EpisodeDot("102"), Centre.fX, Centre.fY, 200.0f);
  EXPECT_LT(North.fY, Centre.fY - 20.0f) << Keep("north");
  EXPECT_NEAR(North.fX, Centre.fX, 40.0f) << Keep("north");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}


// The pins, the labels and the link arcs of the globe menu's episodes meet
// the map's marker dots of their places in the drawn frame: from three
// fronts, every dot within 50° of the front lies within 4 pixels of where
// its pin's matrix, a label at its place and each arc ending there put it.
// (Further out a dot lies foreshortened on the unlit limb, where its colour
// is no longer found.)
TEST_F(GlobeOnScreen, PinsLabelsAndArcsMeetTheirPlacesDots) {
  // The fixture's episodes stand at the dots of 100, 104 and 110; a label
  // at each place and at home.
  const tMapDot Dots[] = {kHomeDot, EpisodeDot("100"), EpisodeDot("104 and 118"), EpisodeDot("110")};
  std::string Labels = "Text ID,Text,Scale,Latitude,Longitude,Rotation,Min Zoom,Max Zoom,Justify\n";
  for (const tMapDot& rDot : Dots)
    Labels += "GLOBAL_" + std::string(rDot.pName).substr(0, 4) + ",T,1," + std::to_string(rDot.fLatDeg) + "," +
              std::to_string(rDot.fLongDeg) + ",0,0,100,Left\n";
  tGlobeText::Instance()->Parse(Labels.data(), static_cast<int32_t>(Labels.size()));
  OpenMenuGlobe(false);
  Globe()->DisplayGeographicalOverlay(-1);
  ASSERT_EQ(Globe()->GetNumGlobeTextStrings(), 4);
  ASSERT_EQ(Globe()->GetNumVisiblePoints(), 4) << "home and three episodes";
  const tGlobeArcMgr& rArcs = Globe()->GetGlobeArcs();
  ASSERT_EQ(rArcs.GetNumVisibleLines(), 3) << "each episode to home";
  auto Translation = [](const msmatrix& M) { return pvector(M.mat.X, M.mat.Y, M.mat.Z); };
  for (int32_t Front = 1; Front < 4; ++Front) {
    GoTo(Dots[Front]);
    Draw();
    const std::string Shot = std::string("agreement_") + Dots[Front].pName;
    int32_t Checked = 0;
    for (int32_t n = 0; n < 4; ++n) {
      const tMapDot& rDot = Dots[n];
      const float fKm = tGlobeMgr::GetGreatCircleDistance(pvector2d(rDot.fLongDeg * DEG, rDot.fLatDeg * DEG),
                                                          pvector2d(Dots[Front].fLongDeg * DEG, Dots[Front].fLatDeg * DEG));
      if (fKm / 6371.0f > 50.0f * DEG) continue;
      std::vector<std::pair<std::string, pvector2d>> Drawn;
      msmatrix M = *QFMatrix_GetUnity();
      Globe()->SetEpisodeMatrix(n, &M);
      Drawn.emplace_back("pin", ScreenPointOfWorld(Translation(M)));
      M = *QFMatrix_GetUnity();
      Globe()->SetGlobeTextStringMatrix(n, &M);
      Drawn.emplace_back("label", ScreenPointOfWorld(Translation(M)));
      for (int32_t a = 0; a < rArcs.GetNumVisibleLines(); ++a) {
        const tGlobeArc& rArc = rArcs.GetArc(a);
        pvector vEnd;
        // Arc a runs from episode a (point a + 1) to home (point 0).
        if (n == a + 1) QFVector_TransformCoord(&vEnd, &rArc.GetStart(), rArc.GetNode()->GetWorldMatrix());
        else if (n == 0) QFVector_TransformCoord(&vEnd, &rArc.GetEnd(), rArc.GetNode()->GetWorldMatrix());
        else continue;
        Drawn.emplace_back("arc " + std::to_string(a), ScreenPointOfWorld(vEnd));
      }
      for (const auto& [What, vAt] : Drawn) {
        // Away from the front a dot may lie on the globe's unlit side.
        const tDotFound Dot = DotNear(rDot, vAt.X, vAt.Y, 12.0f, 0.1f);
        const float Off = Dot.bFound ? std::hypot(Dot.fX - vAt.X, Dot.fY - vAt.Y) : 1e9f;
        EXPECT_LE(Off, 4.0f) << rDot.pName << "'s " << What << " drawn at (" << vAt.X << ", " << vAt.Y
                             << "), its dot at (" << Dot.fX << ", " << Dot.fY << "): " << Keep(Shot);
        ++Checked;
      }
    }
    EXPECT_GE(Checked, 3) << "the front's own place at least";
  }
  tGlobeText::Instance()->Release();
}

}  // namespace
