// The episode locator: the label text rule, its rows over the real globe
// manager and the label editor's steps.
#include <cmath>
#include <cstring>
#include <string>

#include "GlobeFixture.h"
#include "Globe/GlobeText.h"
#include "QFFont/QFFontEncoding.h"
#include "Screen/ScreenEpisodeLocator.h"

namespace episode_locator_test {

typedef tScreenEpisodeLocator tEL;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

const std::string HEADING = "Text ID,Text,Scale,Latitude,Longitude,Rotation,Min Zoom,Max Zoom,Justify\n";

// The buffer starts full of 'X', so a result without its own terminator cannot pass by luck on
// memory that happened to be zero.
std::string Shown(const char* pText, bool bMetric) {
  char Buffer[tEL::GLOBE_STRING_SIZE];
  std::memset(Buffer, 'X', sizeof(Buffer));
  tEL::GetGlobeString(pText, Buffer, bMetric);
  return Buffer;
}

// Not a fixture of the globe: the rule alone.
TEST(ScreenEpisodeLocatorText, TemperatureLabelsShowTheFormOfTheUnits) {
  // Each degree literal is split before the letter because a hex escape takes as many hex digits
  // as follow: "\xB0C" would be read as one escape, not as a degree byte and a C. The rows accept
  // both ';' and '#' between the two forms, with the metric form first.
  const struct {
    const char* m_pText;
    const char* m_pMetric;
    const char* m_pImperial;
  } Cases[] = {
      {"#t;20\xB0" "C;68\xB0" "F", "20\xB0" "C", "68\xB0" "F"},
      {"#t;20C#68F", "20C", "68F"},
      {"#t;20C", "20C", "20C"},  // one form shows both ways
      {"#t;", "", ""},
      {"#t;;#", "", ""},
      {"Sahara", "Sahara", "Sahara"},
      {"Sea #t;20C;68F", "Sea #t;20C;68F", "Sea #t;20C;68F"},  // the marker counts only at the start
      {"", "", ""},
  };
  for (const auto& c : Cases) {
    EXPECT_EQ(Shown(c.m_pText, true), c.m_pMetric) << c.m_pText;
    EXPECT_EQ(Shown(c.m_pText, false), c.m_pImperial) << c.m_pText;
  }
  // Null arguments do nothing.
  char Buffer[4] = "abc";
  // A null text must leave the earlier contents in place. The call with a null buffer has nothing
  // to compare; it passes by returning.
  tEL::GetGlobeString(nullptr, Buffer, true);
  EXPECT_STREQ(Buffer, "abc");
  tEL::GetGlobeString("text", nullptr, true);
}

TEST(ScreenEpisodeLocatorText, ALongLabelKeeps255BytesEndingOnAWholeCharacter) {
  // The "#t;" marker does not use up room: 300 letters behind it still give 255, as they do
  // without it.
  const std::string Long(300, 'a');
  EXPECT_EQ(Shown(Long.c_str(), true), std::string(255, 'a'));
  EXPECT_EQ(Shown(("#t;" + Long).c_str(), true), std::string(255, 'a'));
  // A two-byte character of the engine's encoding across the 255th byte.
  char Wide[3] = {};
  // Wide has three bytes, zeroed, so the two encoded bytes are already terminated when it is
  // appended as a C string below.
  ASSERT_EQ(QFFont_EncodeChar(0x3B1, Wide), 2);
  for (const std::string& Prefix : {std::string(""), std::string("#t;")}) {
    // 254 letters put the character on bytes 255 and 256. A plain cut at 255 would keep half of
    // it, so the whole character goes and 254 bytes remain; the marker case must give the same.
    const std::string Text = Prefix + std::string(254, 'b') + Wide + "tail";
    const std::string Out = Shown(Text.c_str(), true);
    EXPECT_EQ(Out, std::string(254, 'b')) << Prefix;
  }
}

class ScreenEpisodeLocator : public GlobeFixture {
 protected:
  void SetUp() override {
    GlobeFixture::SetUp();
    tEL::InitialisePreLoad();
  }
  void TearDown() override {
    // The labels a test parsed go before the globe's own teardown, the reverse of the order in
    // which they came.
    tGlobeText::Instance()->Release();
    GlobeFixture::TearDown();
  }
  static tMLDS* Editor() { return tEL::GetTextEditorDS(); }
  // The index counts within the overlay on show, so a test must display the overlay before it asks
  // for a label.
  static tGlobeString* Label(int32_t n) { return tGlobeText::Instance()->GetGlobeString(tGlobeMgr::Instance()->GetCurrentOverlay(), n); }
};

TEST_F(ScreenEpisodeLocator, TheEditorStepsEachFieldWithinItsBounds) {
  // GLOBAL_A lies at 179.95°, less than one 0.1° step from the date line, so a single step has to
  // wrap.
  const std::string Source = HEADING + "GLOBAL_A,A,1,0,179.95,0,0,100,Left\nGLOBAL_B,B,1,0,0,0,0,100,Left\n";
  tGlobeText::Instance()->Parse(Source.data(), static_cast<int32_t>(Source.size()));
  Open();
  Globe()->DisplayGeographicalOverlay(-1);
  ASSERT_EQ(Globe()->GetNumGlobeTextStrings(), 2);
  tEL::InitTextEditor();
  // Set by hand so that the InitTextEditor call at the end of the test can be seen to put it back
  // to 0.
  Editor()->SetInteger(Id(tEL::ID_EVIS), 1);
  tGlobeString* pA = Label(0);
  ASSERT_NE(pA, nullptr);

  // Longitude wraps past 180°.
  tEL::StepField(tEL::EDIT_LONGITUDE, true);
  // 179.95° + 0.1° = 180.05°, which wraps to -179.95°. The editor's integer then reads -179: the
  // fraction is dropped towards zero, not rounded to -180. The step back must undo the wrap.
  EXPECT_NEAR(pA->GetLongitude(), -179.95f * DEG, 1e-4f);
  EXPECT_EQ(Editor()->GetInteger(Id(tEL::ID_TXLO)), -179);
  tEL::StepField(tEL::EDIT_LONGITUDE, false);
  EXPECT_NEAR(pA->GetLongitude(), 179.95f * DEG, 1e-4f);

  // Latitude stops at 89°.
  pA->SetLatitude(88.95f * DEG);
  // The first step would reach 89.05° and is held at 89° (1.5533431 radians); the two more show
  // that it neither creeps on nor wraps as longitude does.
  for (int i = 0; i < 3; ++i) tEL::StepField(tEL::EDIT_LATITUDE, true);
  EXPECT_FLOAT_EQ(pA->GetLatitude(), 1.5533431f);
  EXPECT_EQ(Editor()->GetInteger(Id(tEL::ID_TXLA)), 89);

  // Rotation wraps at a whole turn and at 0.
  pA->SetRotation(0.005f);
  // A step is one degree, 0.017453292 radians: 0.005 less that is below 0, so a whole turn is
  // added. The step forward passes the whole turn and comes back to 0.005.
  tEL::StepField(tEL::EDIT_ROTATION, false);
  EXPECT_NEAR(pA->GetRotation(), 2.0f * PI + 0.005f - 0.017453292f, 1e-5f);
  tEL::StepField(tEL::EDIT_ROTATION, true);
  EXPECT_NEAR(pA->GetRotation(), 0.005f, 1e-5f);

  // Scale, zooms and justification stop at their ends.
  pA->SetScale(0.005f);
  // Both scales start 0.005 from an end, closer than one step, so the step must land exactly on 0
  // or 1 and the comparisons can be exact.
  tEL::StepField(tEL::EDIT_SCALE, false);
  EXPECT_EQ(pA->GetScale(), 0.0f);
  tEL::StepField(tEL::EDIT_SCALE, false);
  EXPECT_EQ(pA->GetScale(), 0.0f);
  pA->SetScale(0.995f);
  tEL::StepField(tEL::EDIT_SCALE, true);
  EXPECT_EQ(pA->GetScale(), 1.0f);
  // The label was parsed with zooms 0 and 100, already at their ends, so these steps do nothing;
  // the step up afterwards shows that the minimum moves by 1.
  tEL::StepField(tEL::EDIT_MAX_ZOOM, true);
  EXPECT_EQ(pA->GetMaxZoom(), 100);
  tEL::StepField(tEL::EDIT_MIN_ZOOM, false);
  EXPECT_EQ(pA->GetMinZoom(), 0);
  tEL::StepField(tEL::EDIT_MIN_ZOOM, true);
  EXPECT_EQ(pA->GetMinZoom(), 1);
  tEL::StepField(tEL::EDIT_JUSTIFY, false);
  EXPECT_EQ(pA->GetJustify(), tGlobeString::TEXT_JUSTIFY_LEFT);
  // Right has the value 2, so the third step up from left is the one that has to be held back.
  for (int i = 0; i < 3; ++i) tEL::StepField(tEL::EDIT_JUSTIFY, true);
  EXPECT_EQ(pA->GetJustify(), tGlobeString::TEXT_JUSTIFY_RIGHT);
  EXPECT_EQ(Editor()->GetInteger(Id(tEL::ID_TXJU)), 2);

  // An unknown field changes nothing; the label index stays in the list.
  const float Before = pA->GetLongitude();
  tEL::StepField(9, true);
  EXPECT_EQ(pA->GetLongitude(), Before);
  // With two labels the index runs from 0 to 1: one step down from 0 and a second step up from 1
  // are both held, with no wrap.
  tEL::StepField(tEL::EDIT_LABEL, false);
  EXPECT_EQ(tEL::GetCurrentTextString(), 0);
  tEL::StepField(tEL::EDIT_LABEL, true);
  tEL::StepField(tEL::EDIT_LABEL, true);
  EXPECT_EQ(tEL::GetCurrentTextString(), 1);
  EXPECT_EQ(Editor()->GetInteger(Id(tEL::ID_CTXT)), 1);

  // The label index and ID_EVIS both stand at 1 here, so the zeros below come from this call.
  tEL::InitTextEditor();
  EXPECT_EQ(tEL::GetCurrentTextString(), 0);
  EXPECT_EQ(Editor()->GetInteger(Id(tEL::ID_EVIS)), 0);
}

TEST_F(ScreenEpisodeLocator, RowsFollowTheGlobesPinsAndLabels) {
  // With the globe turned to 36°, the first label faces the viewer. The second, at -150°, is 174°
  // away and so behind the globe.
  const std::string Source =
      HEADING + "GLOBAL_NEAR,Near,1,0,36,0,0,100,Right\nGLOBAL_FAR,Far,1,0,-150,0,0,100,Left\n";
  tGlobeText::Instance()->Parse(Source.data(), static_cast<int32_t>(Source.size()));
  Open();
  Globe()->DisplayGeographicalOverlay(-1);
  Globe()->SetGlobeLocation(36.0f * DEG, 0.0f, false);
  tMLDS* pPins = tEL::GetEpisodeDS();
  tMLDS* pLabels = tEL::GetGlobeTextDS();
  EXPECT_EQ(pPins->GetNumIndices(0), Globe()->GetNumVisiblePoints());
  ASSERT_EQ(pLabels->GetNumIndices(0), 2);
  // SetIndex picks the row that the following Get calls read. ID_TVIS runs against its name: 0 for
  // the label in front, 1 for the one behind.
  pLabels->SetIndex(0, nullptr);
  EXPECT_EQ(pLabels->GetInteger(Id(tEL::ID_TVIS)), 0);
  EXPECT_EQ(pLabels->GetInteger(Id(tEL::ID_TJUS)), tGlobeString::TEXT_JUSTIFY_RIGHT);
  pLabels->SetIndex(1, nullptr);
  EXPECT_EQ(pLabels->GetInteger(Id(tEL::ID_TVIS)), 1) << "behind the globe";
  // The number of visible pins depends on the fixture's episodes, so row 0 is read only when there
  // is one.
  if (pPins->GetNumIndices(0) > 0) {
    pPins->SetIndex(0, nullptr);
    EXPECT_STREQ(pPins->GetString(Id(tEL::ID_IIMG)), Globe()->GetEpisodeIcon(0));
  }
}

}  // namespace episode_locator_test
