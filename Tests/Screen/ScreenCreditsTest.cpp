// The credits: the parser of the UTF-16 credits file into styled rows of one
// or two texts, and the screen's scroll to the bottom and return.
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLHistory.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenCredits.h"
#include "Support/MainTestHook.h"

namespace {

// The file's bytes: a byte-order mark, then the units little-endian.
std::vector<uint8_t> CreditsBytes(const std::u16string& Text, bool bMark = true) {
  // The text goes in one 16-bit unit at a time, so u"A" becomes FF FE 41 00. With bMark false the
  // bytes start with the text itself.
  std::vector<uint8_t> Bytes;
  if (bMark) Bytes = {0xFF, 0xFE};
  for (char16_t c : Text) {
    Bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    Bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return Bytes;
}

// One parsed row, copied out so that whole tables compare in a single EXPECT_EQ. A m_Second of "-"
// means the row has no second text, which is different from an empty second text.
struct tRow {
  int32_t m_Style;
  std::string m_First;
  std::string m_Second;
  bool operator==(const tRow&) const = default;
};
// Lets a failed comparison print the rows as text. It sits in tRow's own namespace because that is
// where the test library looks it up.
std::ostream& operator<<(std::ostream& rOut, const tRow& rRow) {
  return rOut << "{" << rRow.m_Style << ", \"" << rRow.m_First << "\", \"" << rRow.m_Second << "\"}";
}

// Reads the parser's static state, so the result describes the latest Parse.
std::vector<tRow> Rows() {
  std::vector<tRow> Out;
  for (int32_t Row = 0; Row < tScreenCredits::m_NumLines; ++Row) {
    // GetText gives null for a row with one text, and a std::string must not be built from null;
    // hence the "-".
    const char* pSecond = tScreenCredits::GetText(Row, true);
    Out.push_back({tScreenCredits::GetStyle(Row), tScreenCredits::GetText(Row, false), pSecond ? pSecond : "-"});
  }
  return Out;
}

void Parse(const std::vector<uint8_t>& Bytes) {
  tScreenCredits::Parse(Bytes.empty() ? nullptr : Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

// The parser's rows and the credits texts are static, so both are cleared after a test and the
// next one starts without them.
class CreditsParse : public ::testing::Test {
 protected:
  void TearDown() override {
    tScreenCredits::Release();
    tMainTestHook::ClearCreditsTexts();
  }
  AssertRecorder m_Asserts;
};

TEST_F(CreditsParse, LinesOfOneStylePairIntoRowsAndAStyleChangeStartsARow) {
  // A is alone in style 1. Bo and Cy share style 0 and fill one row, so Di, though of the same
  // style, has to start another.
  Parse(CreditsBytes(u"h1.A\r\nBo\r\nCy\r\nDi"));
  EXPECT_EQ(Rows(), (std::vector<tRow>{{1, "A", "-"}, {0, "Bo", "Cy"}, {0, "Di", "-"}}));
  // Spaces after a heading prefix are dropped, while those of a plain line are kept. h9. and h0.
  // are not taken as prefixes: they stay in the text with style 0. This parse also replaces the
  // rows of the one before.
  Parse(CreditsBytes(u"h2.   Heads\nh2.Tails\n  Kept\nh9.x\nh0.y"));
  EXPECT_EQ(Rows(), (std::vector<tRow>{{2, "Heads", "Tails"}, {0, "  Kept", "h9.x"}, {0, "h0.y", "-"}}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(CreditsParse, EveryLineEndGivesTheSameRows) {
  // The blank line counts as a line with empty text and pairs with One, which pushes Two to a row
  // of its own. A line end at the very end of the file adds no row.
  const std::vector<tRow> Expected = {{3, "Title", "-"}, {0, "One", ""}, {0, "Two", "-"}};
  for (const std::u16string& Text : {std::u16string(u"h3.Title\r\nOne\r\n\r\nTwo\r\n"),
                                     std::u16string(u"h3.Title\rOne\r\rTwo\r"),
                                     std::u16string(u"h3.Title\nOne\n\nTwo\n"),
                                     std::u16string(u"h3.Title\nOne\r\n\rTwo")}) {
    Parse(CreditsBytes(Text));
    EXPECT_EQ(Rows(), Expected);
  }
}

TEST_F(CreditsParse, KeyLinesShowTheirCreditsTextAndUnknownKeysThemselves) {
  tMainTestHook::SetCreditsText("thanks", "With thanks to all");
  // Whatever follows the closing colon is dropped. A key with no text is shown without its colons.
  Parse(CreditsBytes(u"h1.:thanks: ignored\n:nobody_here:\n"));
  EXPECT_EQ(Rows(), (std::vector<tRow>{{1, "With thanks to all", "-"}, {0, "nobody_here", "-"}}));
  // Wide characters are encoded; a key's characters are narrowed to bytes.
  Parse(CreditsBytes(u"\u00e9t\u00e9\n:\u0174x:"));
  // Both lines have style 0 and share one row. U+00E9 becomes the two bytes E9 41, not the C3 A9
  // of UTF-8. U+0174 in the key keeps its low byte 0x74, which is 't', so the unknown key reads
  // "tx".
  ASSERT_EQ(tScreenCredits::m_NumLines, 1);
  EXPECT_STREQ(tScreenCredits::GetText(0, false), "\xe9\x41t\xe9\x41");
  EXPECT_STREQ(tScreenCredits::GetText(0, true), "tx");
}

TEST_F(CreditsParse, ManyRowsGrowPastTheFirstBlock) {
  std::u16string Text;
  // The styles alternate, so no two neighbours pair and 700 lines give 700 rows: even rows hold
  // "a" in style 0, odd rows "b" in style 1.
  for (int32_t i = 0; i < 700; ++i) Text += (i % 2 ? u"h1.b" : u"a") + std::u16string(u"\n");
  Parse(CreditsBytes(Text));
  ASSERT_EQ(tScreenCredits::m_NumLines, 700);
  EXPECT_EQ(Rows()[699], (tRow{1, "b", "-"}));
  EXPECT_EQ(Rows()[600], (tRow{0, "a", "-"}));
}

TEST_F(CreditsParse, ShortOddAndOverLongFilesAreReadSafely) {
  for (const std::vector<uint8_t>& Bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0xFF}, std::vector<uint8_t>{0xFF, 0xFE},
        std::vector<uint8_t>{0xFF, 0xFE, 'A', 0, 'B'}}) {
    Parse(Bytes);
    EXPECT_LE(tScreenCredits::m_NumLines, 1);
  }
  // Checks the last file of the loop, whose final 'B' has lost its high byte.
  EXPECT_EQ(Rows(), (std::vector<tRow>{{0, "A", "-"}})) << "the odd byte is no character";
  // Without a byte-order mark the first character is taken for one.
  Parse(CreditsBytes(u"XAB", false));
  EXPECT_EQ(Rows(), (std::vector<tRow>{{0, "AB", "-"}}));
  // Three-byte characters that outgrow the block end the reading.
  Parse(CreditsBytes(u"ok\n\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042"));
  EXPECT_EQ(Rows(), (std::vector<tRow>{{0, "ok", "-"}}));
  // A key text longer than the block is reported and cut.
  tMainTestHook::SetCreditsText("long", std::string(100, 'w'));
  Parse(CreditsBytes(u":long:"));
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("EncodedChars < pQFTextEnd - pQFText")) << m_Asserts.Describe();
  ASSERT_EQ(tScreenCredits::m_NumLines, 1);
  // The file is 2 + 6 * 2 = 14 bytes long, so the 100-character text has to end up shorter than
  // that.
  EXPECT_LT(std::strlen(tScreenCredits::GetText(0, false)), 14u);
}

// Of the heading styles just h1 is described, which leaves the others to show the fallback to
// normal.
const char* const kCredits =
    "<style Id='//MenuLib/Main/Credits/normal'/>"
    "<style Id='//MenuLib/Main/Credits/h1'/>"
    "<basectrl Id='croot' Style='s' Width='400' Height='300'>"
    "<basectrl Id='scrollme' Style='s' Width='400' Height='200'/>"
    "</basectrl>";

class CreditsScreen : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tScreenCredits::InitialisePreLoad();
    m_pCredits = ReadScreen("credits", kCredits);
    m_pPrevious = MakeScreen("startmenu");
    tScreenCredits::InitialisePostLoad();
    Parse(CreditsBytes(u"h1.Orbian\nA\nB\n"));
    // The previous screen enters the history first, so that going back from the credits has
    // somewhere to land.
    tMLHistory::GoTo(m_pPrevious, 0, nullptr, true);
    tMLHistory::GoTo(m_pCredits, 0, nullptr, true);
    m_Asserts.Clear();
  }
  void TearDown() override {
    tScreenCredits::Release();
    tScreenCredits::m_pScroll = nullptr;
    HubScreenFixture::TearDown();
  }
  // Looks the animation up afresh at each call, since losing the focus or deleting it makes an
  // earlier pointer stale. Null means that nothing scrolls.
  static tMLAnim2DVec* Scroll() {
    return tScreenCredits::m_pScroll
               ? tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, tScreenCredits::m_pScroll, false)
               : nullptr;
  }
  tMLScreen* m_pCredits = nullptr;
  tMLScreen* m_pPrevious = nullptr;
};

TEST_F(CreditsScreen, RowsFillTheTextsAndTheRowStyles) {
  ASSERT_NE(tScreenCredits::m_pStyles[0], nullptr);
  EXPECT_EQ(tScreenCredits::m_pStyles[9], tScreenCredits::m_pStyles[0]) << "a missing style takes normal's";
  EXPECT_NE(tScreenCredits::m_pStyles[1], tScreenCredits::m_pStyles[0]);
  tMLDS* pDS = tScreenCredits::m_pDS;
  // Three lines make two rows: Orbian alone in style 1, then A and B together.
  EXPECT_EQ(pDS->GetNumIndices(0), 2);
  pDS->SetIndex(1, nullptr);
  EXPECT_STREQ(pDS->GetString(tScreenCredits::ID_TEXT), "A");
  EXPECT_STREQ(pDS->GetString(tScreenCredits::ID_TEXT2), "B");
  pDS->SetIndex(0, nullptr);
  EXPECT_STREQ(pDS->GetString(tScreenCredits::ID_TEXT), "Orbian");
  // The data store turns the missing second text into an empty string.
  EXPECT_STREQ(pDS->GetString(tScreenCredits::ID_TEXT2), "");
}

TEST_F(CreditsScreen, ScrollingStartsAfterTheOpeningStopsWithoutFocusAndShortCreditsGoBackAtTheEnd) {
  EXPECT_TRUE(tScreenCredits::m_ReadyToScroll) << "the opening update ran";
  tMLBaseControl* pScroll = tMLBaseControl::Find(tScreenCredits::SCROLL_PATH, false);
  ASSERT_NE(pScroll, nullptr);
  // An offset unlike the starting one, so that the 300 below can come from nothing but the opening
  // handler.
  pScroll->SetVScrollOffset(500);
  tScreenCredits::PostOpenScreen(m_pCredits, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(pScroll->GetVScrollOffset(), 300);
  tMLAnim2DVec* pAnim = Scroll();
  ASSERT_NE(pAnim, nullptr);
  EXPECT_FLOAT_EQ(pAnim->m_Accelerate, 0.01f);
  EXPECT_FLOAT_EQ(pAnim->m_MaxSpeed, 0.2f);
  EXPECT_FLOAT_EQ(pAnim->m_TargetY, 0.0f) << "short credits: the bottom is the top";
  tScreenCredits::LoseFocus(m_pCredits, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Scroll(), nullptr);
  tScreenCredits::GainFocus(m_pCredits, 0, nullptr, nullptr, nullptr);
  ASSERT_NE(Scroll(), nullptr);
  // While the animation runs the screen stays; once it has ended it goes back.
  pScroll->SetVScrollOffset(0);
  tScreenCredits::PostReadInput(m_pCredits, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pCredits);
  // Deleting the animation plays the part of its coming to an end.
  QFDelete(Scroll());
  tScreenCredits::PostReadInput(m_pCredits, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pPrevious);
  pScroll->DecRef();
}

}  // namespace
