// The package writer and lister: descriptions in, packages out, and back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AstPack.h"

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
  bytes 00000009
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

}  // namespace
