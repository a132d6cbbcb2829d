// What the description reader's suites share: description files written into
// a disc folder of the test, screens loaded from them, the controls they made
// and the reports they gave.
//
//   class MyTest : public MLXMLFixture {};
//   TEST_F(MyTest, Loads) {
//     Write("Screens/a.xml", "<MenuLib><basectrl Id='croot' Style='s'/></MenuLib>");
//     tMLScreen* pScreen = LoadScreen("a");
//     EXPECT_TRUE(HasControl("a", "croot"));
//     ExpectReports({});                                  // none at all
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MenuLib/MLXML.h"
#include "MenuLibTestSupport.h"
#include "Support/TempFolder.h"

class MLXMLFixture : public MenuLibFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file on the disc (its folders made).
  void Write(const std::string& Name, const std::string& Text);
  // A screen registered in the test's group, its description read.
  tMLScreen* LoadScreen(const std::string& Name);
  // The control of that name in the group of the screen (or of a path below
  // the test's group), or null; no reference is kept.
  tMLBaseControl* Control(const std::string& Screen, const std::string& Name) const;
  bool HasControl(const std::string& Screen, const std::string& Name) const {
    return Control(Screen, Name) != nullptr;
  }
  // The development build made exactly these reports (text without its level
  // prefix, and level), in order; the release build made none.
  void ExpectReports(const std::vector<std::pair<std::string, int32_t>>& Reports);
  // How many times the disc opened a file whose path ends with Name.
  static int32_t DiscOpens(const std::string& Name);

  TempFolder m_Disc{"orbian-mlxml"};
};

// A reader over one file of the disc, without a load around it: the tokens
// and attributes of the file as the element readers see them.
class MLXMLReader {
 public:
  explicit MLXMLReader(const char* pPath);
  // Every token up to the end of the text, read inside the open element
  // pOpen: "name" or "name[attribute text]" for a tag, "data:text" for data
  // ("data:" when empty), "/" for a closing.
  std::vector<std::string> Tokens(const char* pOpen);
  // The next tag's attributes (after its name), read.
  char* NextTag();
  tMLXML m_XML;
};
