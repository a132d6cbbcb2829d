/*
 * Feeds menu descriptions written as text through the XML reader and looks up what they defined.
 * Load wraps a body in a versioned root element and passes it to LoadFile, which writes the file
 * and reads it into the screen made in SetUp. The finders then search the test's group by name.
 * The menu scale factors are shared statics, so they are set to 1 for each test and put back
 * afterwards.
 */
#include "TagTestSupport.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QFAsset/QFAssetPool.h"

void MLTagFixture::SetUp() {
  MLXMLFixture::SetUp();
  m_SavedScale[0] = tMLScreen::m_ScaleX;
  m_SavedScale[1] = tMLScreen::m_ScaleY;
  m_SavedScale[2] = tMLScreen::m_InvScaleX;
  m_SavedScale[3] = tMLScreen::m_InvScaleY;
  SetScale(1.0f);
  m_pScreen = MakeScreen("t", false);
}

void MLTagFixture::TearDown() {
  tMLScreen::m_ScaleX = m_SavedScale[0];
  tMLScreen::m_ScaleY = m_SavedScale[1];
  tMLScreen::m_InvScaleX = m_SavedScale[2];
  tMLScreen::m_InvScaleY = m_SavedScale[3];
  // The screen lets go of its root before the base teardown runs.
  m_pScreen->SetRoot(nullptr);
  MLXMLFixture::TearDown();
}

void MLTagFixture::SetScale(float Scale) {
  tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = Scale;
  tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f / Scale;
}

void MLTagFixture::LoadFile(const std::string& Text, tMLBaseControl* pParent) {
  Write(FILE_NAME, Text);
  // The assets a description defines are registered in the current group, so it is set before the
  // reader starts.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  {
    // The inner block ends the reader's life before the include cache is released.
    tMLXML XML;
    XML.Load(FILE_NAME, true, pParent, m_pScreen);
  }
  tMLXML::ReleaseCache();
}

void MLTagFixture::Load(const std::string& Body, int32_t Version, tMLBaseControl* pParent) {
  LoadFile("<MenuLib Version=\"" + std::to_string(Version) + "\">" + Body + "</MenuLib>", pParent);
}

namespace {

template <class T>
T* FindInGroup(const std::string& Group, const std::string& Name) {
  tQFAssetPool::SetGroup(Group.c_str());
  T* p = T::Find(Name.c_str(), false);
  // The reference taken by Find is given back at once, so the pointer is good only as long as
  // something else keeps the asset.
  if (p) p->DecRef();
  return p;
}

}  // namespace

tMLStyle* MLTagFixture::Style(const std::string& Name) const { return FindInGroup<tMLStyle>(GroupPath(), Name); }

tMLAnim* MLTagFixture::Anim(const std::string& Name) const { return FindInGroup<tMLAnim>(GroupPath(), Name); }

tMLBaseControl* MLTagFixture::Ctrl(const std::string& Name) const {
  return FindInGroup<tMLBaseControl>(GroupPath(), Name);
}

std::vector<std::string> MLTagFixture::Children(const tMLBaseControl* pCtrl) {
  std::vector<std::string> Names;
  // A null control gives an empty list.
  for (tMLBaseControl* p = pCtrl ? pCtrl->GetChild() : nullptr; p; p = p->GetNext()) Names.push_back(p->GetName());
  return Names;
}

void MLTagFixture::ExpectCount(const std::string& Text, int32_t N) const {
  EXPECT_EQ(m_Asserts.CountContaining(Text), ORBIAN_RELEASE_BUILD ? 0 : N) << Text << "\n" << m_Asserts.Describe();
}

std::string MLTagFixture::At(int32_t Line) { return " on line " + std::to_string(Line) + " of " + FILE_NAME; }
