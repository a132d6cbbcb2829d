// The globe's labels: the label file read into its sets, the queries by
// set, and the manager's label operations (the shown set, visibility near
// the front and in the zoom range, the label matrix, going to a label).
#include <cmath>
#include <string>

#include "GlobeFixture.h"
#include "Globe/GlobeText.h"
#include "Globe/GlobeUtils.h"
#include "Platform/DVD.h"
#include "QFWorld/QFWorld.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/TempFolder.h"

namespace {

const std::string HEADING = "Text ID,Text,Scale,Latitude,Longitude,Rotation,Min Zoom,Max Zoom,Justify\n";

// One instance serves the whole program. The manager reads its labels from it too, which is why
// text parsed here shows up through Globe().
tGlobeText* Text() { return tGlobeText::Instance(); }

void Parse(const std::string& Source) { Text()->Parse(Source.data(), static_cast<int32_t>(Source.size())); }

// Builds one row: the key, a fixed display text, then the columns from Scale on. The default is
// scale 1 at 0° N, 0° E, unrotated, zoom 0 to 100, left. A shorter Rest makes a row that lacks its
// last fields.
std::string Label(const std::string& Key, const std::string& Rest = "1,0,0,0,0,100,Left") {
  return Key + ",Shown," + Rest + "\n";
}

class GlobeText : public GlobeFixture {
 protected:
  // The labels live in the shared instance and would outlast the test, so they are released before
  // the fixture goes down.
  void TearDown() override {
    Text()->Release();
    GlobeFixture::TearDown();
  }
};

TEST_F(GlobeText, AHeadingOnlyGivesEmptySets) {
  Parse(HEADING);
  for (int32_t Set = -2; Set <= 8; ++Set) EXPECT_EQ(Text()->GetNumStrings(Set), 0) << Set;
  // An empty source, without even a heading, is accepted as well.
  Parse("");
  EXPECT_EQ(Text()->GetNumStrings(7), 0);
}

// The rows are mixed on purpose: a set keeps file order however its rows are scattered, so
// GLOBAL_LAND, the last row, is entry 1 behind GLOBAL_SEA. Sets 7 and -1 are two numbers for the
// same global labels, while 6, 8 and -2 hold nothing.
TEST_F(GlobeText, TheKeysPrefixChoosesTheSetAndTheLastMatchWins) {
  Parse(HEADING + Label("GLOBAL_SEA") + Label("RIVERS_NILE") + Label("TECTONICPLATE") + Label("WEATHER_RAIN") +
        Label("TEMPERATURE_HOT") + Label("MOUNTAINS_ALPS") + Label("GEOGRAPHIC_FRANCE") + Label("GLOBAL_LAND"));
  const struct {
    int32_t m_Set;
    std::vector<std::string> m_Keys;
  } Sets[] = {{7, {"GLOBAL_SEA", "GLOBAL_LAND"}},
              {-1, {"GLOBAL_SEA", "GLOBAL_LAND"}},
              {tGlobeFilterText::OVERLAY_RAINFALL, {"WEATHER_RAIN"}},
              {tGlobeFilterText::OVERLAY_TEMPERATURE, {"TEMPERATURE_HOT"}},
              {tGlobeFilterText::OVERLAY_RIVERS, {"RIVERS_NILE"}},
              {tGlobeFilterText::OVERLAY_TECTONIC, {"TECTONICPLATE"}},
              {tGlobeFilterText::OVERLAY_MOUNTAINS, {"MOUNTAINS_ALPS"}},
              {tGlobeFilterText::OVERLAY_POLITICAL, {"GEOGRAPHIC_FRANCE"}},
              {6, {}},
              {8, {}},
              {-2, {}}};
  for (const auto& s : Sets) {
    ASSERT_EQ(Text()->GetNumStrings(s.m_Set), static_cast<int32_t>(s.m_Keys.size())) << s.m_Set;
    for (size_t n = 0; n < s.m_Keys.size(); ++n)
      EXPECT_STREQ(Text()->GetString(s.m_Set, static_cast<int32_t>(n)), s.m_Keys[n].c_str()) << s.m_Set;
    // The first index past the end and a negative one both give null, for empty and unknown sets
    // as well; the scale falls back to 0.
    EXPECT_EQ(Text()->GetGlobeString(s.m_Set, static_cast<int32_t>(s.m_Keys.size())), nullptr);
    EXPECT_EQ(Text()->GetGlobeString(s.m_Set, -1), nullptr);
    EXPECT_EQ(Text()->GetString(s.m_Set, -1), nullptr);
    EXPECT_EQ(Text()->GetScale(s.m_Set, 99), 0.0f);
  }
}

TEST_F(GlobeText, FieldsReadInDegreesAndJustifyOnEachNamesLength) {
  // The justification is matched by its opening letters: "Centered" begins with "Center" and
  // centres, "Right" followed by 95 more characters is still right, but "Centre" differs at its
  // fifth letter and falls back to left.
  Parse(HEADING + Label("GLOBAL_A", "2.5,45,-90,30,40,100,Center") + Label("GLOBAL_B", "1,0,0,0,0,50,Centered") +
        Label("GLOBAL_C", "1,0,0,0,0,100,Centre") + Label("GLOBAL_D", "1,0,0,0,0,100,Right") +
        Label("GLOBAL_E", "3,10") + Label("GLOBAL_F", "1,0,0,0,0,100,Right" + std::string(95, 'x')));
  ASSERT_EQ(Text()->GetNumStrings(7), 6);
  const tGlobeString* a = Text()->GetGlobeString(7, 0);
  EXPECT_FLOAT_EQ(a->GetScale(), 2.5f);
  // Angles are stored in radians: 45° is 0.7853982, -90° is -1.5707964 and 30° is 0.5235988. The
  // zoom limits stay the whole numbers of the file.
  EXPECT_NEAR(a->GetLatitude(), 0.7853982f, 1e-6f);
  EXPECT_NEAR(a->GetLongitude(), -1.5707964f, 1e-6f);
  EXPECT_NEAR(a->GetRotation(), 0.5235988f, 1e-6f);
  EXPECT_EQ(a->GetMinZoom(), 40);
  EXPECT_EQ(a->GetMaxZoom(), 100);
  const tGlobeString::tTextJustification Justify[] = {tGlobeString::TEXT_JUSTIFY_CENTER,
                                                      tGlobeString::TEXT_JUSTIFY_CENTER,
                                                      tGlobeString::TEXT_JUSTIFY_LEFT,
                                                      tGlobeString::TEXT_JUSTIFY_RIGHT,
                                                      tGlobeString::TEXT_JUSTIFY_LEFT,
                                                      tGlobeString::TEXT_JUSTIFY_RIGHT};
  for (int32_t n = 0; n < 6; ++n) EXPECT_EQ(Text()->GetGlobeString(7, n)->GetJustify(), Justify[n]) << n;
  // A short line keeps the defaults of the fields it lacks.
  const tGlobeString* e = Text()->GetGlobeString(7, 4);
  EXPECT_FLOAT_EQ(e->GetScale(), 3.0f);
  EXPECT_NEAR(e->GetLatitude(), 10.0f * DEG, 1e-6f);
  EXPECT_EQ(e->GetLongitude(), 0.0f);
  EXPECT_EQ(e->GetMinZoom(), 0);
  EXPECT_EQ(e->GetMaxZoom(), 100);
}

TEST_F(GlobeText, BadLinesAreSkippedWithTheirReportsAndTheOthersRead) {
  Parse(HEADING + Label("GLOBAL_FIRST") + Label("NOPREFIX") + Label("GLOBAL_" + std::string(25, 'K')) +
        Label("GLOBAL_LONG", "1,0,0,0,0,100,Left" + std::string(240, ' ')) + Label("GLOBAL_NAN", "nan,0,0,0,0,100,Left") +
        Label("GLOBAL_INF", "1,inf,0,0,0,100,Left") + Label("GLOBAL_LAST"));
  ASSERT_EQ(Text()->GetNumStrings(7), 2);
  EXPECT_STREQ(Text()->GetString(7, 0), "GLOBAL_FIRST");
  EXPECT_STREQ(Text()->GetString(7, 1), "GLOBAL_LAST");
  if (kAssertsOn) {
    for (const char* pLine : {"line 3", "line 4", "line 5", "line 6", "line 7"})
      EXPECT_TRUE(m_Asserts.Contains(pLine, true)) << pLine << "\n" << m_Asserts.Describe();
  }
}

TEST_F(GlobeText, The401stLabelIsIgnored) {
  std::string Source = HEADING;
  // Keys run from GLOBAL_0 to GLOBAL_400, so the last one kept is GLOBAL_399 at index 399.
  for (int32_t n = 0; n < 401; ++n) Source += Label("GLOBAL_" + std::to_string(n));
  Parse(Source);
  ASSERT_EQ(Text()->GetNumStrings(7), 400);
  EXPECT_STREQ(Text()->GetString(7, 399), "GLOBAL_399");
  // A skipped line is not one of the 400.
  Parse(HEADING + Label("NOPREFIX") + Source.substr(HEADING.size()));
  // Had the skipped row used up a place, the labels would end at GLOBAL_398 and index 399 would be
  // empty.
  EXPECT_STREQ(Text()->GetString(7, 399), "GLOBAL_399");
}

TEST_F(GlobeText, NumbersReadTheSameUnderAnotherLocale) {
  const char* pOld = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string the pointer refers to.
  const std::string Old = pOld ? pOld : "C";
  // A locale with a decimal comma, where one is installed.
  const bool bComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  Parse(HEADING + Label("GLOBAL_A", "1.5,45.5,0,0,0,100,Left"));
  // Put back before the checks: the locale belongs to the whole process, and a failing ASSERT
  // returns at once, which would leave it changed for the tests that follow.
  std::setlocale(LC_NUMERIC, Old.c_str());
  ASSERT_EQ(Text()->GetNumStrings(7), 1);
  // A reader that obeyed a decimal comma would stop at the point and give 1. Where neither locale
  // is installed the test still runs, under the locale already set.
  EXPECT_FLOAT_EQ(Text()->GetScale(7, 0), 1.5f) << (bComma ? "under a decimal comma" : "");
  EXPECT_NEAR(Text()->GetLatitude(7, 0), 45.5f * DEG, 1e-6f);
}

// Runs without the globe fixture, so it keeps its own assert recorder and releases the labels
// itself at the end.
TEST(GlobeTextFile, TheFileIsReadThroughTheFileLayerAndAMissingOneLeavesEmptySets) {
  AssertRecorder Asserts;
  TempFolder Disc("orbian-globe-text");
  Disc.Write("globe/globe_text.csv", HEADING + Label("GLOBAL_SEA") + Label("RIVERS_NILE"));
  HostDVDSetFolders(Disc.Path(), Disc.Path() + "-out");
  EnsureFileLayer();
  Text()->Initialise();
  EXPECT_EQ(Text()->GetNumStrings(7), 1);
  EXPECT_EQ(Text()->GetNumStrings(tGlobeFilterText::OVERLAY_RIVERS), 1);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  const int32_t Before = Asserts.Count();
  // A failed read must also drop the labels of the earlier one, or the old sets would stay on
  // show.
  Text()->Initialise("globe\\no_labels.csv");
  for (int32_t Set = -1; Set <= 7; ++Set) EXPECT_EQ(Text()->GetNumStrings(Set), 0) << Set;
  // Runs when the missing file added reports; having none is accepted too.
  for (int32_t n = Before; n < Asserts.Count(); ++n)
    EXPECT_EQ(Asserts.Describe().find("Globe labels"), std::string::npos) << "only the file layer's report";
  Text()->Release();
}

// --- The manager's label operations ---

TEST_F(GlobeText, TheShownOverlayChoosesTheSetAndTheQuizSpinHidesAll) {
  Parse(HEADING + Label("GLOBAL_SEA") + Label("GLOBAL_LAND") + Label("RIVERS_NILE"));
  Open();
  // Through the manager an index without a label gives an empty string, where tGlobeText itself
  // gives null; the empty sets 6 and 8 show this at index 0.
  const struct {
    int32_t m_Overlay;
    int32_t m_Count;
    const char* m_pFirst;
  } Cases[] = {{-1, 2, "GLOBAL_SEA"}, {2, 1, "RIVERS_NILE"}, {7, 2, "GLOBAL_SEA"}, {6, 0, ""}, {8, 0, ""}};
  for (const auto& c : Cases) {
    Globe()->DisplayGeographicalOverlay(c.m_Overlay);
    EXPECT_EQ(Globe()->GetNumGlobeTextStrings(), c.m_Count) << c.m_Overlay;
    EXPECT_STREQ(Globe()->GetGlobeTextString(0), c.m_pFirst) << c.m_Overlay;
  }
  Globe()->DisplayGeographicalOverlay(-1);
  tGA::SpinningQuiz(Globe()) = true;
  EXPECT_EQ(Globe()->GetNumGlobeTextStrings(), 0);
  // Cleared first, so that index 5 comes back empty for being past the two labels and not because
  // the spin hides them.
  tGA::SpinningQuiz(Globe()) = false;
  EXPECT_STREQ(Globe()->GetGlobeTextString(5), "");
  EXPECT_EQ(Globe()->GetGlobeString(-1), nullptr);
}

TEST_F(GlobeText, ALabelShowsNearTheFrontAndInItsZoomRange) {
  Parse(HEADING + Label("GLOBAL_HALF", "1,0,10,0,0,50,Left") + Label("GLOBAL_E34", "1,0,34,0,0,100,Left") +
        Label("GLOBAL_E36", "1,0,36,0,0,100,Left") + Label("GLOBAL_W150", "1,0,-150,0,0,100,Left"));
  Open();
  Globe()->DisplayGeographicalOverlay(-1);
  Globe()->SetGlobeLocation(0.0f, 0.0f, false);
  // Zoom is the share of the way from the farthest height, 427, down to the closest, 170. At 298.5
  // that is 128.5 / 257 = 50%, just inside the label's maximum of 50; at 297 it is 130 / 257,
  // about 50.6%, and the label goes. At 427 it is 0%.
  for (const auto& [fHeight, bShown] : {std::pair{298.5f, true}, std::pair{427.0f, true}, std::pair{297.0f, false}}) {
    Cursor()->SetCameraHeightOnly(fHeight);
    EXPECT_EQ(Globe()->IsTextVisible(0), bShown) << fHeight;
  }
  // Zoom 0 lies in the range of all four labels, so from here the distance from the front decides:
  // 34° away shows, 36° does not.
  Cursor()->SetCameraHeightOnly(427.0f);
  EXPECT_TRUE(Globe()->IsTextVisible(1));
  EXPECT_FALSE(Globe()->IsTextVisible(2));
  EXPECT_FALSE(Globe()->IsTextVisible(3));
  // Across the date line: front at 179°, the label at -150° is 31° east.
  Globe()->SetGlobeLocation(179.0f * DEG, 0.0f, false);
  EXPECT_TRUE(Globe()->IsTextVisible(3));
  // From this side the label is 29° away without crossing the date line.
  Globe()->SetGlobeLocation(-179.0f * DEG, 0.0f, false);
  EXPECT_TRUE(Globe()->IsTextVisible(3));
  EXPECT_FALSE(Globe()->IsTextVisible(4));
  EXPECT_FALSE(Globe()->IsTextVisible(-1));
}

TEST_F(GlobeText, TheLabelMatrixTurnsByItsRotationInRange) {
  Parse(HEADING + Label("GLOBAL_A", "2,20,30,0,0,100,Left"));
  Open();
  Globe()->DisplayGeographicalOverlay(-1);
  tGlobeString* pLabel = tGlobeText::Instance()->GetGlobeString(7, 0);
  ASSERT_NE(pLabel, nullptr);
  msmatrix Turn, Lift, Scale, Plain = *QFMatrix_GetUnity();
  // The expected matrix, built by hand: the globe's world matrix, a turn to the label's place (90°
  // - 20° = 70° about the first axis, 30° about the third), a lift of 111 from the centre, then
  // the label's scale of 2. The order matters, since each step works in the frame the ones before
  // it left.
  tGlobeUtils::CreateIR(&Turn, tGlobeUtils::HALF_PI - 20.0f * DEG, 0.0f, 30.0f * DEG);
  QFMatrix_CreateIT(&Lift, 0.0f, 0.0f, 111.0f);
  QFMatrix_CreateIS(&Scale, 2.0f, 2.0f, 2.0f);
  QFMatrix_Multiply(&Plain, tGA::GlobeNode(Globe())->GetWorldMatrix(), &Turn);
  QFMatrix_Multiply(&Plain, &Plain, &Lift);
  QFMatrix_Multiply(&Plain, &Plain, &Scale);
  msmatrix Quarter, Turned = Plain;
  // A label rotation of a quarter turn appears as three quarters in the matrix, that is 360° -
  // 90°: the label turns the opposite way to the matrix angle.
  tGlobeUtils::CreateIR(&Quarter, 0.0f, 0.0f, 3.0f * tGlobeUtils::HALF_PI);
  QFMatrix_Multiply(&Turned, &Turned, &Quarter);
  const struct {
    float m_fRotation;
    // 7 radians is more than a full turn (about 6.283) and -0.5 is below zero; both are ignored,
    // leaving the label unrotated.
    const msmatrix* m_pWant;
  } Cases[] = {{0.0f, &Plain}, {7.0f, &Plain}, {-0.5f, &Plain}, {tGlobeUtils::HALF_PI, &Turned}};
  for (const auto& c : Cases) {
    // Changes the stored label itself, which the manager reads on its next call.
    pLabel->SetRotation(c.m_fRotation);
    msmatrix Got = *QFMatrix_GetUnity();
    Globe()->SetGlobeTextStringMatrix(0, &Got);
    for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(Got[i], (*c.m_pWant)[i], 1e-4f) << c.m_fRotation << " " << i;
  }
  // With one label, index 1 has none, and the caller's matrix must come back unchanged in all
  // sixteen elements.
  msmatrix Untouched = *QFMatrix_GetUnity();
  Globe()->SetGlobeTextStringMatrix(1, &Untouched);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Untouched[i], (*QFMatrix_GetUnity())[i]);
}

TEST_F(GlobeText, GoingToALabelTurnsTheGlobeToItsPlace) {
  Parse(HEADING + Label("GLOBAL_A", "1,20,30,0,0,100,Left"));
  Open();
  Globe()->DisplayGeographicalOverlay(-1);
  Globe()->SetGlobeLocation(0.0f, 0.0f, false);
  Globe()->GoToGlobeString(0);
  EXPECT_FALSE(tGA::DestReached(Globe()));
  // The go-to keeps the longitude with its sign reversed, so 30° east is held as -30°; the
  // latitude keeps its sign.
  EXPECT_NEAR(tGA::GotoLoc(Globe()).X, -30.0f * DEG, 1e-6f);
  EXPECT_NEAR(tGA::GotoLoc(Globe()).Y, 20.0f * DEG, 1e-6f);
  // Ends the go-to still running, so that the last check speaks for the missing label alone.
  Globe()->RotateGlobeAbs(0.0f, 0.0f);
  Globe()->GoToGlobeString(1);
  EXPECT_TRUE(tGA::DestReached(Globe())) << "no label, no go-to";
}

}  // namespace
