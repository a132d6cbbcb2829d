// The engine's start-up order, and a whole start-up run in a child process
// with recording game hooks (the entry never returns).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QF3D/TEV.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCallBack/QFCallBack.h"
#include "QFEnv/QFEnv.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFTrig.h"
#include "QFPostProcess/MSPostProcess.h"
#include "QFSys/QFSys.h"
#include "QFSys/QFSysEntry.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

TEST(StartUp, OrderOfThisBuild) {
  std::vector<int32_t> Expected;
  for (int32_t Step = 1; Step <= 30; ++Step) Expected.push_back(Step);
#if !ORBIAN_RELEASE_BUILD
  // 19 right after 13, 20 before 14.
  Expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 14, 15, 16, 17, 18,
              21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
#endif
  int32_t Count = 0;
  const tQFSysStartUpStep* pSteps = QFSys_GetStartUpOrder(&Count);
  std::vector<int32_t> Numbers;
  for (int32_t i = 0; i < Count; ++i) Numbers.push_back(pSteps[i].m_Number);
  EXPECT_EQ(Numbers, Expected);
  ASSERT_EQ(Count, 30);
  EXPECT_STREQ(pSteps[Count - 1].m_pName, "qfmain");
  // The asset types (spline models among them), then the post-processing
  // set-ups, last before the game.
  EXPECT_STREQ(pSteps[Count - 3].m_pName, "StartAssetTypes");
  EXPECT_STREQ(pSteps[Count - 2].m_pName, "MSPostProcess_Initialise");
  EXPECT_STREQ(pSteps[0].m_pName, "SetDebugFeatures");
  EXPECT_EQ(QFSys_GetCurrentStartUpStep(), 0) << "nothing has started in this process";
}

// ---------------------------------------------------------------------------
// The game's hooks of this test program: they check where the start-up is
// when they are called and report on standard error.
// ---------------------------------------------------------------------------
namespace {
std::vector<std::string> s_Failures;
int32_t s_MountStep = 0;

void Check(bool bOk, const std::string& What) {
  if (!bOk) s_Failures.push_back(What);
}

int32_t RecordMount(void*, void*) {
  s_MountStep = QFSys_GetCurrentStartUpStep();
  return 0;
}
}  // namespace

static void PreInitHook() {
  Check(QFSys_GetCurrentStartUpStep() == 9, "qfmainpreinit outside step 9");
  Check(!QFFile_Exists("QF.reg"), "a file system exists before step 11");
  g_QFCB_MountExtendedFileSystems.AddFn(RecordMount, nullptr);
}

static void MainHook() {
  Check(QFSys_GetCurrentStartUpStep() == 30, "qfmain is not the last step");
  Check(s_MountStep == 11, "the mount callback ran in step " + std::to_string(s_MountStep));
  Check(g_MSSystem.NumRegs > 0 && QFSys_GetRegInt("StartUpKey", 0) == 42, "the registry was not read");
  Check(gQFTrig.pSinTable != nullptr && QFTrig_Sin(1024) == 1.0f, "the trigonometry tables are not built");
  Check(g_Location.Climate.Temperature[7] == 20.0f && g_Location.Climate.Temperature[1] == -3.0f,
        "the environment table is not set");
  // This disc has no default textures: the block stays empty, and the group
  // they load into is left again.
  Check(tTEV::GetDefaultBitmaps() != nullptr, "the default textures were not loaded");
  Check(tQFAssetPool::GetCurrentGroup() != tQFAssetPool::GetGroup("//Vantrel"),
        "the start-up stayed in the default textures' group");
  const std::vector<std::string> Started = FakeNeighbours_Log().m_Started;
  // The same in both builds: only 3D and the first intro screen move.
  const std::vector<std::string> Order = {"QFScreen_Initialise", "tQFInput::Get", "MSScreenHomeMenu_Initialise",
                                          "tQFFMV::Initialise", "MSPostProcess_Initialise"};
  Check(Started == Order, "the neighbours started out of order");
  Check(MSPostProcess_GetBloomRead().GetNumStages() == 1 && MSPostProcess_GetBloomWrite().GetNumStages() == 8 &&
            MSPostProcess_GetBloomPlot().GetNumStages() == 1 && MSPostProcess_GetDepthOfField().GetNumStages() == 7,
        "the post-processing set-ups are not built");
  tQFAsset::tType* pTypes = tQFAssetPool::GetAssetTypes();
  tQFAsset::tType* pSplines = pTypes ? pTypes->Find(QFAsset_FourCC("SPLM")) : nullptr;
  Check(pSplines && std::string(pSplines->GetName()) == "SplineModel" && pSplines->FindChunkType(QFAsset_FourCC("SPCH")),
        "the pool does not know spline models and their chunks");
  for (const std::string& Failure : s_Failures) std::fprintf(stderr, "FAILED: %s\n", Failure.c_str());
  std::fprintf(stderr, "qfmain reached\n");
  std::fflush(nullptr);
  _exit(s_Failures.empty() ? 0 : 1);
}

namespace {
void RunStartUp(const std::string& Disc) {
  std::string Program = "StartUpTest", Headless = "--headless", DiscOption = "--disc", Folder = Disc;
  char* Arguments[] = {Program.data(), Headless.data(), DiscOption.data(), Folder.data(), nullptr};
  QFSys_Main(4, Arguments, "StartUpTest", {PreInitHook, MainHook});
}
}  // namespace

TEST(StartUpDeathTest, HooksRunInsideTheirSteps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder Disc("orbian-startup");
  Disc.Write("QF.reg",
             "Orbian registry 1\n\n[Orbian\\Settings]\n"
             "\"StartUpKey\"=dword:0000002a\nendoffile\n");
  // The start-up loads the default lights, and a disc without them stops at
  // an assertion (which waits for a press in the development build): this
  // disc has the sample disc's.
  std::ifstream In(ORBIAN_TEST_BINARY_DIR "/disc/Vantrel/Lights.ast", std::ios::binary);
  const std::string Lights((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(Lights.empty()) << "the sample disc has no default lights";
  Disc.WriteBytes("Vantrel/Lights.ast", Lights.data(), Lights.size());
  EXPECT_EXIT(RunStartUp(Disc.Path()), ::testing::ExitedWithCode(0), "qfmain reached");
}
