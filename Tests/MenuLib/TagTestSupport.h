// What the suites of the style, animation and composite control tags share:
// descriptions read into one screen "t" of the test's group with a reader
// of their own (the assets they define are registered in the test's group),
// and the styles, animations and controls found there.
//
//   class MyTest : public MLTagFixture {};
//   TEST_F(MyTest, Reads) {
//     Load("<style Id=\"a\" Width=\"20\"/>");
//     EXPECT_EQ(Style("a")->GetInitialWidth(), 20);
//     ExpectReports({});
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MLXMLTestSupport.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLStyle.h"

class MLTagFixture : public MLXMLFixture {
 protected:
  // The description file every test writes.
  static constexpr const char* FILE_NAME = "Screens/t.xml";

  void SetUp() override;
  void TearDown() override;

  // Reads Text (a whole file) into the screen, top-level controls inside
  // pParent; the include cache is released after, as a screen load does.
  void LoadFile(const std::string& Text, tMLBaseControl* pParent = nullptr);
  // Reads Body inside a "MenuLib" element of that version.
  void Load(const std::string& Body, int32_t Version = 10, tMLBaseControl* pParent = nullptr);
  // The asset of the test's group of that name, or null; no reference kept.
  tMLStyle* Style(const std::string& Name) const;
  tMLAnim* Anim(const std::string& Name) const;
  tMLBaseControl* Ctrl(const std::string& Name) const;
  // The names of a control's children.
  static std::vector<std::string> Children(const tMLBaseControl* pCtrl);
  // N reports contain Text in the development build; none in the release
  // build.
  void ExpectCount(const std::string& Text, int32_t N) const;
  // " on line <Line> of Screens/t.xml".
  static std::string At(int32_t Line);
  // All four menu scale factors.
  static void SetScale(float Scale);

  tMLScreen* m_pScreen = nullptr;

 private:
  float m_SavedScale[4] = {};
};
