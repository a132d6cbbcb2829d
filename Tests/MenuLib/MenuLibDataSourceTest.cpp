// Data sources: registration and its references, the base operations, and
// the global data source's variables, values and overrides.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "MenuLib/MLDS.h"
#include "MenuLibTestSupport.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

namespace {

class MenuLibDataSource : public MenuLibFixture {
 protected:
  // Passes false where the registration test passes true, so the pool holds no reference. The test
  // owns the object and ends it with QFDelete, not with Release.
  tMLGlobalDS* NewGlobalDS(const char* pName) {
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLGlobalDS((GroupPath() + "/" + pName).c_str(), false);
  }
};

// The lookups take a signed id while the codes are unsigned; the cast only changes the type.
int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

TEST_F(MenuLibDataSource, TheGlobalDataSourceStartsWithItsVariables) {
  tMLGlobalDS* pDS = NewGlobalDS("global");
  struct tRow {
    int32_t m_Index;
    const char* m_pName;
    uint32_t m_Id;
    tQFVars::tVar::tType m_Type;
  };
  typedef tQFVars::tVar V;
  // The rows stand in index order, since m_Index is passed to GetVar. WideScreen comes last, so
  // leaving it out of the development build moves no other index.
  const tRow Rows[] = {
      {0, "NextEnabled", QFAsset_FourCC("NEXT"), V::TYPE_INTEGER},
      {1, "PrevEnabled", QFAsset_FourCC("PREV"), V::TYPE_INTEGER},
      {2, "ToolTip", QFAsset_FourCC("TTip"), V::TYPE_CONSTPSTRING},
      {3, "DispTitle", QFAsset_FourCC("DTit"), V::TYPE_INTEGER},
      {4, "Title", QFAsset_FourCC("Titl"), V::TYPE_CONSTPSTRING},
      {5, "Message", QFAsset_FourCC("Mess"), V::TYPE_CONSTPSTRING},
      {6, "DispProgressBar", QFAsset_FourCC("DPBa"), V::TYPE_INTEGER},
      {7, "Progress", QFAsset_FourCC("Prog"), V::TYPE_INTEGER},
      {8, "ShortCuts", QFAsset_FourCC("SCut"), V::TYPE_INTEGER},
      {9, "CapsLock", QFAsset_FourCC("CLoc"), V::TYPE_INTEGER},
      {10, "AllowAccents", QFAsset_FourCC("Acce"), V::TYPE_INTEGER},
      {11, "Platform", QFAsset_FourCC("Plat"), V::TYPE_INTEGER},
      {12, "PlatformIsPSP", 0x50535000u, V::TYPE_INTEGER},
      {13, "TestArray", QFAsset_FourCC("TArr"), V::TYPE_INTEGERARRAY},
      {14, "TestStringArray", QFAsset_FourCC("TSAr"), V::TYPE_CONSTPSTRINGARRAY},
      {15, "Highlighted", QFAsset_FourCC("High"), V::TYPE_INTEGER},
      {16, "RowTest", QFAsset_FourCC("RowT"), V::TYPE_INTEGER},
      {17, "Matrix", QFAsset_FourCC("Matr"), V::TYPE_MATRIX44},
      {18, "BuildDate", QFAsset_FourCC("BldD"), V::TYPE_CONSTPSTRING},
#if ORBIAN_RELEASE_BUILD
      {19, "WideScreen", QFAsset_FourCC("WScr"), V::TYPE_INTEGER},
#endif
  };
  ASSERT_EQ(pDS->GetNumVars(), static_cast<int32_t>(sizeof(Rows) / sizeof(Rows[0])));
  // The literal count guards the table itself: a row removed together with its variable would
  // still satisfy the comparison above.
  EXPECT_EQ(pDS->GetNumVars(), ORBIAN_RELEASE_BUILD ? 20 : 19);
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pName);
    tQFVars::tVar* pVar = pDS->GetVar(r.m_Index);
    ASSERT_NE(pVar, nullptr);
    EXPECT_STREQ(pVar->GetName(), r.m_pName);
    EXPECT_EQ(static_cast<uint32_t>(pVar->GetID()), r.m_Id);
    EXPECT_EQ(pVar->GetVarType(), r.m_Type);
    // Finding by name must give the very object found by index, not an equal one.
    EXPECT_EQ(pDS->FindVar(r.m_pName), pVar);
  }
  // Initial values: every integer 0 but "Platform" 16, every text null but
  // the build date.
  for (const char* pName : {"NextEnabled", "PrevEnabled", "DispTitle", "DispProgressBar", "Progress", "ShortCuts",
                            "CapsLock", "AllowAccents", "PlatformIsPSP", "Highlighted", "RowTest"})
    EXPECT_EQ(pDS->GetInteger(pName), 0) << pName;
  EXPECT_EQ(pDS->GetInteger("Platform"), 16);
  EXPECT_EQ(pDS->GetPlatform(), 16);
  for (const uint32_t Text : {tMLGlobalDS::ID_TOOLTIP, tMLGlobalDS::ID_TITLE, tMLGlobalDS::ID_MESSAGE})
    EXPECT_EQ(pDS->GetString(Id(Text)), nullptr);
  EXPECT_EQ(pDS->GetInteger(Id(tMLGlobalDS::ID_TESTARRAY), 0), 0);
  EXPECT_EQ(pDS->GetInteger(Id(tMLGlobalDS::ID_TESTARRAY), 1), 1);
  EXPECT_EQ(pDS->GetInteger(Id(tMLGlobalDS::ID_TESTARRAY), 2), 6);
  // A variable only describes where its value lies; the texts themselves are read from the block
  // that GetValues returns, so it is passed along with the array index.
  tQFVars::tVar* pStrings = pDS->FindVar(Id(tMLGlobalDS::ID_TESTSTRINGARRAY));
  EXPECT_STREQ(pStrings->GetString(pDS->GetValues(), 0), "Mo");
  EXPECT_STREQ(pStrings->GetString(pDS->GetValues(), 1), "Tu");
  EXPECT_STREQ(pStrings->GetString(pDS->GetValues(), 2), "Su");
  msmatrix Matrix;
  ASSERT_TRUE(pDS->GetMSMatrix(Id(tMLGlobalDS::ID_MATRIX), &Matrix));
  const msmatrix* pUnity = QFMatrix_GetUnity();
  for (int32_t i = 0; i < 16; ++i) {
    // The matrix starts as unity except for floats 3 and 7, the last ones of the first two rows of
    // four, which hold 10 and 20.
    const float Expected = i == 3 ? 10.0f : i == 7 ? 20.0f : (*pUnity)[i];
    EXPECT_EQ(Matrix[i], Expected) << "float " << i;
  }
  // The compiler's date and time joined by a space: "Mmm dd yyyy hh:mm:ss".
  const char* pDate = pDS->GetString(Id(tMLGlobalDS::ID_BUILDDATE));
  ASSERT_NE(pDate, nullptr);
  // Compares pointers, not text: the variable refers to the build date's own buffer.
  EXPECT_EQ(pDate, pDS->GetBuildDate());
  // The day may be padded with a space instead of a zero, so the fifth of a month is written " 5",
  // which the class [ 0-9] lets through.
  EXPECT_TRUE(std::regex_match(pDate, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << pDate;
  EXPECT_EQ(pDS->m_NumRows, 2);
  EXPECT_EQ(pDS->DoGetSize(), static_cast<int32_t>(sizeof(tMLGlobalDS)) + pDS->GetBlockSize());
  EXPECT_EQ(pDS->GetInheritedVars(), nullptr);
  QFDelete(pDS);
}

TEST_F(MenuLibDataSource, TheReleaseBuildRecordsTheWidePictureAtConstruction) {
  for (const bool bWide : {true, false}) {
    SCOPED_TRACE(bWide ? "16:9" : "4:3");
    TestSettings_SetWideScreen(bWide);
    tMLGlobalDS* pDS = NewGlobalDS(bWide ? "wide" : "narrow");
    // The setting is turned the other way after the construction. A data source that asked for it
    // at each read would now answer the opposite of bWide and fail.
    TestSettings_SetWideScreen(!bWide);
#if ORBIAN_RELEASE_BUILD
    EXPECT_EQ(pDS->GetInteger(Id(tMLGlobalDS::ID_WIDESCREEN)), bWide ? 1 : 0);
#else
    EXPECT_EQ(pDS->FindVar("WideScreen"), nullptr) << "the development build has no such variable";
#endif
    QFDelete(pDS);
  }
  // The setting outlives the test, so it is put back to 4:3 for the ones that follow.
  TestSettings_SetWideScreen(false);
}

TEST_F(MenuLibDataSource, TheGlobalOverridesAndSetters) {
  tMLGlobalDS* pDS = NewGlobalDS("overrides");
  ASSERT_TRUE(tMenuLib::GetUserShortCutsVisible());
  // With both buttons off, the call still has to raise ShortCuts, which was 0 at construction.
  // That depends on the hints being visible, hence the assertion above.
  pDS->SetNextPrev(false, false);
  EXPECT_EQ(pDS->GetInteger("ShortCuts"), 1) << "shortcut hints are shown for the whole run";
  pDS->SetNextPrev(true, false);
  EXPECT_EQ(pDS->GetInteger("NextEnabled"), 1);
  EXPECT_EQ(pDS->GetInteger("PrevEnabled"), 0);

  // The override answers 4 here, whereas the base tMLDS answers 0 whatever it holds, as
  // TheBaseOperationsDoNothing checks with 9.
  EXPECT_EQ(pDS->GetNumIndices(4), 4);
  pDS->SetIndex(3, nullptr);
  // The value expected is a product: 3 * 4 = 12 now, and 2 * 5 = 10 once SetMode has made the
  // second factor 5.
  EXPECT_EQ(pDS->GetInteger("RowTest"), 12);
  pDS->SetMode(5);
  pDS->SetIndex(2, nullptr);
  EXPECT_EQ(pDS->GetInteger("RowTest"), 10);

  pDS->SetToolTip("Hint");
  EXPECT_STREQ(pDS->GetToolTip(), "Hint");
  pDS->SetCapsLock(1);
  EXPECT_EQ(pDS->GetInteger("CapsLock"), 1);
  // Written through the general setter by id and read through the named getter, which shows that
  // both reach the same value.
  pDS->SetInteger(Id(tMLGlobalDS::ID_HIGHLIGHTED), 7);
  EXPECT_EQ(pDS->GetHighlight(), 7);

  // Emptying also takes away values that were there from the construction, such as Platform's 16
  // and the build date. The loop checks the plain integers and texts; the array types fall to its
  // default case and are looked at after it.
  pDS->SetEmpty();
  for (int32_t i = 0; i < pDS->GetNumVars(); ++i) {
    tQFVars::tVar* pVar = pDS->GetVar(i);
    SCOPED_TRACE(pVar->GetName());
    switch (pVar->GetVarType()) {
      case tQFVars::tVar::TYPE_CONSTPSTRING:
        EXPECT_EQ(pVar->GetString(pDS->GetValues()), nullptr);
        break;
      case tQFVars::tVar::TYPE_INTEGER:
        EXPECT_EQ(pVar->GetInteger(pDS->GetValues()), 0);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(pDS->GetInteger(Id(tMLGlobalDS::ID_TESTARRAY), 2), 0);
  EXPECT_EQ(pDS->FindVar(Id(tMLGlobalDS::ID_TESTSTRINGARRAY))->GetString(pDS->GetValues(), 0), nullptr);
  QFDelete(pDS);
}

TEST_F(MenuLibDataSource, TheBaseOperationsDoNothing) {
  // Lives on the stack, which is possible only because it is not registered: no pool reference is
  // left to outlive the test.
  tMLDS DS("plain", false);
  // The item of TYPE_INVALID ends the list, which is passed without a count.
  static const tQFVars::tVarCreationItem s_Vars[] = {{tQFVars::tVar::TYPE_INTEGER, "Value", QFAsset_FourCC("Valu"), 0},
                                                     {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  DS.CreateVarsFromList(s_Vars);
  DS.SetInteger(Id(QFAsset_FourCC("Valu")), 4);
  // The value set to 4 must survive both calls: in the base class an index or a mode has no effect
  // on the variables.
  DS.SetIndex(3, nullptr);
  DS.SetMode(2);
  EXPECT_EQ(DS.GetNumIndices(9), 0);
  EXPECT_EQ(DS.GetInteger(Id(QFAsset_FourCC("Valu"))), 4);
  EXPECT_EQ(DS.GetInheritedVars(), nullptr);
  EXPECT_EQ(DS.GetTypeID(), tQFAssetEx::TypeID);
  DS.SetEmpty();
  EXPECT_EQ(DS.GetInteger(Id(QFAsset_FourCC("Valu"))), 0);
}

TEST_F(MenuLibDataSource, ARegisteredDataSourceLivesInItsGroup) {
  const std::string Path = GroupPath() + "/Screens/Scores/ScoresDS";
  tMLDS* pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(Path.c_str(), true);
  EXPECT_EQ(pDS->GetReferenceCount(), 1) << "the registration's reference";
  ASSERT_NE(pDS->GetGroup(), nullptr);
  // The group is named after the last folder of the path, in lower case:
  // ".../Screens/Scores/ScoresDS" gives "scores".
  EXPECT_STREQ(pDS->GetGroup()->GetName(), "scores");
  // The creator finds it and lets its own reference go: it stays.
  tQFAsset* pFound = tQFAssetPool::Find(Path.c_str(), tQFAssetEx::TypeID, false);
  EXPECT_EQ(pFound, pDS);
  // Find added a reference, making two. Release takes it back to the one of the registration, so
  // the object is still there for the next Find.
  pFound->Release();
  tQFAsset* pAgain = tQFAssetPool::Find(Path.c_str(), tQFAssetEx::TypeID, false);
  EXPECT_EQ(pAgain, pDS);
  pAgain->DecRef();

  // A second one under the name is a fatal development error; the release
  // build, without the check, registers it anyway.
  tMLDS* pSecond = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(Path.c_str(), true);
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 0);
  } else {
    ASSERT_TRUE(m_Asserts.Contains("tMLDS::RegisterAsset name already exists")) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_FATAL);
  }
  // The second object joins the same group in both builds, since the development build's fatal
  // report is recorded by the fixture and the constructor goes on.
  EXPECT_EQ(pSecond->GetGroup(), pDS->GetGroup());
  // Each Release gives up the registration's reference of one object. Only when both are gone must
  // the name be unknown to the pool, so a Find that still answered would show a stale entry.
  pSecond->Release();
  pDS->Release();
  EXPECT_EQ(tQFAssetPool::Find(Path.c_str(), tQFAssetEx::TypeID, false), nullptr);
}

}  // namespace
