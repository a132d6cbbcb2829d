// Shader scripts: the element walk, the context rules, the attribute readers
// and the constant table.
#include <memory>

#include "MaterialFixture.h"
#include "QFMaterial/WIIShaderParser.h"

namespace {

// Parse stores a text as a named script and builds a tWIIShader from that name, so a test goes
// through the same loading by name as the rest of the program. The tests then read back the
// passes, and look in m_Asserts for the reports that the parsing raised.
class ShaderScript : public MaterialTest {
 protected:
  // The shader that a script of that text makes.
  std::unique_ptr<tWIIShader> Parse(const std::string& Text) {
    // The counter is static, so it runs on from test to test within a process and gives the names
    // script0, script1 and so on. No script made here takes the name of an earlier one. A test can
    // rely on the "script" part of a name but not on its number.
    static int s_Count = 0;
    const std::string Name = "script" + std::to_string(s_Count++);
    WriteScript(Name, Text);
    return std::make_unique<tWIIShader>(Name.c_str());
  }
  // Body goes inside the root element as it stands, so it may hold several sibling elements, or
  // elements outside any Pass.
  static std::string Wrap(const std::string& Body) { return "<WiiShader>" + Body + "</WiiShader>"; }
};

// The alpha operation differs from the colour operation in op, scale, clamp and output register. A
// reader that put a value in the wrong half of the stage would therefore fail the checks. Both
// TexCoord and TevOrder mean coordinate 0.
const char* const kOneStage =
    "<Pass><Texture src=\"Texture0\"/><TexCoord func=\"TG_MTX2x4\" src_param=\"TG_TEX0\" mtx=\"IDENTITY\" "
    "normalize=\"FALSE\" postmtx=\"PTIDENTITY\"/><TevStage>"
    "<TevOrder coord=\"TEXCOORD0\" map=\"TEXMAP0\" color=\"COLOR0A0\"/>"
    "<TevColorIn a=\"CC_ZERO\" b=\"CC_TEXC\" c=\"CC_RASC\" d=\"CC_ZERO\"/>"
    "<TevColorOp op=\"TEV_ADD\" bias=\"TB_ZERO\" scale=\"CS_SCALE_1\" clamp=\"TRUE\" out=\"TEVPREV\"/>"
    "<TevAlphaIn a=\"CA_ZERO\" b=\"CA_TEXA\" c=\"CA_RASA\" d=\"CA_ZERO\"/>"
    "<TevAlphaOp op=\"TEV_SUB\" bias=\"TB_ZERO\" scale=\"CS_SCALE_2\" clamp=\"FALSE\" out=\"TEVREG1\"/>"
    "</TevStage></Pass>";

}  // namespace

TEST_F(ShaderScript, OnePassOfOneStage) {
  auto p = Parse(Wrap(kOneStage));
  ASSERT_EQ(p->GetNumPasses(), 1);
  const tTEVPass* pPass = p->GetPass(0);
  EXPECT_EQ(pPass->nTextures, 1);
  EXPECT_EQ(pPass->TextureIndex[0], 0);
  // An unused slot holds -1, because 0 is a real index: it is what Texture0 gives in the slot
  // before.
  EXPECT_EQ(pPass->TextureIndex[1], -1);
  // The pass comes back as a pointer to const, so the accessors are called on a local copy. s
  // below is read through that copy, which has to stay in scope as long as s is used.
  tTEV Tev = pPass->TEV;
  ASSERT_EQ(Tev.GetNumStages(), 1);
  const tTEV::tStage& s = *Tev.GetStage(0);
  EXPECT_EQ(s.GetTexCoordID(), GX_TEXCOORD0);
  EXPECT_EQ(s.m_ColorIn.b, GX_CC_TEXC);
  EXPECT_EQ(s.m_ColorIn.c, GX_CC_RASC);
  EXPECT_EQ(s.m_AlphaOp.m_Op, GX_TEV_SUB);
  EXPECT_EQ(s.m_AlphaOp.m_Scale, GX_CS_SCALE_2);
  EXPECT_EQ(s.m_AlphaOp.m_Clamp, GX_FALSE);
  EXPECT_EQ(s.m_AlphaOp.m_Reg, GX_TEVREG1);
  // With no CullMode element the mode stays CULL_INVALID. That marks "not given", and a material
  // that uses such a script keeps its own mode.
  EXPECT_EQ(p->GetCullMode(), tQFMaterial::CULL_INVALID);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // A material given the script gets the bitmap of its first effect's map 0.
  tWIIBitmap* pA = Bitmap("a");
  WriteScript("onestage", Wrap(kOneStage));
  // The part of the material name after the dollar sign names the script. The effect lists one
  // map, "a", so texture index 0 of the script has to come out as pA.
  tWIIMaterial* pMat = Load("m$onestage", TestMaterialRecord{}, {TestEffect{"TEXTURED", {"a"}, {}}});
  ASSERT_NE(pMat, nullptr);
  ASSERT_EQ(pMat->GetNumPasses(), 1);
  EXPECT_EQ(pMat->GetPass(0)->GetTexture(0), pA);
}

// What an element acts on is the pass or stage opened last in reading order, not the element that
// encloses it. The parser therefore keeps its current pass and stage when a closing tag goes by.
TEST_F(ShaderScript, DocumentOrderDecidesWhatAnElementActsOn) {
  // A second pass leaves the first as it was; a stage element after its
  // stage but outside it still acts on it; an unknown element is skipped and
  // its children handled.
  auto p = Parse(Wrap("<Pass><TevStage/><TevColorIn a=\"CC_C0\" b=\"CC_C1\" c=\"CC_C2\" d=\"CC_KONST\"/></Pass>"
                      "<Pass><Unknown><TevStage/><TevStage/></Unknown></Pass>"));
  ASSERT_EQ(p->GetNumPasses(), 2);
  // The first pass is read after the second has been parsed, so a stage or colour input that
  // leaked backwards would show here.
  tTEV First = p->GetPass(0)->TEV;
  ASSERT_EQ(First.GetNumStages(), 1);
  EXPECT_EQ(First.GetStage(0)->m_ColorIn.d, GX_CC_KONST);
  EXPECT_EQ(p->GetPass(1)->TEV.GetNumStages(), 2);

  // Here the colour element stands even outside the Pass. Its d is CC_C0, and finding that value
  // in the stage shows that the end of the Pass did not end the context.
  auto q = Parse(Wrap("<Pass><TevStage/></Pass><TevColorIn a=\"CC_C0\" b=\"CC_C1\" c=\"CC_C2\" d=\"CC_C0\"/>"));
  EXPECT_EQ(q->GetPass(0)->TEV.GetNumStages(), 1);
  tTEV Q = q->GetPass(0)->TEV;
  EXPECT_EQ(Q.GetStage(0)->m_ColorIn.d, GX_CC_C0);
}

// Numbers are read as signed decimals and then cut to the width of their field. For the 8-bit
// references, 300 becomes 300 - 256 = 44 and -1 becomes 255.
TEST_F(ShaderScript, AttributeValuesReadAsTheTableAndNumbersSay) {
  auto p = Parse(Wrap(
      "<Pass><AlphaCompare comp0=\"GEQUAL\" ref0=\"300\" op=\"AOP_OR\" comp1=\"LESS\" ref1=\"-1\"/>"
      "<KColor colour=\"-1\"/><KColor colour=\"4294967295\"/>"
      "<TexCoord func=\"TG_MTX2x4\" src_param=\"TG_TEX0\" mtx=\"IDENTITY\" normalize=\"FALSE\" postmtx=\"PTIDENTITY\"/>"
      "<TexCoord func=\"TG_MTX3x4\" src_param=\"TG_NRM\" mtx=\"TEXMTX1\" normalize=\"TRUE\" postmtx=\"PTTEXMTX0\"/>"
      "<TevStage><TevOrder coord=\"TEXCOORD1\" map=\"TEXMAP0\" color=\"COLOR1A1\"/>"
      "<TevColorOp op=\"TEV_ADD\" bias=\"TB_ZERO\" scale=\"CS_SCALE_1\" clamp=\"true\" out=\"TEVPREV\"/></TevStage>"
      "<DstAlpha enable=\"TRUE\" alpha=\"0x10\"/></Pass>"));
  ASSERT_EQ(p->GetNumPasses(), 1);
  tTEV Tev = p->GetPass(0)->TEV;
  EXPECT_EQ(Tev.GetAlphaComp0(), GX_GEQUAL);
  EXPECT_EQ(Tev.GetAlphaRef0(), 44);
  EXPECT_EQ(Tev.GetAlphaOp(), GX_AOP_OR);
  EXPECT_EQ(Tev.GetAlphaRef1(), 255);
  ASSERT_EQ(Tev.GetNumKonstants(), 2);
  // -1 sets all 32 bits, which is white with full alpha. 4294967295 does not wrap to the same
  // value: it stops at the largest signed number, 0x7FFFFFFF, whose top byte gives alpha 127 while
  // blue stays 255.
  const GXColor White = Tev.GetKonstant(0), Half = Tev.GetKonstant(1);
  EXPECT_EQ(White.r, 255);
  EXPECT_EQ(White.a, 255);
  EXPECT_EQ(Half.b, 255);
  EXPECT_EQ(Half.a, 127);
  ASSERT_EQ(Tev.GetNumTexGens(), 2);
  const uint32_t Coord = Tev.GetStage(0)->GetTexCoordID();
  EXPECT_EQ(Coord, static_cast<uint32_t>(GX_TEXCOORD1));
  // Texture generators are numbered in the order of their TexCoord elements, so number 1 is the
  // one with TEXMTX1, and TEXCOORD1 in the TevOrder refers to it.
  EXPECT_EQ(Tev.GetTexGen(1)->GetMtxID(), GX_TEXMTX1);
  EXPECT_EQ(Tev.GetStage(0)->m_ColorOp.m_Clamp, 0);  // "true" is not a name of the table
  EXPECT_EQ(Tev.GetDstAlphaValue(), 0);              // hexadecimal reads 0
  // The unknown name, the hexadecimal text and the numbers out of range are converted without a
  // report, so a mistyped value in a script shows up as a 0 or a cut number and not as an assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ShaderScript, CullModesAndTheirReports) {
  struct tCase {
    const char* m_pMode;
    tQFMaterial::tCullMode m_Cull;
  };
  // Front and back turn into winding orders: culling the front gives CULL_CW and culling the back
  // CULL_CCW. CULL_ALL has no counterpart and falls back to CULL_NONE.
  const tCase Cases[] = {{"CULL_NONE", tQFMaterial::CULL_NONE},
                         {"CULL_FRONT", tQFMaterial::CULL_CW},
                         {"CULL_BACK", tQFMaterial::CULL_CCW},
                         {"CULL_ALL", tQFMaterial::CULL_NONE}};
  for (const tCase& c : Cases) {
    auto p = Parse(Wrap(std::string("<CullMode mode=\"") + c.m_pMode + "\"/>"));
    EXPECT_EQ(p->GetCullMode(), c.m_Cull) << c.m_pMode;
  }
  // The reports gather over the loop without a clear, so one check after it is enough for the
  // CULL_ALL case. The text has to match the parser's message to the letter.
  EXPECT_TRUE(Asserted("GX_CULL_ALL usupported in vantrel: using GX_CULL_NONE"));
}

TEST_F(ShaderScript, UnreadableAndEmptyScripts) {
  auto pEmpty = Parse("");
  // The name in the message ends in the counter, whose value depends on the scripts written
  // before. The check therefore gives the text up to the fixed part of the name.
  EXPECT_TRUE(Asserted("Unsupported shader type 'script", true)) << m_Asserts.Describe();
  EXPECT_EQ(pEmpty->GetNumPasses(), 0);
  // Without this the report on the empty script would still be counted by the check for no reports
  // below.
  m_Asserts.Clear();
  // A lone root element is a valid script: it has no passes, but it counts as scripted and raises
  // nothing. The empty text above has no passes either but is reported.
  auto pRoot = Parse("<WiiShader/>");
  EXPECT_EQ(pRoot->GetNumPasses(), 0);
  EXPECT_TRUE(pRoot->IsScripted());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // Deeper than the loader takes: unreadable.
  std::string Deep;
  // The 70 opening tags are matched by 70 closing ones, so the nesting depth is what makes this
  // text unreadable and not a missing tag.
  for (int i = 0; i < 70; ++i) Deep += "<a>";
  for (int i = 0; i < 70; ++i) Deep += "</a>";
  m_Asserts.Clear();
  auto pDeep = Parse(Deep);
  EXPECT_TRUE(Asserted("Unsupported shader type 'script", true));
}

TEST_F(ShaderScript, ElementsWithoutTheirContextActOnNothing) {
  struct tCase {
    std::string m_Text;
    const char* m_pReport;
  };
  // TEV stages and indirect texture stages are separate contexts. TevOp needs an open TEV stage,
  // and an IndTexStage does not serve as one. IndTexOrder needs an indirect stage and is refused
  // while a TEV stage is open. A second root element is reported once a pass exists.
  const tCase Cases[] = {
      {"<TevStage/>", "No active TEV pass"},
      {"<Pass/><TevOp mode=\"MODULATE\"/>", "No active TEV stage"},
      // A stage of the previous pass is no stage of a new one.
      {"<Pass><TevStage/></Pass><Pass><TevOp mode=\"MODULATE\"/></Pass>", "No active TEV stage"},
      {"<Pass><IndTexStage/><TevOp mode=\"MODULATE\"/></Pass>", "No active TEV stage"},
      {"<Pass><TevStage/><IndTexOrder tex_coord=\"TEXCOORD0\" tex_map=\"TEXMAP0\"/></Pass>",
       "TEV stage cannot be active"},
      {"<Pass><IndTexOrder tex_coord=\"TEXCOORD0\" tex_map=\"TEXMAP0\"/></Pass>", "No active Indirect Texture stage"},
      {"<Pass><TevStage><TevOp/></TevStage></Pass>", "mode variable not set: corrupt script file?"},
      {"<Pass/><WiiShader/>", "TEV is not NULL"},
  };
  for (const tCase& c : Cases) {
    // Three rows expect the same text, "No active TEV stage", so a report left over from one row
    // could satisfy the next.
    m_Asserts.Clear();
    auto p = Parse(Wrap(c.m_Text));
    EXPECT_TRUE(Asserted(c.m_pReport)) << c.m_Text << "\n" << m_Asserts.Describe();
  }
  // The stage of the first pass is untouched by the refused element.
  auto p = Parse(Wrap("<Pass><TevStage/></Pass><Pass><TevOp mode=\"REPLACE\"/></Pass>"));
  tTEV First = p->GetPass(0)->TEV;
  // A stage after Reset stands for what a bare TevStage starts with. Had the refused REPLACE
  // reached the first pass, its colour inputs would differ from these.
  tTEV::tStage Fresh;
  Fresh.Reset();
  EXPECT_EQ(First.GetStage(0)->m_ColorIn.a, Fresh.m_ColorIn.a);
  EXPECT_EQ(First.GetStage(0)->m_ColorIn.d, Fresh.m_ColorIn.d);
}

TEST_F(ShaderScript, TheTextureListKeepsEight) {
  std::string Body = "<Pass>";
  // The index wraps at 8, so the ninth and tenth elements name Texture0 and Texture1 again. Their
  // names are valid, and the number of textures is the one thing wrong.
  for (int i = 0; i < 10; ++i) Body += "<Texture src=\"Texture" + std::to_string(i % 8) + "\"/>";
  auto p = Parse(Wrap(Body + "</Pass>"));
  EXPECT_EQ(p->GetPass(0)->nTextures, 8);
  // Two textures are over the limit, but one report is expected for the pass. A release build
  // makes none and still keeps eight.
  EXPECT_EQ(m_Asserts.CountContaining("More than eight textures in a pass"), ORBIAN_RELEASE_BUILD ? 0 : 1);
}

TEST_F(ShaderScript, TheConstantTable) {
  tWIIShaderParser Parser;
  // Both totals are exact, so a constant or an element handler added to the parser has to be
  // counted here and again at the end of this test.
  EXPECT_EQ(Parser.GetNumConstants(), 326u);
  EXPECT_EQ(Parser.GetNumHandlers(), 31u);
  struct tName {
    const char* m_pName;
    uint32_t m_Value;
  };
  // Several names share a value, such as CA_KONST and CA_ONE with 6, so a value cannot be turned
  // back into one name.
  const tName Names[] = {
      {"CC_TEXC", 8},          {"TEXMTX1", 33},         {"PTIDENTITY", 125},     {"TEXCOORD_NULL", 255},
      {"TRUE", 1},             {"CULL_ALL", 0xFFFFFFFF}, {"Specular", 8},        {"Texture7", 7},
      {"TEV_COMP_A8_GT", 14},  {"TEV_COMP_RGB8_GT", 14}, {"CA_KONST", 6},        {"CA_ONE", 6},
      {"TEV_KCSEL_3_4", 2},    {"TEV_KASEL_6_8", 2},    {"DISABLE", 0},          {"ENABLE", 1},
      {"IDENTITY", 60},        {"TEXMAP_NULL", 255},    {"CULL_BACK", 2},        {"TEVSTAGE15", 15},
  };
  for (const tName& n : Names) {
    // The flag is checked beside the value because 0 is ambiguous: DISABLE is a known name with
    // the value 0, and an unknown name returns 0 too.
    bool bFound = false;
    EXPECT_EQ(Parser.LookUpConstant(n.m_pName, &bFound), n.m_Value) << n.m_pName;
    EXPECT_TRUE(bFound) << n.m_pName;
  }
  // Names match whole and with their case. The list tries lower case, a GX_ prefix, a shortened
  // name, a trailing space and the empty string, and AAA and zzz, which sort before and after the
  // names found above.
  for (const char* pAbsent : {"CC_QUARTER", "CC_TEXRRR", "CC_TEXGGG", "CC_TEXBBB", "COLOR0", "COLOR1", "ALPHA0",
                              "ALPHA1", "ALPHA_BUMP", "BL_SRCCLR", "BL_INVSRCCLR", "ITW_128", "TEV_KCSEL_1",
                              "TEV_KCSEL_1_2", "TEV_KCSEL_1_4", "true", "cc_texc", "GX_CC_TEXC", "", "CC_TEX",
                              "CC_TEXC ", "AAA", "zzz"}) {
    // It starts as true, so the false expected below has to be written by the lookup itself.
    bool bFound = true;
    EXPECT_EQ(Parser.LookUpConstant(pAbsent, &bFound), 0u) << pAbsent;
    EXPECT_FALSE(bFound) << pAbsent;
  }
  bool bFound = true;
  EXPECT_EQ(Parser.LookUpConstant(nullptr, &bFound), 0u);
  EXPECT_FALSE(bFound);
  // Parsers share their tables: one that goes leaves them whole for another.
  { tWIIShaderParser Other; }
  EXPECT_EQ(Parser.GetNumConstants(), 326u);
  EXPECT_EQ(Parser.GetNumHandlers(), 31u);
  // The flag may be left out when a caller needs just the value.
  EXPECT_EQ(Parser.LookUpConstant("TEXMTX1"), 33u);
}
