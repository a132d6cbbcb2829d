// What the table, slider and tab suites share: a list data source whose
// count and items the test sets, and tables, rows, cells and bound fields
// made in the test's group on the layout fixture's font.
//
//   class MyTest : public TableFixture {};
//   TEST_F(MyTest, Lists) {
//     List()->SetItems({{"Ann", 3, 1.5f}, {"Bob", 1, 2.0f}});
//     tMLTable* pTable = Table("t");
//     tMLTableR* pRow = Row("r", pTable, true);            // a template row of the list
//     Field("score", Cell("c", pRow), "Score", "integer", true);
//     pTable->SetTextFromData(true);
//     EXPECT_EQ(Texts(pTable, 0), (std::vector<std::string>{"3", "1"}));
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLTable.h"

// Items with a name ("Name", a string), a score ("Score", an integer) and a
// time ("Time", a float); GetNumIndices answers m_Count (the items' number
// after SetItems).  Records the indices shown and the modes set.
class tListDS : public tMLDS {
 public:
  struct tItem {
    std::string m_Name;
    int32_t m_Score;
    float m_Time;
  };
  explicit tListDS(const char* pName);
  void SetItems(const std::vector<tItem>& Items) {
    m_Items = Items;
    m_Count = static_cast<int32_t>(Items.size());
  }
  int32_t GetNumIndices(int32_t Parent) override;
  void SetIndex(int32_t Index, tMLTableR* pRow) override;
  void SetMode(int32_t Mode) override;

  std::vector<tItem> m_Items;
  int32_t m_Count = 0;
  std::vector<int32_t> m_Shown;
  std::vector<int32_t> m_Modes;
  // Run in SetIndex after the item is loaded.
  std::function<void(int32_t)> m_OnIndex;
};

class TableFixture : public LayoutFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The list data source "list" of the test's group (made on first use).
  tListDS* List();
  // "<group>/list/<Var>".
  std::string ListVar(const char* pVar);
  // A plain style of the test (the fixture font, no padding), made once.
  tMLStyle* Plain();

  // From now on controls are made in the group of a screen "Name" (made
  // here), so that they know their screen; answers the screen's root.
  tMLBaseControl* OnScreen(const std::string& Name, tMLScreen** ppScreen);

  tMLTable* Table(const std::string& Name, tMLBaseControl* pParent = nullptr, int16_t Width = 300);
  // A row inside pParent; a Bound row is a template row of List().
  tMLTableR* Row(const std::string& Name, tMLBaseControl* pParent, bool Bound = false);
  tMLTableD* Cell(const std::string& Name, tMLBaseControl* pRow, int16_t Width = -1, tMLStyle* pStyle = nullptr);
  // A control inside pParent showing the list's variable through the data
  // type; Sortable sets it and pParent sortable.
  tMLBaseControl* Field(const std::string& Name, tMLBaseControl* pParent, const char* pVar, const char* pType,
                        bool Sortable);
  // The rows directly inside pParent, in order.
  static std::vector<tMLTableR*> Rows(tMLBaseControl* pParent);
  // The rows' select parameters, and the texts of each row's Cell-th cell's
  // first child.
  static std::vector<int32_t> Params(tMLBaseControl* pParent);
  static std::vector<std::string> Texts(tMLBaseControl* pParent, int32_t Cell);
  // The template's rows that are shown (not column-hidden).
  static int32_t ShownRows(tMLBaseControl* pParent);

 private:
  template <class T, class... A>
  T* Make(A... Args);
  tListDS* m_pList = nullptr;
  tMLStyle* m_pPlain = nullptr;
  std::string m_Group;
};
