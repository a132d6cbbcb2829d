/*
 * Puts the state the description reader shares between loads into a known condition before a test
 * and clears it again afterwards: the host's disc folders and open log, the load percentages, the
 * poll function, the style and the search group. A test writes its files, loads a screen from
 * them, and then asks for controls, reports or disc opens. MLXMLReader goes round the screen load
 * and drives Parse directly over one file, so the bare stream of tokens can be compared.
 */
#include "MLXMLTestSupport.h"

#include "MenuLib/MLStyle.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

void MLXMLFixture::SetUp() {
  MenuLibFixture::SetUp();
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
  EnsureFileLayer();
  HostDVDClearInjectedStates();
  HostDVDClearLog();
  HostDVDSetLogging(true);
  tMLXML::SetLoadPollFn(nullptr, nullptr);
  tMLXML::m_MinLoadPercent = 0;
  tMLXML::m_MaxLoadPercent = 100;
  tMLXML::m_PercentLoaded = 0;
  // The style "s" of the descriptions, found from any group through the
  // secondary search group.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("s", nullptr, true, 0, 0);
  tQFAssetPool::SetSecondarySearchGroup(tQFAssetPool::GetCurrentGroup());
  m_Asserts.Clear();
}

void MLXMLFixture::TearDown() {
  HostDVDSetLogging(false);
  HostDVDClearLog();
  HostDVDClearInjectedStates();
  tQFAssetPool::SetSecondarySearchGroup(nullptr);
  tMLXML::SetLoadPollFn(nullptr, nullptr);
  tMLXML::ReleaseCache();
  tMLXML::tDefine::ReleaseAll();
  tMLXML::tDefine::SetLevel(0);
  tMLXML::tPlaceHolder::ReportErrors(true);
  MenuLibFixture::TearDown();
}

void MLXMLFixture::Write(const std::string& Name, const std::string& Text) {
  m_Disc.Write(Name, Text);
  HostDVDSetFolders(m_Disc.Path(), m_Disc.Path() + "-out");
}

tMLScreen* MLXMLFixture::LoadScreen(const std::string& Name) {
  tMLScreen* pScreen = MakeScreen(Name, false);
  pScreen->Load(false);
  return pScreen;
}

tMLBaseControl* MLXMLFixture::Control(const std::string& Screen, const std::string& Name) const {
  const std::string Path = GroupPath() + "/" + Screen + "/" + Name;
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path.c_str(), false);
  // Find hands out a counted reference. It is given back here, so the pointer holds good only
  // while something else, such as the loaded screen, keeps the control.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

void MLXMLFixture::ExpectReports(const std::vector<std::pair<std::string, int32_t>>& Reports) {
  std::vector<std::pair<std::string, int32_t>> Made;
  for (const RecordedAssert& rAssert : m_Asserts.Asserts())
    Made.emplace_back(rAssert.m_Text, static_cast<int32_t>(rAssert.m_EffectiveLevel));
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Made.empty()) << m_Asserts.Describe();
  } else {
    EXPECT_EQ(Made, Reports) << m_Asserts.Describe();
  }
}

// Matches on the end of the path, so a plain "a.xml" would also count "data.xml". Give enough of
// the folder to tell such files apart.
int32_t MLXMLFixture::DiscOpens(const std::string& Name) {
  int32_t Count = 0;
  for (const HostDVDLogEntry& rEntry : HostDVDGetLog())
    if (rEntry.op == HostDVDOp::Open && rEntry.hostPath.size() >= Name.size() &&
        rEntry.hostPath.compare(rEntry.hostPath.size() - Name.size(), Name.size(), Name) == 0)
      ++Count;
  return Count;
}

MLXMLReader::MLXMLReader(const char* pPath) {
  m_XML.m_pTextFile = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLXML::tTextFile(&m_XML, pPath, nullptr, false);
}

std::vector<std::string> MLXMLReader::Tokens(const char* pOpen) {
  std::vector<std::string> Tokens;
  // The end of all text answers the closing for ever: 200 tokens at most.
  for (int32_t i = 0; i < 200; ++i) {
    char* pContents = nullptr;
    // Taken before Parse, because the answer is judged by the state the read began in: with the
    // flag set, a closing is kept as "/" even though no text was read for it.
    const bool AutoClose = m_XML.m_AutoClose;
    // Only a token read sets the rewrite area: its absence after a closing
    // answer is the end of all text.
    m_XML.m_pTextFile->m_pLine = nullptr;
    char* pTag = m_XML.Parse(&pContents, pOpen);
    if (pTag == tMLXML::CLOSED) {
      if (!AutoClose && !m_XML.m_pTextFile->m_pLine) break;
      Tokens.push_back("/");
    } else if (pTag) {
      Tokens.push_back(pContents ? std::string(pTag) + "[" + pContents + "]" : std::string(pTag));
    } else {
      Tokens.push_back("data:" + std::string(pContents ? pContents : ""));
    }
  }
  return Tokens;
}

// Steps over data and closings. Null means that the text is used up or that 200 answers held no
// tag.
char* MLXMLReader::NextTag() {
  for (int32_t i = 0; i < 200; ++i) {
    char* pContents = nullptr;
    char* pTag = m_XML.Parse(&pContents, "all");
    if (pTag && pTag != tMLXML::CLOSED) {
      m_XML.ReadAttributes(&pContents);
      return pTag;
    }
    if (pTag == tMLXML::CLOSED && m_XML.m_pTextFile->IsUsedUp()) return nullptr;
  }
  return nullptr;
}
