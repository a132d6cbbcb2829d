// The data types: their registry, the texts and sizes they make from bound
// variables, their sort keys; and the control's text buffer and texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "QFFont/QFFontEncoding.h"
#include "QFText/QFText.h"
#include "TextTableWriter.h"
#include "XQMem/XQMem.h"

namespace {

typedef tMLBaseControl::tDataType tDataType;

// Sets up controls bound to test variables. A test sets the variable, binds a control to it and
// calls Refresh, whose result says whether the type had anything to write; a second Refresh with
// the same value is expected to return false.
class MLDataTypes : public ControlFixture {
 protected:
  // A control bound to the test variable Name with the data type TypeName.
  tMLBaseControl* Bound(const std::string& CtrlName, const char* pVar, const char* pTypeName) {
    tMLBaseControl* p = MakeCtrl(CtrlName);
    tMLDS* pDS = nullptr;
    tQFVars::tVar* pVariable = nullptr;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(tMLBaseControl::FindVar(Var(pVar).c_str(), &pDS, &pVariable)) << pVar;
    p->SetVariable(pVariable, pDS);
    const int32_t Index = tDataType::Find(pTypeName);
    EXPECT_NE(Index, tMLBaseControl::NO_DATA_TYPE) << pTypeName;
    // Set after the variable. This makes the text area with its starting contents, but the bound
    // value itself is applied by the first Refresh.
    p->SetDataType(Index);
    return p;
  }
  // A report containing Text in the development build.
  void ExpectReport(const std::string& Text) {
    // The release build records no reports, so there is nothing to look for.
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_TRUE(m_Asserts.Contains(Text, true)) << m_Asserts.Describe();
    }
  }
  // Calls the type directly, without the refresh pass, which also takes care of missing buffers
  // and layout.
  static bool Refresh(tMLBaseControl* p) { return tDataType::GetDataType(p->GetDataType())->UpdateText(p); }
  static std::string Text(tMLBaseControl* p) { return p->GetText() ? p->GetText() : "<none>"; }
  // Engine text of a Latin-1 text.
  static std::string Engine(const char* pLatin1) {
    char Out[256];
    QFFont_EncodeStringHIGHASCII(Out, pLatin1, sizeof(Out));
    return Out;
  }
};

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------
TEST_F(MLDataTypes, TheNamesGiveTheirIndicesInAnyCase) {
  // The order is the index order, and the bare numbers further down are places in this list: 1 is
  // integer, 9 percent, 11 SetHeight, 19 BarL, 21 ratio, 25 string. A type inserted in the middle
  // shifts those after it.
  const char* const Names[] = {"blank",         "integer",          "integerArray",    "qffrac",
                               "floatPrecOne",  "integerDash",      "integerNonZero",  "integerNonZeroArray",
                               "menu",          "percent",          "percentDash",     "SetHeight",
                               "SetNegHeight",  "SetNegLHeight",    "SetNegHeightOpp", "SetNegLHeightOpp",
                               "SetWidth",      "SetNegWidth",      "SetNegWidthOpp",  "BarL",
                               "BarR",          "ratio",            "ratioDash",       "sortString",
                               "sortStringWide", "string",          "CAPSstring"};
  for (int32_t i = 0; i < 27; ++i) {
    SCOPED_TRACE(Names[i]);
    EXPECT_EQ(tDataType::Find(Names[i]), i);
    std::string Upper = Names[i];
    // The cast matters: toupper is undefined for negative values, which a plain char can hold.
    for (char& c : Upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(tDataType::Find(Upper.c_str()), i);
  }
  EXPECT_EQ(tDataType::Find("nosuchtype"), tMLBaseControl::NO_DATA_TYPE);
  EXPECT_EQ(tDataType::Find(nullptr), tMLBaseControl::NO_DATA_TYPE);

  // Minimum spaces: text types, the wide form of the size types, and the
  // bars, whose marker and cache both lie inside their area.
  EXPECT_EQ(tDataType::GetMinSpaceRequired(1), 16);
  EXPECT_EQ(tDataType::GetMinSpaceRequired(9), 8);
  // Negative sizes are the wide form, where n means 1 - n bytes: -4 asks for 5 bytes and -2 for 3.
  EXPECT_EQ(tDataType::GetMinSpaceRequired(11), -4);
  EXPECT_EQ(tDataType::GetMinSpaceRequired(19), -2);
  EXPECT_EQ(tDataType::GetMinSpaceRequired(21), 12);
  // The count is one past the last valid index; it gives 0 and a report.
  EXPECT_EQ(tDataType::GetMinSpaceRequired(tDataType::m_NumDataTypes), 0);
  ExpectMessage("Data type out of range");
  EXPECT_EQ(tDataType::GetDataType(-1), nullptr);

  // Accepted variable types and the types' answers.
  typedef tQFVars::tVar V;
  EXPECT_TRUE(tDataType::GetDataType(0)->CanUseVariableType(V::TYPE_VECTOR2)) << "blank takes any";
  EXPECT_TRUE(tDataType::GetDataType(11)->CanUseVariableType(V::TYPE_FLOAT));
  EXPECT_FALSE(tDataType::GetDataType(1)->CanUseVariableType(V::TYPE_FLOAT));
  EXPECT_TRUE(tDataType::GetDataType(25)->CanUseVariableType(V::TYPE_CONSTPSTRINGARRAY));
  EXPECT_FALSE(tDataType::GetDataType(23)->CanUseVariableType(V::TYPE_CONSTPSTRINGARRAY));
  EXPECT_TRUE(tDataType::GetDataType(8)->AllowNoDataStore());
  EXPECT_TRUE(tDataType::GetDataType(8)->TextUpdateIsSlow());
  EXPECT_TRUE(tDataType::GetDataType(26)->AllowNoDataStoreInXMLOnly());
  EXPECT_FALSE(tDataType::GetDataType(1)->AllowNoDataStoreInXMLOnly());
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------
TEST_F(MLDataTypes, AnUnchangedIntegerFormatsNothing) {
  // 0 matches the cache of a new integer area, which already shows "0". That is why the first
  // Refresh finds nothing to do.
  Ds()->SetInteger(Id("Int"), 0);
  tMLBaseControl* p = Bound("int", "Int", "integer");
  EXPECT_EQ(Text(p), "0") << "shown at once";
  EXPECT_FALSE(Refresh(p));
  Ds()->SetInteger(Id("Int"), -12);
  EXPECT_TRUE(Refresh(p));
  EXPECT_EQ(Text(p), "-12");
  EXPECT_FALSE(Refresh(p));
  EXPECT_EQ(Text(p), "-12");
  Ds()->SetInteger(Id("Int"), INT32_MIN);
  EXPECT_TRUE(Refresh(p));
  // The longest 32-bit integer: 11 characters and a terminator, 12 bytes, which fit the 16-byte
  // area next to its cached value.
  EXPECT_EQ(Text(p), "-2147483648");
}

TEST_F(MLDataTypes, NumbersShowAsTheirTypesSay) {
  struct tCase {
    const char* m_pType;
    const char* m_pVar;
    int32_t m_Int;
    float m_Float;
    const char* m_pText;
  };
  // The dash types show "-" for a negative value. A ratio is the value divided by 100 with two
  // decimals, and keeps its sign even when the whole part is 0, as for -5. A percentage goes
  // through a signed byte, so 300 becomes 300 - 256 = 44. The cut ratio is 7 characters and a
  // terminator, 8 of the type's 12 bytes, with the cached value behind them.
  const tCase Cases[] = {
      {"integerDash", "Int", -12, 0, "-"},
      {"integerDash", "Int", 7, 0, "7"},
      {"ratio", "Int", 1234, 0, "12.34"},
      {"ratio", "Int", 5, 0, "0.05"},
      {"ratio", "Int", -1234, 0, "-12.34"},
      {"ratio", "Int", -5, 0, "-0.05"},
      {"ratioDash", "Int", -5, 0, "-"},
      {"ratio", "Int", INT32_MIN, 0, "-214748"},  // cut to the bytes before the cache
      {"percent", "Int", 300, 0, "44%"},
      {"percent", "Int", -128, 0, "-128%"},
      {"percentDash", "Int", -3, 0, "-"},
      {"qffrac", "Float", 0, 2.6f, "3"},
      {"floatPrecOne", "Float", 0, 2.26f, "2.3"},
      {"qffrac", "Float", 0, 1099511627776.0f, "10995116277"},  // cut to the bytes before the cache
      {"integerNonZero", "Int", 5, 0, "5"},
  };
  int32_t n = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(std::string(c.m_pType) + " " + c.m_pText);
    Ds()->SetInteger(Id("Int"), c.m_Int);
    // The setters take an id of at most four characters, such as "Floa" for Float or "IntA" for
    // IntArr, while Bound looks up the full name.
    Ds()->SetFloat(Id("Floa"), c.m_Float);
    // A number in the name keeps the controls apart, since a second control of one name would be
    // reported.
    tMLBaseControl* p = Bound("n" + std::to_string(n++), c.m_pVar, c.m_pType);
    EXPECT_TRUE(Refresh(p));
    EXPECT_EQ(Text(p), c.m_pText);
    // Holds for the cut texts as well, because the value is compared and not the text that came
    // out.
    EXPECT_FALSE(Refresh(p));
  }
}

TEST_F(MLDataTypes, ArraysShowTheElementAtTheSelectParameterAndZeroCanBeEmpty) {
  // The value is 7 and the element is 2.
  Ds()->SetInteger(Id("IntA"), 7, 2);
  tMLBaseControl* p = Bound("arr", "IntArr", "integerArray");
  p->SetSelectFnParam(2);
  EXPECT_TRUE(Refresh(p));
  EXPECT_EQ(Text(p), "7");
  tMLBaseControl* pZero = Bound("arrzero", "IntArr", "integerNonZeroArray");
  // A new area of the plain integer type shows "0"; the non-zero types must start empty, because
  // they write nothing for a 0.
  EXPECT_EQ(Text(pZero), "") << "the new area is empty";
  EXPECT_FALSE(Refresh(pZero)) << "element 0 is 0";
  Ds()->SetInteger(Id("Int"), 0);
  tMLBaseControl* pNonZero = Bound("nonzero", "Int", "integerNonZero");
  EXPECT_FALSE(Refresh(pNonZero));
  EXPECT_EQ(Text(pNonZero), "");
}

TEST_F(MLDataTypes, StringsAreCopiedCappedOrSkippedToTheirShownPart) {
  const std::string Hello = Engine("h\xE9llo");
  struct tCase {
    const char* m_pType;
    std::string m_Value;
    std::string m_Text;
  };
  // sortString hides the one character it sorts by, and sortStringWide its eight-digit key:
  // "0000001A" is skipped and "Word" is left. The accented case makes sure that upper-casing works
  // on the engine's encoding and not on single bytes.
  const tCase Cases[] = {
      {"string", Hello, Hello},
      {"CAPSstring", Hello, Engine("H\xC9LLO")},
      {"sortString", "xHello", "Hello"},
      {"sortString", "", ""},
      {"sortStringWide", "0000001AWord", "Word"},
      {"sortStringWide", "1A", ""},  // shorter than its key: nothing to show
  };
  int32_t n = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(std::string(c.m_pType) + " '" + c.m_Value + "'");
    Ds()->SetString(Id("Str"), c.m_Value.c_str());
    tMLBaseControl* p = Bound("s" + std::to_string(n++), "Str", c.m_pType);
    // The result is not checked here, since a text that comes out empty may match the new area and
    // need no writing.
    Refresh(p);
    EXPECT_EQ(Text(p), c.m_Text);
    EXPECT_FALSE(Refresh(p)) << "unchanged";
  }

  // An array element at the array index; an editable text keeps room for
  // its edit and the caret.
  const char* const Elements[] = {"first", "second"};
  Ds()->SetString(Id("StrA"), Elements[1], 1);
  tMLBaseControl* pArray = Bound("element", "StrArr", "string");
  // The select parameter serves as the array index, so element 1 is shown.
  pArray->SetSelectFnParam(1);
  EXPECT_TRUE(Refresh(pArray));
  EXPECT_EQ(Text(pArray), "second");
  Ds()->SetString(Id("Str"), "abc");
  tMLBaseControl* pEdit = Bound("edit", "Str", "string");
  // The edit length has to be known before the refresh, which sizes the area.
  pEdit->SetEditLength(10);
  EXPECT_TRUE(Refresh(pEdit));
  // 4 bytes for "abc" and its terminator, 10 for the edit, and the length of the caret's name.
  EXPECT_GE(pEdit->GetTextBufferSize(), 4 + 10 + tMLKeyboard::CaretNameLength());
}

TEST_F(MLDataTypes, ANullStringEmptiesATextAndABadAddressIsNeverFollowed) {
  Ds()->SetString(Id("Str"), "abc");
  tMLBaseControl* p = Bound("nullstr", "Str", "string");
  EXPECT_TRUE(Refresh(p));
  // Going from "abc" to null counts as a change once; after that the text is already empty.
  Ds()->SetString(Id("Str"), nullptr);
  EXPECT_TRUE(Refresh(p));
  EXPECT_EQ(Text(p), "");
  EXPECT_FALSE(Refresh(p)) << "already empty";

  // These two pointer values are recognised as numbers and must not be read through. The text
  // becomes a visible error, and the sort key becomes 0.
  for (uintptr_t Bad : {uintptr_t{0xFFFFFFFFu}, uintptr_t{0xA110CCEDu}}) {
    SCOPED_TRACE(Bad);
    // Cleared so that the second address has to produce its own reports.
    m_Asserts.Clear();
    Ds()->SetString(Id("Cons"), reinterpret_cast<const char*>(Bad));
    // The low byte makes the names differ: 255 for the first address and 237 for the second.
    tMLBaseControl* pBad = Bound("bad" + std::to_string(Bad & 0xFF), "Const", "CAPSstring");
    EXPECT_TRUE(Refresh(pBad));
    EXPECT_EQ(Text(pBad), "ADDRESS_ERROR");
    char Expected[80];
    std::snprintf(Expected, sizeof(Expected), "Caught invalid address %08X (would have been treated as a string)",
                  static_cast<uint32_t>(Bad));
    ExpectMessage(Expected);
    tMLBaseControl::tSortType Sort = tMLBaseControl::SORT_NOTSETYET;
    tMLBaseControl* pSort = Bound("badsort" + std::to_string(Bad & 0xFF), "Const", "sortString");
    EXPECT_EQ(tDataType::GetDataType(pSort->GetDataType())->DoGetSort(pSort, Sort), 0);
    ExpectReport("Invalid Pointer '" + std::string(pSort->GetName()) + "'");
  }
  // Leaves no bad pointer behind in the data store.
  Ds()->SetString(Id("Cons"), nullptr);
}

TEST_F(MLDataTypes, LongStringsAreCutBetweenCharacters) {
  // 40,000 bytes of two-byte characters: the area holds at most 32,767.
  std::string Long;
  const std::string Two = Engine("\xE9");
  // The even-length check further down means something only if each character really takes two
  // bytes.
  ASSERT_EQ(Two.size(), 2u);
  while (Long.size() < 40000) Long += Two;
  Ds()->SetString(Id("Str"), Long.c_str());
  tMLBaseControl* p = Bound("long", "Str", "string");
  EXPECT_TRUE(Refresh(p));
  ExpectReport(std::string(p->GetName()) + " is longer than 32766 bytes and has been cut");
  const size_t Shown = std::strlen(p->GetText());
  // The area of 32,767 bytes less its terminator. That is room for 16,383 whole two-byte
  // characters, and the lower limit allows for one character fewer.
  EXPECT_LE(Shown, 32766u);
  EXPECT_GE(Shown, 32764u);
  EXPECT_EQ(Shown % 2, 0u) << "never inside a character";
  EXPECT_EQ(p->GetTextBufferSize(), tMLBaseControl::MAX_TEXT_AREA);

  // Upper-casing goes through its own 2,048-byte buffer.
  m_Asserts.Clear();
  tMLBaseControl* pCaps = Bound("longcaps", "Str", "CAPSstring");
  EXPECT_TRUE(Refresh(pCaps));
  ExpectMessage("CAPSSTRING too long - string has been truncated");
  // One byte of the buffer belongs to the terminator.
  EXPECT_LT(std::strlen(pCaps->GetText()), 2048u);
}

// ---------------------------------------------------------------------------
// Sizes and bars
// ---------------------------------------------------------------------------
TEST_F(MLDataTypes, SizesAndBarsSetTheDeclaredSizes) {
  struct tCase {
    const char* m_pType;
    int32_t m_Select;
    int32_t m_Value;
    int16_t m_Width, m_Height, m_LineHeight;  // 99: untouched
  };
  // BarL and the plain Neg types store the value negated. BarR and the Opp types store it less a
  // full amount, which is the select parameter, or 100 when that is 0: 30 - 100 = -70, 25 - 100 =
  // -75, but 25 - 40 = -15. Each type writes one of the three sizes.
  const tCase Cases[] = {
      {"BarL", 0, 30, -30, 99, 99},
      {"BarR", 0, 30, -70, 99, 99},
      {"SetNegWidthOpp", 0, 25, -75, 99, 99},
      {"SetNegWidthOpp", 40, 25, -15, 99, 99},
      {"SetWidth", 0, 120, 120, 99, 99},
      {"SetNegWidth", 0, 50, -50, 99, 99},
      {"SetNegHeight", 0, 20, 99, -20, 99},
      {"SetNegHeightOpp", 0, 10, 99, -90, 99},
      {"SetNegLHeight", 0, 3, 99, 99, -3},
      {"SetNegLHeightOpp", 0, 100, 99, 99, 0},
      {"SetWidth", 0, 70000, INT16_MAX, 99, 99},  // kept to 16 bits
  };
  int32_t n = 0;
  for (const tCase& c : Cases) {
    SCOPED_TRACE(std::string(c.m_pType) + " " + std::to_string(c.m_Value));
    Ds()->SetInteger(Id("Int"), c.m_Value);
    tMLBaseControl* p = Bound("size" + std::to_string(n++), "Int", c.m_pType);
    // The parameter takes part in the calculation, so it has to be set before the refresh.
    p->SetSelectFnParam(c.m_Select);
    // All three sizes start at 99, a value that no row computes, so a type that writes the wrong
    // one shows up.
    p->SetWidth(99);
    p->SetHeight(99);
    p->SetLineHeight(99);
    EXPECT_TRUE(Refresh(p));
    EXPECT_EQ(p->GetInitialWidth(), c.m_Width);
    EXPECT_EQ(p->GetInitialHeight(), c.m_Height);
    EXPECT_EQ(p->GetInitialLineHeight(), c.m_LineHeight);
    EXPECT_EQ(Text(p), "") << "no visible text";
    EXPECT_FALSE(Refresh(p));
  }

  // A float is truncated toward zero; a bar value outside 0-255 is
  // reported and still used.
  Ds()->SetFloat(Id("Floa"), -12.9f);
  // Truncation gives -12, where rounding down would give -13.
  tMLBaseControl* pFloat = Bound("floatwidth", "Float", "SetWidth");
  EXPECT_TRUE(Refresh(pFloat));
  EXPECT_EQ(pFloat->GetInitialWidth(), -12);
  Ds()->SetInteger(Id("Int"), 300);
  tMLBaseControl* pBar = Bound("farbar", "Int", "BarL");
  EXPECT_TRUE(Refresh(pBar));
  // The report does not limit the value: 300 is negated like any other.
  EXPECT_EQ(pBar->GetInitialWidth(), -300);
  ExpectMessage("Value of " + std::string(pBar->GetName()) + " out of range (0-255)");
}

TEST_F(MLDataTypes, TheFirstRefreshAppliesABoundSizeEvenWhenItEqualsTheStart) {
  // The new area's cache says 0, like the bound value: the declared 40 is
  // still replaced.
  Ds()->SetInteger(Id("Int"), 0);
  // Built by hand and not with Bound, so that the declared height is there before the data type is
  // set.
  tMLBaseControl* p = MakeCtrl("height");
  p->SetHeight(40);
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVar = nullptr;
  ASSERT_TRUE(tMLBaseControl::FindVar(Var("Int").c_str(), &pDS, &pVar));
  p->SetVariable(pVar, pDS);
  p->SetDataType(tDataType::Find("SetHeight"));
  // Setting the data type makes the area but does not touch the declared size yet.
  EXPECT_EQ(p->GetInitialHeight(), 40);
  EXPECT_TRUE(Refresh(p));
  EXPECT_EQ(p->GetInitialHeight(), 0);
  // The value counts as applied after the first refresh, and from then on only a change writes the
  // size.
  EXPECT_FALSE(Refresh(p));
  Ds()->SetInteger(Id("Int"), 0);
  tMLBaseControl* pBar = Bound("bar0", "Int", "BarL");
  // The same rule for a bar, which has its own marker: a bound 0 must replace the -60.
  pBar->SetWidth(-60);
  EXPECT_TRUE(Refresh(pBar));
  EXPECT_EQ(pBar->GetInitialWidth(), 0);
}

// ---------------------------------------------------------------------------
// The refresh pass and menus
// ---------------------------------------------------------------------------
TEST_F(MLDataTypes, TheRefreshPassGivesABufferAndAsksForLayoutOnAChange) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("typed", &pScreen);
  tMLBaseControl* p = MakeScreenCtrl("value", pRoot);
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVar = nullptr;
  ASSERT_TRUE(tMLBaseControl::FindVar(Var("Int").c_str(), &pDS, &pVar));
  p->SetVariable(pVar, pDS);
  p->SetDataType(tDataType::Find("integer"));
  // The value is set after the type, so the area made above has not shown it yet.
  Ds()->SetInteger(Id("Int"), 5);
  // Resources given back: the text goes, and the next pass makes it again.
  p->ReleaseResources();
  ASSERT_EQ(p->GetText(), nullptr);
  // Names the screen that the pass is working on. It is a static, so it goes back to null at the
  // end, before another test can meet a screen of this one.
  tMLScreen::m_spUpdateTextAndPositionScreen = pScreen;
  // All update requests are dropped first, so that one found afterwards was made by the pass.
  pScreen->RemoveUpdate(0xFFFFFFFF);
  // Called on the root, and the change is seen in the child: the pass goes down the tree.
  pRoot->SetTextFromData(true);
  EXPECT_EQ(Text(p), "5");
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME));
  pScreen->RemoveUpdate(0xFFFFFFFF);
  // The variable is still 5 and the buffer is there, so nothing is written and no layout is asked
  // for.
  pRoot->SetTextFromData(true);
  EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME)) << "an unchanged value lays out nothing";
  tMLScreen::m_spUpdateTextAndPositionScreen = nullptr;
}

TEST_F(MLDataTypes, AMenuTextOnAControlThatOpensNoMenuIsReportedAndKept) {
  tMLBaseControl* p = Bound("nomenu", "Int", "menu");
  SetText(p, "kept");
  // The control opens no menu that could give a text, so the refresh writes nothing and reports
  // it.
  EXPECT_FALSE(Refresh(p));
  ExpectMessage("menu data type can only be used with controls that open a menu");
  EXPECT_EQ(Text(p), "kept");
}

// ---------------------------------------------------------------------------
// Sort keys
// ---------------------------------------------------------------------------
TEST_F(MLDataTypes, SortKeysFollowTheirTypes) {
  typedef tMLBaseControl T;
  auto Sort = [](tMLBaseControl* p, T::tSortType& rKind) {
    return tDataType::GetDataType(p->GetDataType())->DoGetSort(p, rKind);
  };
  T::tSortType Kind = T::SORT_NOTSETYET;
  Ds()->SetInteger(Id("Int"), -12);
  tMLBaseControl* pInt = Bound("sortint", "Int", "integer");
  EXPECT_EQ(static_cast<int32_t>(Sort(pInt, Kind)), -12);
  EXPECT_EQ(Kind, T::SORT_INTEGER);

  Ds()->SetFloat(Id("Floa"), 2.6f);
  tMLBaseControl* pFloat = Bound("sortfloat", "Float", "qffrac");
  const intptr_t FloatKey = Sort(pFloat, Kind);
  EXPECT_EQ(Kind, T::SORT_FLOAT);
  const float Two = 2.0f;
  uint32_t Bits;
  std::memcpy(&Bits, &Two, sizeof(Bits));
  // The key is cut to 2.0, while the same value is shown rounded, as "3".
  EXPECT_EQ(static_cast<uint32_t>(FloatKey), Bits) << "the truncated value's bits";

  Ds()->SetString(Id("Str"), "Word");
  for (const char* pType : {"string", "CAPSstring"}) {
    tMLBaseControl* p = Bound(std::string("sort") + pType, "Str", pType);
    // The key of a string is its text's address, so the text must have been written first. The
    // address is good only as long as the control keeps that buffer.
    Refresh(p);
    EXPECT_EQ(Sort(p, Kind), reinterpret_cast<intptr_t>(p->GetText())) << pType;
    EXPECT_EQ(Kind, T::SORT_STRING);
  }

  tMLBaseControl* pMenu = Bound("sortmenu", "Int", "menu");
  EXPECT_EQ(Sort(pMenu, Kind), 0);
  EXPECT_EQ(Kind, T::SORT_NONE);

  Ds()->SetString(Id("Str"), "Zebra");
  tMLBaseControl* pFirst = Bound("sortfirst", "Str", "sortString");
  // The key is the first character, the same one that the shown text leaves out, and it sorts as
  // an integer.
  EXPECT_EQ(Sort(pFirst, Kind), 'Z');
  EXPECT_EQ(Kind, T::SORT_INTEGER);

  // The wide key: eight hexadecimal digits; the terminator of a shorter
  // string is an invalid digit that sets every bit from its place upward.
  struct tWide {
    const char* m_pValue;
    int32_t m_Key;
    bool m_bReported;
  };
  // The first digit lands in the top four bits. For "1A" the 1 and the A fill the top two places,
  // then the terminator gives -1 at the third, bits 20 and up. This covers both digits and leaves
  // 0xFFF00000, with the five lower places at 0.
  const tWide Wide[] = {{"0000001AWord", 26, false}, {"FFFFFFFF", -1, false}, {"1A", static_cast<int32_t>(0xFFF00000u), true}};
  for (const tWide& w : Wide) {
    SCOPED_TRACE(w.m_pValue);
    // Needed for the valid keys, which must leave the count at 0.
    m_Asserts.Clear();
    Ds()->SetString(Id("Str"), w.m_pValue);
    tMLBaseControl* p = Bound(std::string("wide") + w.m_pValue, "Str", "sortStringWide");
    EXPECT_EQ(static_cast<int32_t>(Sort(p, Kind)), w.m_Key);
    if (w.m_bReported) {
      ExpectMessage("Invalid character");
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0);
    }
  }
  m_Asserts.Clear();
  // -1 has every bit set, which is why one invalid digit spoils all the higher places of a wide
  // key.
  EXPECT_EQ(tMLBaseControl::ValForHex('g'), -1);
  ExpectMessage("Invalid character");
  EXPECT_EQ(tMLBaseControl::ValForHex('b'), 11);
  EXPECT_EQ(tMLBaseControl::ValForHex('C'), 12);
}

// ---------------------------------------------------------------------------
// The text buffer
// ---------------------------------------------------------------------------
class MLTextBuffer : public ControlFixture {
 protected:
  static std::string Sub(tMLBaseControl* p) { return p->GetSubText() ? p->GetSubText() : "<none>"; }
};

TEST_F(MLTextBuffer, AreasGrowOnlyWhenTheyMust) {
  tMLBaseControl* p = MakeCtrl("buffer");
  // The arguments are the size of the main area, the size of the sub area, and whether the main
  // and the sub text are carried over when the block is replaced.
  p->EnsureDataLargeEnough(16, 0, false, false);
  std::strcpy(p->GetText(), "main text");
  // Both areas lie in one block. Growing either one replaces it, so a pointer from GetText or
  // GetSubText must not be kept across a call that may grow it.
  tMLBaseControl::tData* pBefore = p->m_pData;
  p->EnsureDataLargeEnough(10, 0, false, false);
  EXPECT_EQ(p->m_pData, pBefore) << "large enough: nothing happens";

  // A sub area joins; the main area keeps its size, and its text only with Copy.
  p->EnsureDataLargeEnough(10, 20, true, false);
  // 10 was asked for, but an area does not shrink when the block is replaced.
  EXPECT_EQ(p->GetTextBufferSize(), 16);
  EXPECT_EQ(p->m_pData->m_SizeOfSubText, 20);
  EXPECT_STREQ(p->GetText(), "main text");
  EXPECT_STREQ(p->GetSubText(), "");
  std::strcpy(p->GetSubText(), "sub");
  // The sub area grows from 20 to 30, which replaces the block; without either copy flag both
  // texts are lost, even the main one, whose area did not change.
  p->EnsureDataLargeEnough(10, 30, false, false);
  EXPECT_STREQ(p->GetText(), "") << "not copied without Copy";
  EXPECT_STREQ(p->GetSubText(), "") << "not copied without CopySub";
  std::strcpy(p->GetSubText(), "sub");
  // -1 asks for no particular sub area, so the old 30 bytes stay, and CopySub brings the text
  // along.
  p->EnsureDataLargeEnough(40, -1, false, true);
  EXPECT_EQ(p->GetTextBufferSize(), 40);
  EXPECT_EQ(p->m_pData->m_SizeOfSubText, 30) << "the larger old sub area is kept";
  EXPECT_EQ(Sub(p), "sub");

  // The wide form, and freeing.
  tMLBaseControl* pWide = MakeCtrl("wide");
  pWide->EnsureDataLargeEnough(-4, -1, false, false);
  ASSERT_NE(pWide->m_pData, nullptr);
  EXPECT_EQ(pWide->GetTextBufferSize(), -4);
  EXPECT_EQ(pWide->GetText()[0], 0);
  EXPECT_EQ(pWide->GetText()[1], 0);
  // Two zero sizes free the block, after which the text getters return null.
  pWide->EnsureDataLargeEnough(0, 0, false, false);
  EXPECT_EQ(pWide->m_pData, nullptr);
  EXPECT_EQ(pWide->GetText(), nullptr);
}

// The tool tip is a plain pointer into the control's block. When the block is replaced, a tip that
// points at the old sub text has to be moved to the new one, or it would point at freed memory.
TEST_F(MLTextBuffer, AToolTipShowingTheSubTextFollowsItToTheNewBlock) {
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  ASSERT_NE(pGlobal, nullptr);
  tMLBaseControl* p = MakeCtrl("tipped");
  p->EnsureDataLargeEnough(8, 8, false, false);
  std::strcpy(p->GetSubText(), "tip");
  pGlobal->SetToolTip(p->GetSubText());
  // Going from 8 to 64 bytes forces a new block.
  p->EnsureDataLargeEnough(64, -1, false, true);
  EXPECT_EQ(pGlobal->GetToolTip(), p->GetSubText());
  EXPECT_STREQ(pGlobal->GetToolTip(), "tip");
  // The control goes when the test ends, so the global data source must not keep a pointer into
  // it.
  pGlobal->SetToolTip(nullptr);
}

TEST_F(MLTextBuffer, CompareAndCopyWritesOnlyAChangeAndStaysInItsArea) {
  tMLBaseControl* p = MakeCtrl("copy");
  // The sub area begins right behind the 6 bytes of the main one, so writing past the end would
  // damage "xyz".
  p->EnsureDataLargeEnough(6, 4, false, false);
  EXPECT_TRUE(p->CompareAndCopy(p->GetText(), "abc"));
  EXPECT_FALSE(p->CompareAndCopy(p->GetText(), "abc"));
  std::strcpy(p->GetSubText(), "xyz");
  EXPECT_TRUE(p->CompareAndCopy(p->GetText(), "abcdefgh"));
  // Five characters and the terminator fill the 6 bytes.
  EXPECT_STREQ(p->GetText(), "abcde") << "cut to the area";
  EXPECT_STREQ(p->GetSubText(), "xyz") << "the sub text is untouched";
  // The new text is compared as it would be cut. Otherwise a text that is too long would count as
  // a change on every refresh.
  EXPECT_FALSE(p->CompareAndCopy(p->GetText(), "abcdefgh")) << "the cut text is what is shown";
}

TEST_F(MLTextBuffer, TextIdsLookUpTheirTableAndKeepTheOtherText) {
  std::string Error;
  std::vector<uint8_t> MainBytes, TRCBytes;
  // The lines are numbered from 0, so title has the id 0 and sub the id 1 in both tables. Only the
  // texts differ, which shows the table that was used.
  ASSERT_TRUE(TextTable_Build("title\tQuiz Time\nsub\tSmall print\n", MainBytes, Error)) << Error;
  ASSERT_TRUE(TextTable_Build("title\tConsole\nsub\tConsole sub\n", TRCBytes, Error)) << Error;
  tQFText Main{0, 0};
  ASSERT_TRUE(Main.GetStringTable().LoadData(MainBytes.data(), static_cast<int32_t>(MainBytes.size()), "main.dat"));
  tQFText TRC{0, 0};
  ASSERT_TRUE(TRC.GetStringTable().LoadData(TRCBytes.data(), static_cast<int32_t>(TRCBytes.size()), "trc.dat"));
  // Both tables are reached through statics, and the ones set below are locals of this test, so
  // the old pointers must be back before it ends.
  tQFText* pSavedMain = tMLScreen::GetMainText();
  tQFText* pSavedTRC = tMLScreen::GetTRCText();
  tMLScreen::m_spMainTxt = &Main;
  tMLScreen::SetTRCText(&TRC);

  tMLBaseControl* p = MakeCtrl("texts");
  p->SetMainTextID(0, true);
  EXPECT_STREQ(p->GetText(), "Quiz Time");
  // Adding a sub text needs a larger block, so the main text has to be carried over.
  p->SetSubTextID(1, true);
  EXPECT_STREQ(p->GetText(), "Quiz Time") << "the main text is kept";
  EXPECT_STREQ(p->GetSubText(), "Small print");
  p->SetMainTextID(tMLBaseControl::NO_TEXT_ID, true);
  EXPECT_EQ(p->GetMainTextID(), tMLBaseControl::NO_TEXT_ID);
  EXPECT_STREQ(p->GetText(), "Quiz Time") << "no id copies nothing";
  // The id changes by itself here, so the text shown and the id no longer belong together until a
  // text is copied.
  p->SetMainTextID(1, false);
  EXPECT_EQ(p->GetMainTextID(), 1);
  EXPECT_STREQ(p->GetText(), "Quiz Time") << "only with CopyText";

  tMLBaseControl* pTRC = MakeCtrl("trc");
  // Set before the ids, because the table is chosen when the text is copied.
  pTRC->SetUsesTRCText(true);
  pTRC->SetMainTextID(0, true);
  pTRC->SetSubTextID(1, true);
  EXPECT_STREQ(pTRC->GetText(), "Console");
  EXPECT_STREQ(pTRC->GetSubText(), "Console sub");

  tMLScreen::m_spMainTxt = pSavedMain;
  tMLScreen::SetTRCText(pSavedTRC);
}

}  // namespace
