// The emitter's page (preview and lines, both builds), the development
// build's wire overlays on the recording back end, and the particle editor
// driven frame by frame with user 0's records.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GXEnum.h"
#include "QFInput/QFInput.h"
#include "QFParticle/QFParticle.h"
#include "QFParticle/QFParticleDebug.h"
#include "Support/InputFixture.h"
#include "QFParticle/ParticleFixture.h"

namespace {
using ParticleDesc::Emitter;

// The sample of every overlay: a sprite emitter with a planar force of
// strength 2 and a spherical one of −1, a plane with one edge, one with two
// crossing edges and a line, a triangle and a parallelogram to emit from.
std::string FountainRecords(Emitter& e) {
  // The caller's emitter is changed in place. Fields set beforehand, such as angles or respawn,
  // survive, but the name, forces, planes, emit type, polygon, lifespan and count are overwritten
  // here.
  e.m_Name = "fountain";
  e.m_Forces = {"push", "pull"};
  e.m_Planes = {"wall", "corner"};
  e.m_EmitType = 3;
  e.m_Polygon = "shapes";
  e.m_Lifespan = 2.0f;
  e.m_Count = 40;
  // The emitter's record comes last, after the material, forces, planes and polygons it names.
  return ParticleDesc::Material() + ParticleDesc::Force("push", {0, 0, 0}, {0, 0, 1}, 2) +
         ParticleDesc::Force("pull", {0, 0, 0}, {0, 0, 1}, -1, 1) +
         ParticleDesc::Plane("wall", {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f, {{0, 10, 0, 1, 0, 0}}) +
         ParticleDesc::Plane("corner", {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f, {{0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}}) +
         ParticleDesc::Polygons("shapes", {{2, 0, 0, 0, 10, 0, 0, 0, 0, 1},
                                           {3, 0, 0, 0, 10, 0, 0, 0, 10, 0},
                                           {4, 0, 0, 0, 10, 0, 0, 0, 10, 0}}) +
         ParticleDesc::EmitterRecord(e);
}

// A colour word from a recorded vertex's first colour.
uint32_t VertexColour(const HostGXRecordedVertex& v) {
  // Packs the bytes with red on top and alpha lowest, so that the result compares directly with
  // literals such as 0xFFC040FF.
  return static_cast<uint32_t>(v.color[0][0]) << 24 | static_cast<uint32_t>(v.color[0][1]) << 16 |
         static_cast<uint32_t>(v.color[0][2]) << 8 | v.color[0][3];
}
}  // namespace

// These tests are compiled in both builds, unlike the overlay and editor fixtures further down,
// which exist only where ORBIAN_RELEASE_BUILD is 0.
class EmitterPreview : public ParticleTest {};

TEST_F(EmitterPreview, TwoPreviewsInOneFrameMoveTheCameraTwoStepsAndWrap) {
  Emitter e;
  ASSERT_TRUE(Load(FountainRecords(e)));
  tQFEmitter* p = Sprite("fountain");
  ASSERT_NE(p, nullptr);
  // Rx is static and so shared by all emitters. Each Preview call advances it by one, whether or
  // not the frame has changed: 10 becomes 12 after two calls.
  tQFEmitter::Rx = 10;
  float x = 40.0f, y = 40.0f;
  p->Preview(x, y);
  p->Preview(x, y);
  EXPECT_EQ(tQFEmitter::Rx, 12);
  // 4096 units are a full turn, so the step from there gives 1, not 4097.
  tQFEmitter::Rx = 4096;
  p->Preview(x, y);
  EXPECT_EQ(tQFEmitter::Rx, 1);
  // The static value outlives the test, so it is put back for whichever test runs next.
  tQFEmitter::Rx = 0;
}

TEST_F(EmitterPreview, TheFountainsLinesAreTheStoredList) {
  Emitter e;
  // The angles are given in radians and stored as whole units, 4096 to a turn, cut towards zero:
  // 1.0 × 4096 / 2π = 651.9 becomes 651. The page cuts again when it shows degrees: 651 × 360 /
  // 4096 = 57.2 gives 57, 325 gives 28 and −162 gives −14.
  e.m_Angles = {1.0f, 0.5f, -0.25f, 0.0f};  // 651, 325, -162 units
  e.m_Variation = 0.25f;
  e.m_Respawn = 0;
  ASSERT_TRUE(Load(FountainRecords(e)));
  tQFEmitter* p = Sprite("fountain");
  ASSERT_NE(p, nullptr);
  // Drag and variation are stored as fractions and shown as percentages with two decimals, so
  // 0.125 must read 12.50%.
  p->SetDrag(0.125f);
  tQFEmitter::tPreviewLines Lines;
  p->GetPreviewLines(Lines);
  // Only the first m_Count entries are filled. Copying them into a vector lets a failure print
  // both lists whole.
  std::vector<std::string> Got(Lines.m_Text, Lines.m_Text + Lines.m_Count);
  const std::vector<std::string> Want = {
      "Max particles:\t40",       "Location:\t(0.0, 0.0, 1.0)", "Direction:\t(0.0, 1.0, 0.0)",
      "Emit asset:\tmat",         "Off axis:\t57 Deg",         "Off axis sprd:\t28 Deg",
      "Off plane:\t-14 Deg",      "Off plane sprd:\t0 Deg",     "Emit speed:\t30.00",
      "Emit variation:\t25.00%",  "Drag:\t\t12.50%",            "Respawn:\tNo",
      "Lifespan:\t2.00",          "Num forces:\t2",             "Num planes:\t2",
      "System type:\tIterative",  "Emit polygon:\tshapes"};
  EXPECT_EQ(Got, Want);
}

TEST_F(EmitterPreview, APointEmitterWithoutPolygonsHasNoPolygonLine) {
  Emitter e;
  e.m_Type = "PRPT";
  e.m_Name = "plain";
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::EmitterRecord(e)));
  tQFEmitter::tPreviewLines Lines;
  Point("plain")->GetPreviewLines(Lines);
  // The fountain has 17 lines. Without an emission polygon the last one is left out, and the
  // system type ends the list.
  ASSERT_EQ(Lines.m_Count, 16);
  EXPECT_STREQ(Lines.m_Text[Lines.m_Count - 1], "System type:\tIterative");
}

TEST_F(EmitterPreview, ThePageGainsTheEditorsRowInTheDevelopmentBuildOnly) {
  Emitter e;
  ASSERT_TRUE(Load(FountainRecords(e)));
  tQFAssetDebugList List;
  Sprite("fountain")->DebugSelectAsset(List);
  std::vector<std::string> Rows;
  for (const tQFAssetDebugList::tRow* pRow = List.GetFirstRow(); pRow; pRow = pRow->m_pNext)
    Rows.push_back(pRow->GetString(0));
  // An ordinary if, not a preprocessor one, so both branches are compiled in both builds.
  if (ORBIAN_RELEASE_BUILD)
    EXPECT_TRUE(Rows.empty());
  else
    EXPECT_EQ(Rows, (std::vector<std::string>{"Display particles"}));
}

#if !ORBIAN_RELEASE_BUILD

// Overlays seen from above and behind the origin.
class ParticleOverlay : public ParticleTest {
 protected:
  // The fixture's own set-up has to run first. The recording is cleared at the end, so that the
  // tests count only the lines they draw themselves.
  void SetUp() override {
    ParticleTest::SetUp();
    m_Camera.Location = qfvector(0.0f, -300.0f, 200.0f);
    m_Camera.Target = qfvector(0.0f, 0.0f, 0.0f);
    QFCamera_SetCurrent(nullptr, &m_Camera);
    Emitter e;
    ASSERT_TRUE(Load(FountainRecords(e)));
    m_GX.Recording().Clear();
  }
  // The lines drawn since the last clear: (start colour, end colour).
  std::vector<std::pair<uint32_t, uint32_t>> Lines() {
    std::vector<std::pair<uint32_t, uint32_t>> Out;
    // Only a GX_LINES draw of exactly two vertices is counted. If the overlays came to batch
    // several lines into one draw, these would vanish from every count below.
    for (const HostGXRecordedDraw& d : m_GX.Recording().draws)
      if (d.primitive == GX_LINES && d.vertices.size() == 2)
        Out.emplace_back(VertexColour(d.vertices[0]), VertexColour(d.vertices[1]));
    return Out;
  }
  // Counts by end colour, because an arrow of a force starts in white and only its end shows which
  // part of the overlay it belongs to.
  size_t Count(uint32_t End) {
    size_t n = 0;
    for (const auto& l : Lines()) n += l.second == End;
    return n;
  }
};

TEST_F(ParticleOverlay, EachEmissionPolygonDrawsItsOutlineAndANormalArrowAtItsCentre) {
  // A line: one line; a triangle: three; a parallelogram: four; each with
  // its normal arrow drawn twice (three lines each time).
  QFParticleDebug_DrawEmit(Polygon("shapes"));
  // Seven lines for the line, nine for the triangle and ten for the parallelogram, 26 in all.
  EXPECT_EQ(Lines().size(), (1u + 6u) + (3u + 6u) + (4u + 6u));
  EXPECT_EQ(Count(0xFFC040FFu), Lines().size());
}

TEST_F(ParticleOverlay, ANegativeForceDrawsItsArrowsBackwardsAndASphericalOneACircle) {
  QFParticleDebug_DrawForce(Force("pull"));
  // Two arrows, white to the force's colour, and a circle of 32 lines.
  EXPECT_EQ(Count(0xFF8080FFu), 6u);
  // The circle keeps the colour used for positive forces; only the arrows of a negative force
  // change theirs.
  EXPECT_EQ(Count(0x8080FFFFu), 32u);
  for (const auto& l : Lines()) {
    // Circle lines are passed over here, since the white start is a rule for the arrows alone.
    if (l.second == 0xFF8080FFu) {
      EXPECT_EQ(l.first, 0xFFFFFFFFu);
    }
  }
  m_GX.Recording().Clear();
  QFParticleDebug_DrawForce(Force("push"));
  // A positive force has its arrows and its shape in one colour, so they are counted together: two
  // arrows of three lines, and four lines where the spherical force had its circle.
  EXPECT_EQ(Count(0x8080FFFFu), 6u + 4u);
}

TEST_F(ParticleOverlay, PlanesDrawOpenEndsAsArrowsAndCutCrossingEdges) {
  QFParticleDebug_DrawPlane(Plane("wall"), 20.0f);
  // One edge: an arrow to each end and the inside marker.
  EXPECT_EQ(Count(0x20FF20FFu), 6u);
  // The inside marker takes three lines in its own colour for each edge, hence 3 here and 6 for
  // the corner.
  EXPECT_EQ(Count(0xFF2020FFu), 3u);
  m_GX.Recording().Clear();
  QFParticleDebug_DrawPlane(Plane("corner"), 20.0f);
  // Two edges cut at their crossing: one arrow each, at the kept end.
  EXPECT_EQ(Count(0x20FF20FFu), 6u);
  // The arrow count equals that of the single edge although there are two edges. Without the cut
  // each edge would have an arrow at both ends, giving 12 lines.
  EXPECT_EQ(Count(0xFF2020FFu), 6u);
}

TEST_F(ParticleOverlay, PointsLessThanOneUnitInFrontOfTheCameraDrawNothing) {
  // Ahead has length 1, so m_Distance is the distance in units along the view.
  const qfvector Ahead = (m_Camera.Target - m_Camera.Location).Normalised();
  const struct {
    float m_Distance;
    bool m_bDrawn;
  } Cases[] = {{0.5f, false}, {-5.0f, false}, {2.0f, true}, {100.0f, true}};
  for (const auto& c : Cases) {
    m_GX.Recording().Clear();
    // The other end stays at the origin, about 360 units in front of the camera, so the start
    // point alone decides whether the line is drawn.
    QFParticleDebug_DrawLine(m_Camera.Location + Ahead * c.m_Distance, qfvector(0, 0, 0), 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(Lines().size(), c.m_bDrawn ? 1u : 0u) << c.m_Distance;
  }
}

// The editor, a frame at a time.
class ParticleEditor : public ParticleTest {
 protected:
  ParticleEditor() = default;
  // Lets a derived fixture choose another back end; the default constructor keeps the one
  // ParticleTest picks.
  explicit ParticleEditor(HostGXBackendKind Kind) : ParticleTest(Kind) {}
  static tQFInput::tReadData Read(uint32_t Pressed = 0) {
    tQFInput::tReadData r;
    // Everything is zeroed first, so a field that a test doesn't set reads as a control at rest.
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    r.m_Pressed = Pressed;
    // A press of left or right also sets its analogue value to full. Up and down don't, so the
    // camera test sets those values itself, without a button.
    if (Pressed & tQFInput::ACTION_RIGHT) r.m_AnalogueValues[tQFInput::INDEX_RIGHT] = 1.0f;
    if (Pressed & tQFInput::ACTION_LEFT) r.m_AnalogueValues[tQFInput::INDEX_LEFT] = 1.0f;
    return r;
  }
  // The emitter is taken by value, so FountainRecords changes only this copy. A failed load gives
  // null, which the tests check before going on.
  tQFEmitter* LoadFountain(Emitter e = Emitter()) {
    if (!Load(FountainRecords(e))) return nullptr;
    return Sprite("fountain");
  }
  // A point emitter without forces, planes or polygons, for the pages that leave out their
  // optional items.
  tQFEmitter* LoadPlain() {
    Emitter e;
    e.m_Type = "PRPT";
    e.m_Name = "plain";
    if (!Load(ParticleDesc::Material() + ParticleDesc::EmitterRecord(e))) return nullptr;
    return Point("plain");
  }
  // One editor frame; the recording holds only that frame's drawing.
  bool Frame(const tQFInput::tReadData& rRead) {
    if (m_bRecording) m_GX.Recording().Clear();
    // False means that the editor has been left and the caller should close it.
    return m_Editor.Frame(rRead);
  }
  // Frames with the same buttons held.
  void Hold(uint32_t Pressed, int32_t Frames) {
    // The result of each frame is dropped, so an editor that ends during the hold goes unnoticed
    // here.
    for (int32_t i = 0; i < Frames; ++i) Frame(Read(Pressed));
  }
  // The empty frame releases the button. Without it, a second press of the same button would count
  // as a hold and fall into the wait before the repeat.
  void Press(uint32_t Pressed) {
    Hold(Pressed, 1);
    Hold(0, 1);
  }
  static std::vector<std::string> Titles(const tMenuPrt& rPage) {
    std::vector<std::string> Out;
    for (int32_t i = 0; i < rPage.MaxOption; ++i) Out.push_back(rPage.Option[i].Title);
    return Out;
  }
  // Gives the index of the first option with this exact title, or −1. Tests look options up this
  // way because their positions depend on what the emitter has.
  static int32_t Find(const tMenuPrt& rPage, const std::string& Title) {
    for (int32_t i = 0; i < rPage.MaxOption; ++i)
      if (Title == rPage.Option[i].Title) return i;
    return -1;
  }
  void TearDown() override {
    // The camera mode lives in variables that outlast the editor and the test. Left at 1, it would
    // start the next test with the fly camera.
    QFParticleDebug_Vars().s_CameraMode = 0;
    ParticleTest::TearDown();
  }

  tQFParticleEditor m_Editor;
  // The settings and pages that the editor works on. Tests read them to see what the editor did,
  // and write them to bring about a state without walking through the menus.
  tQFParticleEditorVars& v = QFParticleDebug_Vars();
};

TEST_F(ParticleEditor, OnlyAnEmitterWithForcesPlanesAndPolygonsShowsTheirOptions) {
  const std::vector<std::string> Optional = {"Emit type:",         "Draw collision planes:", "Draw forces:",
                                             "Draw emit volume:", "Modify forces:",         "Modify planes:"};
  tQFEmitter* pPlain = LoadPlain();
  ASSERT_NE(pPlain, nullptr);
  Test_Particle_MenuInit(pPlain);
  EXPECT_EQ(v.s_Menu.MaxOption, 25);
  for (const std::string& t : Optional) EXPECT_EQ(Find(v.s_Menu, t), -1) << t;
  tQFEmitter* pFountain = LoadFountain();
  ASSERT_NE(pFountain, nullptr);
  Test_Particle_MenuInit(pFountain);
  // The second MenuInit rebuilds the pages instead of adding to them: the 25 common options plus
  // the six optional ones.
  EXPECT_EQ(v.s_Menu.MaxOption, 31);
  for (const std::string& t : Optional) EXPECT_NE(Find(v.s_Menu, t), -1) << t;
  // Five options for each force and then Back, 2 × 5 + 1 = 11; each plane has two, so that page
  // has 2 × 2 + 1 = 5.
  EXPECT_EQ(Titles(v.s_ForceMenu),
            (std::vector<std::string>{"'push' strength:", "'push' turbulence:", "'push' turbulence speed:",
                                      "'push' decay:", "'push' type:", "'pull' strength:", "'pull' turbulence:",
                                      "'pull' turbulence speed:", "'pull' decay:", "'pull' type:", "Back"}));
  EXPECT_EQ(Titles(v.s_PlaneMenu), (std::vector<std::string>{"'wall' elasticity:", "'wall' friction:",
                                                             "'corner' elasticity:", "'corner' friction:", "Back"}));
  EXPECT_EQ(v.s_SpinMenu.MaxOption, 6);
  EXPECT_EQ(v.s_ColourMenu.MaxOption, 15);
}

TEST_F(ParticleEditor, LongForceNamesKeepWholeTitlesAndSixteenPlanesFillAPage) {
  // With its quotes and \" turbulence speed:\" a name of 31 characters makes a title of 51, so a
  // shorter title buffer would cut it.
  const std::string Long(31, 'f');
  Emitter e;
  e.m_Name = "many";
  e.m_Forces = {Long, "still"};
  std::string Records = ParticleDesc::Material() + ParticleDesc::Force(Long, {0, 0, 0}, {0, 0, 1}, 1) +
                        ParticleDesc::Force("still", {0, 0, 0}, {0, 0, 1}, 0);
  // Sixteen planes with two options each, and Back, make 33 options, which fills the page exactly.
  for (int32_t i = 0; i < 16; ++i) {
    e.m_Planes.push_back("p" + std::to_string(i));
    Records += ParticleDesc::Plane(e.m_Planes.back(), {0, 0, 0}, {0, 0, 1}, 0.5f, 0.1f);
  }
  ASSERT_TRUE(Load(Records + ParticleDesc::EmitterRecord(e)));
  tQFEmitter* p = Sprite("many");
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  EXPECT_STREQ(v.s_ForceMenu.Option[2].Title, ("'" + Long + "' turbulence speed:").c_str());
  EXPECT_STREQ(v.s_ForceMenu.Option[4].Title, ("'" + Long + "' type:").c_str());
  EXPECT_EQ(v.s_PlaneMenu.MaxOption, 33);
  EXPECT_STREQ(v.s_PlaneMenu.Option[32].Title, "Back");
  // A page already full takes nothing more.
  Test_Particle_MenuAddItem(&v.s_PlaneMenu, "More", nullptr, true);
  EXPECT_EQ(v.s_PlaneMenu.MaxOption, 33);
  EXPECT_TRUE(Asserted("page is full", true));

  // The force of strength 0: its strength and turbulence show 0 and stay 0.
  char Text[64];
  // Each force takes five options, so 5 and 6 are the strength and turbulence of the second force,
  // \"still\".
  for (int32_t Option : {5, 6}) {
    tMenuOptionPrt& o = v.s_ForceMenu.Option[Option];
    Test_Particle_OptionText(o, Text, sizeof(Text));
    EXPECT_STREQ(Text, "0") << o.Title;
  }
  // The same state that choosing \"Modify forces:\" from the main page brings about, set directly.
  v.s_UpdateForces = 1;
  v.s_MenuMode = 2;
  v.s_ForceMenu.CurrentOption = 5;
  Press(tQFInput::ACTION_RIGHT);
  EXPECT_EQ(v.s_Strength[1], 0.0f);
  m_Editor.Close();
}

TEST_F(ParticleEditor, AnglesConvertBetweenDegreesAndEngineUnits) {
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  // The setting is kept 180 higher than the angle it shows, so 180 means 0 degrees and negative
  // angles still have a stored value from 0 up.
  EXPECT_EQ(v.s_OffAxis, 180);
  char Text[64];
  Test_Particle_OptionText(v.s_Menu.Option[Find(v.s_Menu, "Off axis:")], Text, sizeof(Text));
  EXPECT_STREQ(Text, "0");
  // A degree is 4096 / 360 = 11.38 units. Apart from 0, the result is the truncated product plus
  // one unit: 1 gives 11 + 1 = 12, −1 gives −11 + 1 = −10 and 90 gives 1024 + 1 = 1025.
  const struct {
    int32_t m_Shown;
    int32_t m_Units;
  } Cases[] = {{0, 0}, {1, 12}, {-1, -10}, {90, 1025}};
  for (const auto& c : Cases) {
    v.s_OffAxis = c.m_Shown + 180;
    // The variation is stored without the offset of 180 and can't be negative, so the case of −1
    // uses 0 for it.
    v.s_OffPlaneVar = c.m_Shown < 0 ? 0 : c.m_Shown;
    // Writing a setting changes only the page's value; this call carries it over to the emitter.
    QFParticleDebug_SetVars(p);
    EXPECT_EQ(p->GetOffAxis(), c.m_Units) << c.m_Shown;
    EXPECT_EQ(p->GetOffPlaneVariation(), c.m_Shown < 0 ? 0 : c.m_Units) << c.m_Shown;
  }
  m_Editor.Close();
}

TEST_F(ParticleEditor, LifespanAndFrameRateKeepTheirFloors) {
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  v.s_Lifespan = 0.001f;
  QFParticleDebug_SetVars(p);
  // The floor is one frame at 60 a second.
  EXPECT_FLOAT_EQ(p->GetLifespan(), 1.0f / 60.0f);

  p->SetParticle(0, qfvector(0, 0, 0), qfvector(6, 0, 0), 0.0f);
  v.s_FrameRate = 2.0f;
  Frame(Read());
  // The floor of 5 is written back to the setting too, so the page doesn't go on showing a rate
  // that the emitter isn't using.
  EXPECT_EQ(v.s_FrameRate, 5.0f);
  EXPECT_EQ(p->GetFrameRate(), 5.0f);
  m_Editor.Close();
  // The velocities keep their speed per second: × old / new.
  p->SetParticle(0, qfvector(0, 0, 0), qfvector(6, 0, 0), 0.0f);
  p->SetFrameRate(10.0f);
  // The rate was left at 5 by the floor above, so 6 × 5 / 10 = 3: velocities are kept per frame
  // and must shrink as frames get shorter.
  EXPECT_FLOAT_EQ(p->GetVelocities()[0].X, 3.0f);
}

TEST_F(ParticleEditor, TheEmitRateScaleAndTheRateSetters) {
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  v.s_EmitRateDisp = 1.0f;
  Frame(Read());
  // A displayed rate of 1 stands for the full count each frame: 40 particles × 60 frames = 2400 a
  // second.
  EXPECT_FLOAT_EQ(p->GetEmitRate(), 40.0f * 60.0f);
  m_Editor.Close();

  Emitter e;
  e.m_Name = "ten";
  e.m_Count = 10;
  e.m_Lifespan = 2.0f;
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::EmitterRecord(e)));
  tQFEmitter* pTen = Sprite("ten");
  EXPECT_EQ(pTen->SetEmitRate(4.0f), 4.0f);
  EXPECT_EQ(pTen->GetLifespan(), 2.0f);
  // A rate not above 0 is reported and changes nothing.
  EXPECT_EQ(pTen->SetEmitRate(0.0f), 4.0f);
  EXPECT_TRUE(Asserted("Invalid emitter rate (0)"));
  // A lifespan that isn't above 0 is refused in the same way as a bad rate: it is reported and the
  // old value of 2 stays.
  pTen->SetLifespan(-1.0f);
  EXPECT_EQ(pTen->GetLifespan(), 2.0f);
  EXPECT_TRUE(Asserted("Lifespan (-1.00) must be > QFFRAC_ZERO"));
}

TEST_F(ParticleEditor, ARateAboveTheCountLeavesALifespanOfZeroUntilTheNextFrame) {
  Emitter e;
  e.m_Name = "short";
  e.m_Count = 10;
  e.m_Lifespan = 0.2f;
  ASSERT_TRUE(Load(ParticleDesc::Material() + ParticleDesc::EmitterRecord(e)));
  tQFEmitter* p = Sprite("short");
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  EXPECT_EQ(p->SetEmitRate(20.0f), 20.0f);
  EXPECT_EQ(p->GetLifespan(), 0.0f);
  // With a lifespan of 0 no particle counts as active, so the render below has nothing to draw.
  EXPECT_EQ(p->GetNumActive(), 0);
  // Steps and draws with no division by the lifespan.
  ClearQueue();
  m_GX.Recording().Clear();
  Step(p, 3);
  p->Render();
  EXPECT_TRUE(m_GX.Recording().draws.empty());
  // Starting the particles afresh doesn't repair the lifespan; it stays 0 until the editor's next
  // frame applies its floor.
  p->InitialiseParticles();
  EXPECT_EQ(p->GetLifespan(), 0.0f);
  // The page has its own copy of the lifespan, still the old one. Taking over the emitter's 0
  // makes the next frame apply the floor to it, instead of writing the old value back.
  v.s_Lifespan = p->GetLifespan();
  Frame(Read());
  EXPECT_FLOAT_EQ(p->GetLifespan(), 1.0f / 60.0f);
  m_Editor.Close();
}

TEST_F(ParticleEditor, AModelEmitterWithoutARandomAxisTurnsItsNewParticlesAboutX) {
  Emitter e;
  e.m_Type = "PRMD";
  e.m_Name = "cubes";
  e.m_Asset = "cube";
  e.m_Count = 5;
  e.m_RandomAxis = 0;
  // The record asks for +Z, so an orientation of +X found at the end can't have come from it.
  e.m_Orientation = {0, 0, 1};
  ASSERT_TRUE(LoadModels(InstancedBox("cube", 5)));
  ASSERT_TRUE(Load(ParticleDesc::EmitterRecord(e)));
  tQFModelEmitter* p = ModelEmitter("cubes");
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  // One frame is enough for the editor to write its settings to the emitter, and Close doesn't
  // take this one back.
  Frame(Read());
  m_Editor.Close();
  // Particles born after the editor ran, once it has closed too.
  p->SetAges();
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(Same(p->GetOrientations()[i], qfvector(1, 0, 0))) << i;
}

// Runs of many frames draw on the null back end.
class ParticleEditorUndrawn : public ParticleEditor {
 protected:
  ParticleEditorUndrawn() : ParticleEditor(HostGXBackendKind::Null) {}
};

TEST_F(ParticleEditorUndrawn, HeldButtonsStepOnceThenWaitThenRepeat) {
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  Press(tQFInput::ACTION_SELECT);
  EXPECT_EQ(v.s_MenuMode, 2);
  v.s_Menu.CurrentOption = Find(v.s_Menu, "Emit variance:");
  v.s_EmitVar = 0.0f;
  // One press changes the variance by 1 / 256.
  const float Step = 1.0f / 256.0f;
  Hold(tQFInput::ACTION_RIGHT, 1);
  EXPECT_FLOAT_EQ(v.s_EmitVar, Step);
  // Frames 2 to 20 of the hold change nothing; this is the wait that keeps a short press to a
  // single step.
  Hold(tQFInput::ACTION_RIGHT, 19);
  EXPECT_FLOAT_EQ(v.s_EmitVar, Step);
  Hold(tQFInput::ACTION_RIGHT, 1);
  // Frame 21 is the first repeat and moves five steps at once: 1 + 5 = 6.
  EXPECT_FLOAT_EQ(v.s_EmitVar, 6.0f * Step);
  Hold(0, 1);

  const int32_t Start = v.s_Menu.CurrentOption;
  // Moving through the options has the same wait, but then goes on by one option every three
  // frames: one move in 20 frames, a second by frame 23 and a third by frame 26.
  Hold(tQFInput::ACTION_DOWN, 20);
  EXPECT_EQ(v.s_Menu.CurrentOption, Start + 1);
  Hold(tQFInput::ACTION_DOWN, 3);
  EXPECT_EQ(v.s_Menu.CurrentOption, Start + 2);
  Hold(tQFInput::ACTION_DOWN, 3);
  EXPECT_EQ(v.s_Menu.CurrentOption, Start + 3);
  m_Editor.Close();
}

TEST_F(ParticleEditor, BackLeavesThePageThenDimsThenClosesWithTheDirectionBack) {
  // Gives the test a user 0 whose link flag Open can change. The flag is set to true first, so
  // that the change to false can be seen.
  InputFixture Input;
  Input.User(0)->AllowLink(true);
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  // Kept for the end of the test, because aiming with the second stick turns the emitter itself.
  const qfvector Direction = p->GetDirection();
  m_Editor.Open(p);
  EXPECT_FALSE(Input.User(0)->GetAllowLink());
  Press(tQFInput::ACTION_SELECT);
  v.s_Menu.CurrentOption = Find(v.s_Menu, "Modify forces:");
  Press(tQFInput::ACTION_RIGHT);
  EXPECT_EQ(v.s_UpdateForces, 1);
  tQFInput::tReadData Aim = Read();
  Aim.m_XOffset2 = 1.0f;
  Frame(Aim);
  EXPECT_FALSE(Same(p->GetDirection(), Direction));
  // Each Back undoes one level: first the force page, then the selected menu (mode 2 to 1), then
  // the editor (mode 0).
  Press(tQFInput::ACTION_BACK);
  EXPECT_EQ(v.s_UpdateForces, 0);
  EXPECT_EQ(v.s_MenuMode, 2);
  Press(tQFInput::ACTION_BACK);
  EXPECT_EQ(v.s_MenuMode, 1);
  Press(tQFInput::ACTION_BACK);
  EXPECT_EQ(v.s_MenuMode, 0);
  // In mode 0 Frame returns false; the emitter's direction is put back only by Close.
  EXPECT_FALSE(Frame(Read()));
  m_Editor.Close();
  EXPECT_TRUE(Same(p->GetDirection(), Direction));
  // Closing restores the direction but not the link flag, which stays off.
  EXPECT_FALSE(Input.User(0)->GetAllowLink());
}

TEST_F(ParticleEditorUndrawn, CamerasResetOnButtonFiveAndStopPitchingAtTheirLimits) {
  tQFEmitter* p = LoadFountain();
  ASSERT_NE(p, nullptr);
  m_Editor.Open(p);
  const tQFCullBox& Box = p->GetCullBox();
  const qfvector Centre = (Box.m_Min + Box.m_Max) * 0.5f;
  tQFInput::tReadData Down = Read();
  Down.m_AnalogueValues[tQFInput::INDEX_DOWN] = 1.0f;
  // A hundred frames are more than it takes to reach the limit, so the check sees the stop itself
  // and not a point on the way.
  for (int32_t i = 0; i < 100; ++i) Frame(Down);
  // The limit is 0.48 × π, a little short of the vertical at 0.5 × π.
  EXPECT_FLOAT_EQ(m_Editor.GetOrbitPitch(), 1.5079645f);
  Frame(Read(tQFInput::ACTION_BUTTON5));
  EXPECT_TRUE(Same(m_Editor.GetCameraTarget(), Centre));
  EXPECT_EQ(m_Editor.GetOrbitPitch(), 0.0f);

  const qfvector Extent = Box.m_Max - Box.m_Min;
  // The fly camera's start distance goes by the longest side of the cull box: twice that length
  // back from the centre along −Y.
  const float S = std::fmax(Extent.X, std::fmax(Extent.Y, Extent.Z));
  v.s_CameraMode = 1;
  Frame(Read());
  EXPECT_TRUE(Same(m_Editor.GetCameraLocation(), Centre - qfvector(0.0f, 2.0f * S, 0.0f)));
  // The fly camera looks 100 units ahead along +Y.
  EXPECT_LT((m_Editor.GetCameraTarget() - m_Editor.GetCameraLocation() - qfvector(0.0f, 100.0f, 0.0f)).Length(), 0.01f);
  tQFInput::tReadData Up = Read();
  Up.m_AnalogueValues[tQFInput::INDEX_UP] = 1.0f;
  for (int32_t i = 0; i < 100; ++i) Frame(Up);
  // The fly pitch is in whole units of 4096 to a turn, and up makes it negative. The stop lies
  // short of the vertical, which would be −1024.
  EXPECT_EQ(m_Editor.GetFlyPitch(), -979);
  m_Editor.Close();
}

TEST_F(ParticleEditorUndrawn, RandomInputKeepsEverySettingInsideItsLimits) {
  // The initialisers run from left to right, and the fountain is still used after the plain
  // emitter has been loaded.
  tQFEmitter* Emitters[2] = {LoadFountain(), LoadPlain()};
  // A fixed seed gives the same walk on every run, so a failure comes back at the frame number it
  // printed.
  std::mt19937 Random(115);
  // The 0 at the end makes frames without a button, and so the releases that let the next press
  // count as new.
  const uint32_t Buttons[] = {tQFInput::ACTION_UP,   tQFInput::ACTION_DOWN,  tQFInput::ACTION_LEFT,
                              tQFInput::ACTION_RIGHT, tQFInput::ACTION_SELECT, tQFInput::ACTION_BACK,
                              tQFInput::ACTION_BUTTON5, 0u};
  // Each frame lays out the page's text: under the sanitizers, which make
  // that some ten times slower, a shorter walk keeps the check within its
  // time on a busy machine.
#if defined(ORBIAN_ASAN) || defined(ORBIAN_TSAN)
  const int32_t Frames = 1000;
#else
  const int32_t Frames = 5000;
#endif
  for (tQFEmitter* p : Emitters) {
    ASSERT_NE(p, nullptr);
    m_Editor.Open(p);
    for (int32_t n = 0; n < Frames; ++n) {
      // One frame in four draws a second button, so that combinations are tried as well.
      tQFInput::tReadData r = Read(Buttons[Random() % 8] | (Random() % 4 == 0 ? Buttons[Random() % 8] : 0u));
      // Back is rare, so that the pages get walked.
      if ((r.m_Pressed & tQFInput::ACTION_BACK) && Random() % 8) r.m_Pressed &= ~tQFInput::ACTION_BACK;
      // Replaces what Read set: analogue values run from 0 to 1 and the stick offsets below from
      // −1 to 1, in hundredths.
      for (float& a : r.m_AnalogueValues) a = static_cast<float>(Random() % 101) / 100.0f;
      r.m_XOffset = static_cast<float>(static_cast<int32_t>(Random() % 201) - 100) / 100.0f;
      r.m_YOffset2 = static_cast<float>(static_cast<int32_t>(Random() % 201) - 100) / 100.0f;
      // Enough Back presses end the editor. It is opened again on the same emitter, so the walk
      // goes on and Open has to cope with settings left by earlier frames.
      if (!Frame(r)) {
        m_Editor.Close();
        m_Editor.Open(p);
      }
      ClearQueue();
      for (const tMenuPrt* pPage : {&v.s_Menu, &v.s_ColourMenu, &v.s_SpinMenu, &v.s_ForceMenu, &v.s_PlaneMenu}) {
        ASSERT_LE(pPage->MaxOption, tMenuPrt::MAX_OPTIONS);
        // An empty page keeps its current option at 0, so the bound is 1 there instead of 0.
        ASSERT_LT(pPage->CurrentOption, pPage->MaxOption > 0 ? pPage->MaxOption : 1);
        for (int32_t i = 0; i < pPage->MaxOption; ++i) {
          const tMenuOptionPrt& o = pPage->Option[i];
          // An option points to a float, to an integer or to neither, as Back needs no value.
          // Floats may reach both of their limits, while an integer counts selections from 0 and
          // stays below NumSelections.
          if (o.pFloat) {
            ASSERT_GE(*o.pFloat, o.Min) << o.Title << " frame " << n;
            ASSERT_LE(*o.pFloat, o.MaxFloat) << o.Title << " frame " << n;
          } else if (o.pVar) {
            ASSERT_GE(*o.pVar, 0) << o.Title << " frame " << n;
            ASSERT_LT(*o.pVar, o.NumSelections) << o.Title << " frame " << n;
          }
        }
      }
    }
    m_Editor.Close();
  }
}

#endif
