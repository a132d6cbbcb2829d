// The package writer and lister: descriptions in, packages out, and back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AstPack.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"
#include "TestPaths.h"

namespace {

std::vector<uint8_t> Build(const std::string& Text) {
  std::vector<uint8_t> Out;
  std::string Error;
  EXPECT_TRUE(AstPack_Build(Text, Out, Error)) << Error;
  return Out;
}

// A description in the form the lister prints.
std::string Canonical(const char* pMagic) {
  return std::string("set ") + pMagic + R"( version=1
asset MTRL "models/box" version=4 mask=0x2
  bytes 00000001 00000002 deadbeef
  chunk MESH id=3 version=2
  bytes 01020304 05
  chunk TCHK id=-1 version=1
  tail
  bytes ff
append MTRL "models/box" version=4
ref TREF "inst" version=1 parent="models/box" flags=0x5
ref 0x4d444c00 "posed" version=1 parent="models/box" flags=0x81 chunksize=3
  bytes 00000000
asset AMTX "cam\t\"1\"" version=2 unused=0x7
  vars
  inherit MT44 matrix44 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 5.5 -6.0 1e+30 0x7fc00001
  var integer "Hi" HI__ 42
  var string "Title" TITL "hello world"
  var stringarray "List" LIST "a" "bb"
  var intarray "Ints" 0x00010203 flags=0x104 1 -2 3
  var 0 "Nothing" NONE
  bytes 0102
)";
}

TEST(AstPackTool, ListingsWriteTheSameBytesInBothOrders) {
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    SCOPED_TRACE(pMagic);
    const std::string Text = Canonical(pMagic);
    const std::vector<uint8_t> Bytes = Build(Text);
    ASSERT_FALSE(Bytes.empty());
    const std::string Listed = AstPack_List(Bytes);
    EXPECT_EQ(Listed, Text);
    EXPECT_EQ(Build(Listed), Bytes);
  }
}

TEST(AstPackTool, WordsFollowTheSetsOrder) {
  const std::vector<uint8_t> Big = Build("set QFAS count=7\nasset ABCD \"n\" version=2\n  u32 0x01020304\n  u16 0x0506\n");
  const std::vector<uint8_t> Expected = {'Q', 'F', 'A', 'S', 'S', 'E', 'T', 'F', 0, 0, 0, 1, 0, 0, 0, 7,
                                         'A', 'B', 'C', 'D', 0, 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 0,
                                         'n', 0, 0, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Big, Expected);
  const std::vector<uint8_t> Little = Build("set SAFQ\nasset ABCD \"n\" version=2\n  u32 0x01020304\n");
  EXPECT_EQ(std::vector<uint8_t>(Little.begin(), Little.begin() + 8),
            (std::vector<uint8_t>{'S', 'A', 'F', 'Q', 'F', 'T', 'E', 'S'}));
  EXPECT_EQ(std::vector<uint8_t>(Little.begin() + 16, Little.begin() + 20), (std::vector<uint8_t>{'D', 'C', 'B', 'A'}));
  EXPECT_EQ(std::vector<uint8_t>(Little.end() - 4, Little.end()), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(AstPackTool, AnythingIsListedAsSomethingThatWritesItBack) {
  // Broken sizes, cut records and stray bytes all come back byte for byte.
  std::vector<std::vector<uint8_t>> Cases;
  Cases.push_back(Build("set QFAS count=3\nasset TAST \"a\" datasize=100\n  u32 1\n"));
  Cases.push_back(Build("set QFAS\nasset TAST \"a\"\n  chunk TCHK size=50\n  u32 1\n"));
  Cases.push_back(Build("set QFAS\nasset ASTX \"v\" version=2\n  vars space=9 strings=1\n  var integer \"x\" XXXX 1\n"));
  Cases.push_back(Build("raw\n  text \"not a package\"\n"));
  std::vector<uint8_t> Whole = Build(Canonical("QFAS"));
  for (size_t Cut = 0; Cut < Whole.size(); Cut += 7) Cases.push_back(std::vector<uint8_t>(Whole.begin(), Whole.begin() + Cut));
  for (const std::vector<uint8_t>& Bytes : Cases) {
    EXPECT_EQ(Build(AstPack_List(Bytes)), Bytes) << AstPack_List(Bytes);
  }
}

// A reference record's size words mean nothing to the engine's reader, so
// the lister does not follow them either: the record ends with the data that
// the type's reference loader reads, and the sizes are shown as written.
TEST(AstPackTool, ReferenceRecordsAreListedAsTheEngineReadsThem) {
  const struct {
    const char* m_pWritten;
    const char* m_pListed;
  } Sizes[] = {
      {" datasize=100 chunksize=8", " datasize=100 chunksize=8"},
      {" datasize=0 chunksize=0", ""},
      {" datasize=0x7FFFFFFF chunksize=0x7FFFFFFF", " datasize=2147483647 chunksize=2147483647"},
      {" datasize=16", " datasize=16"},
  };
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    for (const auto& Row : Sizes) {
      SCOPED_TRACE(std::string(pMagic) + Row.m_pWritten);
      auto Package = [&](const char* pSizes) {
        return std::string("set ") + pMagic + R"( version=1
asset TREF "box" version=1
  bytes 00000001
ref TREF "inst" version=1 parent="box" flags=0x5)" + pSizes + R"(
asset TAST "first" version=1
  bytes 00000007
asset TAST "second" version=1
  bytes 00000008
  chunk TCHK id=1 version=1
  bytes aabbccdd
)";
      };
      const std::vector<uint8_t> Bytes = Build(Package(Row.m_pWritten));
      const std::string Listed = AstPack_List(Bytes);
      EXPECT_EQ(Listed, Package(Row.m_pListed));
      EXPECT_EQ(Build(Listed), Bytes);
    }
  }
}

// A model's reference data is its pose: a stack size word in the set's byte
// order and that many matrices.  A pose that the file cannot hold is not a
// record the engine reads; the rest is shown as bytes.
TEST(AstPackTool, AModelReferenceCarriesItsPose) {
  std::string Pose = "  u32 2\n";
  for (int i = 0; i < 32; ++i) Pose += "  f32 " + std::to_string(i) + "\n";
  for (const char* pMagic : {"QFAS", "SAFQ"}) {
    SCOPED_TRACE(pMagic);
    const std::string Head = std::string("set ") + pMagic + "\nasset 0x4d444c00 \"m\"\n";
    const std::vector<uint8_t> Bytes =
        Build(Head + "ref 0x4d444c00 \"posed\" parent=\"m\" flags=0x81\n" + Pose + "asset TAST \"after\"\n  u32 1\n");
    const std::string Listed = AstPack_List(Bytes);
    EXPECT_NE(Listed.find("ref 0x4d444c00 \"posed\" version=1 parent=\"m\" flags=0x81\n"), std::string::npos)
        << Listed;
    EXPECT_NE(Listed.find("asset TAST \"after\" version=1\n  bytes"), std::string::npos) << Listed;
    EXPECT_EQ(Listed.find("raw"), std::string::npos) << Listed;
    EXPECT_EQ(Build(Listed), Bytes);

    const std::vector<uint8_t> Short =
        Build(Head + "ref 0x4d444c00 \"posed\" parent=\"m\"\n  u32 3\n" + Pose.substr(Pose.find('\n') + 1));
    const std::string ListedShort = AstPack_List(Short);
    EXPECT_NE(ListedShort.find("count=2"), std::string::npos) << ListedShort;
    EXPECT_NE(ListedShort.find("raw"), std::string::npos) << ListedShort;
    EXPECT_EQ(Build(ListedShort), Short);
  }
}

TEST(AstPackTool, BadDescriptionsNameTheirLine) {
  const struct {
    const char* m_pText;
    const char* m_pError;
  } Rows[] = {
      {"set QFAS\nasset TAST\n", "line 2: asset needs a type id and a quoted name"},
      {"asset TAST \"a\"\n", "line 1: a record outside a set"},
      {"set QFAS\nasset TAST \"a\"\n  var integer \"x\" XXXX 1\n", "line 3: var outside a vars block"},
      {"set QFAS\nasset TAST \"a\"\n  vars\n  var vector2 \"x\" XXXX 1\n", "line 4: a vector2 takes 2 values"},
      {"set QFAS\nasset TAST \"a\"\n  u8 256\n", "line 3: bad u8 value '256'"},
      {"set QFAS\nasset TAST \"a\n", "line 2: a text is not closed"},
      {"set XXXX\n", "line 1: set needs QFAS or SAFQ"},
      {"set QFAS\nasset TAST \"a\" colour=3\n", "line 2: unknown option colour="},
  };
  for (const auto& r : Rows) {
    std::vector<uint8_t> Out;
    std::string Error;
    EXPECT_FALSE(AstPack_Build(r.m_pText, Out, Error));
    EXPECT_EQ(Error, r.m_pError);
  }
}

TEST(AstPackTool, TheProgramWritesAndLists) {
  const std::string Dir = ORBIAN_TEST_BINARY_DIR "/astpack-test";
  ASSERT_EQ(std::system(("mkdir -p " + Dir).c_str()), 0);
  {
    std::ofstream Data(Dir + "/blob.bin", std::ios::binary);
    Data << "BLOB";
    std::ofstream Desc(Dir + "/p.astpack");
    Desc << "set QFAS\nasset TAST \"a\"\n  file \"blob.bin\"\n";
  }
  const std::string Tool = ORBIAN_TEST_TOOLS_DIR "/astpack";
  ASSERT_EQ(std::system((Tool + " " + Dir + "/p.astpack " + Dir + "/p.ast").c_str()), 0);
  ASSERT_EQ(std::system((Tool + " --list " + Dir + "/p.ast > " + Dir + "/p.list").c_str()), 0);
  std::ifstream Listed(Dir + "/p.list");
  const std::string Text((std::istreambuf_iterator<char>(Listed)), {});
  EXPECT_EQ(Text, "set QFAS version=1\nasset TAST \"a\" version=1\n  bytes 424c4f42\n");
  EXPECT_NE(std::system((Tool + " " + Dir + "/missing.astpack " + Dir + "/x.ast 2>/dev/null").c_str()), 0);
}

// --list loads the package with the engine's reader (with the engine's own
// asset types only) and prints its reports; the status says whether the
// reader refused the file.
TEST(AstPackTool, TheListingReportsWhatTheEnginesReaderReports) {
  TempFolder Folder("orbian-astpack");
  auto Write = [&](const std::string& Name, const std::vector<uint8_t>& Bytes) {
    Folder.WriteBytes(Name, Bytes.data(), Bytes.size());
    return Folder / Name;
  };

  // A variable block with inherited values in an asset whose type inherits
  // none: the record is skipped with the engine's reports, the rest loads.
  const std::string Vars = Write("vars.ast", Build("set QFAS\nasset ASTX \"v\" version=2\n  vars\n"
                                                   "  inherit MT44 integer 5\nasset AVEC \"w\" version=2\n"
                                                   "  vars\n  inherit POS4 vector4 1.0 2.0 3.0 4.0\n"));
  ToolRun Run = RunTool("astpack", "--list " + Vars);
  EXPECT_EQ(Run.m_Status, 0) << Run.m_Err;
  EXPECT_NE(Run.m_Err.find("astpack: Default: Attempted to load variable asset that contains inherited variables when "
                           "asset does not inherit any variables\n"),
            std::string::npos)
      << Run.m_Err;
  EXPECT_NE(Run.m_Err.find("Failed to load asset file '" + Vars + "' while loading asset 'v'"), std::string::npos)
      << Run.m_Err;
  EXPECT_EQ(Run.m_Err.find("'w'"), std::string::npos) << Run.m_Err;
  EXPECT_NE(Run.m_Out.find("asset AVEC \"w\" version=2\n"), std::string::npos) << Run.m_Out;

  // A package cut inside its last record: the reader refuses it.
  std::vector<uint8_t> Cut = Build("set QFAS\nasset AVEC \"w\" version=2\n  u32 1 2 3\n");
  Cut.resize(Cut.size() - 6);
  const std::string CutPath = Write("cut.ast", Cut);
  Run = RunTool("astpack", "--list " + CutPath);
  EXPECT_EQ(Run.m_Status, 1);
  EXPECT_NE(Run.m_Err.find("astpack: Default: File '" + CutPath + "' is not an asset file.\n"), std::string::npos)
      << Run.m_Err;
  EXPECT_EQ(Build(Run.m_Out), Cut);

  // A reference record with meaningless size words, then two records: the
  // listing shows all three and writes the same bytes back.  The reference's
  // test type is unknown to the engine, which therefore cannot find the
  // parent and refuses the file.
  const std::vector<uint8_t> Refs = Build(R"(set QFAS
asset TREF "box"
  u32 1
ref TREF "inst" parent="box" flags=0x5 datasize=100 chunksize=8
asset TAST "first"
  u32 7
asset TAST "second"
  u32 8
)");
  Run = RunTool("astpack", "--list " + Write("refs.ast", Refs));
  EXPECT_NE(Run.m_Out.find("ref TREF \"inst\" version=1 parent=\"box\" flags=0x5 datasize=100 chunksize=8\n"
                           "asset TAST \"first\" version=1\n  bytes 00000007\n"
                           "asset TAST \"second\" version=1\n  bytes 00000008\n"),
            std::string::npos)
      << Run.m_Out;
  EXPECT_EQ(Build(Run.m_Out), Refs);
  EXPECT_EQ(Run.m_Status, 1);
  EXPECT_NE(Run.m_Err.find("astpack: Fatal: Failed to find asset we are trying to reference"), std::string::npos)
      << Run.m_Err;

  const ToolRun Help = RunTool("astpack", "--help");
  EXPECT_EQ(Help.m_Status, 0);
  EXPECT_NE(Help.m_Out.find("status is 1 when the reader refuses the file"), std::string::npos) << Help.m_Out;
}

}  // namespace
