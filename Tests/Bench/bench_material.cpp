// Material speed: the time to load a package of 1,000 materials of one to
// four built-in effects, passes included, as a ratio to reading the same
// file whole with QFFile_ReadAll in the same run (target: at most 5); the
// time to make a parser and parse a four-pass shader script held in memory,
// as a ratio to parsing the same document with the XML library alone
// (target: at most 2); and the time of ApplyPass of an unchanged pass as a
// ratio to tTEV::Apply of the same set-up (target: at most 1.5).
// Tests/Bench/callgrind_ratio.sh counts each Measure... function's
// instructions under valgrind's callgrind (MeasureLoad against MeasureReadAll,
// MeasureParse against MeasureXml, MeasureApplyPass against MeasureTevApply),
// figures that a busy machine does not move.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AstPack.h"
#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "QF3D/TEV.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaterial/WIIShader.h"
#include "QFMaterial/WIIShaderParser.h"
#include "QFXml/QFXml.h"
#include "Support/GXTestSupport.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

// Loading and applying run this many rounds and parsing four times as many; each figure printed is
// the shortest round, since an interruption can only lengthen one.
constexpr int32_t ROUNDS = 5;
constexpr int32_t MATERIALS = 1000;
constexpr int32_t APPLIES = 20000;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// Builds the body of one effect chunk. The number of maps goes before exactly that many bitmap
// names, so an effect with Maps 0 writes "s32 0" and no name. Of the eight s32 and f32 pairs that
// follow, only the second is not zero. Each name refers to the bitmap that main creates before the
// first load.
std::string Effect(const char* pShader, int32_t Maps) {
  std::string Text = "  str \"" + std::string(pShader) + "\"\n  s32 " + std::to_string(Maps) + "\n";
  for (int32_t i = 0; i < Maps; ++i) Text += "  str \"//Vantrel/Default\"\n";
  for (int32_t i = 0; i < 8; ++i) Text += i == 1 ? "  s32 3\n  f32 0.5\n" : "  s32 0\n  f32 0\n";
  Text += "  s32 3 0 4 0 -128 0\n";
  for (int32_t i = 0; i < 13; ++i) Text += "  s32 0 0\n";
  return Text + "  f32 0 0 0 0 0 0 0 0\n";
}

// Shaders and Maps are parallel: one index picks a shader and the number of maps written for it,
// so a change to one table needs the same change in the other. The effects come to 1, 2, 3, 4 over
// each four materials, 2,500 in all.
std::string Package() {
  static const char* const Shaders[4] = {"TEXTURED", "DUALPASS", "UNTEXTURED", "TRIPASS"};
  static const int32_t Maps[4] = {1, 2, 0, 3};
  std::string Text = "set QFAS version=1\n";
  for (int32_t m = 0; m < MATERIALS; ++m) {
    const int32_t Effects = 1 + m % 4;
    // The last number of this header is the count of EFCT chunks that the loop below appends, with
    // ids from 1.
    Text += "asset MTRL \"m" + std::to_string(m) + "\" version=4\n  u32 0 0xFFFFFFFF 0x00000080\n  f32 1 1\n  s32 1 " +
            std::to_string(Effects) + "\n";
    // Starting at m spreads the shaders over the materials. Material 6 has 1 + 6 % 4 = 3 effects,
    // at indices 2, 3 and 0: UNTEXTURED with no map, TRIPASS with 3 and TEXTURED with 1.
    for (int32_t e = 0; e < Effects; ++e)
      Text += "chunk EFCT id=" + std::to_string(e + 1) + "\n" + Effect(Shaders[(m + e) % 4], Maps[(m + e) % 4]);
  }
  return Text;
}

// Four identical passes of three stages each, 12 TevStage elements in all. The text is built once,
// so both parsers read the same bytes.
std::string FourPassScript() {
  std::string Text = "<WiiShader><CullMode mode=\"CULL_NONE\"/>";
  for (int32_t p = 0; p < 4; ++p) {
    Text +=
        "<Pass><BlendMode type=\"BM_BLEND\" src_factor=\"BL_SRCALPHA\" dst_factor=\"BL_INVSRCALPHA\" op=\"LO_NOOP\"/>"
        "<ZMode compare_enable=\"TRUE\" func=\"LEQUAL\" update_enable=\"FALSE\"/>"
        "<Texture src=\"Texture0\"/><Texture src=\"Texture1\"/>"
        "<TexCoord func=\"TG_MTX2x4\" src_param=\"TG_TEX0\" mtx=\"IDENTITY\" normalize=\"FALSE\" postmtx=\"PTIDENTITY\"/>";
    for (int32_t s = 0; s < 3; ++s)
      Text +=
          "<TevStage><TevOrder coord=\"TEXCOORD0\" map=\"TEXMAP0\" color=\"COLOR0A0\"/>"
          "<TevColorIn a=\"CC_ZERO\" b=\"CC_TEXC\" c=\"CC_RASC\" d=\"CC_CPREV\"/>"
          "<TevColorOp op=\"TEV_ADD\" bias=\"TB_ZERO\" scale=\"CS_SCALE_1\" clamp=\"TRUE\" out=\"TEVPREV\"/>"
          "<TevAlphaIn a=\"CA_ZERO\" b=\"CA_TEXA\" c=\"CA_RASA\" d=\"CA_ZERO\"/>"
          "<TevAlphaOp op=\"TEV_ADD\" bias=\"TB_ZERO\" scale=\"CS_SCALE_1\" clamp=\"TRUE\" out=\"TEVPREV\"/>"
          "</TevStage>";
    Text += "</Pass>";
  }
  return Text + "</WiiShader>";
}

// Kept out of line, like the other Measure functions, so that it stays a function of its own for
// callgrind to count; inlined, its instructions would be counted in main. The release of the
// buffer is part of the measured work.
__attribute__((noinline)) void MeasureReadAll() {
  void* pData = nullptr;
  QFFile_ReadAll("materials.ast", XQMEM_NORMAL, &pData, 0);
  tXQMem::Release(pData);
}

__attribute__((noinline)) void MeasureLoad(tQFAssetBlock* pBlock) {
  if (!tQFAssetPool::Load("materials.ast", pBlock, true)) std::fprintf(stderr, "bench_material: no load\n");
}

// The parser is a local, so its construction and destruction are counted with the parse.
__attribute__((noinline)) void MeasureParse(const std::string& rScript, tWIIShader* pShader) {
  tWIIShaderParser Parser;
  Parser.ParseText(rScript.c_str(), static_cast<int32_t>(rScript.size()), "bench.tev", pShader, 1);
}

// The document is a local too: building the tree and freeing it both count.
__attribute__((noinline)) void MeasureXml(const std::string& rScript) {
  TiXmlDocument Document;
  Document.Parse(rScript.c_str(), nullptr, TIXML_ENCODING_LEGACY);
}

// The loop is inside the measured function, so the two clock reads are shared by 20,000 calls.
__attribute__((noinline)) void MeasureApplyPass(tWIIMaterial* pWII) {
  for (int32_t i = 0; i < APPLIES; ++i) pWII->ApplyPass(0, 0, nullptr, nullptr, false);
}

__attribute__((noinline)) void MeasureTevApply(tTEV& rSame, tWIIMaterial* pWII) {
  for (int32_t i = 0; i < APPLIES; ++i) rSame.Apply(0, nullptr, pWII, nullptr);
}

}  // namespace

int main() {
  // The heap's debug features as the program's start-up sets them: the
  // release build fills no claimed or released block.
  tXQMem::SetDebugFeatures(ORBIAN_RELEASE_BUILD ? 0u : 0x5FCu, 0x7FF, 0);
  TempFolder Disc("orbian-bench-material");
  Disc.MakeFolder("out");
  std::vector<uint8_t> Bytes;
  std::string Error;
  // The package is built and written to the temporary disc before any timing starts; a build error
  // ends the run with status 1.
  if (!AstPack_Build(Package(), Bytes, Error)) {
    std::fprintf(stderr, "bench_material: %s\n", Error.c_str());
    return 1;
  }
  Disc.WriteBytes("materials.ast", Bytes.data(), Bytes.size());
  HostDVDSetFolders(Disc.Path(), Disc.Path() + "/out");
  QFFile_Initialise();
  ScopedGX GX(HostGXBackendKind::Null);
  tWIIMaterial::GetAssetType();
  // 8 x 8 texels of four bytes, 256 bytes of 0xFF, used for both bitmaps.
  std::vector<uint8_t> White(8 * 8 * 4, 0xFF);
  // This group and its bitmap make up the name "//Vantrel/Default" that the package and the
  // applied material use, so both must exist before the first load.
  tQFAssetPool::CreateGroup("//Vantrel", true);
  tWIIBitmap* pDefault = tWIIBitmap::CreateBitmap("Default", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
  tWIIBitmap::CreateBitmap("specular", 8, 8, GX_TF_RGBA8, false, White.data(), nullptr);
  tQFAssetPool::CreateGroup("//bench", true);

  // Loading.
  double ReadAll = 1e30, Load = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    MeasureReadAll();
    ReadAll = std::min(ReadAll, Seconds(Start));
    // A fresh block each round, released after the clock is read: the next round loads the package
    // anew, and the release is not in the load's time.
    tQFAssetBlock Block;
    Start = std::chrono::steady_clock::now();
    MeasureLoad(&Block);
    Load = std::min(Load, Seconds(Start));
    Block.Release();
  }
  std::printf("%d materials, %.2f MB: load with passes %.2f ms, QFFile_ReadAll %.3f ms, ratio %.2f (target <= 5)\n",
              MATERIALS, Bytes.size() / 1e6, Load * 1e3, ReadAll * 1e3, Load / ReadAll);

  // Parsing.
  const std::string Script = FourPassScript();
  // The start value is far above any real time, so the first round replaces it.
  double Parse = 1e30, Xml = 1e30;
  for (int32_t r = 0; r < ROUNDS * 4; ++r) {
    // A new shader for each parse, made before the clock starts, so that no round parses into one
    // already filled.
    tWIIShader Shader("benchscript");
    auto Start = std::chrono::steady_clock::now();
    MeasureParse(Script, &Shader);
    Parse = std::min(Parse, Seconds(Start));
    Start = std::chrono::steady_clock::now();
    MeasureXml(Script);
    Xml = std::min(Xml, Seconds(Start));
  }
  std::printf("four-pass script, %zu bytes: parser made and script parsed %.3f ms, TinyXML alone %.3f ms, ratio %.2f "
              "(target <= 2)\n",
              Script.size(), Parse * 1e3, Xml * 1e3, Parse / Xml);

  // Applying an unchanged pass.
  tQFMaterial* pMaterial = tQFMaterial::Create("applied");
  const char* const Maps[2] = {"//Vantrel/Default", "//Vantrel/Default"};
  // DATA_END closes the list of streams. The 2 given to AddEffect is the length of Maps.
  const int32_t Streams[3] = {tQFMaterial::DATA_RGBA, tQFMaterial::DATA_UV, tQFMaterial::DATA_END};
  pMaterial->ClaimData(1);
  pMaterial->AddEffect("DUALPASS", 2, Maps, Streams, nullptr);
  pMaterial->Process();
  tWIIMaterial* pWII = static_cast<tWIIMaterial*>(pMaterial);
  // A copy of the pass, taken after Process, so that the reference applies the same set-up from an
  // object of its own.
  tTEV Same = *pWII->GetPass(0);
  double Apply = 1e30, Tev = 1e30;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    // Called before each of the two timings, so that both series start alike and the second does
    // not gain from what the first left applied.
    tTEV::SetDirty();
    auto Start = std::chrono::steady_clock::now();
    MeasureApplyPass(pWII);
    Apply = std::min(Apply, Seconds(Start));
    tTEV::SetDirty();
    Start = std::chrono::steady_clock::now();
    MeasureTevApply(Same, pWII);
    Tev = std::min(Tev, Seconds(Start));
  }
  // Seconds for the whole loop become microseconds a call: 0.02 s over 20,000 calls prints as
  // 1.000 us.
  std::printf("ApplyPass of an unchanged pass %.3f us, tTEV::Apply %.3f us, ratio %.2f (target <= 1.5)\n",
              Apply / APPLIES * 1e6, Tev / APPLIES * 1e6, Apply / Tev);
  pMaterial->Release();
  pDefault->Release();
  return 0;
}
