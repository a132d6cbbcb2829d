// What the control suites share: controls, data sources and screens made in
// the test's own group and released at the end of the test, and a data
// source holding a variable of every type the bindings treat.
//
//   class MyTest : public ControlFixture {};
//   TEST_F(MyTest, Binds) {
//     tMLBaseControl* pRoot = MakeScreenTree("scr");       // a screen "scr" that owns the tree
//     tMLBaseControl* pButton = MakeCtrl("button", pRoot);
//     pButton->SetChecked(Var("Int").c_str());               // "//MenuLibTest<n>/ds/Int"
//     Ds()->SetInteger(Id("Int"), 2);
//   }
#pragma once

#include <cstdint>
#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLibTestSupport.h"
#include "QFAsset/QFFourCC.h"

// The variables of the test data source, by name and id: "Int", "Flags"
// (integers), "Float", "Str" (an owned string), "Const" (a constant string),
// "IntArr" (4 integers), "StrArr" (2 constant strings), "Vec" (a 2D vector,
// a type the bindings refuse).
class tTestDS : public tMLDS {
 public:
  explicit tTestDS(const char* pName);
};

// The id of a test variable: its first four characters.
int32_t Id(const char* pName);

class ControlFixture : public MenuLibFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A registered control in the controls' group (under the test's group),
  // appended inside pParent when given.
  tMLBaseControl* MakeCtrl(const std::string& Name, tMLBaseControl* pParent = nullptr, tMLStyle* pStyle = nullptr);
  // A screen "Name" in the test's group whose root is a registered control
  // "Name_root" of the group "Name" below it, so that its controls know it.
  tMLBaseControl* MakeScreenTree(const std::string& Name, tMLScreen** ppScreen = nullptr);
  // A registered control in the group of the screen made by MakeScreenTree.
  tMLBaseControl* MakeScreenCtrl(const std::string& Name, tMLBaseControl* pParent);
  // The test data source (made on first use, registered as "ds").
  tTestDS* Ds();
  // "<group>/ds/<Name>": a variable path for the bindings.
  std::string Var(const std::string& Name);
  // The controls' group path.
  std::string CtrlPath(const std::string& Name) const;
  // Gives the control a text buffer holding Text (and SubText when given).
  static void SetText(tMLBaseControl* pCtrl, const char* pText, const char* pSubText = nullptr);

 private:
  tTestDS* m_pDS = nullptr;
  std::string m_ScreenGroup;
};
