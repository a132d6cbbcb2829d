// The sound definition file: both byte orders, look-ups, and the checks that
// refuse a broken file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QFSnd/QFSndData.h"
#include "Support/SoundFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Describes a definition file as data, lets sndtool turn it into bytes in either byte order and
// checks the records the engine builds from them. Most tests call Parse directly on those bytes,
// without a manager, and pass each accepted header to Release. The tests about modules and missing
// files write to the fake disc instead and create a manager, which reads the file as it starts.
// Described is the common valid starting point, which tests change in one place to see how the
// parser reacts.
class QFSndDefinition : public SoundTest {
 protected:
  // A definition file with a string variable, an empty string and a second
  // type that shares the first one's id.
  static sndtool::Qff Described() {
    sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
    sndtool::Var File = SoundVar("MCSFILE", 0x20, "MCSF", 0.0f);
    File.m_Kind = sndtool::Var::Kind::String;
    File.m_Text = "Sound/click.mcs";
    sndtool::Var None = SoundVar("EMPTY", 0x20, "EMPT", 0.0f);
    None.m_Kind = sndtool::Var::Kind::NoString;
    // The standard type has five variables, 0 to 4, so MCSFILE becomes 5, EMPTY 6 and RMOT 7.
    // Tests below use these positions, so new variables belong at the end.
    Qff.m_Types[0].m_Vars.m_Vars.push_back(File);
    Qff.m_Types[0].m_Vars.m_Vars.push_back(None);
    Qff.m_Types[0].m_Vars.m_Vars.push_back(SoundVar("RMOT", 0x14, "RMOT", 2.0f));
    Qff.m_Types.push_back(StandardQff({0x4F544852}).m_Types[0]);
    return Qff;
  }

  // Parses bytes as the engine does (no manager: no modules).
  static tQFSnd_QFFHeader* Parse(const std::vector<uint8_t>& Bytes, tQFSndI* pSnd = nullptr) {
    // The extra byte keeps the request above zero for an empty file. Parse is still told the true
    // size.
    void* p = tXQMem::Claim(static_cast<int32_t>(Bytes.size() + 1), XQMEM_NORMAL, __LINE__, "QFSndDefinitionTest.cpp");
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!Bytes.empty()) std::memcpy(p, Bytes.data(), Bytes.size());
    return tQFSnd_QFFHeader::Parse(static_cast<unsigned char*>(p), static_cast<int32_t>(Bytes.size()), pSnd);
  }
};

TEST_F(QFSndDefinition, BothByteOrdersGiveEqualRecords) {
  const std::vector<uint8_t> Big = sndtool::WriteQff(Described(), false);
  const std::vector<uint8_t> Little = sndtool::WriteQff(Described(), true);
  // The magic comes out back to front. memcmp is needed because the first byte is zero and would
  // end a string comparison at once.
  ASSERT_EQ(std::memcmp(Little.data(), "\0FFQ", 4), 0);
  tQFSnd_QFFHeader* pBig = Parse(Big);
  tQFSnd_QFFHeader* pLittle = Parse(Little);
  ASSERT_NE(pBig, nullptr);
  ASSERT_NE(pLittle, nullptr);
  EXPECT_FALSE(pBig->m_bByteReversed);
  EXPECT_TRUE(pLittle->m_bByteReversed);
  ASSERT_EQ(pBig->m_NumTypes, 2);
  ASSERT_EQ(pLittle->m_NumTypes, 2);
  for (int32_t t = 0; t < 2; ++t) {
    const tQFSnd_Type& a = pBig->m_Types[t];
    const tQFSnd_Type& b = pLittle->m_Types[t];
    EXPECT_EQ(a.m_StrTYPE, QFSND_TAG_TYPE);
    EXPECT_EQ(a.m_ID, b.m_ID);
    ASSERT_EQ(a.m_pVars->m_NumVars, b.m_pVars->m_NumVars);
    for (int32_t i = 0; i < a.m_pVars->m_NumVars; ++i) {
      const tQFSnd_Variable& x = a.m_pVars->m_Vars[i];
      const tQFSnd_Variable& y = b.m_pVars->m_Vars[i];
      EXPECT_STREQ(x.m_pName, y.m_pName);
      EXPECT_EQ(x.m_Flags, y.m_Flags);
      EXPECT_EQ(x.m_ID, y.m_ID);
      // A string value is a pointer into its own header's data, so the two addresses differ and
      // the texts are compared instead. Both sides must agree on null first.
      if (x.m_Flags & QFSND_VAR_STRING) {
        EXPECT_EQ(x.m_Value.m_pString == nullptr, y.m_Value.m_pString == nullptr) << x.m_pName;
        if (x.m_Value.m_pString) {
          EXPECT_STREQ(x.m_Value.m_pString, y.m_Value.m_pString);
        }
      } else {
        EXPECT_EQ(x.m_Value.m_Frac, y.m_Value.m_Frac) << x.m_pName;
      }
    }
  }
  tQFSnd_Variable* pVar = nullptr;
  ASSERT_GE(pLittle->m_Types[0].m_pVars->FindVar("MCSFILE", pVar), 0);
  EXPECT_STREQ(pVar->m_Value.GetString(), "Sound/click.mcs") << "strings untouched by the reversal";
  // A variable without a string is still found at its position; only its value is null.
  EXPECT_EQ(pLittle->m_Types[0].m_pVars->FindVar("EMPTY", pVar), 6);
  EXPECT_EQ(pVar->m_Value.GetString(), nullptr) << "a string value of 0 is no string";
  // Look-up ignores case, but the stored name keeps the spelling of the file.
  EXPECT_EQ(pLittle->m_Types[0].m_pVars->FindVar("volscale", pVar), 2);
  EXPECT_STREQ(pVar->m_pName, "VOLSCALE");
  EXPECT_EQ(pLittle->m_Types[0].m_pVars->FindVar("NOSUCH", pVar), -1);
  tQFSnd_QFFHeader::Release(pBig);
  tQFSnd_QFFHeader::Release(pLittle);
}

TEST_F(QFSndDefinition, TypesBindToTheirModulesAndTheFirstOfAnIdDecides) {
  // 0x4F544852 stands at positions 0 and 2, so comparing addresses shows which of the two was
  // chosen.
  sndtool::Qff Qff = StandardQff({0x4F544852, FAKE_SOUND_ID, 0x4F544852, 0x4D495353});
  WriteQff(Qff);
  MakeManager();
  tQFSnd_QFFHeader* pQFF = m_pSnd->m_pQFF;
  ASSERT_NE(pQFF, nullptr);
  EXPECT_EQ(pQFF->FindType(FAKE_SOUND_ID)->m_pModule, &m_Module);
  EXPECT_EQ(pQFF->FindType(0x4F544852), &pQFF->m_Types[0]) << "the first of two types with one id";
  EXPECT_EQ(pQFF->FindType(0x4D495353), nullptr) << "a type without a module";

  // The first decides even when its module is missing.
  DeleteManager();
  WriteQff(StandardQff({0x4D495353, FAKE_SOUND_ID, 0x4D495353}));
  MakeManager();
  // The search stops at the first type with the id and does not go on to the one at position 2.
  EXPECT_EQ(m_pSnd->m_pQFF->FindType(0x4D495353), nullptr);
  EXPECT_NE(m_pSnd->m_pQFF->FindType(FAKE_SOUND_ID), nullptr);
}

TEST_F(QFSndDefinition, MissingOrEmptyFileLeavesEffectsNameless) {
  // The first pass runs with no file on the disc, the second with a file of zero bytes.
  for (bool bEmpty : {false, true}) {
    if (bEmpty) m_Disc.Write("Vantrel/WII.QFF", "");
    RefreshDisc();
    MakeManager();
    EXPECT_EQ(m_pSnd->m_pQFF, nullptr);
    WriteEid("Sound/Later", SimpleEid({"LATER"}));
    tQFSnd_Block* pBlock = m_pSnd->LoadSoundBlock("Sound/Later");
    // The block itself still loads. Its effect has no type to bind to, so it loses its name and
    // look-up cannot match it.
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(static_cast<tQFSnd_EIDHeader*>(pBlock)->m_Effects[0].m_pName, nullptr) << "without types, nameless";
    EXPECT_EQ(m_pSnd->FindEffect("LATER"), nullptr);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(m_Asserts.Contains("Failed to load the sound definition file Vantrel/WII.QFF", true)) << bEmpty;
#endif
    // Cleared so that the second pass has to raise the message itself.
    m_Asserts.Clear();
  }
}

TEST_F(QFSndDefinition, EveryCutOfTheFileIsRefused) {
  const std::vector<uint8_t> Bytes = sndtool::WriteQff(Described(), false);
  // Covers each length from 0 to one byte short of the whole file, so every bounds check in the
  // parser meets a cut.
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    // The last byte is the terminator of the last text: a cut there leaves it open.
    tQFSnd_QFFHeader* pQFF = Parse(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + Length));
    EXPECT_EQ(pQFF, nullptr) << "cut at " << Length;
    // The pointer is null whenever the check above holds, so Release has to accept null.
    tQFSnd_QFFHeader::Release(pQFF);
  }
}

TEST_F(QFSndDefinition, BrokenFieldsAreRefused) {
  struct Case {
    const char* m_pWhat;
    void (*m_Break)(sndtool::Qff&);
    const char* m_pReason;
  };
  // The reason is a part of the assert text expected for that damage. 0xFFFFFFFF is -1 as a signed
  // count, and 0x7FFFFFF0 is still positive but passes the signed 32-bit limit once 0x10 or more
  // is added.
  const Case Cases[] = {
      {"wrong magic", [](sndtool::Qff& q) { q.m_Magic = 0x51464601; }, "magic"},
      {"wrong TYPE", [](sndtool::Qff& q) { q.m_Types[0].m_Tag = 0x54595046; }, "TYPE"},
      {"wrong VARS", [](sndtool::Qff& q) { q.m_Types[1].m_Vars.m_Tag = 0x56415254; }, "VARS"},
      {"type count too large", [](sndtool::Qff& q) { q.m_Count = 1000; }, "type count"},
      {"negative type count", [](sndtool::Qff& q) { q.m_Count = 0xFFFFFFFF; }, "type count"},
      {"variable count too large", [](sndtool::Qff& q) { q.m_Types[0].m_Vars.m_Count = 1000; }, "count"},
      {"variable block past the end", [](sndtool::Qff& q) { q.m_Types[0].m_Vars.m_Offset = 0x7FFFFFF0; }, "outside"},
      {"name past the end", [](sndtool::Qff& q) { q.m_Types[0].m_Vars.m_Vars[1].m_NameOffset = 100000; }, "name"},
      {"string past the end",
       [](sndtool::Qff& q) {
         // Variable 5 is MCSFILE. Its flags still mark it as a string, so the raw word is taken
         // for the place of its text.
         q.m_Types[0].m_Vars.m_Vars[5].m_Kind = sndtool::Var::Kind::Word;
         q.m_Types[0].m_Vars.m_Vars[5].m_Word = 0xFFFFFFF0;
       },
       "string"},
      {"32 variables",
       [](sndtool::Qff& q) {
         // Fills up to 32, one more than the 31 accepted at the end of this test.
         while (q.m_Types[1].m_Vars.m_Vars.size() < 32)
           q.m_Types[1].m_Vars.m_Vars.push_back(SoundVar("EXTRA", 0, "EXTR", 0.0f));
       },
       "count"},
  };
  for (const Case& c : Cases) {
    // Both byte orders, since the checks must also hold for a file whose fields have to be
    // reversed.
    for (bool bLittle : {false, true}) {
      sndtool::Qff Qff = Described();
      c.m_Break(Qff);
      // Drops the messages of the case before, so a reason found below comes from this parse.
      m_Asserts.Clear();
      std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, bLittle);
      EXPECT_EQ(Parse(Bytes), nullptr) << c.m_pWhat;
#if !ORBIAN_RELEASE_BUILD
      EXPECT_TRUE(m_Asserts.Contains(c.m_pReason, true)) << c.m_pWhat << ": " << m_Asserts.Describe();
#endif
    }
  }
  // An unterminated name: the file ends inside it.
  std::vector<uint8_t> Bytes = sndtool::WriteQff(Described(), false);
  // Overwrites the terminator of the last text. The size stays right, so only a search for the
  // zero that stops at the end of the file notices it.
  Bytes.back() = 'X';
  EXPECT_EQ(Parse(Bytes), nullptr);
  // 31 variables are fine.
  sndtool::Qff Full = Described();
  while (Full.m_Types[1].m_Vars.m_Vars.size() < 31) Full.m_Types[1].m_Vars.m_Vars.push_back(SoundVar("X", 0, "X", 0));
  tQFSnd_QFFHeader* pQFF = Parse(sndtool::WriteQff(Full, false));
  EXPECT_NE(pQFF, nullptr);
  tQFSnd_QFFHeader::Release(pQFF);
}

TEST_F(QFSndDefinition, VersionAndFirstVariablesAreOnlyAsserted) {
  sndtool::Qff Qff = Described();
  Qff.m_Version = 2;
  // Differs from VOLCHAN only in case. Look-ups would accept that, but the check of the first
  // variables compares exactly.
  Qff.m_Types[1].m_Vars.m_Vars[1].m_Name = "VolChan";
  // Flags of the loader's own are not taken from the file.
  Qff.m_Types[0].m_Vars.m_Vars[0].m_Flags = 0x7F000110;
  tQFSnd_QFFHeader* pQFF = Parse(sndtool::WriteQff(Qff, false));
  ASSERT_NE(pQFF, nullptr);
  // Of 0x7F000110 only 0x10 stays; 0x100 and the bits of the top byte are masked out.
  EXPECT_EQ(pQFF->m_Types[0].m_pVars->m_Vars[0].m_Flags, 0x10u);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Invalid QFF version (2)"));
  EXPECT_TRUE(m_Asserts.Contains("does not begin with VOL, VOLCHAN", true));
#else
  EXPECT_EQ(m_Asserts.Count(), 0);
#endif
  tQFSnd_QFFHeader::Release(pQFF);
}

TEST_F(QFSndDefinition, LongNamesAreCutAt127Characters) {
  sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
  // Exactly as long as the comparison reaches, so the whole name still counts.
  const std::string Long(127, 'L');
  Qff.m_Types[0].m_Vars.m_Vars.push_back(SoundVar(Long, 0, "LONG", 3.0f));
  tQFSnd_QFFHeader* pQFF = Parse(sndtool::WriteQff(Qff, false));
  ASSERT_NE(pQFF, nullptr);
  tQFSnd_Variable* pVar = nullptr;
  EXPECT_EQ(pQFF->m_Types[0].m_pVars->FindVar(Long.c_str(), pVar), 5);
  // Lower case as well, so the match also needs case folding up to the last compared character.
  const std::string Longer = std::string(127, 'l') + "EXTRA";
  EXPECT_EQ(pQFF->m_Types[0].m_pVars->FindVar(Longer.c_str(), pVar), 5) << "only 127 characters are compared";
  tQFSnd_QFFHeader::Release(pQFF);
}

}  // namespace
