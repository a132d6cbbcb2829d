// The release build's main menu sets its shortcut bar's padding after
// loading: the bar's own padding kept (without counting its side image
// twice) and a bottom that follows the display's shape.
#include <string>

#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenMainMenu.h"
#include "Support/TestBitmaps.h"
#include "Support/TestSettings.h"

namespace {

typedef tScreenMainMenu tMM;
constexpr const char* kShortcuts = "//MenuLib/Main/shortcuts";

class MainMenuRelease : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tMM::InitialisePreLoad();
    ReadScreen("mainmenu", "<basectrl Id='croot' Style='s'/>");
    // The bar's style: a left image 16 wide with margins of 2 and 2.
    tQFAssetPool::CreateGroup(kShortcuts, true);
    tQFAssetPool::SetGroup(kShortcuts);
    tWIIBitmap* pPicture = TestBitmap_New("navi_left", nullptr);
    ASSERT_NE(pPicture, nullptr);
    TestBitmap_SetSize(pPicture, 16, 16, 16, 10, tQFBitmap::BITMAP_SPRITE);
    m_pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("navi_bkgd_bar", "", true, 1, 60);
    m_pStyle->SetGraphic("navi_left,2,2", tMLStyle::IMAGE_LEFT, 1, 60);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
  void TearDown() override {
    if (m_pStyle) m_pStyle->DecRef();
    TestSettings_SetWideScreen(false);
    HubScreenFixture::TearDown();
  }
  tMLStyle* m_pStyle = nullptr;
};

TEST_F(MainMenuRelease, TheShortcutBarKeepsItsPaddingWithABottomForTheDisplay) {
  for (bool bWide : {false, true}) {
    SCOPED_TRACE(bWide ? "16:9" : "4:3");
    TestSettings_SetWideScreen(bWide);
    m_pStyle->SetPadding(10, 5, 20, 7);
    ASSERT_EQ(m_pStyle->m_PadLeft, 30);  // 10 and the image's 20
    ASSERT_EQ(m_pStyle->m_PadWidth, 50);
    tMM::InitialisePostLoad();
    EXPECT_EQ(m_pStyle->m_PadLeft, 30);
    EXPECT_EQ(m_pStyle->m_PadWidth, 50);
    EXPECT_EQ(m_pStyle->m_PadTop, 5);
    // The development build leaves the bar as it was loaded.
    const int32_t Bottom = !ORBIAN_RELEASE_BUILD ? 7 : bWide ? 40 : 105;
    EXPECT_EQ(m_pStyle->m_PadHeight - m_pStyle->m_PadTop, Bottom);
  }
}

}  // namespace
