// INI files: values, comments, repeated names, line ends and broken headers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "QFIni/QFIni.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"

namespace {
// The variable Name of section Section in the text, or null.
struct Parsed {
  // Passes the length along with the text, so the end of the input is given by the count.
  explicit Parsed(const std::string& Text) { Ini.Parse(Text.data(), static_cast<int32_t>(Text.size())); }
  tQFIni::tVariable* Get(const char* Section, const char* Name) {
    tQFIni::tSection* pSection = Ini.GetSection(Section);
    return pSection ? pSection->GetVariable(Name) : nullptr;
  }
  tQFIni Ini;
};
}  // namespace

// Blanks are cut from both ends of the name, the value and the comment, but kept inside the
// comment. The semicolon belongs to neither part.
TEST(IniFile, ValueWithoutCommentOrBlanks) {
  Parsed p("[Local]\r\n  SkipLogos =  TRUE   ; skip the intro logos  \r\n");
  tQFIni::tVariable* pVar = p.Get("Local", "SkipLogos");
  ASSERT_NE(pVar, nullptr);
  EXPECT_STREQ(pVar->GetString(), "TRUE");
  EXPECT_STREQ(pVar->GetComment(), "skip the intro logos");
  EXPECT_EQ(pVar->GetInteger(), 1);
}

// Words for yes and no are tried as well as numbers, "TRUE" above and "yes" here giving 1.
// Otherwise leading digits count, so "12abc" is 12, and text that starts with anything else, even
// a quote, is 0. Values too large for 32 bits stop at the nearest limit.
TEST(IniFile, IntegerForms) {
  struct {
    const char* value;
    int32_t integer;
  } const cases[] = {
      {"yes", 1},  {"No", 0},        {"false", 0},          {"12abc", 12},        {"letters", 0},
      {"-5", -5},  {"\"7\"", 0},     {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"", 0},
  };
  for (const auto& c : cases) {
    Parsed p(std::string("[S]\nk=") + c.value + "\n");
    tQFIni::tVariable* pVar = p.Get("S", "k");
    ASSERT_NE(pVar, nullptr) << c.value;
    // The string keeps what was written, quotes included; reading it as an integer does not change
    // it.
    EXPECT_STREQ(pVar->GetString(), c.value);
    EXPECT_EQ(pVar->GetInteger(), c.integer) << c.value;
  }
}

TEST(IniFile, LaterNamesHideEarlierOnes) {
  Parsed p(
      "[Local]\nLanguage=de\nOnlyFirst=1\nlanguage=fr\n"
      "[Options]\nVolume=3\n"
      "[LOCAL]\nOnlySecond=2\n");
  // Names match without regard to case. Sections of the same name are not merged: the search ends
  // at the later one, even for variables that just the earlier one has.
  tQFIni::tSection* pLocal = p.Ini.GetSection("Local");
  ASSERT_NE(pLocal, nullptr);
  EXPECT_STREQ(pLocal->GetName(), "LOCAL") << "the later section of the name";
  EXPECT_NE(pLocal->GetVariable("OnlySecond"), nullptr);
  EXPECT_EQ(pLocal->GetVariable("OnlyFirst"), nullptr) << "the earlier section is hidden with its variables";
  // In the first section, the later of two equal keys wins.
  tQFIni::tSection* pFirst = p.Ini.GetFirstSection()->GetNextSection()->GetNextSection();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_STREQ(pFirst->GetVariable("LANGUAGE")->GetString(), "fr");
  EXPECT_STREQ(p.Get("options", "VOLUME")->GetString(), "3");
}

TEST(IniFile, LineEndsAndTheLastLine) {
  Parsed lf("[S]\nA=1\nB = last value");  // no final line break
  EXPECT_STREQ(lf.Get("S", "B")->GetString(), "last value");
  Parsed cr("[S]\rA=1\rB=2\r");
  EXPECT_STREQ(cr.Get("S", "A")->GetString(), "1");
  EXPECT_STREQ(cr.Get("S", "B")->GetString(), "2");
  Parsed top("Before=0\n[S]\nC=3\n");
  EXPECT_STREQ(top.Get("", "Before")->GetString(), "0") << "a line before any section";
  // A hex escape runs on through every hex digit that follows. These end in time because "v" and
  // "n" are not hex digits; a value starting with a letter from a to f would be swallowed.
  Parsed high("[S]\nD=\xA0\xFFvalue\xA0 ;\xA0note\n");
  EXPECT_STREQ(high.Get("S", "D")->GetString(), "value") << "bytes from 128 up are blanks";
  EXPECT_STREQ(high.Get("S", "D")->GetComment(), "note");
}

// A line needs an equals sign to make a variable. Either side of it may be empty, so "Empty=" has
// an empty value and "=NoName" is found under the empty name.
TEST(IniFile, LinesThatDefineNoVariable) {
  Parsed p("[S]\njust words\n; a comment line\nEmpty=\n=NoName\n");
  tQFIni::tSection* pSection = p.Ini.GetSection("S");
  ASSERT_NE(pSection, nullptr);
  EXPECT_EQ(pSection->GetVariable("just words"), nullptr);
  EXPECT_STREQ(pSection->GetVariable("Empty")->GetString(), "");
  EXPECT_STREQ(pSection->GetVariable("")->GetString(), "NoName");
  int32_t count = 0;
  for (tQFIni::tVariable* v = pSection->GetFirstVariable(); v; v = v->GetNextVariable()) ++count;
  EXPECT_EQ(count, 2);
}

TEST(IniFile, HeaderWithoutClosingBracket) {
  // Has to exist before the text is parsed, as the report is raised during parsing.
  AssertRecorder Asserts;
  Parsed p("[Broken\nA=1\n[Next]\nB=2\n");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Missing closing ]")) << Asserts.Describe();
#endif
  // The name runs on to the next ']', swallowing the line between.
  EXPECT_NE(p.Ini.GetSection("Broken\nA=1\n[Next"), nullptr);
  // With no bracket left to find, the name ends with the text.
  Parsed open("[Open");
  EXPECT_NE(open.Ini.GetSection("Open"), nullptr);
}

class IniDisc : public FileLayerTest {};

TEST_F(IniDisc, FileFrontAndSetters) {
  // A file that does not exist gives an object without sections, so lookups return null and
  // callers have to check for it.
  tQFIni missing("local.ini");
  EXPECT_EQ(missing.GetFirstSection(), nullptr);
  EXPECT_EQ(missing.GetSection("Local"), nullptr);

  m_Disc.Write("local.ini", "[Local]\r\nSkipLogos=1\r\nLast=final");
  RefreshDisc();
  // The file was written in lower case; its name is matched without regard to case, like the names
  // inside it.
  tQFIni ini("LOCAL.INI");
  tQFIni::tSection* pSection = ini.GetSection("local");
  ASSERT_NE(pSection, nullptr);
  EXPECT_STREQ(pSection->GetVariable("last")->GetString(), "final") << "the text's end ends its last line";
  tQFIni::tVariable* pVar = pSection->GetVariable("skiplogos");
  ASSERT_NE(pVar, nullptr);
  EXPECT_EQ(pVar->GetInteger(), 1);
  // The integer is worked out from the current string, so setting "0" changes both. A comment may
  // be set to null and then reads back as null.
  pVar->SetString("0");
  pVar->SetComment(nullptr);
  EXPECT_EQ(pVar->GetInteger(), 0);
  EXPECT_EQ(pVar->GetComment(), nullptr);
}
