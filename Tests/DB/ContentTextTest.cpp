// Texts of the content database: lookups, braces and unit substitution
// blocks converted and swapped in place.
#include <cstring>
#include <string>
#include <vector>

#include "ContentFixture.h"

namespace {

// Row i is loaded as string i + 1, and the test below names some strings by number, so the order
// of the rows matters: string 4 is the row with both an m and an s block. A row without m_pError
// must convert, while a row with one must read the same raw text under either unit setting.
struct tRow {
  const char* m_pRaw;
  const char* m_pMetric;    // shown with metric options (and without a profile)
  const char* m_pImperial;  // shown with imperial options
  const char* m_pError;     // a syntax error reported once, the text left raw
};

// A block is #, an option letter, the metric and the imperial alternative, each after a semicolon,
// and a closing #. A doubled ## stands for one #, and inside a block ;; stands for one semicolon.
// In "#s;;;;x;;#" the first semicolon opens the metric text, the next two are a literal one, the
// fourth separates the alternatives and the last pair is literal again, which gives ";" or "x;".
const tRow kRows[] = {
    {"It is #m;5 km;3 miles# away", "It is 5 km away", "It is 3 miles away", nullptr},
    {"100##", "100#", "100#", nullptr},
    {"#t;20 C;;x;68 F#", "20 C;x", "68 F", nullptr},
    {"#m;1 km;0.6 mi# at #s;10 kph;6 mph#!", "1 km at 10 kph!", "0.6 mi at 6 mph!", nullptr},
    {"a ## #s;;;;x;;# ;b", "a # ; ;b", "a # x; ;b", nullptr},
    {"plain text", "plain text", "plain text", nullptr},
    {"", "", "", nullptr},
    {"x #m;a #s;b;c# d;e#", "x #m;a #s;b;c# d;e#", "x #m;a #s;b;c# d;e#", "unexpected nested substitution block"},
    {"#mx;a;b#", "#mx;a;b#", "#mx;a;b#", "expected ';'"},
    {"#m;a;b;c#", "#m;a;b;c#", "#m;a;b;c#", "unexpected ';'"},
    {"#m;a;b", "#m;a;b", "#m;a;b", "unexpected end of string"},
    {"ends in #", "ends in #", "ends in #", "unexpected end of string"},
    {"ends in #m", "ends in #m", "ends in #m", "unexpected end of string"},
};

// Turns the table into package source, one quoted string statement per row, so that the texts
// reach the database through its loader.
std::string Package() {
  std::string Source;
  int Id = 1;
  for (const tRow& r : kRows) {
    Source += "string " + std::to_string(Id++) + " \"";
    for (const char* p = r.m_pRaw; *p; ++p) {
      // Left bare, a quote would end the string early and a backslash would be taken as an escape.
      if (*p == '"' || *p == '\\') Source += '\\';
      Source += *p;
    }
    Source += "\"\n";
  }
  return Source;
}

TEST_F(ContentTest, ContentTextUnitsConvertSwapAndSwapBack) {
  ASSERT_TRUE(Load(Package()));
  const int32_t Count = static_cast<int32_t>(std::size(kRows));
  std::vector<const char*> Pointers;
  for (int32_t i = 0; i < Count; ++i) {
    // Raw until the first update.
    EXPECT_STREQ(m_DB.GetString(i + 1), kRows[i].m_pRaw);
    // Kept to show later that an update rewrites each text where it lies.
    Pointers.push_back(m_DB.GetString(i + 1));
  }
  // Reports made while loading must not count towards the errors expected from the conversion.
  m_Asserts.Clear();
  m_DB.UpdateStringFormatting();
  std::vector<std::string> Converted;
  for (int32_t i = 0; i < Count; ++i) {
    EXPECT_STREQ(m_DB.GetString(i + 1), kRows[i].m_pMetric) << i;
    // Takes the whole extent of the raw text, including what lies behind the converted text's
    // terminator. Row 0 is 27 characters raw, so 28 bytes are kept, though only the 15 of "It is 5
    // km away" are shown.
    Converted.push_back(std::string(m_DB.GetString(i + 1), std::strlen(kRows[i].m_pRaw) + 1));
    if (kAssertsOn && kRows[i].m_pError) {
      // The report quotes the raw text after the error. That ties it to one row, as three rows
      // share the words "unexpected end of string".
      EXPECT_EQ(m_Asserts.CountContaining(std::string(kRows[i].m_pError) + "\n\"" + kRows[i].m_pRaw + "\""), 1) << i; }
  }
  if (kAssertsOn) { EXPECT_EQ(m_Asserts.CountContaining("Syntax error in string"), 6) << m_Asserts.Describe(); }

  m_Asserts.Clear();
  // The last three arguments are the options for the letters m, s and t, with true for metric.
  FakeUnits_Set(true, false, false, false);
  m_DB.UpdateStringFormatting();
  for (int32_t i = 0; i < Count; ++i) {
    EXPECT_STREQ(m_DB.GetString(i + 1), kRows[i].m_pImperial) << i;
    EXPECT_EQ(m_DB.GetString(i + 1), Pointers[i]) << i;  // texts never move
  }
  FakeUnits_Set(true, true, true, true);
  m_DB.UpdateStringFormatting();
  // Going to imperial and back must restore the hidden bytes as well as the shown text, or a later
  // swap would have lost part of an alternative.
  for (int32_t i = 0; i < Count; ++i)
    EXPECT_EQ(std::string(m_DB.GetString(i + 1), std::strlen(kRows[i].m_pRaw) + 1), Converted[i]) << i;
  // Texts left raw are not reported again.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Each block follows its own option.
  FakeUnits_Set(true, false, true, true);
  m_DB.UpdateStringFormatting();
  EXPECT_STREQ(m_DB.GetString(4), "0.6 mi at 10 kph!");
  EXPECT_STREQ(m_DB.GetString(1), "It is 3 miles away");
  EXPECT_STREQ(m_DB.GetString(3), "20 C;x");
  // The opposite mix for string 4: its m block turns metric while its s block turns imperial.
  FakeUnits_Set(true, true, false, false);
  m_DB.UpdateStringFormatting();
  EXPECT_STREQ(m_DB.GetString(4), "1 km at 6 mph!");
  EXPECT_STREQ(m_DB.GetString(3), "68 F");
}

TEST_F(ContentTest, ContentTextConversionLimits) {
  // Alternatives of 256 bytes and more do not fit a block's size byte: the
  // text is left raw and reported.
  const std::string Long255(255, 'a'), Long256(256, 'b');
  std::string Fits = "#m;" + Long255 + ";x#";
  std::string TooLong = "#m;x;" + Long256 + "#";
  std::vector<char> Buffer(Fits.begin(), Fits.end());
  // The converter works in place on a terminated string, and the characters copied from the
  // std::string do not include its terminator.
  Buffer.push_back(0);
  // The result is 1 here because the text converted. The refused texts below give 0 and must keep
  // every character.
  EXPECT_EQ(tDBPackage::ConvertRawString(Buffer.data(), 1), 1u);
  EXPECT_EQ(std::string(Buffer.data()), Long255);
  Buffer.assign(TooLong.begin(), TooLong.end());
  Buffer.push_back(0);
  m_Asserts.Clear();
  EXPECT_EQ(tDBPackage::ConvertRawString(Buffer.data(), 1), 0u);
  EXPECT_EQ(std::string(Buffer.data()), TooLong);
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Overflow: substitute text must be under 256 characters long!", true)); }

  // Empty alternatives convert, with a report.
  char Empty[] = "a #m;;b# c";
  m_Asserts.Clear();
  // The first semicolon opens the metric text and the second ends it at once, so this is an empty
  // alternative and not a literal semicolon. The two spaces around the block remain.
  EXPECT_EQ(tDBPackage::ConvertRawString(Empty, 1), 1u);
  EXPECT_STREQ(Empty, "a  c");
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Zero length substitution string; Possible syntax error?", true)); }
  FakeUnits_Set(true, false, false, false);
  tDBPackage::ConvertFormattedString(Empty, 1);
  EXPECT_STREQ(Empty, "a b c");

  // A main text the 16-bit offsets cannot reach stays raw.
  std::string Huge(70000, 'z');
  // The block starts at offset 70,000, past the 65,535 that 16 bits can hold.
  Huge += "#m;a;b#";
  Buffer.assign(Huge.begin(), Huge.end());
  Buffer.push_back(0);
  EXPECT_EQ(tDBPackage::ConvertRawString(Buffer.data(), 1), 0u);
  EXPECT_EQ(std::string(Buffer.data()), Huge);
}

TEST_F(ContentTest, ContentTextBracesAndLookups) {
  ASSERT_TRUE(Load(R"(
string 2 "{Hello} {x}"
string 4 "a}{b}"
string 6 "middle"
string 8 "last"
)"));
  // A text that starts with a brace has that brace and its closing braces turned into spaces,
  // while the second opening brace stays. String 4 does not start with one and is left as it is.
  EXPECT_STREQ(m_DB.GetString(2), " Hello  {x ");
  EXPECT_STREQ(m_DB.GetString(2), " Hello  {x ");  // once
  EXPECT_STREQ(m_DB.GetString(4), "a}{b}");
  EXPECT_EQ(m_DB.GetString(3), nullptr);

  struct tFind {
    int32_t m_ID;
    int32_t m_Index;  // -1: not found
  };
  // Covers the first, last and both middle entries, then a gap between IDs, an ID below the lowest
  // and one above the highest.
  for (const tFind& f : {tFind{2, 0}, tFind{8, 3}, tFind{4, 1}, tFind{6, 2}, tFind{5, -1}, tFind{1, -1},
                         tFind{9, -1}}) {
    const tDBPackage::tStringEntry* p = m_DB.BinaryFindStringEntry(f.m_ID);
    if (f.m_Index < 0) {
      EXPECT_EQ(p, nullptr) << f.m_ID;
    } else {
      ASSERT_NE(p, nullptr) << f.m_ID;
      EXPECT_EQ(p->uStringID, f.m_ID);
    }
  }
  // With no strings loaded, the search has no entry to look at and must still answer null.
  ASSERT_TRUE(Load(""));
  EXPECT_EQ(m_DB.BinaryFindStringEntry(0), nullptr);
  EXPECT_EQ(m_DB.GetString(0), nullptr);
}

TEST_F(ContentTest, ContentTextOptionsWithoutProfile) {
  FakeUnits_NoProfile();
  EXPECT_TRUE(UsingMetricOption('m'));
  EXPECT_TRUE(UsingMetricOption('q'));
  FakeUnits_Set(true, false, true, false);
  EXPECT_FALSE(UsingMetricOption('m'));
  EXPECT_TRUE(UsingMetricOption('s'));
  EXPECT_FALSE(UsingMetricOption('t'));
  m_Asserts.Clear();
  // An unknown letter counts as metric even though all three known options are not.
  EXPECT_TRUE(UsingMetricOption('q'));
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Unrecognised string substitution option 'q'")); }
}

}  // namespace

namespace {

TEST_F(ContentTest, ContentTextStatisticValues) {
  // Unit texts are looked up by system and unit number: stat 1 has metric unit 5 and imperial unit
  // 6, hence "Metric5" and "Imperial6".
  tMainTestHook::SetMainText("Metric5", " km");
  tMainTestHook::SetMainText("Imperial6", " miles");
  tMainTestHook::SetMainText("Metric0", " kph");
  tMainTestHook::SetMainText("Imperial1", " mph");
  tMainTestHook::SetMainText("Metric15", " C");
  tMainTestHook::SetMainText("Imperial16", " F");
  tMainTestHook::SetMainText("Metric20", " units");
  ASSERT_TRUE(Load(R"(
string 1 "Grassland"
stat { stat_id 1 imperial_unit 6 metric_unit 5 }
stat { stat_id 2 imperial_unit 1 metric_unit 0 }
stat { stat_id 3 metric_unit -1 }
stat { stat_id 4 imperial_unit 16 metric_unit 15 }
stat { stat_id 5 imperial_unit 21 metric_unit 20 }
fact_file { fact_file_id 1
  stat { stat_id 1 metric_value 12.0 imperial_value 7.456 string_id -1 }
  stat { stat_id 1 metric_value 12.5 imperial_value 7.0 string_id -1 }
  stat { stat_id 2 metric_value 100.0 imperial_value 62.1 string_id -1 }
  stat { stat_id 3 metric_value 1.0 string_id 1 }
  stat { stat_id 9 metric_value 1.0 string_id 1 }
  stat { stat_id 4 metric_value -0.004 imperial_value 32.0 string_id -1 }
  stat { stat_id 5 metric_value 3.0 imperial_value 4.0 string_id -1 }
  stat { stat_id 9 metric_value 1.0 string_id -1 }
}
)"));
  const tDBFactFile* f = m_DB.GetFactFileByID(1);
  struct tRow {
    int32_t m_Stat;
    const char* m_pMetric;
    const char* m_pImperial;  // distances and speeds imperial, temperatures too
  };
  // Whole values print without decimals and others with two, so 7.456 gives 7.46 and 12.5 gives
  // 12.50. -0.004 rounds to nothing but keeps its sign. A string ID replaces the number, even for
  // stat 9, which has no definition; without a string that stat is empty. Stat 5 stays metric
  // under both settings.
  const tRow Rows[] = {
      {0, "12 km", "7.46 miles"}, {1, "12.50 km", "7 miles"},   {2, "100 kph", "62.10 mph"},
      {3, "Grassland", "Grassland"}, {4, "Grassland", "Grassland"}, {5, "-0 C", "32 F"},
      {6, "3 units", "3 units"},     {7, "", ""},
  };
  for (const tRow& r : Rows) {
    char Buffer[32];
    FakeUnits_NoProfile();
    f->GetStat(r.m_Stat)->GetValue(Buffer, sizeof(Buffer));
    EXPECT_STREQ(Buffer, r.m_pMetric) << r.m_Stat;
    FakeUnits_Set(true, false, false, false);
    f->GetStat(r.m_Stat)->GetValue(Buffer, sizeof(Buffer));
    EXPECT_STREQ(Buffer, r.m_pImperial) << r.m_Stat;
  }
  // Copied with at most the buffer's size.
  char Small[5] = "xxxx";
  FakeUnits_NoProfile();
  // "12.50 km" is cut to four characters, because the fifth byte holds the terminator.
  f->GetStat(1)->GetValue(Small, sizeof(Small));
  EXPECT_STREQ(Small, "12.5");
  // The size passed counts, not the size of the array: 3 bytes leave two letters and the
  // terminator.
  f->GetStat(3)->GetValue(Small, 3);
  EXPECT_STREQ(Small, "Gr");
  // The texts are set through static calls and would otherwise still be there for later tests.
  tMainTestHook::ClearMainTexts();
}

}  // namespace
