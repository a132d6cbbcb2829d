// Variable-set assets: the generic kind, the matrix and vector kinds that
// inherit their type record's variable, and the preview lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestPackages.h"

namespace {

// Loads variable-set assets from packages, most of them written by the tests as text, and checks
// the values they end up with. The matrix and vector kinds take one variable from their type
// record, which an asset's "inherit" line fills with its own value; "var" lines add variables of
// the asset's own. The tests follow this from the type records through loading, refused records
// and the sample package to the printed preview. Assets are fetched by name from the pool after a
// load and are kept alive by the block or the pool, not by the test.
class AssetEx : public PackageTest {
 protected:
  // Find hands out a reference, which is given back at once. The pointer is only borrowed: it is
  // good while something else keeps the asset, and the caller must not give back a reference for
  // it.
  template <class T>
  T* Get(const char* pName) {
    T* p = tQFAssetPool::Find<T>(pName);
    if (p) p->DecRef();
    return p;
  }
  // Takes the variable set rather than an asset, so it can read the type record as well. The
  // matrix is filled with -1 first, so a read that finds nothing cannot pass for the zeros some
  // tests expect.
  static msmatrix Matrix(tQFVars& rVars) {
    msmatrix m;
    for (int i = 0; i < 16; ++i) m[i] = -1;
    rVars.GetMSMatrix(static_cast<int32_t>(tQFAssetMatrix::VAR_ID), &m);
    return m;
  }
};

TEST_F(AssetEx, TheMatrixAndVectorTypesRegisterThemselves) {
  tQFAsset::tType* pTypes = tQFAssetPool::GetAssetTypes();
  ASSERT_NE(pTypes, nullptr);
  EXPECT_EQ(pTypes->Find(tQFAssetMatrix::TypeID), &tQFAssetMatrix::m_Type);
  EXPECT_EQ(pTypes->Find(tQFAssetVector::TypeID), &tQFAssetVector::m_Type);
  EXPECT_EQ(pTypes->Find(tQFAssetEx::TypeID), &tQFAssetEx::m_Type);  // by Initialise
  EXPECT_STREQ(tQFAssetMatrix::m_Type.GetName(), "AssetMatrix");
  EXPECT_STREQ(tQFAssetVector::m_Type.GetName(), "AssetVector");
  EXPECT_STREQ(tQFAssetEx::m_Type.GetName(), "AssetEx");
  tQFVars::tVar* pMatrix = tQFAssetMatrix::m_Type.GetVar(0);
  ASSERT_NE(pMatrix, nullptr);
  EXPECT_STREQ(pMatrix->GetName(), "Matrix");
  EXPECT_EQ(pMatrix->GetVarType(), tQFVars::tVar::TYPE_MATRIX44);
  // One 4 by 4 matrix takes 16 values.
  EXPECT_EQ(tQFAssetMatrix::m_Type.GetLocalVarSpace(), 16);
  tQFVars::tVar* pPosition = tQFAssetVector::m_Type.FindVar(static_cast<int32_t>(tQFAssetVector::VAR_ID));
  ASSERT_NE(pPosition, nullptr);
  EXPECT_STREQ(pPosition->GetName(), "Position");
  EXPECT_EQ(pPosition->GetVarType(), tQFVars::tVar::TYPE_VECTOR4);
}

TEST_F(AssetEx, MatrixAssetsHoldTheirOwnValues) {
  // Three cases in one package: "plain" gives no value for the inherited matrix, "moved" gives
  // one, and "scaled" gives one and adds a variable of its own.
  WritePackage("cams.ast", R"(
set QFAS
asset AMTX "plain" version=2
  vars
asset AMTX "moved" version=2
  vars
  inherit MT44 matrix44 1 0 0 0  0 1 0 0  0 0 1 0  5 6 7 1
asset AMTX "scaled" version=2
  vars
  inherit MT44 matrix44 2 0 0 0  0 2 0 0  0 0 2 0  0 0 0 1
  var integer "Extra" EXTR 3
)");
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("cams", &Block, true)) << m_Asserts.Describe();
  tQFAssetMatrix* pPlain = Get<tQFAssetMatrix>("plain");
  tQFAssetMatrix* pMoved = Get<tQFAssetMatrix>("moved");
  tQFAssetMatrix* pScaled = Get<tQFAssetMatrix>("scaled");
  ASSERT_TRUE(pPlain && pMoved && pScaled);
  // Without an "inherit" line the asset shows the type record's value, which is all zeros.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Matrix(*pPlain)[i], 0.0f) << i;
  // X, Y and Z are the first three numbers of the last row, here 5 6 7.
  EXPECT_EQ(Matrix(*pMoved).mat.X, 5.0f);
  EXPECT_EQ(Matrix(*pMoved).mat.Z, 7.0f);
  EXPECT_EQ(Matrix(*pMoved).mat.m00, 1.0f);
  EXPECT_EQ(Matrix(*pScaled).mat.m11, 2.0f);
  EXPECT_EQ(Matrix(*pScaled).mat.X, 0.0f);
  EXPECT_EQ(pScaled->GetInteger(static_cast<int32_t>(QFAsset_FourCC("EXTR"))), 3);
  // Only "Extra" is counted; the inherited matrix is not among the asset's own variables.
  EXPECT_EQ(pScaled->GetNumVars(), 1);
  // The type record's own value is untouched.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Matrix(tQFAssetMatrix::m_Type)[i], 0.0f);
  // Writing one asset's matrix leaves the others alone.
  msmatrix m = Matrix(*pMoved);
  // Changes a copy. The asset sees nothing of it until SetMSMatrix writes the copy back.
  m.mat.Y = 60.0f;
  pMoved->SetMSMatrix(static_cast<int32_t>(tQFAssetMatrix::VAR_ID), &m);
  EXPECT_EQ(Matrix(*pMoved).mat.Y, 60.0f);
  EXPECT_EQ(Matrix(*pScaled).mat.Y, 0.0f);
  // The size must cover more than the object itself, namely also its 16 values of 4 bytes.
  EXPECT_GT(pMoved->DoGetSize(), static_cast<int32_t>(sizeof(tQFAssetMatrix)) + 16 * 4);
  EXPECT_EQ(pMoved->GetAssetEx(), pMoved);
  Block.Release();
}

TEST_F(AssetEx, VectorAssetsReadTheirPosition) {
  // The header has the letters of the other packages' QFAS in reverse, and the package must load
  // just the same.
  WritePackage("v.ast", "set SAFQ\nasset AVEC \"spot\" version=2\n  vars\n  inherit POS4 vector4 1 2 3 1\n");
  // No block is given here, and the asset can still be found in the pool after the load.
  ASSERT_TRUE(tQFAssetPool::Load("v", nullptr, true)) << m_Asserts.Describe();
  tQFAssetVector* pSpot = Get<tQFAssetVector>("spot");
  ASSERT_NE(pSpot, nullptr);
  tQFVars::tVar* pVar = pSpot->FindVar(static_cast<int32_t>(tQFAssetVector::VAR_ID));
  ASSERT_NE(pVar, nullptr);
  // GetDataIndex gives the place of the vector's first number among the asset's values, so 2
  // further on is the third component, 3.
  EXPECT_EQ(pSpot->GetValues()[pVar->GetDataIndex() + 2].f, 3.0f);
  EXPECT_TRUE(pSpot->IsValid());
}

TEST_F(AssetEx, InheritedValuesMustFitTheirParent) {
  struct Row {
    const char* m_pWhat;
    const char* m_pRecord;
    const char* m_pAssert;
  };
  // Each record has one thing wrong with it. Where the last field is null, only the general load
  // failure is looked for.
  const Row Rows[] = {
      {"a generic asset inherits nothing", "asset ASTX \"g\" version=2\n  vars\n  inherit MT44 matrix44 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
       "Attempted to load variable asset that contains inherited variables when asset does not inherit any variables"},
      {"an id the parent lacks", "asset AMTX \"g\" version=2\n  vars\n  inherit POS4 vector4 1 2 3 4\n",
       "Value found for an inherited parameter which no longer exists"},
      {"a value cut short", "asset AMTX \"g\" version=2\n  vars\n  inherit MT44 4 1 2 3 4\n", nullptr},
      {"another version", "asset AVEC \"g\" version=1\n  vars\n  inherit POS4 vector4 1 2 3 4\n", nullptr},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    // The general failure message is the same for each row, so one left from the row before would
    // let the next row pass.
    m_Asserts.Clear();
    WritePackage("bad.ast", std::string("set QFAS\n") + r.m_pRecord);
    tQFAssetBlock Block;
    // Load reports success even though its only asset was refused. The empty block and the assert
    // are what show the failure.
    EXPECT_TRUE(tQFAssetPool::Load("bad", &Block, true));
    EXPECT_EQ(Block.GetNumAssetsInBlock(), 0);
    EXPECT_TRUE(Asserted("Failed to load asset file 'bad' while loading asset 'g'"));
    if (r.m_pAssert) {
      EXPECT_TRUE(Asserted(r.m_pAssert));
    }
    Block.Release();
  }
}

// The sample disc's package, written by the build from its description.
TEST_F(AssetEx, TheSampleDiscsPackageLoads) {
  ASSERT_TRUE(CopySampleDiscFile("Samples/markers.ast"));
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("Samples/markers", &Block, true)) << m_Asserts.Describe();
  EXPECT_EQ(Block.GetNumAssetsInBlock(), 3);
  EXPECT_EQ(Matrix(*Get<tQFAssetMatrix>("samples/camera")).mat.Z, -10.0f);
  tQFAssetEx* pSettings = Get<tQFAssetEx>("samples/settings");
  ASSERT_NE(pSettings, nullptr);
  EXPECT_STREQ(pSettings->GetString(static_cast<int32_t>(QFAsset_FourCC("TITL"))), "Orbian sample");
  Block.Release();
}

TEST_F(AssetEx, PreviewShowsEveryVariable) {
  // One variable of each kind the preview prints, twelve in all, in the order in which the lines
  // are expected.
  WritePackage("p.ast", R"(
set QFAS
asset ASTX "all" version=2
  vars
  var conststring "Const" CSTR "hello"
  var integer "Int" INT_ -7
  var float "Float" FLT_ 0.5
  var vector2 "V2" VEC2 1 2
  var vector3 "V3" VEC3 1 2 3
  var vector4 "V4" VEC4 1 2 3 4
  var matrix22 "M22" M22_ 1 0 0 1
  var matrix33 "M33" M33_ 1 0 0 0 1 0 0 0 1
  var matrix43 "M43" M43_ 1 0 0 0 1 0 0 0 1 0 0 0
  var matrix44 "M44" M44_ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
  var data "Data" DATA 1 2
  var string "Str" STR_ "owned"
)");
  ASSERT_TRUE(tQFAssetPool::Load("p", nullptr, true)) << m_Asserts.Describe();
  tQFAssetEx* pAll = Get<tQFAssetEx>("all");
  ASSERT_NE(pAll, nullptr);
  std::vector<std::pair<std::string, float>> Lines;
  // The callback captures nothing and gets the list through the user pointer, so the pointer
  // passed last must be of the type it casts to.
  pAll->PreviewLines(
      [](const char* pLine, float Gap, void* pUser) {
        static_cast<std::vector<std::pair<std::string, float>>*>(pUser)->push_back({pLine, Gap});
      },
      &Lines);
  const std::vector<std::string> Expected = {
      "Num variables:\t12",
      "CSTR\tConst\tString:\thello",
      "INT_\tInt\tInteger:\t-7",
      "FLT_\tFloat\tqffrac:\t\t0.500",
      "VEC2\tV2",
      "\tVector2:\t(1.00, 2.00)",
      "VEC3\tV3",
      "\tVector3:\t(1.00, 2.00, 3.00)",
      "VEC4\tV4",
      "\tVector4:\t(1.00, 2.00, 3.00, 4.00)",
      "M22_\tM22\tMatrix22:",
      "M33_\tM33\tMatrix33:",
      "M43_\tM43\tMatrix43:",
      "M44_\tM44",
      "\tMatrix44:\t[  ",
      "DATA\tData\tData:",
      "STR_\tStr\tString:\towned",
  };
  // Seventeen lines: the count, one for each of the 12 variables, and a second line for V2, V3, V4
  // and M44. The sizes are compared first because the loop indexes both lists.
  ASSERT_EQ(Lines.size(), Expected.size());
  for (size_t i = 0; i < Lines.size(); ++i) {
    EXPECT_EQ(Lines[i].first, Expected[i]) << i;
    // Only the first variable's line, at index 1, is set off by a gap of 4 from the line above it;
    // the others have none.
    EXPECT_EQ(Lines[i].second, i == 1 ? 4.0f : 0.0f) << i;
  }
  // Preview draws each line its gap below the one before: without a font
  // the built-in block font's lines are 14 high (long ones wrap).
  float X = 10, Y = 20;
  pAll->Preview(X, Y);
  EXPECT_EQ(X, 10.0f);
  // With 17 lines this is 20 + 4 + 14 * 17 = 262. It is a lower bound, since a wrapped line takes
  // more height. Preview moves Y down past the text and leaves X alone.
  EXPECT_GE(Y, 20.0f + 4.0f + 14.0f * static_cast<float>(Lines.size()));
}

}  // namespace
