// The XML loader: files from a temporary disc, the nesting limit, reports of
// failed loads, and the claim of the file released whatever happens.
#include <gtest/gtest.h>

#include <string>

#include "QFThread/QFThread.h"
#include "QFXml/QFXml.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

std::string Nested(int32_t Depth, const std::string& Inner = "") {
  std::string Text;
  for (int32_t i = 0; i < Depth; ++i) Text += "<e" + std::to_string(i % 3) + " n=\"" + std::to_string(i) + "\">";
  Text += Inner;
  for (int32_t i = Depth - 1; i >= 0; --i) Text += "</e" + std::to_string(i % 3) + ">";
  return Text;
}

int32_t TreeDepth(const TiXmlElement* pElement) {
  int32_t Deepest = 0;
  for (const TiXmlElement* p = pElement; p; p = p->NextSiblingElement())
    Deepest = std::max(Deepest, 1 + TreeDepth(p->FirstChildElement()));
  return Deepest;
}

class XmlLoader : public FileLayerTest {
 protected:
  // Loads a file and checks that the heap holds what it held before.
  bool Load(const std::string& Name, TiXmlDocument& rDocument) {
    const int32_t Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
    const bool bLoaded = QFXml_Load(Name.c_str(), rDocument);
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Before) << Name;
    return bLoaded;
  }
  bool Load(const std::string& Name) {
    TiXmlDocument Document;
    return Load(Name, Document);
  }
  bool Reported(const std::string& Text) const { return !kAssertsOn || m_Asserts.Contains(Text, true); }
};

TEST_F(XmlLoader, ReadsElementsAndAttributes) {
  m_Disc.Write("doc.xml",
               "<?xml version=\"1.0\" ?>\n<!-- a comment -->\n<Root a='1'>\n"
               "  <award><platform name=\"wii\" value=\"7\"/><rule type=\"&gt;=\" param1=\"[X]\"/></award>\n"
               "  <text><![CDATA[<not an element>]]></text>\n</Root>\n");
  TiXmlDocument Document;
  ASSERT_TRUE(Load("doc.xml", Document)) << m_Asserts.Describe();
  const TiXmlElement* pRoot = Document.RootElement();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_STREQ(pRoot->Value(), "Root");
  EXPECT_STREQ(pRoot->Attribute("a"), "1");
  const TiXmlElement* pPlatform = pRoot->FirstChildElement("award")->FirstChildElement("platform");
  EXPECT_STREQ(pPlatform->Attribute("value"), "7");
  EXPECT_STREQ(pPlatform->NextSiblingElement()->Attribute("type"), ">=");
  EXPECT_STREQ(pRoot->FirstChildElement("text")->GetText(), "<not an element>");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(XmlLoader, NestingLimit) {
  m_Disc.Write("deep64.xml", Nested(64));
  m_Disc.Write("deep65.xml", Nested(65));
  TiXmlDocument Document;
  ASSERT_TRUE(Load("deep64.xml", Document)) << m_Asserts.Describe();
  EXPECT_EQ(TreeDepth(Document.RootElement()), 64);
  EXPECT_FALSE(Load("deep65.xml", Document));
  EXPECT_TRUE(Reported("XML file 'deep65.xml' nests elements deeper than 64")) << m_Asserts.Describe();
  EXPECT_EQ(Document.RootElement(), nullptr);
}

TEST_F(XmlLoader, NestingInsideCommentsCDataAndValuesDoesNotCount) {
  const std::string Deep = Nested(200);
  std::string Escaped;  // the same markup as an attribute value
  for (char c : Deep) Escaped += c == '"' ? '\'' : c;
  const struct {
    const char* m_pName;
    std::string m_Inner;
  } Cases[] = {
      {"comment", "<!--" + Deep + "-->"},
      {"cdata", "<![CDATA[" + Deep + "]]>"},
      {"attribute", "<v x=\"" + Escaped + "\"/>"},
      {"single-quoted attribute", "<v x='" + std::string(200, '<') + "'/>"},
      {"processing instruction and declarations",
       "<?pi <a <b <c ?><!DOCTYPE x <a <b><?xml version='<a><b>' encoding=\"<c><d>\"?>"},
  };
  for (const auto& c : Cases) {
    m_Disc.Write("inner.xml", Nested(63, c.m_Inner));
    TiXmlDocument Document;
    EXPECT_TRUE(Load("inner.xml", Document)) << c.m_pName << m_Asserts.Describe();
  }
}

TEST_F(XmlLoader, HundredThousandLevelsAreRefusedOnTheLoadingThreadsStack) {
  std::string Text;
  for (int32_t i = 0; i < 100000; ++i) Text += "<a>";
  m_Disc.Write("abyss.xml", Text);
  struct tRun {
    bool m_bLoaded = true;
    int32_t m_Before = 0;
    int32_t m_After = 0;
  } Run;
  // The loading thread's stack: the console's 64 KiB, which the host raises
  // to its minimum.
  tQFThread* pThread = tQFThread::Create(
      [](void* pData) {
        auto* p = static_cast<tRun*>(pData);
        TiXmlDocument Document;
        p->m_Before = tXQMem::UsedMem(XQMEM_NORMAL, true);
        p->m_bLoaded = QFXml_Load("abyss.xml", Document);
        p->m_After = tXQMem::UsedMem(XQMEM_NORMAL, true);
      },
      &Run, 0x10000, "XmlLoaderTest");
  ASSERT_NE(pThread, nullptr);
  pThread->Release();
  EXPECT_FALSE(Run.m_bLoaded);
  EXPECT_EQ(Run.m_After, Run.m_Before);
  EXPECT_TRUE(Reported("XML file 'abyss.xml' nests elements deeper than 64")) << m_Asserts.Describe();
}

TEST_F(XmlLoader, FailedLoadsReportTheFile) {
  m_Disc.Write("empty.xml", "");
  m_Disc.Write("broken.xml", "<root>\n  <a>\n  </b>\n</root>\n");
  m_Out.Write("x.xml", "<outside/>");  // beside the output folder, outside the disc
  EXPECT_FALSE(Load("missing.xml"));
  EXPECT_TRUE(Reported("XML file 'missing.xml' could not be read")) << m_Asserts.Describe();
  EXPECT_FALSE(Load("empty.xml"));
  EXPECT_TRUE(Reported("XML file 'empty.xml' is empty")) << m_Asserts.Describe();
  EXPECT_FALSE(Load("broken.xml"));
  EXPECT_TRUE(Reported("XML file 'broken.xml' is not well formed")) << m_Asserts.Describe();
  EXPECT_TRUE(Reported("(row 3, column 3)")) << m_Asserts.Describe();
  EXPECT_FALSE(Load("../x.xml"));
  EXPECT_TRUE(Reported("XML file '../x.xml' could not be read")) << m_Asserts.Describe();
  for (const RecordedAssert& r : m_Asserts.Asserts()) {
    EXPECT_EQ(r.m_EffectiveLevel, ASSERT_ERROR) << r.m_Message;
  }
}

TEST_F(XmlLoader, ScanFollowsTinyXmlsReading) {
  const struct {
    const char* m_pText;
    int32_t m_Depth;
  } Cases[] = {
      {"<a><b/><c></c></a>", 2},
      {"<a><b><c/></b></a>", 3},  // an empty element is a level too
      {"<a><b x='>'><c/></b></a>", 3},
      {"<a b=c/><d>", 1},  // an unquoted value ends at '/'
      {"<a>< b><c>", 2},   // "< b" is no element
      {"<a></a></a></a><b><c>", 2},
      {"<?xml version='>' x='<!--'?><a><b>", 2},  // the declaration ends where TinyXML ends it
      {"<a x=\"1\" / ><b><c>", 1},  // TinyXML stops at "/ >"
      {"<?pi <a><b> ?>", 1},          // a processing instruction ends at the first '>'
      {"<a b='1' c=2 d=\"x\"e><b>", 1},  // no blank before e: TinyXML stops
      {"<!-- <a><b> --><c>", 1},
      {"<![CDATA[<a>]]><b><![CDATA[", 1},
  };
  for (const auto& c : Cases) {
    const std::string Text(c.m_pText);
    EXPECT_EQ(QFXml_NestingDepth(Text.c_str(), static_cast<int32_t>(Text.size()), QFXML_MAX_DEPTH), c.m_Depth)
        << c.m_pText;
  }
  // TinyXML reads to the first zero byte.
  const std::string WithZero("<a>\0<b><c>", 10);
  EXPECT_EQ(QFXml_NestingDepth(WithZero.c_str(), static_cast<int32_t>(WithZero.size()), QFXML_MAX_DEPTH), 1);
}

// Whatever TinyXML builds from a text, the scan counted at least as deep:
// otherwise a deep file could reach TinyXML's recursion.  The texts mix
// markup pieces at random (seeded), so that pieces meet in odd places.
TEST_F(XmlLoader, ScanCountsEveryLevelTinyXmlBuilds) {
  const char* const Pieces[] = {"<a>",  "</a>", "<b x='1'>", "</b>", "<c/>", "<!--", "-->", "<![CDATA[", "]]>",
                                "<?xml version='", "'?>", "?>", "<!D", ">", "'", "\"", "=", " ", "<", "/", "t",
                                "<?p ", "<d y=\"", "\">", "<e z=w/>", "&amp;", "\xC3", "\xF0"};
  uint32_t Seed = 12345;
  auto Next = [&Seed] {
    Seed = Seed * 1664525u + 1013904223u;
    return Seed >> 8;
  };
  for (int32_t Round = 0; Round < 20000; ++Round) {
    std::string Text;
    const uint32_t Count = 1 + Next() % 40;
    for (uint32_t i = 0; i < Count; ++i) Text += Pieces[Next() % (sizeof(Pieces) / sizeof(Pieces[0]))];
    const int32_t Scanned = QFXml_NestingDepth(Text.c_str(), static_cast<int32_t>(Text.size()), QFXML_MAX_DEPTH);
    TiXmlDocument Document;
    Document.Parse(Text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    ASSERT_LE(TreeDepth(Document.RootElement()), Scanned) << Text;
  }
}

}  // namespace
