// The link check: every object of the engine and the game, linked with the
// placeholders and nothing else (no test support, no fakes).  A call from
// production code into a module that has neither a body nor a placeholder
// fails this program's link, not the first game build that reaches it.
//
// It also names one entry of every module of the engine and the game, which
// it calls only when asked to ("--run"): the build, not a run, is the check.
#include <cstdio>
#include <cstring>

#include "Achievements/AchievementRules.h"
#include "Animation/AnimControl.h"
#include "Audio/MascotSound.h"
#include "Audio/QuizSound.h"
#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "FE/FERenderImage.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/Main.h"
#include "SaveGame/OrbianGame.h"
#include "MenuLib/MLGlobals.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/MessageDispatcher.h"
#include "OnlineLeaderboards/OnlineLeaderboards.h"
#include "QF2D/QF2D.h"
#include "QF3D/QF3D.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFCamera/QFCamera.h"
#include "QFComm/QFComm.h"
#include "QFCursor/QFCursor.h"
#include "QFCull/QFCull.h"
#include "QFDebug/QFDebug.h"
#include "QFEnv/QFEnv.h"
#include "QFFMV/QFFMV.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFIni/QFIni.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFList/QFDLList.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaterial/QFShader.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/WIIModel.h"
#include "QFParticle/QFParticle.h"
#include "QFSavedG/QFSavedG.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFVorbis.h"
#include "QFSort/QFSort.h"
#include "QFSys/QFSysEntry.h"
#include "QFText/QFText.h"
#include "QFThread/QFThread.h"
#include "QFWorld/QFWorld.h"
#include "QFXml/QFXml.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"
#include "ZNSpline/ZNSplineModel.h"

namespace {

// One entry of each module, engine first, bottom up, then the game.
void CallEveryModule() {
  // Most results in this function are dropped, because naming a function is enough to make the
  // linker look for its body. The order matters only under --run, where modules that others build
  // on come first.
  tXQMem::Release(tXQMem::Claim(16, XQMEM_NORMAL, __LINE__, "LinkCheck.cpp"));
  QFDebug_Printf("%s\n", tQFThread::GetThreadName());
  tQFDLList List;
  uint32_t Values[2] = {2, 1};
  // The compare and swap helpers are passed as pointers, so their bodies must link too.
  QFSort_Sort(Values, sizeof(Values[0]), 2, QFSort_Cmpuint32, QFSort_Swap);
  g_QFCB_FrameSwap.CallFns(nullptr);
  QFMatrix_GetUnity();
  QFFile_Initialise();
  // A local object brings in the constructor and the destructor, which a static call would not.
  tQFIni Ini("link.ini");
  TiXmlDocument Document;
  QFXml_Load("link.xml", Document);
  // Besides the text module's function this names the variable g_BreakOnReady, so its definition
  // has to be present as well.
  QFDebug_Printf("%s %d\n", tQFText::GetLanguageAbbreviation(), g_BreakOnReady);
  tQFAssetPool::GetCurrentGroup();
  tQFAssetDebug::Initialise();
  tQFComm::Get().Poll();
  tLoadingManager::Init();
  QFEnv_Initialise();
  QFSavedG_Initialise("LinkCheck");
  QF2D_Initialise();
  QFFont_Initialise(0);
  QFCamera_GetCurrent();
  QFCull_GetScreenPlanes();
  QF3D_Initialise();
  tQFLight::Initialise();
  tQFBinSort::SortMeshList(0);
  tWIIBitmap Bitmap("link");
  Bitmap.UseTexture(GX_TEXMAP0, GX_TLUT0);
  tQFMaterial* pMaterial = tQFMaterial::Find("link");
  // The cast is unchecked and relies on the material found being a tWIIMaterial. It is what
  // reaches the platform class behind the general one.
  if (pMaterial) QFDebug_Printf("%u %d\n", pMaterial->GetFlags(), static_cast<tWIIMaterial*>(pMaterial)->GetNumPasses());
  // Find may give null, so the result is tested before use. The same pattern serves the models,
  // skeletons, trees and graphs below.
  if (tQFShader* pShader = tQFShader::Find("link", false)) pShader->DecRef();
  tWIIModel::Initialise();
  if (tQFModel* pModel = tQFModel::Find("link")) pModel->DecRef();
  if (tQFSkeleton* pSkeleton = tQFSkeleton::Find("link")) pSkeleton->DecRef();
  tZNSplineModel::Initialise();
  QFAnim_Initialise();
  if (tQFAnimTree* pTree = tQFAnimTree::Find("link")) pTree->DecRef();
  QFAnimBlender_Initialise();
  if (tQFStateGraph* pGraph = tQFStateGraph::Find("link")) pGraph->DecRef();
  tQFModelEmitter::Initialise();
  tQFWorldNode_List::Initialise();
  tQFInput::Get();
  tQFCursor::Get()->Poll();
  tQFSnd::Created();
  // Created is asked first, so that Get is called only once the sound system exists.
  if (tQFSnd::Created()) tQFSnd::Get()->Debug(nullptr);
  tNTSnd_Wii::GetMutex();
  QFDebug_Printf("%d\n", tQFVorbis::ConvertSample(0.5f));
  tQFFMV::GetState();
  QFScreen_Ready();
  MSScreen_IsWideScreen();
  tMenuLib::GetCurrentUser(0);
  // Initialise has to come before Update and Render, which work on the menu library it sets up.
  tMenuLib::Get()->Initialise(nullptr, true);
  tMenuLib::Get()->Update(tMenuLib::MEASURE_TIMESTEP);
  tMenuLib::Get()->Render(false);
  tMLXML::ReleaseCache();

  tSoundEntity* pEntity = nullptr;
  // The pointer stays null, so the call is compiled against the class but does not run, even under
  // --run.
  if (pEntity) pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  if (tSoundManager* pSM = tSoundManager::Create()) {
    pSM->Poll();
    pSM->PlayAmbientHighlight(nullptr);
  }
  tSoundManager::SetProfileLevels(nullptr);
  tMusicManager::TriggerCommentary(false, 0, 0);
  // Both sound objects are locals, so each lives only until the function returns.
  tMascotSound Croak;
  Croak.Update();
  tSoundManager::GetTutorialManager()->UpdateNarrationQueue();
  tQuizSound QuizSound;
  QuizSound.PlayPostRoundNarration();
  // The package is loaded before its progression is used on the next line.
  tDBPackage::Get().Load(1);
  tDBPackage::Get().GetProgression().UpdatePlayTime();
  tAchievementRules::Get().Process();
  tGameSession::Get()->GetNumParticipatingTeams();
  tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF);
  JigsawManager::GetJigsawInfo(0);
  if (JigsawLogic* pJigsaw = JigsawManager::GetJigsaw(0, 0, false)) pJigsaw->UnlockAPiece();
  tScreenScoreWidget::GetScore(0);
  tScreenLeaderboard::GetLocalScore(0, 0, 0);
  tScreenPuzzleSelect::UnlockPuzzles();
  tOnlineLeaderboards::StartUpload(nullptr, 0, 0, false);
  tOrbianGame::Get()->IsProfileChanged();
  tOrbianSaveSystem::Get()->InitDisplayName();
  tMain::GetTRCText();
  pvector vScreen;
  tUtil::ConvertTo2D(vScreen, pvector_zero, nullptr);
  tMessageDispatcher::Instance();
  tAnimControl::Init();
  // Claim may give null. A cursor that was claimed belongs to this block, which sets its user
  // before the model, polling and drawing calls and deletes it at the end.
  if (tCursor* pCursor = tCursor::Claim()) {
    pCursor->SetUser(0);
    tCursor::InitMenuLibEvents();
    pCursor->InitCursorModel();
    pCursor->Poll();
    pCursor->RenderCursor2D();
    QFDelete(pCursor);
  }
}

}  // namespace

// Without arguments the program only prints its message and returns 0; being able to start at all
// already proves the link.
int main(int argc, char** argv) {
  // The branch depends on a run-time argument, so the compiler cannot drop it and the linker must
  // resolve what it names, although an ordinary run skips it. Removing the call to CallEveryModule
  // would leave that function unused and the check empty. Testing argc first keeps argv[1] from
  // being read when no argument was given.
  if (argc > 1 && std::strcmp(argv[1], "--run") == 0) {
    CallEveryModule();
    // The whole program: the engine's start-up with the game's hooks.
    QFSys_Main(argc, argv, "linkcheck", {qfmainpreinit, qfmain});
  }
  // With --run this line is reached only if QFSys_Main returns.
  std::printf("The engine, the game and the placeholders link.\n");
  return 0;
}
