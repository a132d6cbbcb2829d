// The console layer's Home-button menu over a recording sink: its files,
// languages, controller handling, fade and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/HomeMenu.h"
#include "Platform/HostReport.h"
#include "TestPaths.h"

namespace {

// What the sink was asked to draw, in order.
struct Drawn {
  char kind;  // 'R' rectangle, 'T' text
  // For 'R' these are the corners the sink was given. For 'T' x0 and y0 are the text's position,
  // x1 carries its height and y1 is 0.
  float x0, y0, x1, y1;
  uint32_t rgba;
  std::u16string text;
};
// The sink's callbacks capture nothing, so they record into this file-level list. SetUp empties
// it, and a test that inspects one particular HBMDraw clears it again just before that call.
std::vector<Drawn> s_Drawn;
// Half the view's size in menu units, as the sink reports it. Tests change these to stand for
// other views, and SetUp puts the defaults back so that no change reaches the next test.
float s_HalfWidth = 304.0f, s_HalfHeight = 228.0f;

// The members are filled by position: rectangle, text, text width, half extent. The width rule is
// half the height per UTF-16 unit, so expected positions can be worked out by hand: 9 units at
// height 28 are 126 wide.
const HostHBMDrawSink kSink = {
    [](float x0, float y0, float x1, float y1, uint32_t rgba) { s_Drawn.push_back({'R', x0, y0, x1, y1, rgba, {}}); },
    [](float x, float y, float h, const uint16_t* run, uint32_t length, uint32_t rgba) {
      // The length counts 16-bit units and the run need not end in a zero. It is copied, so the
      // record stays valid after the callback returns.
      s_Drawn.push_back({'T', x, y, h, 0, rgba, std::u16string(reinterpret_cast<const char16_t*>(run), length)});
    },
    [](const uint16_t*, uint32_t length, float height) { return static_cast<float>(length) * height * 0.5f; },
    [](float* w, float* h) {
      *w = s_HalfWidth;
      *h = s_HalfHeight;
    }};

std::vector<std::string> s_Reports;

// A file that can't be opened gives an empty string rather than a failure, so a caller that
// depends on the contents has to check for that. Binary mode keeps the bytes as they are on disk.
std::string ReadSource(const std::string& rel) {
  std::ifstream in(std::string(ORBIAN_TEST_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class HomeMenuKit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The menu's state is global. Several tests install kSink and never remove it, while the test
    // without a sink and its exact call log need a fresh start, hence a reset on both sides of
    // each test.
    HostHBMReset();
    s_Drawn.clear();
    s_Reports.clear();
    s_HalfWidth = 304.0f;
    s_HalfHeight = 228.0f;
    HostSetReportQuiet(true);
    m_PreviousHook = HostSetReportHook([](const char* m) { s_Reports.push_back(m); });
    // No controller on any channel, and a pointer far outside the view: positions run from -1 to 1
    // across it, so -10 lies over no button until a test moves it.
    for (HBMKPadData& d : m_Pads.wiiCon) d = {nullptr, {-10.0f, -10.0f}, 0};
  }
  void TearDown() override {
    HostSetReportHook(m_PreviousHook);
    HostSetReportQuiet(false);
    HostHBMReset();
  }
  // Opens the menu on the files given (null: none), 60 Hz.
  void Open(const std::string* config, const std::string* layout, const std::string* texts, int32_t region = 1,
            float frameDelta = 1.0f) {
    HBMDataInfo info = {};
    // A null string becomes a null buffer, meaning "no file", which is not reported. An empty
    // string still has a non-null data pointer with size 0, and that counts as a bad file. The
    // buffers point into the caller's strings, which must outlive the call.
    auto set = [](const std::string* s, void*& buf, uint32_t& size) {
      buf = s ? const_cast<char*>(s->data()) : nullptr;
      size = s ? static_cast<uint32_t>(s->size()) : 0;
    };
    set(config, info.configBuf, info.configBufSize);
    set(layout, info.layoutBuf, info.layoutBufSize);
    set(texts, info.msgBuf, info.msgBufSize);
    info.region = region;
    info.frameDelta = frameDelta;
    info.adjust = {1.0f, 1.0f};
    // Tests call Open repeatedly without HBMDelete, and each call has to start a new menu with
    // highlight, fade and remembered buttons at their initial values.
    HBMCreate(&info);
    HBMInit();
  }
  // One update with channel 0 holding these buttons (pointer where it is).
  int32_t Hold(uint32_t buttons) {
    // Only the held buttons are given. The menu has to work out presses and releases itself by
    // comparing one update with the next, so a click takes Hold(0), Hold(button), Hold(0).
    m_Status[0].hold = buttons;
    // The controller is attached again on each call, which also reconnects a channel that a test
    // has set to null. The result is the chosen button, or -1 while there is none.
    m_Pads.wiiCon[0].kpad = &m_Status[0];
    return HBMCalc(&m_Pads);
  }
  std::u16string Title() const { return HostHBMGetState().texts[static_cast<int32_t>(HostHBMText::Title)]; }

  // The pads outlive Open, so a pointer position set for one menu still applies to the next one
  // opened in the same test.
  HBMControllerData m_Pads = {};
  KPADStatus m_Status[4] = {};
  HostReportHook m_PreviousHook = nullptr;
};

// The floats are compared exactly: a file that states the built-in values must parse to the very
// same numbers.
bool SameLook(const HostHBMLook& a, const HostHBMLook& b) {
  return a.dim == b.dim && a.panel == b.panel && a.button == b.button && a.highlight == b.highlight &&
         a.text == b.text && a.textHeight == b.textHeight && a.titleHeight == b.titleHeight && a.fadeIn == b.fadeIn;
}
bool SameLayout(const HostHBMLayout& a, const HostHBMLayout& b) {
  auto same = [](const HostHBMRect& p, const HostHBMRect& q) {
    return p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 && p.y1 == q.y1;
  };
  for (int32_t i = 0; i < HBM_NUM_BUTTONS; ++i)
    if (!same(a.button[i], b.button[i])) return false;
  return same(a.panel, b.panel) && a.title.x == b.title.x && a.title.y == b.title.y && a.note.x == b.note.x &&
         a.note.y == b.note.y;
}

}  // namespace

// Besides the null case, this ties the data files to the values compiled in: changing a colour, a
// rectangle or an English text in only one of the two places fails here.
TEST_F(HomeMenuKit, NullFilesAndTheDiscsFilesGiveTheBuiltIns) {
  Open(nullptr, nullptr, nullptr);
  EXPECT_TRUE(s_Reports.empty());
  EXPECT_TRUE(SameLook(HostHBMGetState().look, HostHBMBuiltInLook()));
  EXPECT_TRUE(SameLayout(HostHBMGetState().layout, HostHBMBuiltInLayout()));
  EXPECT_EQ(Title(), u"HOME Menu");

  const std::string config = ReadSource("Data/Disc/Vantrel/HomeButton/config.txt");
  const std::string layout = ReadSource("Data/HomeButton/layout.txt");
  const std::string texts = ReadSource("Data/Disc/Vantrel/HomeButton/home_nosave.csv");
  // An empty string would be taken as a bad file and would fall back to the built-ins, so
  // unreadable files have to be ruled out first.
  ASSERT_FALSE(config.empty() || layout.empty() || texts.empty());
  Open(&config, &layout, &texts);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(s_Reports.empty()) << s_Reports.front();
  EXPECT_TRUE(SameLook(HostHBMGetState().look, HostHBMBuiltInLook()));
  EXPECT_TRUE(SameLayout(HostHBMGetState().layout, HostHBMBuiltInLayout()));
  for (int32_t r = 0; r < static_cast<int32_t>(HostHBMText::Count); ++r) {
    // Creating with no data brings the built-in texts back. The text is copied before Open
    // replaces the state it came from.
    HBMCreate(nullptr);
    const std::u16string builtIn = HostHBMGetState().texts[r];
    Open(&config, &layout, &texts);
    EXPECT_EQ(HostHBMGetState().texts[r], builtIn) << r;
  }
}

TEST_F(HomeMenuKit, EachBadFileKeepsTheBuiltInsWithOneReport) {
  const std::string layout = ReadSource("Data/HomeButton/layout.txt");
  const std::string texts = ReadSource("Data/Disc/Vantrel/HomeButton/home_nosave.csv");
  // Eleven cells a line: the id and columns 0 to 9. Column 1 is English and column 2 German.
  const std::string header = "id,0,1,2,3,4,5,6,7,8,9\n";
  // TITLE is left out on purpose. Each case adds its own title row, and the missing-row case uses
  // these rows alone.
  const std::string rows = "CLOSE,,Back,,,,,,,,\nQUIT,,Quit,,,,,,,,\nRESET,,Reset,,,,,,,,\nNOTE,,Note,,,,,,,,\n";
  enum Which { Config, Layout, Texts };
  // A text may break more than one rule, yet one report is expected: the "button 3" layout also
  // lacks a note and buttons 0 to 2. The comma case has 12 cells instead of 11, and the NUL case
  // passes its length, 7, because the literal would otherwise end at the NUL.
  const struct {
    const char* what;
    Which which;
    std::string text;
  } cases[] = {
      {"an unknown key", Config, "dim = 00000080\nsparkle = 1\n"},
      {"colour 12345", Config, "panel = 12345\n"},
      {"a height out of range", Config, "text_height = 65\n"},
      {"length 0", Config, ""},
      {"button 3", Layout, "panel -200 -125 200 130\ntitle 0 95\nbutton 3 10 0 180 60\n"},
      {"a duplicate title", Layout, layout + "title 0 90\n"},
      {"X0 = X1", Layout, "panel -200 -125 -200 130\n"},
      {"a point out of range", Layout, "panel -500 -125 200 130\n"},
      {"a missing note", Layout, "panel -200 -125 200 130\ntitle 0 95\nbutton 1 -180 0 -10 60\n"
                                 "button 2 10 0 180 60\nbutton 0 -180 -90 180 -30\n"},
      {"a cell with a comma", Texts, header + "TITLE,,HOME, Menu,,,,,,,,\n" + rows},
      {"a quote", Texts, header + "TITLE,,\"HOME\",,,,,,,,\n" + rows},
      {"invalid UTF-8", Texts, header + "TITLE,,HOME \xC3\x28,,,,,,,,\n" + rows},
      {"a character beyond the basic plane", Texts, header + "TITLE,,HOME \xF0\x9F\x98\x80,,,,,,,,\n" + rows},
      {"an empty English cell", Texts, header + "TITLE,,,Titel,,,,,,,\n" + rows},
      {"a missing row", Texts, header + rows},
      {"a NUL", Texts, std::string("id,0,1\0", 7)},
      {"a line over 256 bytes", Texts, header + "# " + std::string(300, 'x') + "\nTITLE,,T,,,,,,,,\n" + rows},
  };
  for (const auto& c : cases) {
    s_Reports.clear();
    const std::string* files[3] = {nullptr, nullptr, nullptr};
    files[c.which] = &c.text;
    // Region 2 makes a half-accepted file visible: with the English title empty, a lenient reader
    // would show "Titel" instead of the built-in text.
    Open(files[Config], files[Layout], files[Texts], 2);
    EXPECT_EQ(s_Reports.size(), 1u) << c.what;
    EXPECT_TRUE(SameLook(HostHBMGetState().look, HostHBMBuiltInLook())) << c.what;
    EXPECT_TRUE(SameLayout(HostHBMGetState().layout, HostHBMBuiltInLayout())) << c.what;
    EXPECT_EQ(Title(), u"HOME Menu") << c.what;
  }
}

// The fallback works cell by cell, not by whole column, and an empty cell outside the English
// column is no error. Regions such as 12 and -3, which match none of the columns 0 to 9, also give
// English.
TEST_F(HomeMenuKit, TheRegionChoosesTheColumnAndEnglishFillsTheGaps) {
  const std::string texts = ReadSource("Data/Disc/Vantrel/HomeButton/home_nosave.csv");
  const struct {
    int32_t region;
    std::u16string title;
  } cases[] = {{2, u"HOME-Menü"}, {1, u"HOME Menu"}, {8, u"HOME Menu"}, {12, u"HOME Menu"}, {0, u"HOME Menu"},
               {-3, u"HOME Menu"}};
  for (const auto& c : cases) {
    Open(nullptr, nullptr, &texts, c.region);
    EXPECT_EQ(Title(), c.title) << c.region;
  }
  const std::string gap = "id,0,1,2,3,4,5,6,7,8,9\nTITLE,,Menu,,,,,,,,\nCLOSE,,Back,Zurück,,,,,,,\n"
                          "QUIT,,Quit,,,,,,,,\nRESET,,Reset,,,,,,,,\nNOTE,,Note,,,,,,,,\n";
  Open(nullptr, nullptr, &gap, 2);
  EXPECT_TRUE(s_Reports.empty());
  EXPECT_EQ(Title(), u"Menu");
  EXPECT_EQ(HostHBMGetState().texts[static_cast<int32_t>(HostHBMText::Close)], u"Zurück");
}

TEST_F(HomeMenuKit, ButtonsActOnReleaseOfAPressSeenWhileOpen) {
  Open(nullptr, nullptr, nullptr);
  // The HOME that opened the menu is held at the first update.
  EXPECT_EQ(Hold(KPAD_BUTTON_HOME), -1);
  EXPECT_EQ(Hold(0), -1);
  EXPECT_EQ(Hold(0), -1);

  for (uint32_t button : {KPAD_BUTTON_HOME, KPAD_BUTTON_B}) {
    Open(nullptr, nullptr, nullptr);
    EXPECT_EQ(Hold(0), -1);
    EXPECT_EQ(Hold(button), -1) << "a press does nothing";
    EXPECT_EQ(Hold(0), 0) << button;
    EXPECT_EQ(Hold(0), 0) << "the choice repeats";
    EXPECT_EQ(HBMGetSelectBtnNum(), 0);
  }

  Open(nullptr, nullptr, nullptr);
  EXPECT_EQ(HostHBMGetState().highlight, 0);
  Hold(0);
  Hold(KPAD_BUTTON_UP);
  EXPECT_EQ(HostHBMGetState().highlight, 1);
  // UP is let go and RIGHT goes down in the same update. Moves act on the press, unlike choices,
  // and each newly held button counts without an update of no buttons between.
  Hold(KPAD_BUTTON_RIGHT);
  EXPECT_EQ(HostHBMGetState().highlight, 2);
  Hold(KPAD_BUTTON_LEFT);
  EXPECT_EQ(HostHBMGetState().highlight, 1);
  Hold(0);
  Hold(KPAD_BUTTON_A);
  // Releasing A chooses whichever button is highlighted, here 1, whereas HOME and B gave 0 above.
  EXPECT_EQ(Hold(0), 1);
  HBMDelete();
  EXPECT_EQ(HBMCalc(&m_Pads), -1) << "after HBMDelete until the next HBMInit";
  EXPECT_EQ(HBMGetSelectBtnNum(), -1);

  // A null controller forgets its hold: A held across it is never a press.
  Open(nullptr, nullptr, nullptr);
  Hold(0);
  Hold(KPAD_BUTTON_A);
  m_Pads.wiiCon[0].kpad = nullptr;
  EXPECT_EQ(HBMCalc(&m_Pads), -1);
  EXPECT_EQ(Hold(KPAD_BUTTON_A), -1);
  EXPECT_EQ(Hold(0), -1);
}

TEST_F(HomeMenuKit, ThePointerHighlightsThroughTheSinksExtent) {
  HostHBMSetDrawSink(&kSink);
  // The half extents come to about 292 by 240 and 418 by 240. For the first, button 2's centre is
  // the pointer position (0.325, -0.125), which the menu must multiply back by the same extent.
  const struct {
    float halfWidth, halfHeight;
  } views[] = {{304.0f * 640.0f / 666.0f, 228.0f * 480.0f / 456.0f}, {416.0f * 686.0f / 682.0f, 228.0f * 480.0f / 456.0f}};
  for (const auto& v : views) {
    s_HalfWidth = v.halfWidth;
    s_HalfHeight = v.halfHeight;
    Open(nullptr, nullptr, nullptr);
    Hold(0);
    // Button 2's centre (95, 30) in menu units, y up; the pointer's y is down.
    m_Pads.wiiCon[0].pos = {95.0f / v.halfWidth, -30.0f / v.halfHeight};
    Hold(0);
    EXPECT_EQ(HostHBMGetState().highlight, 2) << v.halfWidth;
    Hold(KPAD_BUTTON_A);
    EXPECT_EQ(Hold(0), 2) << v.halfWidth;
  }
  // A point just right of the gap between buttons 1 and 2 at 16:9 falls in
  // the gap at 4:3's extent: the mapping follows the sink.
  const float wide = 416.0f * 686.0f / 682.0f;
  s_HalfWidth = wide;
  Open(nullptr, nullptr, nullptr);
  // 12 / 418.4 is about 0.0287. Times 418.4 that is 12 units, inside button 2; times 304 it is 8.7
  // units, short of the button's left edge. The second menu below therefore keeps its initial
  // highlight, 0.
  m_Pads.wiiCon[0].pos = {12.0f / wide, -30.0f / s_HalfHeight};
  Hold(0);
  EXPECT_EQ(HostHBMGetState().highlight, 2);
  s_HalfWidth = 304.0f;
  Open(nullptr, nullptr, nullptr);
  Hold(0);
  EXPECT_EQ(HostHBMGetState().highlight, 0);
  m_Pads.wiiCon[0].pos = {-95.0f / 304.0f, -30.0f / s_HalfHeight};
  Hold(0);
  EXPECT_EQ(HostHBMGetState().highlight, 1);
  m_Pads.wiiCon[0].pos = {0.99f, 0.0f};  // beside every button
  Hold(0);
  EXPECT_EQ(HostHBMGetState().highlight, 1) << "a pointer over no button leaves the highlight";

  // The lowest channel over a button wins; non-finite positions are over none.
  Open(nullptr, nullptr, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // All four channels are connected. Channels 0 and 1 come first but have no usable position, so
  // channel 2, over button 1, decides before channel 3, over button 2.
  m_Pads.wiiCon[0] = {&m_Status[0], {nan, 0.0f}, 0};
  m_Pads.wiiCon[1] = {&m_Status[1], {inf, -inf}, 0};
  m_Pads.wiiCon[2] = {&m_Status[2], {-95.0f / 304.0f, -30.0f / 228.0f}, 0};
  m_Pads.wiiCon[3] = {&m_Status[3], {95.0f / 304.0f, -30.0f / 228.0f}, 0};
  HBMCalc(&m_Pads);
  EXPECT_EQ(HostHBMGetState().highlight, 1);
}

TEST_F(HomeMenuKit, FadesInAndDrawsDimPanelButtonsThenTexts) {
  HostHBMSetDrawSink(&kSink);
  // The fade lasts 8 units of frame delta. At 1.2 a call, six calls reach 7.2 and the seventh 8.4,
  // so the fade has to be clamped to be exactly 1.
  const struct {
    float delta;
    int32_t calls;
  } fades[] = {{1.0f, 8}, {1.2f, 7}};
  for (const auto& f : fades) {
    Open(nullptr, nullptr, nullptr, 1, f.delta);
    for (int32_t i = 1; i <= f.calls; ++i) {
      HBMCalc(&m_Pads);
      if (i < f.calls) {
        EXPECT_LT(HostHBMGetState().fade, 1.0f) << f.delta << " call " << i;
      }
    }
    EXPECT_EQ(HostHBMGetState().fade, 1.0f) << f.delta;
  }
  s_Drawn.clear();
  HBMDraw();
  // Five rectangles (dim, panel, three buttons) and five texts (title, three labels, note). The
  // indices used below rely on this order.
  ASSERT_EQ(s_Drawn.size(), 10u);
  const std::string kinds = [] {
    std::string k;
    for (const Drawn& d : s_Drawn) k += d.kind;
    return k;
  }();
  EXPECT_EQ(kinds, "RRRRRTTTTT");
  EXPECT_EQ(s_Drawn[0].x0, -304.0f);
  EXPECT_EQ(s_Drawn[0].y1, 228.0f);
  EXPECT_EQ(s_Drawn[0].rgba, 0x00000080u);
  EXPECT_EQ(s_Drawn[1].rgba, 0x283038FFu);
  EXPECT_EQ(s_Drawn[4].rgba, 0x4C8CD8FFu) << "button 0 is highlighted at HBMInit";
  EXPECT_EQ(s_Drawn[5].text, u"HOME Menu");
  // At height 28 the title's nine characters are 126 wide, so its left edge lies 63 left of the
  // centre.
  EXPECT_EQ(s_Drawn[5].x1, 28.0f) << "the title's height";
  // Centred on (0, 95): the sink's width is half the height a unit.
  EXPECT_EQ(s_Drawn[5].x0, -9.0f * 14.0f * 0.5f);
  // With y up, the text's position is its top edge, half the height above the centre: 95 + 14 =
  // 109.
  EXPECT_EQ(s_Drawn[5].y0, 95.0f + 14.0f);

  // Half way through the fade every alpha is halved.
  Open(nullptr, nullptr, nullptr);
  // Four of the eight updates give a fade of 0.5. The panel's alpha 0xFF then becomes 127.5, which
  // rounds to 0x80, while its colour stays as it was.
  for (int32_t i = 0; i < 4; ++i) HBMCalc(&m_Pads);
  s_Drawn.clear();
  HBMDraw();
  ASSERT_FALSE(s_Drawn.empty());
  EXPECT_EQ(s_Drawn[1].rgba, 0x28303880u);
}

TEST_F(HomeMenuKit, NothingBeforeInitAndNoSinkDrawsNothingWithOneReport) {
  EXPECT_EQ(HBMCalc(&m_Pads), -1);
  HBMCreate(nullptr);
  // The same three updates would choose button 0 in an initialised menu.
  EXPECT_EQ(Hold(0), -1);
  EXPECT_EQ(Hold(KPAD_BUTTON_B), -1);
  EXPECT_EQ(Hold(0), -1) << "not before HBMInit";

  Open(nullptr, nullptr, nullptr);
  HBMDraw();
  HBMDraw();
  // The missing sink is reported for the first HBMDraw only, although both calls enter the log.
  EXPECT_EQ(s_Reports.size(), 1u);
  EXPECT_TRUE(s_Drawn.empty());
  // The first HBMCreate is the direct call above; the second and HBMInit come from Open. HBMCalc
  // was called too but is not logged.
  const std::vector<std::string> expected = {"HBMCreate", "HBMCreate", "HBMInit", "HBMDraw", "HBMDraw"};
  EXPECT_EQ(HostHBMCallLog(), expected);
}

// Title and note are 48 characters, the longest this test expects to pass whole: the file must be
// accepted without a report and the title must arrive uncut.
TEST_F(HomeMenuKit, LongTextsReachTheSinkWithinFortyEightUnits) {
  HostHBMSetDrawSink(&kSink);
  const std::string cell(48, 'x');
  const std::string texts = "id,0,1,2,3,4,5,6,7,8,9\nTITLE,," + cell + ",,,,,,,,\nCLOSE,,B,,,,,,,,\n" +
                            "QUIT,,Q,,,,,,,,\nRESET,,R,,,,,,,,\nNOTE,," + cell + ",,,,,,,,\n";
  Open(nullptr, nullptr, &texts);
  EXPECT_TRUE(s_Reports.empty());
  HBMDraw();
  // Rectangles carry an empty text, so the loop needs no check of the kind.
  for (const Drawn& d : s_Drawn) EXPECT_LE(d.text.size(), HBM_MAX_TEXT);
  EXPECT_EQ(s_Drawn[5].text.size(), 48u);
}
