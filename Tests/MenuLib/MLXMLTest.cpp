// The description reader: the file format from bytes to tokens, attributes,
// defines, templates, includes and their cache, the value conversions, text
// references and the entity encoding; files are written by the tests into a
// disc folder of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MLXMLTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QF2D/QF2D.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFText/QFText.h"
#include "TextTableWriter.h"

namespace {

using tReports = std::vector<std::pair<std::string, int32_t>>;

// An empty fixture per group gives its tests a gtest suite name of their own to filter by; Write,
// LoadScreen, HasControl, Control, DiscOpens and ExpectReports come from MLXMLFixture.
class MLXMLFormat : public MLXMLFixture {};

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------
TEST_F(MLXMLFormat, TokensOfSmallFiles) {
  struct tCase {
    const char* m_pText;
    // The name given to Reader.Tokens as the element that is open when reading starts. With "a" a
    // closing "</b>" is a mismatch, with "all" it is accepted, and with nullptr it is reported as
    // closing nothing.
    const char* m_pOpen;
    // Expected tokens as text: a tag is its name with the raw attribute text in brackets, a
    // closing is "/", and loose text carries the prefix "data:". An empty element such as "<b/>"
    // therefore gives two entries, "b" and "/".
    std::vector<std::string> m_Tokens;
    // The expected messages, each with the number it is reported with. Both must match, so
    // rewording a message in the reader means changing it here too.
    tReports m_Reports;
  };
  const std::vector<tCase> Cases = {
      // An empty element opens and closes; white space runs become one space.
      {"<a  x='1'\t\ty='2' />", "all", {"a[x='1' y='2' ]", "/"}, {}},
      // "<!-->" is a whole comment, and the tag after a comment is read.
      {"<!--><b/>", "all", {"b", "/"}, {}},
      {"<!-- <c> -->  <d>", "all", {"d"}, {}},
      // An unterminated comment ends with the text.
      {"<e><!-- open", "all", {"e"}, {}},
      // Entities stay as written in the token: neither ends the tag nor
      // opens a quote.
      {"<f v=\"1&LT;2&gt;3&quot;\">", "all", {"f[v=\"1&LT;2&gt;3&quot;\"]"}, {}},
      // Inside a quotation '>' does not end the tag; '<' always does.
      {"<g v='a>b'>", "all", {"g[v='a>b']"}, {}},
      {"<h v='a<i>", "all",
       {"data:<h v='a", "i", }, {{"Unmattched quotes. < found before closing quote. Line 1 of Screens/t.xml", 7}}},
      // Five nested quotations read; a sixth is reported.
      {"<j v=\"a'b\"c'd\"e\"d'c\"b'a\">", "all", {"j[v=\"a'b\"c'd\"e\"d'c\"b'a\"]"}, {}},
      {"<k v=\"a'b\"c'd\"e'f\"d'c\"b'a\">", "all", {"k[v=\"a'b\"c'd\"e'f\"d'c\"b'a\"]"},
       {{"Maximum level of quote recursion reached at line 1 of Screens/t.xml", 6}}},
      // "</all>" closes any element; a wrong closing is reported and closes.
      {"</all>", "menu", {"/"}, {}},
      {"</b>", "all", {"/"}, {}},
      {"</b>", "a", {"/"}, {{"Expected closing of a and found b instead at line 1 of Screens/t.xml", 6}}},
      {"</b>", nullptr, {"/"}, {{"Found closing tag 'b' when tag not open at line 1 of Screens/t.xml", 7}}},
      // A '>' without '<': reported, then read as a tag.
      {"abc x='1'>", "all", {"abc[x='1']"}, {{"Closing > found without opening < at line 1 of Screens/t.xml", 7}}},
      // Data between tags, and a tag that runs to the end of the text.
      {"<a>text<b>", "all", {"a", "data:text", "b"}, {}},
      {"<a x='1'", "all", {"data:<a x='1'"}, {}},
      // Names are cut to 31 characters.
      {"<abcdefghijabcdefghijabcdefghijKLM x='1'>", "all", {"abcdefghijabcdefghijabcdefghijK[x='1']"}, {}},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pText);
    // All cases share one fixture, so what an earlier case reported has to go before the next one
    // runs. Each case also overwrites the same file, which is why every message names
    // Screens/t.xml.
    m_Asserts.Clear();
    Write("Screens/t.xml", rCase.m_pText);
    MLXMLReader Reader("Screens/t.xml");
    EXPECT_EQ(Reader.Tokens(rCase.m_pOpen), rCase.m_Tokens);
    ExpectReports(rCase.m_Reports);
  }
}

TEST_F(MLXMLFormat, LinesCountCarriageReturnsOnly) {
  // Line feeds alone leave every report on line 1; carriage returns count,
  // in white space, tokens and comments alike.
  Write("Screens/lf.xml", "<MenuLib>\n\n<bogus/>\n<!--\n-->\n<bogus2/>\n</MenuLib>");
  Write("Screens/crlf.xml", "<MenuLib>\r\n\r\n<bogus/>\r\n<!--\r\n-->\r\n<bogus2 x='\r\n'/>\r\n</MenuLib>");
  LoadScreen("lf");
  LoadScreen("crlf");
  ExpectReports({{"Unknown Tag 'bogus' on line 1 of Screens/lf.xml", 1},
                 {"Unknown Tag 'bogus2' on line 1 of Screens/lf.xml", 1},
                 {"Unknown Tag 'bogus' on line 3 of Screens/crlf.xml", 1},
                 {"Unknown Tag 'bogus2' on line 7 of Screens/crlf.xml", 1}});
}

TEST_F(MLXMLFormat, OnlyMenuLibElementsAreRead) {
  // Another top-level element is skipped token by token without a report,
  // and a "MenuLib" inside it is read; an empty "MenuLib" reads nothing.
  Write("Screens/top.xml",
        "<?xml version='1.0'?><Other><MenuLib/><MENULIB><basectrl Id='croot' Style='s'/></MENULIB>"
        "<basectrl Id='outside' Style='s'/></Other>");
  // The element names compare without case, so "MENULIB" is read like "MenuLib". 'outside' follows
  // its closing tag while "Other" is still open, so it is skipped and must not become a control.
  tMLScreen* pScreen = LoadScreen("top");
  EXPECT_TRUE(HasControl("top", "croot"));
  EXPECT_FALSE(HasControl("top", "outside"));
  EXPECT_TRUE(pScreen->IsLoaded());
  ExpectReports({});
}

TEST_F(MLXMLFormat, DataInMenuLibIsReportedAndSkipped) {
  Write("Screens/data.xml", "<MenuLib> stray text <basectrl Id='croot' Style='s'/></MenuLib>");
  // The stray text costs one report and nothing else: the control after it is still built and the
  // screen counts as loaded.
  EXPECT_TRUE(LoadScreen("data")->IsLoaded());
  ExpectReports({{"<MenuLib> tag should not contain any data other than style, loadasset or control tags on line 1 of "
                  "Screens/data.xml",
                  1}});
}

TEST_F(MLXMLFormat, AFileEndingInsideAnElementBuildsWhatWasRead) {
  // Two start tags are complete and neither is ever closed. The third lacks its '>', so it is no
  // tag at all and 'x' must not exist, while 'child' still has to hang below 'croot'.
  Write("Screens/cut.xml", "<MenuLib><basectrl Id='croot' Style='s'><basectrl Id='child' Style='s'><basectrl Id='x");
  tMLScreen* pScreen = LoadScreen("cut");
  EXPECT_TRUE(pScreen->IsLoaded());
  ASSERT_TRUE(HasControl("cut", "child"));
  EXPECT_EQ(Control("cut", "child")->GetParent(), Control("cut", "croot"));
  EXPECT_FALSE(HasControl("cut", "x"));
}

TEST_F(MLXMLFormat, AControlNamedAgainInsideItselfStaysWhereItIs) {
  // Placing 'croot' again where it is named would make it a child of 'a', which is already its
  // child, and the parent chain would run in a circle. The checks below make sure that the root
  // still has no parent and that 'a' kept its place.
  Write("Screens/loop.xml",
        "<MenuLib><basectrl Id='croot' Style='s'><basectrl Id='a' Style='s'><basectrl Id='croot' "
        "Style='s'/></basectrl></basectrl></MenuLib>");
  tMLScreen* pScreen = LoadScreen("loop");
  ASSERT_TRUE(pScreen->IsLoaded());
  EXPECT_EQ(pScreen->GetRoot()->GetParent(), nullptr);
  EXPECT_EQ(Control("loop", "a")->GetParent(), pScreen->GetRoot());
  ExpectReports({{"Control 'croot' cannot be placed inside its own child 'a'", 6}});
}

TEST_F(MLXMLFormat, AnUnquotedValueDropsTheRestOfItsTag) {
  // Three ways to lack a quoted value: 'y' has a bare one, while 'v' and 't' have no '=' at all.
  // What stands before the bad attribute is kept, so 'x' is found; 'z' is lost although it is well
  // formed, because it comes after. Spaces around '=' are allowed, as 'w' shows.
  Write("Screens/t.xml", "<a x='1' y=2 z='3'><b w = \"4\" v><c u='5' t>");
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  EXPECT_STREQ(Reader.m_XML.FindAttribute("x"), "1");
  EXPECT_EQ(Reader.m_XML.FindAttribute("y"), nullptr);
  EXPECT_EQ(Reader.m_XML.FindAttribute("z"), nullptr);
  // The damage ends with the tag: the next one is read from its own start and has its attributes.
  ASSERT_TRUE(Reader.NextTag());
  EXPECT_STREQ(Reader.m_XML.FindAttribute("w"), "4");
  ASSERT_TRUE(Reader.NextTag());
  EXPECT_STREQ(Reader.m_XML.FindAttribute("u"), "5");
  ExpectReports(
      {{"Attribute 'y' has no quoted value; it and the rest of the tag are ignored on line 1 of Screens/t.xml", 1},
       {"Attribute 'v' has no quoted value; it and the rest of the tag are ignored on line 1 of Screens/t.xml", 1},
       {"Attribute 't' has no quoted value; it and the rest of the tag are ignored on line 1 of Screens/t.xml", 1}});
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------
class MLXMLAttributes : public MLXMLFixture {};

TEST_F(MLXMLAttributes, EachIsTakenOnceAndEmptyValuesAreAbsent) {
  Write("Screens/t.xml", "<a Text='' text='T' Id='x' ID='y'>");
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  // The lookup ignores case, and the empty "Text" in front does not hide the filled "text" behind
  // it. Once "T" has been taken, a second lookup finds nothing.
  EXPECT_STREQ(Reader.m_XML.FindAttribute("TEXT"), "T");
  EXPECT_EQ(Reader.m_XML.FindAttribute("Text"), nullptr);
  // Two of one name: each lookup takes the next.
  EXPECT_STREQ(Reader.m_XML.FindAttribute("id"), "x");
  EXPECT_STREQ(Reader.m_XML.FindAttribute("id"), "y");
  EXPECT_EQ(Reader.m_XML.FindAttribute("id"), nullptr);
  // Both ids and the text are taken by now, so nothing is left to report; the empty "Text" does
  // not count as an unused attribute either.
  Reader.m_XML.CheckAttributesUsed("a");
  ExpectReports({});
}

TEST_F(MLXMLAttributes, TheThirtySecondIsDroppedWithoutAReport) {
  std::string Text = "<a";
  // Attributes a0 to a31, each with its own number as value, make 32. The last one kept is a30,
  // number 31, and a31 is gone as if it had never been written.
  for (int32_t i = 0; i < 32; ++i) Text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  Write("Screens/t.xml", Text + ">");
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  EXPECT_STREQ(Reader.m_XML.FindAttribute("a30"), "30");
  EXPECT_EQ(Reader.m_XML.FindAttribute("a31"), nullptr);
  EXPECT_EQ(Reader.m_XML.m_NumAttributes, 31);
  ExpectReports({});
}

TEST_F(MLXMLAttributes, ValuesAreDecoded) {
  // The literal is split after \xff because a hex escape takes every hex digit that follows: with
  // the 'b' attached it would be read as \xffb. The two high bytes in v2 count as white space and
  // give a single space.
  Write("Screens/t.xml",
        "<a v1='a  b' v2='a\x80\xff"
        "b' v3='it''s' v4=\"say \"\"hi\"\"\" v5='a||b' v6='x|name|y' v7='x|NAME|y' v8='x|none|y' v9='|' "
        "v10='&amp;&LT;&gt;&Quot;&apos;&x;' v11=\"a'b'c\" v12='a\"b\"c'>");
  // The define is not handed to the reader; constructing it is enough for '|name|' to be replaced
  // in v6. It has to exist before the attributes are looked up.
  tMLXML::tDefine* pDefine = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLXML::tDefine("name", "DEF");
  ASSERT_TRUE(pDefine->IsValid());
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  // In v3 and v4 a doubled quote of the enclosing kind stands for one, while v11 and v12 keep the
  // other kind as it is. '||' is one bar and a lone '|' stays. Entity names ignore case, but
  // define names do not: '|NAME|' is left alone like the unknown '|none|', and so is the unknown
  // entity '&x;'.
  const std::vector<std::pair<const char*, const char*>> Expected = {
      {"v1", "a b"},        {"v2", "a b"},        {"v3", "it's"},        {"v4", "say \"hi\""},
      {"v5", "a|b"},        {"v6", "xDEFy"},      {"v7", "x|NAME|y"},    {"v8", "x|none|y"},
      {"v9", "|"},          {"v10", "&<>\"'&x;"}, {"v11", "a'b'c"},        {"v12", "a\"b\"c"}};
  for (const auto& rPair : Expected) {
    SCOPED_TRACE(rPair.first);
    const char* pValue = Reader.m_XML.FindAttribute(rPair.first);
    ASSERT_NE(pValue, nullptr);
    EXPECT_STREQ(pValue, rPair.second);
  }
  ExpectReports({});
}

TEST_F(MLXMLAttributes, UntakenOnesAreReported) {
  Write("Screens/t.xml", "<a Id='1' Odd='2'>");
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  // Only the lookup itself matters here: it marks 'Id' as taken, which leaves 'Odd' as the one
  // attribute to complain about.
  Reader.m_XML.FindAttribute("Id");
  Reader.m_XML.CheckAttributesUsed("a");
  // The second call must add no report, so an attribute is complained about once however often the
  // check runs.
  Reader.m_XML.CheckAttributesUsed("a");
  ExpectReports({{"'Odd' attribute not understood in tag 'a' (so ignored) on line 1 of Screens/t.xml", 1}});
}

TEST_F(MLXMLAttributes, StoredValuesStayWhereTheyAreWhenTheBufferGrows) {
  // Values of many tags fill several blocks; each stays readable.
  std::string Text = "<a";
  // The letters repeat after 26, so a29 is filled with 'd' (29 % 26 = 3). Together with the 3,000
  // characters of 'big' the values come to 6,000 characters.
  for (int32_t i = 0; i < 30; ++i) Text += " a" + std::to_string(i) + "='" + std::string(100, static_cast<char>('a' + i % 26)) + "'";
  Write("Screens/t.xml", Text + " big='" + std::string(3000, 'z') + "'>");
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  // This pointer is kept across the later lookups and compared again at the end. If the store
  // moved its values when it grew, the second comparison would read memory that no longer holds
  // them.
  const char* pFirst = Reader.m_XML.FindAttribute("a0");
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(std::string(pFirst), std::string(100, 'a'));
  EXPECT_EQ(std::string(Reader.m_XML.FindAttribute("big")), std::string(3000, 'z'));
  EXPECT_EQ(std::string(Reader.m_XML.FindAttribute("a29")), std::string(100, 'd'));
  EXPECT_EQ(std::string(pFirst), std::string(100, 'a'));
}

// ---------------------------------------------------------------------------
// Defines and templates
// ---------------------------------------------------------------------------
class MLXMLDefines : public MLXMLFixture {};

TEST_F(MLXMLDefines, LiveUntilTheElementThatHoldsThemCloses) {
  // 'in|l|' is expanded before the define inside that element is read, so it uses the outer L.
  // 'deep|l|' sees the inner M, 'after|l|' sees L again, and 'out|l|' stands after 'croot' has
  // closed, where no such define is left and the text keeps its bars.
  Write("Screens/one.xml",
        "<MenuLib><define Id='g' Value='G'/>"
        "<basectrl Id='croot' Style='s'><define Id='l' Value='L'/>"
        "<basectrl Id='in|l|' Style='s'><define Id='l' Value='M'/><basectrl Id='deep|l|' Style='s'/></basectrl>"
        "<basectrl Id='after|l|' Style='s'/></basectrl>"
        "<basectrl Id='out|l|' Style='s'/></MenuLib>");
  Write("Screens/two.xml", "<MenuLib><basectrl Id='croot|g|' Style='s'/></MenuLib>");
  LoadScreen("one");
  EXPECT_TRUE(HasControl("one", "inl"));
  EXPECT_TRUE(HasControl("one", "deepm"));
  // The inner define ended with its element; the outer one is back.
  EXPECT_TRUE(HasControl("one", "afterl"));
  EXPECT_TRUE(HasControl("one", "out|l|"));
  // A define directly in "MenuLib" stays for later screens.
  LoadScreen("two");
  EXPECT_TRUE(HasControl("two", "crootg"));
  ExpectReports({});
}

TEST_F(MLXMLDefines, TemplatesExpandWithTheirOwnParameters) {
  // Template and parameter names compare without case: 'ROW' finds 'row' and 'QQ' fills '|qq|'. A
  // parameter that gets no value expands to nothing.
  Write("Screens/t.xml",
        "<MenuLib><basectrl Id='croot' Style='s'>"
        "<template Id='row' Parameters='2'><basectrl Id='n|pp|' Style='s'><basectrl Id='c|pp||qq|b|x|c' "
        "Style='s'/></basectrl></template>"
        "<usetemplate Id='ROW'><param Id='pp' Value='1'/><param Id='QQ' Value='q'/></usetemplate>"
        "<usetemplate Id='row'><param Id='pp' Value='2'/></usetemplate>"
        "<usetemplate Id='row'/>"
        "</basectrl></MenuLib>");
  LoadScreen("t");
  // The first use, pp=1 and qq=q, gives n1 and c1qb|c. The second sets only pp=2 and gives n2 and
  // c2b|c, so the q of the first use is not carried over. The third sets nothing and gives n and
  // cb|c. In each, the '|x|' of the body ends up as a single bar.
  for (const char* pName : {"n1", "c1qb|c", "n2", "c2b|c", "n", "cb|c"}) {
    SCOPED_TRACE(pName);
    ASSERT_TRUE(HasControl("t", pName));
  }
  // Each expansion is read where its "usetemplate" stood.
  EXPECT_EQ(Control("t", "n1")->GetParent(), Control("t", "croot"));
  EXPECT_EQ(Control("t", "c2b|c")->GetParent(), Control("t", "n2"));
  ExpectReports({});
}

TEST_F(MLXMLDefines, ADefineInATemplateBodyIsReplacedWhenTheExpansionIsRead) {
  // At the place of the template 'dd' is D1, at the place of its use D2. Since the control is
  // named xD2, the body must have been recorded with '|dd|' untouched and expanded only under the
  // defines in force at the use.
  Write("Screens/t.xml",
        "<MenuLib><define Id='dd' Value='D1'/><template Id='t'><basectrl Id='x|dd|' Style='s'/></template>"
        "<basectrl Id='croot' Style='s'><define Id='dd' Value='D2'/><usetemplate Id='t'/></basectrl></MenuLib>");
  LoadScreen("t");
  EXPECT_TRUE(HasControl("t", "xd2"));
  ExpectReports({});
}

TEST_F(MLXMLDefines, ProblemsOfTemplatesAreReported) {
  // Room for one parameter is declared but the body names two. That is reported for the template,
  // and because 'p2' has no slot, the "param" that sets it is reported as well. None of the later
  // mistakes stops the load.
  Write("Screens/t.xml",
        "<MenuLib><basectrl Id='croot' Style='s'>"
        "<template Id='one' Parameters='1'><basectrl Id='a|p1||p2|' Style='s'/></template>"
        "<usetemplate Id='one'><param Id='p1' Value='X'/><param Id='p2' Value='Y'/></usetemplate>"
        "<usetemplate Id='missing'/>"
        "<param Id='p1' Value='Z'/>"
        "<template/>"
        "<usetemplate/>"
        "<define Value='v'/><define Id='i'/>"
        "</basectrl></MenuLib>");
  LoadScreen("t");
  // The second parameter is not one: it expands to nothing.
  EXPECT_TRUE(HasControl("t", "ax"));
  ExpectReports(
      {{"Too many parameters added to 'one' template defined at line 1 of 'Screens/t.xml'", 6},
       {"<Param> tag tried to define a parameter 'p2' which does not exisit in template 'one' on line 1 of "
        "Screens/t.xml",
        7},
       {"<UseTemplate> tag uses template 'missing' which has not been defined on line 1 of Screens/t.xml", 7},
       {"<Param> tags can only exist inside a template on line 1 in file 'Screens/t.xml'", 7},
       {"<Template> tag must contain an id attribute on line 1 of Screens/t.xml", 7},
       {"<UseTemplate> tag must contain an id attribute on line 1 of Screens/t.xml", 7},
       {"<Define> tag must contain an id attribute on line 1 of Screens/t.xml", 7},
       {"<Define> tag must contain an value attribute on line 1 of Screens/t.xml", 7}});
}

TEST_F(MLXMLDefines, AParameterValueMustFitTheBuffer) {
  // The first value has 1,000 characters and fits; the 100 of the second no longer do. Only that
  // second parameter is dropped and reported, and the control is named with the first alone.
  Write("Screens/t.xml",
        "<MenuLib><basectrl Id='croot' Style='s'><template Id='t' Parameters='2'><basectrl Id='a|p1||p2|' "
        "Style='s'/></template><usetemplate Id='t'><param Id='p1' Value='" +
            std::string(1000, 'x') + "'/><param Id='p2' Value='" + std::string(100, 'y') +
            "'/></usetemplate></basectrl></MenuLib>");
  LoadScreen("t");
  // With ORBIAN_RELEASE_BUILD set the name is not tested; the report below is expected in either
  // build.
  EXPECT_TRUE(HasControl("t", "a" + std::string(1000, 'x')) || ORBIAN_RELEASE_BUILD);
  ExpectReports({{"Parameter buffer not large enough to parse xml (parameter ignored)", 9}});
}

TEST_F(MLXMLDefines, ANestedTemplateElementIsReported) {
  // Recording writes the body's tags as text, so only a reader that is
  // recording can meet a second "template": the new one is recorded instead.
  Write("Screens/t.xml", "<template Id='a'><template Id='b'>");
  // NextTag only moves to a tag and does not act on it, so the test calls ParseTemplateTag itself
  // and can do so again while 'a' is still being recorded.
  MLXMLReader Reader("Screens/t.xml");
  ASSERT_TRUE(Reader.NextTag());
  Reader.m_XML.ParseTemplateTag(nullptr);
  ASSERT_TRUE(Reader.NextTag());
  Reader.m_XML.ParseTemplateTag(nullptr);
  ASSERT_NE(Reader.m_XML.m_pParsingTemplate, nullptr);
  EXPECT_STREQ(Reader.m_XML.m_pParsingTemplate->m_Path, "b");
  // 'b' is still being recorded at this point, so the recording is ended before the reader goes
  // away.
  Reader.m_XML.EndTemplate();
  ExpectReports({{"<Template> tags can not be nested. Allready inside template 'a' on line 1 in file 'Screens/t.xml'", 7}});
}

TEST_F(MLXMLDefines, ARecordedTemplateHoldsAtMostThirtyOneLevels) {
  Write("Screens/t.xml", "<template Id='deep'><template Id='flat'>");
  MLXMLReader Reader("Screens/t.xml");
  tMLXML& rXML = Reader.m_XML;
  // The first pass records into 'deep' with 32 levels, one too many, the second into 'flat' with
  // 31. Calling RecordTag and RecordClose directly sets the depth exactly, without a file nested
  // that far.
  for (int32_t Levels : {32, 31}) {
    ASSERT_TRUE(Reader.NextTag());
    rXML.ParseTemplateTag(nullptr);
    for (int32_t i = 0; i < Levels; ++i) rXML.RecordTag("basectrl", "Id='x'");
    for (int32_t i = 0; i < Levels; ++i) rXML.RecordClose();
    rXML.EndTemplate();
  }
  // The deep one was not kept; the other holds its recorded body.
  ASSERT_NE(tMLXML::m_pTemplates, nullptr);
  EXPECT_STREQ(tMLXML::m_pTemplates->m_Path, "flat");
  EXPECT_EQ(tMLXML::m_pTemplates->m_pNextTemplate, nullptr);
  // The first 34 characters are a whole tag of 17, the space that separates recorded tags, and the
  // 16 characters of the next tag up to but not including its '>'.
  EXPECT_EQ(std::string(tMLXML::m_pTemplates->m_pCache, 34), "<basectrl Id='x'> <basectrl Id='x'");
  ExpectReports({{"Template 'deep' nests more than 31 elements on line 1 of Screens/t.xml (the template is not kept)", 6}});
}

// ---------------------------------------------------------------------------
// Includes and refused recursions
// ---------------------------------------------------------------------------
class MLXMLIncludes : public MLXMLFixture {};

TEST_F(MLXMLIncludes, AFileIncludedTwiceIsReadOnceAndStartsAtLineOneEachTime) {
  Write("Screens/inc.xml", "\r\n<bogus/>");
  Write("Screens/t.xml",
        "<MenuLib>\r\n<include File='Screens/inc.xml'/>\r\n<include File='SCREENS/INC.XML'/>\r\n<bogus/></MenuLib>");
  LoadScreen("t");
  // Each read of a file opens it as often as the screen's own file.
  EXPECT_EQ(DiscOpens("inc.xml"), DiscOpens("t.xml"));
  ExpectReports({{"Unknown Tag 'bogus' on line 2 of Screens/inc.xml", 1},
                 {"Unknown Tag 'bogus' on line 2 of Screens/inc.xml", 1},
                 {"Unknown Tag 'bogus' on line 4 of Screens/t.xml", 1}});
}

TEST_F(MLXMLIncludes, TheCacheLastsUntilTheOutermostLoadEnds) {
  Write("Screens/inc.xml", "<basectrl Id='fromInc' Style='s'/>");
  // Screen b is loaded while a is still being read and includes the same file. The cache must
  // therefore outlive the inner load, or inc.xml would be read twice.
  Write("Screens/a.xml",
        "<MenuLib><include File='Screens/inc.xml'/><loadscreen Screen='b'/><basectrl Id='croot' "
        "Style='s'/></MenuLib>");
  Write("Screens/b.xml", "<MenuLib><include File='Screens/inc.xml'/><basectrl Id='croot' Style='s'/></MenuLib>");
  tMLScreen* pA = LoadScreen("a");
  // Taken before a is loaded again, so that it stands for exactly one read.
  const int32_t OneRead = DiscOpens("a.xml");
  EXPECT_EQ(DiscOpens("inc.xml"), OneRead);
  EXPECT_TRUE(HasControl("a", "frominc"));
  EXPECT_TRUE(HasControl("a/b", "frominc"));
  EXPECT_EQ(tMLXML::m_pCachedIncludes, nullptr);
  // With the cache gone, loading the same screen again has to fetch inc.xml from the disc once
  // more, which doubles the count.
  pA->Load(false);
  EXPECT_EQ(DiscOpens("inc.xml"), 2 * OneRead);
  ExpectReports({});
}

TEST_F(MLXMLIncludes, AMissingIncludeIsReportedOnceAndReadsAsEmpty) {
  Write("Screens/t.xml",
        "<MenuLib><include File='Screens/none.xml'/><basectrl Id='croot' Style='s'><include "
        "File='Screens/none.xml'/><include/></basectrl></MenuLib>");
  tMLScreen* pScreen = LoadScreen("t");
  EXPECT_TRUE(pScreen->IsLoaded());
  // The second include of the missing file, inside 'croot', adds no report: the failure is
  // remembered like a file that was read. An include without a File attribute is a separate
  // mistake with its own report.
  ExpectReports({{"Could not load screen 'Screens/none.xml'", 6},
                 {"include tag must contain a File attribute on line 1 of Screens/t.xml", 7}});
}

TEST_F(MLXMLIncludes, RecursionsAreRefusedAndTheLoadCompletes) {
  // The path differs from the file's own name only in case and must still be recognised as the
  // same file.
  Write("Screens/self.xml", "<MenuLib><include File='screens/SELF.xml'/><basectrl Id='croot' Style='s'/></MenuLib>");
  // A circle over two files: ping.xml is still being read when pong.xml asks for it again. The
  // refusal is reported for pong.xml, and the control that ping.xml built before that stays.
  Write("Screens/ping.xml", "<basectrl Id='ping' Style='s'/><include File='Screens/pong.xml'/>");
  Write("Screens/pong.xml", "<include File='Screens/ping.xml'/>");
  Write("Screens/pp.xml", "<MenuLib><basectrl Id='croot' Style='s'><include File='Screens/ping.xml'/></basectrl></MenuLib>");
  // The template may name itself while it is recorded; only the use during its own expansion is
  // refused. That report names 't' as its source instead of a file, because the text being read
  // there is the template's body.
  Write("Screens/tpl.xml",
        "<MenuLib><template Id='t'><basectrl Id='x' Style='s'/><usetemplate Id='t'/></template>"
        "<basectrl Id='croot' Style='s'><usetemplate Id='t'/></basectrl></MenuLib>");
  Write("Screens/me.xml", "<MenuLib><loadscreen Screen='me'/><basectrl Id='croot' Style='s'/></MenuLib>");
  // Here the circle runs over two screens. sb is loaded below sa and refuses to load sa again,
  // then goes on, so the 'croot' of "sa/sb" is still built.
  Write("Screens/sa.xml", "<MenuLib><loadscreen Screen='sb'/><basectrl Id='croot' Style='s'/></MenuLib>");
  Write("Screens/sb.xml", "<MenuLib><loadscreen Screen='Main/SA'/><basectrl Id='croot' Style='s'/></MenuLib>");
  for (const char* pName : {"self", "pp", "tpl", "me", "sa"}) EXPECT_TRUE(LoadScreen(pName)->IsLoaded()) << pName;
  EXPECT_TRUE(HasControl("pp", "ping"));
  EXPECT_TRUE(HasControl("tpl", "x"));
  EXPECT_TRUE(HasControl("sa/sb", "croot"));
  ExpectReports({{"'screens/SELF.xml' includes itself on line 1 of Screens/self.xml (not included)", 6},
                 {"'Screens/ping.xml' includes itself on line 1 of Screens/pong.xml (not included)", 6},
                 {"Template 't' is used inside its own expansion on line 1 of t (not expanded)", 6},
                 {"Screen 'me' loads itself from 'Screens/me.xml' on line 1 of Screens/me.xml (not loaded)", 6},
                 {"Screen 'Main/SA' loads itself from 'Screens/SA.xml' on line 1 of Screens/sb.xml (not loaded)", 6}});
}

TEST_F(MLXMLIncludes, LongPathsAreRefused) {
  // 300 characters exceed the limit of 255 for both an include path and a template name. Such a
  // name is refused whole rather than cut, so no template is on the list afterwards.
  const std::string Long(300, 'p');
  Write("Screens/t.xml",
        "<MenuLib><include File='" + Long + "'/><template Id='" + Long + "'/><basectrl Id='croot' Style='s'/></MenuLib>");
  EXPECT_TRUE(LoadScreen("t")->IsLoaded());
  EXPECT_EQ(tMLXML::m_pTemplates, nullptr);
  ExpectReports({{"include path longer than 255 characters on line 1 of Screens/t.xml (nothing included)", 6},
                 {"Template name longer than 255 characters on line 1 of Screens/t.xml (not defined)", 6}});
}

TEST_F(MLXMLIncludes, ElementsNestTooDeepAreReadWithoutBuilding) {
  std::string Text = "<MenuLib>";
  // Two hundred start tags and not one closing. The checks take one control well inside the limit
  // and one well beyond it, so they do not fix the exact depth.
  for (int32_t i = 0; i < 200; ++i) Text += "<basectrl Id='n" + std::to_string(i) + "' Style='s'>";
  Write("Screens/deep.xml", Text);
  LoadScreen("deep");
  EXPECT_TRUE(HasControl("deep", "n10"));
  EXPECT_FALSE(HasControl("deep", "n199"));
  // The level is shared by all reads and must be back at zero although none of the elements was
  // closed; otherwise later defines would be counted at the wrong depth.
  EXPECT_EQ(tMLXML::tDefine::GetLevel(), 0);
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------
class MLXMLValues : public MLXMLFixture {
 protected:
  // The scales are static members of tMLScreen and outlive a test. They are set back to 1 here
  // rather than in the tests, because this also runs when an ASSERT ends a test early.
  void TearDown() override {
    tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f;
    MLXMLFixture::TearDown();
  }
};

TEST_F(MLXMLValues, NumbersReadLikeTheScanningConversions) {
  struct tCase {
    const char* m_pText;
    int32_t m_Int;
    int32_t m_Hex;
    float m_Float;
  };
  // Each conversion reads as far as it can and ignores the rest. "+3.75e1" is 3 as an integer,
  // which stops at the point, but 37.5 as a float. "0x10" is 16 in hex and 0 otherwise. Integers
  // are held at the ends of their range; too large a hex number becomes 0xFFFFFFFF, which is -1,
  // and with a minus sign 1. "1e" has no exponent digits, so the float is 1.
  const std::vector<tCase> Cases = {
      {"12", 12, 0x12, 12.0f},          {"  -7x", -7, -7, -7.0f},     {"+3.75e1", 3, 3, 37.5f},
      {"abc", 0, 0xABC, 0.0f},          {"", 0, 0, 0.0f},             {"0x10", 0, 16, 0.0f},
      {"99999999999", INT32_MAX, -1, 99999999999.0f}, {"-99999999999", INT32_MIN, 1, -99999999999.0f},
      {".5", 0, 0, 0.5f},               {"1e", 1, 0x1E, 1.0f},        {"\t\n42", 42, 0x42, 42.0f},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pText);
    EXPECT_EQ(tMLXML::ToSInt32(rCase.m_pText), rCase.m_Int);
    EXPECT_EQ(tMLXML::ToHex(rCase.m_pText), rCase.m_Hex);
    EXPECT_FLOAT_EQ(tMLXML::ToFloat(rCase.m_pText), rCase.m_Float);
  }
  EXPECT_EQ(tMLXML::ToSInt32(nullptr), 0);
  // "%d,%d": the scan moves past what it read.
  const char* p = "-3,4";
  int32_t X = 0;
  int32_t Y = 0;
  ASSERT_TRUE(tMLXML::ScanSInt32(&p, &X));
  // The first scan stops at the comma and leaves it unread, so the caller steps over it before the
  // second number.
  ASSERT_EQ(*p++, ',');
  ASSERT_TRUE(tMLXML::ScanSInt32(&p, &Y));
  EXPECT_EQ(X, -3);
  EXPECT_EQ(Y, 4);
}

TEST_F(MLXMLValues, WidthsAndHeights) {
  // With a scale of 2, "100" gives 200 and "10.75" gives 21.5, cut to 21. The named sizes are
  // returned unscaled, and a number too large for 16 bits is held at the limit.
  tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = 2.0f;
  tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 0.5f;
  tQF2DBox Safe;
  QF2D_GetSafeZone(&Safe);
  EXPECT_EQ(tMLXML::ParseWidth("SCREEN"), __QFScreen.Width);
  EXPECT_EQ(tMLXML::ParseWidth("safe"), static_cast<int32_t>(Safe.BotRight.X - Safe.TopLeft.X));
  EXPECT_EQ(tMLXML::ParseWidth("MenuLib"), tMLScreen::m_sScreenW);
  EXPECT_EQ(tMLXML::ParseWidth("100"), 200);
  EXPECT_EQ(tMLXML::ParseWidth("99999999999"), INT16_MAX);
  EXPECT_EQ(tMLXML::ParseHeight("screen"), __QFScreen.Height);
  EXPECT_EQ(tMLXML::ParseHeight("menulib"), tMLScreen::m_sScreenH);
  EXPECT_EQ(tMLXML::ParseHeight("10.75"), 21);
  EXPECT_EQ(tMLXML::ParseHeight("-99999999999"), INT16_MIN);
}

TEST_F(MLXMLValues, ScalingKeepsNonZeroDistances) {
  tMLScreen::m_ScaleX = 2.0f;
  tMLScreen::m_InvScaleX = 0.5f;
  tMLScreen::m_ScaleY = 0.5f;
  tMLScreen::m_InvScaleY = 2.0f;
  // Products are cut towards zero: 3.4 * 2 = 6.8 gives 6 and -3.4 gives -6. But -0.3 * 2 = -0.6
  // would become 0, so it is kept as -1; only a true 0 stays 0.
  const std::vector<std::pair<float, int16_t>> X = {{-0.3f, -1}, {3.4f, 6}, {0.0f, 0}, {-3.4f, -6}, {1e9f, INT16_MAX}};
  for (const auto& rCase : X) EXPECT_EQ(tMLScreen::ScaleAllowNegX(rCase.first), rCase.second) << rCase.first;
  // Here the factor is 0.5: 1.5 becomes 0.75 and is raised to 1, while 5 becomes 2.5 and is cut to
  // 2.
  const std::vector<std::pair<float, int16_t>> Y = {{1.5f, 1}, {-2.0f, -1}, {5.0f, 2}, {-1e9f, INT16_MIN}};
  for (const auto& rCase : Y) EXPECT_EQ(tMLScreen::ScaleAllowNegY(rCase.first), rCase.second) << rCase.first;
}

TEST_F(MLXMLValues, EncodingStopsBeforeWhatDoesNotFit) {
  // '&', '<' and '>' become one entity each, but either kind of quote is written as two.
  EXPECT_STREQ(tMLXML::XMLSafeEncodeString("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;&quot;e&apos;&apos;f");
  EXPECT_STREQ(tMLXML::XMLSafeEncodeString(nullptr), "");
  // 1,020 letters and a quote: the entity does not fit, the text stops before it.
  const std::string Long = std::string(1020, 'a') + "\"b";
  EXPECT_EQ(std::string(tMLXML::XMLSafeEncodeString(Long.c_str())), std::string(1020, 'a'));
  const std::string Longer(5000, '<');
  const std::string Encoded = tMLXML::XMLSafeEncodeString(Longer.c_str());
  // Every '<' takes the four characters of "&lt;". 255 of them make 1,020, and the next is left
  // out whole rather than cut in the middle.
  EXPECT_EQ(Encoded.size(), 255u * 4u);
}

TEST_F(MLXMLValues, TextReferences) {
  tQFText Main(0, 0);
  tQFText TRC(0, 0);
  for (auto [pText, pSource] : {std::pair<tQFText*, const char*>{&Main, "hello\tHello!\n"},
                                std::pair<tQFText*, const char*>{&TRC, "eject\tDisc ejected\n"}}) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    ASSERT_TRUE(TextTable_Build(pSource, Bytes, Error)) << Error;
    ASSERT_TRUE(pText->GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "t.dat"));
  }
  // Both texts are static pointers that are about to point at locals of this test, so the old ones
  // are saved and put back before the locals go. The ASSERTs that can leave early all stand before
  // the switch; after it only EXPECT is used, which keeps the restoring lines reachable.
  tQFText* pSavedMain = tMLScreen::GetMainText();
  tQFText* pSavedTRC = tMLScreen::GetTRCText();
  tMLScreen::m_spMainTxt = &Main;
  tMLScreen::SetTRCText(&TRC);
  tMLBaseControl* pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("label", nullptr, tMLBaseControl::BASE, false);
  tMLBaseControl* pQuiet = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("NoAssertX", nullptr, tMLBaseControl::BASE, false);
  Write("Screens/t.xml", "\r\n\r\n<a>");
  MLXMLReader Reader("Screens/t.xml");
  Reader.NextTag();
  uint16_t ID = 0;
  // A key that is found gives its text and an ID below 0xFFFF. A key that is not found comes back
  // as its own text, with 0xFFFF as the ID.
  EXPECT_STREQ(Reader.m_XML.LookUpText("hello", pCtrl, true, false, &ID), "Hello!");
  EXPECT_LT(ID, 0xFFFF);
  // This must be checked before the "trc:" lookup, because that one sets the flag on the same
  // control. The prefix selects the second table and is not part of the key: "trc:eject" finds
  // "eject".
  EXPECT_FALSE(pCtrl->m_Flags2 & tMLBaseControl::FLAG2_USES_TRC_TEXT);
  EXPECT_STREQ(Reader.m_XML.LookUpText("trc:eject", pCtrl, true, false, &ID), "Disc ejected");
  EXPECT_TRUE(pCtrl->m_Flags2 & tMLBaseControl::FLAG2_USES_TRC_TEXT);
  EXPECT_STREQ(Reader.m_XML.LookUpText("missing", pCtrl, true, false, &ID), "missing");
  EXPECT_EQ(ID, 0xFFFF);
  // Not reported: a second text, a "NoAssert" control, a single space, a control with "Data".
  EXPECT_STREQ(Reader.m_XML.LookUpText("missing2", pCtrl, false, false, &ID), "missing2");
  EXPECT_STREQ(Reader.m_XML.LookUpText("missing3", pQuiet, true, false, &ID), "missing3");
  EXPECT_STREQ(Reader.m_XML.LookUpText(" ", pCtrl, true, false, &ID), " ");
  EXPECT_STREQ(Reader.m_XML.LookUpText("missing4", pCtrl, true, true, &ID), "missing4");
  tMLScreen::m_spMainTxt = pSavedMain;
  tMLScreen::SetTRCText(pSavedTRC);
  QFDelete(pCtrl);
  QFDelete(pQuiet);
  ExpectReports({{"String 'missing' does not have a translation on line 3 of Screens/t.xml", 5}});
}

}  // namespace
