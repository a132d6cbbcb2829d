// Typed variable sets: placement, lookup, typed access with its checks, owned
// strings, and variable blocks read from packages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFVars.h"
#include "Support/TestPackages.h"
#include "XQMem/XQMem.h"

namespace {

using tVar = tQFVars::tVar;
// Builds sets of typed variables, from lists in code or from a block read from a file, and checks
// where values are placed and how they are read and written. A variable record holds a type, a
// name, an id and a data index, and that index selects 32-bit words in a value array shared by the
// whole set. This is why the accessors of a single variable are handed the array, while those of
// the set find the variable by id or name first. Wrong use is mostly reported through an assert
// whose text the tests look up, so the recorded messages are cleared where an older one could
// satisfy a check.
constexpr uint32_t Id(const char (&s)[5]) { return QFAsset_FourCC(s); }

class AssetVars : public PackageTest {
 protected:
  // Reads a bare variable block (written from description lines) into rVars.
  bool Load(tQFVars& rVars, const std::string& Lines, int32_t Version = 2) {
    // The file holds nothing but the block, so its byte count is also the block size given to
    // LoadVars.
    const std::vector<uint8_t> Bytes = TestPackage("raw\n" + Lines);
    WriteBytes("vars.bin", Bytes);
    tQFAssetFile File;
    if (!File.Open("vars.bin")) return false;
    return rVars.LoadVars(File, static_cast<int32_t>(Bytes.size()), Version);
  }
};

TEST_F(AssetVars, ACreationListAlignsEachValue) {
  // The entry with TYPE_INVALID ends the list and is not counted as a variable.
  const tQFVars::tVarCreationItem Items[] = {{tVar::TYPE_INTEGER, "Hi", Id("HI__"), 0},
                                             {tVar::TYPE_VECTOR3, "Pos", Id("POS3"), 0},
                                             {tVar::TYPE_FLOAT, "Lo", Id("LO__"), 0},
                                             {tVar::TYPE_INVALID, nullptr, 0, 0}};
  tQFVars Vars;
  ASSERT_TRUE(Vars.CreateVarsFromList(Items));
  EXPECT_EQ(Vars.GetNumVars(), 3);
  // The integer takes word 0. The vector needs a multiple of 4 and takes words 4 to 6, and the
  // float follows at 7, which makes 8 words or 32 bytes.
  EXPECT_EQ(Vars.GetLocalVarSpace(), 8);  // 32 bytes asked for
  EXPECT_EQ(Vars.GetVar(0)->GetDataIndex(), 0);
  EXPECT_EQ(Vars.GetVar(1)->GetDataIndex(), 4);
  EXPECT_EQ(Vars.GetVar(2)->GetDataIndex(), 7);
  // Names are matched without regard to case: "pos" finds "Pos".
  EXPECT_EQ(Vars.FindVar("pos"), Vars.GetVar(1));
  EXPECT_EQ(Vars.FindVar(static_cast<int32_t>(Id("LO__"))), Vars.GetVar(2));
  EXPECT_EQ(Vars.FindVar("nope"), nullptr);
  EXPECT_EQ(Vars.GetVar(1)->GetVarType(), tVar::TYPE_VECTOR3);
  // Value words stay 16-byte aligned.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Vars.GetValues()) % 16, 0u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(AssetVars, EveryTypeHasItsWordsAndAlignment) {
  // Pairs of size and alignment, both in words, with the type number as the row. The three {0, 1}
  // rows are the variable-size types, whose length is set for each variable.
  const int32_t Expected[tVar::TYPE_NUMOF][2] = {{0, 0},  {1, 1}, {1, 1},  {1, 1},  {2, 2}, {3, 4},
                                                 {4, 4},  {4, 4}, {9, 4},  {12, 4}, {16, 4}, {0, 1},
                                                 {0, 1},  {0, 1}, {4, 1},  {1, 1}};
  for (int32_t t = 0; t < tVar::TYPE_NUMOF; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(tQFVars::TypeSizes[t].m_Words, Expected[t][0]);
    EXPECT_EQ(tQFVars::TypeSizes[t].m_Alignment, Expected[t][1]);
    // The variable-size types have to stay next to each other in the enumeration, since the test
    // is a range from TYPE_DATA to TYPE_CONSTPSTRINGARRAY.
    EXPECT_EQ(tQFVars::IsVariableSize(t), t >= tVar::TYPE_DATA && t <= tVar::TYPE_CONSTPSTRINGARRAY);
  }
  // A variable-size list item takes its count word and its elements.
  const tQFVars::tVarCreationItemVariableSize Items[] = {{tVar::TYPE_FLOAT, "f", Id("F___"), 0, 0},
                                                         {tVar::TYPE_INTEGERARRAY, "a", Id("A___"), 0, 5},
                                                         {tVar::TYPE_MATRIX22, "m", Id("M___"), 0, 0},
                                                         {tVar::TYPE_INVALID, nullptr, 0, 0, 0}};
  tQFVars Vars;
  ASSERT_TRUE(Vars.CreateVarsFromList(Items));
  // The array takes its count and five elements, words 1 to 6. The matrix then moves up from 7 to
  // the next multiple of 4, which is 8, and ends at 12.
  EXPECT_EQ(Vars.GetVar(1)->GetDataIndex(), 1);
  EXPECT_EQ(Vars.GetVar(2)->GetDataIndex(), 8);
  EXPECT_EQ(Vars.GetLocalVarSpace(), 12);
  // Index 4 is the last of the five elements; nothing was written to it, so it reads as 0.
  EXPECT_EQ(Vars.GetInteger(static_cast<int32_t>(Id("A___")), 4), 0);
  // The fixed-size list cannot take one.
  const tQFVars::tVarCreationItem Fixed[] = {{tVar::TYPE_DATA, "d", Id("D___"), 0}, {0, nullptr, 0, 0}};
  tQFVars Other;
  // An item of this list has no field for an element count. The test relies on the message and
  // does not look at the return value.
  Other.CreateVarsFromList(Fixed);
  EXPECT_TRUE(Asserted("tQFVars::CreateVarsFromList\nCant handle negative sized variables"));
}

// One variable of every type, arrays of three elements.
struct AllTypes {
  // The ids equal the type numbers, so a test can fetch the variable of type t with FindVar(t). A
  // new type needs an entry here with its own number.
  AllTypes() {
    static const tQFVars::tVarCreationItemVariableSize Items[] = {
        {tVar::TYPE_CONSTPSTRING, "ConstStr", 1, 0, 0}, {tVar::TYPE_INTEGER, "Int", 2, 0, 0},
        {tVar::TYPE_FLOAT, "Float", 3, 0, 0},           {tVar::TYPE_VECTOR2, "Vec2", 4, 0, 0},
        {tVar::TYPE_VECTOR3, "Vec3", 5, 0, 0},          {tVar::TYPE_VECTOR4, "Vec4", 6, 0, 0},
        {tVar::TYPE_MATRIX22, "M22", 7, 0, 0},          {tVar::TYPE_MATRIX33, "M33", 8, 0, 0},
        {tVar::TYPE_MATRIX43, "M43", 9, 0, 0},          {tVar::TYPE_MATRIX44, "M44", 10, 0, 0},
        {tVar::TYPE_DATA, "Data", 11, 0, 3},            {tVar::TYPE_INTEGERARRAY, "IntArray", 12, 0, 3},
        {tVar::TYPE_CONSTPSTRINGARRAY, "StrArray", 13, 0, 3}, {tVar::TYPE_QF2DBOX, "Box", 14, 0, 0},
        {tVar::TYPE_STRING, "Str", 15, 0, 0},           {tVar::TYPE_INVALID, nullptr, 0, 0, 0}};
    m_Vars.CreateVarsFromList(Items);
  }
  // Every value word and text slot, to see that a refused access wrote nothing.
  std::vector<uint64_t> Snapshot() {
    // The value word goes into the low 32 bits and the low half of the text slot's pointer into
    // the high 32, so a change to either shows up in the comparison.
    std::vector<uint64_t> Out;
    for (int32_t i = 0; i < m_Vars.GetSpaceRequired(); ++i)
      Out.push_back(m_Vars.GetValues()[i].u | uint64_t(reinterpret_cast<uintptr_t>(tVar::Slot(m_Vars.GetValues(), i))) << 32);
    return Out;
  }
  tQFVars m_Vars;
};

// Runs every operation in the table against one variable of each type. An accepted type must work
// without an assert, and a refused one must give the type message and leave the set as it was.
TEST_F(AssetVars, TypedAccessChecksTypeReadOnlyBreakpointsAndIndices) {
  static const tQF2DBox kBox = {{1, 2}, {3, 4}};
  static msmatrix s_Matrix;
  // The elements count from 1 to 16, so the last one, which the getter row checks, is 16.
  for (int i = 0; i < 16; ++i) s_Matrix[i] = float(i + 1);
  struct Row {
    const char* m_pOp;
    std::vector<int32_t> m_Types;  // types the operation accepts
    const char* m_pTypeAssert;
    const char* m_pBreakEnd;       // null for getters
    // Performs the operation; for a getter, answers whether it read the value
    // that the setters of the matching row wrote (false: it read 0 or null).
    std::function<bool(tVar&, tVar::tValue*, int32_t Index)> m_Do;
    bool m_bIndexed;
  };
  // The order matters: the setters come first because the getter rows read back what they left in
  // the same set, such as 5, 1.5 and "txt".
  const Row Rows[] = {
      {"SetInteger", {tVar::TYPE_INTEGER}, "Expected 'Integer'", "Writing '5'",
       [](tVar& v, tVar::tValue* p, int32_t) { v.SetInteger(p, 5); return true; }, false},
      {"SetFloat", {tVar::TYPE_FLOAT}, "Expected 'Float'", "Writing '1.500000'",
       [](tVar& v, tVar::tValue* p, int32_t) { v.SetFloat(p, 1.5f); return true; }, false},
      {"SetQF2DBox", {tVar::TYPE_QF2DBOX}, "Expected 'tQF2DBox'", "Writing 'tQF2DBox'",
       [](tVar& v, tVar::tValue* p, int32_t) { v.SetQF2DBox(p, &kBox); return true; }, false},
      {"SetMSMatrix", {tVar::TYPE_MATRIX44}, "Expected 'msmatrix'", "Writing 'msmatrix'",
       [](tVar& v, tVar::tValue* p, int32_t) { v.SetMSMatrix(p, &s_Matrix); return true; }, false},
      {"SetString", {tVar::TYPE_CONSTPSTRING, tVar::TYPE_STRING}, "Expected 'String'", "Writing 'txt'",
       [](tVar& v, tVar::tValue* p, int32_t) { v.SetString(p, "txt"); return true; }, false},
      {"SetInteger[]", {tVar::TYPE_INTEGERARRAY}, "Expected 'Integer Array'", "Writing '7'",
       [](tVar& v, tVar::tValue* p, int32_t i) { v.SetInteger(p, 7, i); return true; }, true},
      {"SetString[]", {tVar::TYPE_CONSTPSTRINGARRAY}, "Expected 'String Array'", "Writing 'el'",
       [](tVar& v, tVar::tValue* p, int32_t i) { v.SetString(p, "el", i); return true; }, true},
      {"GetInteger", {tVar::TYPE_INTEGER}, "Not an integer", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t) { return v.GetInteger(p) == 5; }, false},
      {"GetFloat", {tVar::TYPE_FLOAT}, "Not a float", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t) { return v.GetFloat(p) == 1.5f; }, false},
      {"GetQF2DBox", {tVar::TYPE_QF2DBOX}, "Not a tQF2DBox", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t) {
         const tQF2DBox* b = v.GetQF2DBox(p);
         // BotRight.Y is the fourth number of kBox.
         return b && b->BotRight.Y == 4.0f;
       }, false},
      {"GetMSMatrix", {tVar::TYPE_MATRIX44}, "Not a mat44", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t) {
         msmatrix m;
         // Cleared first, so that a refused read cannot pass because 16 happened to be in the
         // uninitialised matrix.
         m[15] = 0;
         v.GetMSMatrix(&m, p);
         return m[15] == 16.0f;
       }, false},
      {"GetString", {tVar::TYPE_CONSTPSTRING, tVar::TYPE_STRING}, "Not a string", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t) { const char* s = v.GetString(p); return s && !std::strcmp(s, "txt"); }, false},
      {"GetInteger[]", {tVar::TYPE_INTEGERARRAY}, "Not an integer array", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t i) { return v.GetInteger(p, i) == 7; }, true},
      {"GetString[]", {tVar::TYPE_CONSTPSTRINGARRAY}, "Not a string array", nullptr,
       [](tVar& v, tVar::tValue* p, int32_t i) { const char* s = v.GetString(p, i); return s && !std::strcmp(s, "el"); }, true},
  };
  AllTypes Set;
  // Fetched once and used for the whole table, so nothing in the loops may rebuild the set.
  tVar::tValue* pValues = Set.m_Vars.GetValues();
  for (const Row& r : Rows) {
    // Starts at 1 because type 0 is TYPE_INVALID and has no variable in the set.
    for (int32_t t = 1; t < tVar::TYPE_NUMOF; ++t) {
      SCOPED_TRACE(std::string(r.m_pOp) + " on type " + std::to_string(t));
      tVar& rVar = *Set.m_Vars.FindVar(t);
      const bool bAccepted = std::find(r.m_Types.begin(), r.m_Types.end(), t) != r.m_Types.end();
      m_Asserts.Clear();
      const std::vector<uint64_t> Before = Set.Snapshot();
      // Index 1 matters to the array operations; the others ignore it.
      const bool bRead = r.m_Do(rVar, pValues, 1);
      if (!bAccepted) {
        EXPECT_TRUE(Asserted(r.m_pTypeAssert));
        EXPECT_EQ(Set.Snapshot(), Before);
        // A refused getter must not find the expected value. Setter rows are exempt, since their
        // function returns true whatever happens.
        EXPECT_TRUE(r.m_pBreakEnd || !bRead);
        continue;
      }
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
      EXPECT_TRUE(bRead);
      // Getters have no breakpoint text, and the read-only and breakpoint checks below concern
      // writes.
      if (!r.m_pBreakEnd) continue;
      // Read-only: reported, and written all the same.
      rVar.SetFlags(static_cast<uint16_t>(rVar.GetFlags() | tVar::FLAG_READONLY));
      m_Asserts.Clear();
      r.m_Do(rVar, pValues, 1);
      EXPECT_TRUE(Asserted("Variable is read only"));
      // A write breakpoint names the variable and the value.
      rVar.SetFlags(static_cast<uint16_t>((rVar.GetFlags() & ~tVar::FLAG_READONLY) | tVar::FLAG_BREAKPOINT));
      // Cleared again, so that the messages of the read-only write do not count for this one.
      m_Asserts.Clear();
      r.m_Do(rVar, pValues, 1);
      // The text ends with the value as formatted for the type: 1.5f appears as '1.500000'.
      EXPECT_TRUE(Asserted(std::string("7;WRITE to '") + rVar.GetName() + "' BREAKPOINT hit. " + r.m_pBreakEnd));
      // Both flags are off again here, because the rows that follow use the same variables and
      // expect no asserts.
      rVar.SetFlags(static_cast<uint16_t>(rVar.GetFlags() & ~tVar::FLAG_BREAKPOINT));
      if (!r.m_bIndexed) continue;
      // Elements 3 and -1 of a 3-element array do not exist.
      for (int32_t Index : {3, -1}) {
        m_Asserts.Clear();
        // A new snapshot is needed, since the accepted writes above have changed the set since
        // Before was taken.
        const std::vector<uint64_t> Unchanged = Set.Snapshot();
        r.m_Do(rVar, pValues, Index);
        EXPECT_TRUE(Asserted("Array index out of bounds")) << Index;
        EXPECT_EQ(Set.Snapshot(), Unchanged);
      }
    }
  }
  // Getters of elements outside the array read 0 and null.
  tVar& rInts = *Set.m_Vars.FindVar(tVar::TYPE_INTEGERARRAY);
  EXPECT_EQ(rInts.GetInteger(pValues, 3), 0);
  EXPECT_EQ(Set.m_Vars.FindVar(tVar::TYPE_CONSTPSTRINGARRAY)->GetString(pValues, -1), nullptr);
}

TEST_F(AssetVars, AccessByIdReportsMissingVariables) {
  AllTypes Set;
  tQFVars& Vars = Set.m_Vars;
  Vars.SetInteger(2, 9);
  EXPECT_EQ(Vars.GetInteger(2), 9);
  // The value comes before the index: this writes 4 to element 2 of the array with id 12.
  Vars.SetInteger(12, 4, 2);
  EXPECT_EQ(Vars.GetInteger(12, 2), 4);
  EXPECT_EQ(Vars.GetInteger("int"), 9);
  EXPECT_EQ(m_Asserts.Count(), 0);
  Vars.SetInteger(99, 1);
  EXPECT_TRUE(Asserted("Variable does not exist"));
  // A missing variable reads as 0, or as null for a string, and the message gives the id as eight
  // hex digits.
  EXPECT_EQ(Vars.GetInteger(0x41424344), 0);
  EXPECT_TRUE(Asserted("9;Variable 41424344 does not exist"));
  EXPECT_EQ(Vars.GetString(0x41424344), nullptr);
  EXPECT_EQ(Vars.GetInteger("Missing"), 0);
  EXPECT_TRUE(Asserted("9;Variable \"Missing\" does not exist"));
}

TEST_F(AssetVars, OwnedStringsAreCopiedReplacedAndFreed) {
  // Taken before the set exists, so that the last check also covers what its destructor gives
  // back.
  const int32_t Start = tXQMem::UsedMem(XQMEM_NORMAL, true);
  {
    AllTypes Set;
    const int32_t Created = tXQMem::UsedMem(XQMEM_NORMAL, true);
    // Texts longer than the small blocks, so that the heap's count shows them.
    std::string Text(1000, 'a');
    const std::string Other(1000, 'b');
    Set.m_Vars.SetString(15, Text.c_str());
    // Changing the source after the call shows that the set holds a copy and not this buffer.
    Text[0] = 'F';
    EXPECT_EQ(Set.m_Vars.GetString(15), std::string(1000, 'a'));
    const int32_t OneCopy = tXQMem::UsedMem(XQMEM_NORMAL, true);
    EXPECT_GT(OneCopy, Created);
    Set.m_Vars.SetString(15, Other.c_str());  // the first copy goes
    EXPECT_EQ(Set.m_Vars.GetString(15), Other);
    // One copy still (within the heap's block rounding), not two.
    EXPECT_NEAR(tXQMem::UsedMem(XQMEM_NORMAL, true), OneCopy, 64);
    // Null frees the copy and is then what the variable reads as.
    Set.m_Vars.SetString(15, nullptr);
    EXPECT_EQ(Set.m_Vars.GetString(15), nullptr);
    EXPECT_NEAR(tXQMem::UsedMem(XQMEM_NORMAL, true), Created, 64);
    // Left in place, so that the set is destroyed while it still owns a string.
    Set.m_Vars.SetString(15, "kept until the end");
    // A constant string keeps the pointer.
    static const char kConst[] = "constant";
    Set.m_Vars.SetString(1, kConst);
    // Two char pointers are compared by address here, unlike the comparisons with std::string
    // above, which compare the text.
    EXPECT_EQ(Set.m_Vars.GetString(1), kConst);
  }
  // The tolerance of 64 bytes is far below the 1000 characters of a long text, so a copy left
  // behind would show.
  EXPECT_NEAR(tXQMem::UsedMem(XQMEM_NORMAL, true), Start, 64);
}

TEST_F(AssetVars, TextsAnywhereInTheProgramPassTheAddressCheck) {
  AllTypes Set;
  static char s_Buffer[16] = "static";
  char Stack[16] = "stack";
  // The casts give the list one element type; a literal and two char arrays would not deduce to
  // the same one.
  for (const char* p : {"literal", static_cast<const char*>(s_Buffer), static_cast<const char*>(Stack)}) {
    Set.m_Vars.SetString(1, p);
    EXPECT_EQ(Set.m_Vars.GetString(1), p);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // An address this low is not kept: the variable gets a fixed text instead, so a later read still
  // returns a valid string.
  Set.m_Vars.SetString(1, reinterpret_cast<const char*>(uintptr_t(0x100)));
  EXPECT_STREQ(Set.m_Vars.GetString(1), "ADDRESS_ERROR");
  EXPECT_TRUE(Asserted("tQFVars::SetString-> Caught invalid address 00000100"));
  Set.m_Vars.SetString(13, reinterpret_cast<const char*>(uintptr_t(0x200)), 0);
  // Elements of a string array go through the same check as single strings.
  EXPECT_STREQ(Set.m_Vars.FindVar(13)->GetString(Set.m_Vars.GetValues(), 0), "ADDRESS_ERROR");
}

// The space check comes before anything is written: a value that does not fit
// creates nothing.
TEST_F(AssetVars, AVariableThatDoesNotFitCreatesNothing) {
  tQFVars Vars;
  ASSERT_TRUE(Vars.CreateVars(2, 8));
  const float Values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // A 4 by 4 matrix needs 16 words, more than the set was given room for.
  EXPECT_EQ(Vars.CreateVar(0, tVar::TYPE_MATRIX44, "M", 1, 0, Values), nullptr);
  EXPECT_TRUE(Asserted("Memory overflow in variable storage"));
  // The record must be untouched too, with no name and no type, or lookups would find a variable
  // without a value.
  EXPECT_EQ(Vars.GetVar(0)->GetName(), nullptr);
  EXPECT_EQ(Vars.GetVar(0)->GetVarType(), tVar::TYPE_INVALID);
  EXPECT_EQ(Vars.GetValues()[0].u, 0u);
  EXPECT_EQ(Vars.GetValues()[1].u, 0u);
  m_Asserts.Clear();
  // The slot refused a moment ago is still free, and a vector of two words fits. Word 1 then holds
  // its second component, 2.
  ASSERT_NE(Vars.CreateVar(0, tVar::TYPE_VECTOR2, "V", 1, 0, Values), nullptr);
  EXPECT_EQ(Vars.GetValues()[1].f, 2.0f);
  // The set was made for two variables, so 5 is no valid index.
  EXPECT_EQ(Vars.CreateVar(5, tVar::TYPE_INTEGER, "I", 2, 0), nullptr);
  EXPECT_TRUE(Asserted("8^;Index out of range"));
  // Both clashes are reported by one call: id 1 is taken, and "v" equals "V" when case is ignored.
  Vars.CreateVar(1, tVar::TYPE_INTEGER, "v", 1, 0);
  EXPECT_TRUE(Asserted("8^;Duplicate variable ID found named v"));
  EXPECT_TRUE(Asserted("8^;Duplicate variable Name found named v"));
}

TEST_F(AssetVars, OnlyVersion2BlocksLoad) {
  tQFVars Vars;
  ASSERT_TRUE(Load(Vars, "vars\n  var integer \"a\" AAAA 5\n"));
  EXPECT_EQ(Vars.GetInteger(static_cast<int32_t>(Id("AAAA"))), 5);
  // The same set is loaded again on purpose. A refused version empties it, so the variable from
  // the first load is gone as well.
  EXPECT_FALSE(Load(Vars, "vars\n  var integer \"a\" AAAA 5\n", 1));
  EXPECT_EQ(Vars.GetNumVars(), 0);
  EXPECT_EQ(Vars.GetValues(), nullptr);
  EXPECT_EQ(Vars.FindVar("a"), nullptr);
}

TEST_F(AssetVars, LoadedValuesOfEveryType) {
  tQFVars Vars;
  ASSERT_TRUE(Load(Vars, R"(
vars
  var conststring "Const" CSTR "hello"
  var integer "Int" INT_ -7
  var float "Float" FLT_ 0.5
  var vector3 "Vec" VEC3 1 2 3
  var matrix44 "Matrix" MT44 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
  var data "Data" DATA 9 8
  var intarray "Ints" INTS 4 5 6
  var stringarray "Strs" STRS "one" "two"
  var box "Box" BOX_ 10 20 30 40
  var string "Str" STR_ "owned"
)")) << m_Asserts.Describe();
  EXPECT_STREQ(Vars.GetString(static_cast<int32_t>(Id("CSTR"))), "hello");
  EXPECT_EQ(Vars.GetInteger(static_cast<int32_t>(Id("INT_"))), -7);
  EXPECT_EQ(Vars.GetFloat(static_cast<int32_t>(Id("FLT_"))), 0.5f);
  tVar* pVec = Vars.FindVar("vec");
  // The data index is where the vector starts, so adding 2 gives its third component.
  EXPECT_EQ(Vars.GetValues()[pVec->GetDataIndex() + 2].f, 3.0f);
  // The file holds the matrix row by row (translation in the last row); it
  // reads back in the platform layout, element m<R><C> at float 4C + R.
  msmatrix m;
  // In the loop below, R = 3 and C = 0 compare m[3] with 13, while R = 0 and C = 1 compare m[4]
  // with 2.
  ASSERT_TRUE(Vars.GetMSMatrix(static_cast<int32_t>(Id("MT44")), &m));
  for (int R = 0; R < 4; ++R)
    for (int C = 0; C < 4; ++C) EXPECT_EQ(m[4 * C + R], float(4 * R + C + 1)) << R << C;
  // 13 is the first value of the last row in the file, which is the X of the translation.
  EXPECT_EQ(m.mat.X, 13.0f);
  EXPECT_EQ(Vars.GetInteger(static_cast<int32_t>(Id("INTS")), 2), 6);
  EXPECT_STREQ(Vars.FindVar("strs")->GetString(Vars.GetValues(), 1), "two");
  const tQF2DBox* pBox = Vars.FindVar("box")->GetQF2DBox(Vars.GetValues());
  // The corners are stored top left first, so the third number, 30, is BotRight.X.
  EXPECT_EQ(pBox->BotRight.X, 30.0f);
  // A loaded owned string is a copy of its own, not a pointer into the block.
  const char* pOwned = Vars.GetString(static_cast<int32_t>(Id("STR_")));
  EXPECT_STREQ(pOwned, "owned");
  // The heap knows a size for this pointer, so the text is an allocation of its own.
  EXPECT_NE(tXQMem::GetSize(const_cast<char*>(pOwned)), 0);
  Vars.SetString(static_cast<int32_t>(Id("STR_")), "replaced");  // frees the loaded copy
  // Fetched again because pOwned points to the text that was just freed.
  EXPECT_STREQ(Vars.GetString(static_cast<int32_t>(Id("STR_"))), "replaced");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Outside input: every count, offset and value must fit the block.
TEST_F(AssetVars, MalformedBlocksFailToLoad) {
  struct Row {
    const char* m_pWhat;
    const char* m_pLines;
  };
  // Each block breaks one rule. For example, space=1 declares one word where a vector2 needs two,
  // strings=3 cuts the zero off "abc", and count=1000 is followed by two values.
  const Row Rows[] = {
      {"fewer value words than the values use", "vars space=1\n  var vector2 \"v\" VEC2 1 2\n"},
      {"a local of no type", "vars\n  var 0 \"t\" TYPE\n"},
      {"a name outside the strings", "vars\n  var integer @40 INT_ 1\n"},
      {"a text offset outside the strings", "vars\n  var conststring \"c\" CSTR @99\n"},
      {"a string without its zero", "vars strings=3\n  var integer \"abc\" INT_ 1\n"},
      {"a count beyond the block", "vars\n  var intarray \"a\" INTS count=1000 1 2\n"},
      {"more locals than the record holds", "vars locals=50\n  var integer \"a\" INT_ 1\n"},
      {"string data beyond the record", "vars strings=5000\n  var integer \"a\" INT_ 1\n"},
      {"an inherited value without a parent", "vars\n  inherit MT44 matrix44 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"},
      {"a cut value", "vars\n  var 3 \"f\" FLT_\n"},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    // A new set for each row, so that nothing left by one block affects the next.
    tQFVars Vars;
    EXPECT_FALSE(Load(Vars, r.m_pLines));
  }
  // The messages are not cleared between rows, so the one from the inherited-value row can still
  // be found after the loop.
  EXPECT_TRUE(Asserted(
      "Attempted to load variable asset that contains inherited variables when asset does not inherit any variables"));
}

// The string data ends inside the block whatever its last byte is.
TEST_F(AssetVars, StringDataIsTerminatedAfterItsLastByte) {
  // The two declared bytes are both letters, so a name starting at offset 0 has no end inside the
  // string data.
  tQFVars Vars;
  // "ab" without a zero byte is the name: the offset check refuses it.
  EXPECT_FALSE(Load(Vars, "vars strings=2\n  var integer @0 INT_ 1\n  text \"ab\"\n"));
}

}  // namespace
