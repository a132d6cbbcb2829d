#include "Screen/ScreenUtil.h"

#include <cstring>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QF2D/QF2DTypes.h"
#include "QFBitmap/QFBitmap.h"
#include "QFAsset/QFAssetPool.h"
#include "LoadingManager/LoadingManager.h"
#include "QFDebug/QFDebug.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGameOptions.h"

bool tScreenUtil::s_MascotNodeAdded = false;

namespace {

// The picture packages held for the run (HoldPackage), each with its name.
constexpr int32_t MAX_HELD_PACKAGES = 8;
struct tHeldPackage {
  tLMFile* m_pFile;
  const char* m_pName;
};
tHeldPackage s_HeldPackages[MAX_HELD_PACKAGES] = {};

// The mascot's world node, when a mascot exists and has loaded; none is made
// here.
tQFWorldNode_List* MascotNode() {
  tMascot* pMascot = tMascot::m_pGlobalMascot;
  return pMascot ? pMascot->GetNode() : nullptr;
}

// A screen of the 3D world (the menu camera moves over it), as against a 2D
// screen drawn at a fixed depth in front of the camera.
bool IsWorldScreen(const tMLScreen* pScreen) { return pScreen && pScreen->GetScreenSpace() == 0.0f; }

void RefreshMascotControls() {
  tMascot* pMascot = tMascot::m_pGlobalMascot;
  if (tMascotAI* pAI = pMascot ? pMascot->GetAI() : nullptr) pAI->RefreshControlList();
}

// Found or made, then given the handler.
void FindOrCreateGlobal(const char* pPath, tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData pFn) {
  tMLScreenEventFunc* pFunc = tMLScreenEventFunc::FindOrCreate(pPath);
  if (!pFunc) return;
  pFunc->SetFn(pFn);
  tMLScreen::SetGlobalEvent(Event, pFunc);
}

// Made with the handler in one step (a function already there is warned of).
void CreateGlobal(const char* pPath, tMenuLib::tEvents Event, tMLScreenEventFunc::tFnWithData pFn) {
  if (tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Create(pPath, pFn)) tMLScreen::SetGlobalEvent(Event, pFunc);
}

}  // namespace

const char* tScreenUtil::MainText(const char* pKey) {
  tQFText* pText = tMain::GetMainText();
  const char* pValue = pText ? pText->MessageLookUp(pKey) : nullptr;
  return pValue ? pValue : pKey;
}

void tScreenUtil::PlayNextTutorialSegment() {
  tTutorialManager* pTM = tSoundManager::GetTutorialManager();
  if (!pTM || pTM->GetCurrentTutorial() == tTutorialManager::INVALID) return;
#if ORBIAN_RELEASE_BUILD
  pTM->PlayNextSegment(false);
#else
  pTM->PlayNextSegment();
#endif
}

void tScreenUtil::InitialiseGlobalEventHandlers() {
  FindOrCreateGlobal(GAINFOCUS_PATH, tMenuLib::EVENT_GAINFOCUS, GainFocus);
  FindOrCreateGlobal(LOSEFOCUS_PATH, tMenuLib::EVENT_LOSEFOCUS, LoseFocus);
  CreateGlobal(CLOSESCREEN_PATH, tMenuLib::EVENT_CLOSESCREEN, CloseScreen);
  CreateGlobal(OPENSCREEN_PATH, tMenuLib::EVENT_OPENSCREEN, OpenScreen);
  FindOrCreateGlobal(POSTENTERUPDATE_PATH, tMenuLib::EVENT_OPENSCREENPOSTUPDATE, PostEnterUpdate);
}

void* tScreenUtil::GainFocus(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (s_MascotNodeAdded || !IsWorldScreen(pScreen)) return nullptr;
  tQFWorldNode_List* pNode = MascotNode();
  tQFWorldNode_List* pWorld = pScreen->GetWorldNode();
  // A mascot that has not loaded has no node to lend.
  if (!pNode || !pWorld) return nullptr;
  pScreen->AddShadow(pNode);
  pWorld->AddChild(pNode);
  s_MascotNodeAdded = true;
  return nullptr;
}

void* tScreenUtil::LoseFocus(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (s_MascotNodeAdded && IsWorldScreen(pScreen) && !tScreenGameOptions::IsPauseMenuOpen()) {
    tQFWorldNode_List* pNode = MascotNode();
    tQFWorldNode_List* pWorld = pScreen->GetWorldNode();
    // Only the screen the node stands on lets it go.  Another world screen
    // that gained focus while the node was taken holds nothing: were the
    // flag cleared as it leaves, the node would stay on its screen unowned
    // and be added to a second world by the next gain of focus.
    if (!pNode) {
      s_MascotNodeAdded = false;
    } else if (pWorld && pNode->GetpParent() == pWorld) {
      pScreen->RemoveShadow(pNode);
      pWorld->RemoveChild(pNode);
      s_MascotNodeAdded = false;
    }
  }
  if (tCursor* pCursor = GetUserCursor(0)) {
    pCursor->ScreenLeave();
    pCursor->SetPendingCameraMove(false);
  }
  return nullptr;
}

void* tScreenUtil::OpenScreen(tMLScreen*, int32_t, void*, void*, void*) {
  RefreshMascotControls();
  return nullptr;
}

void* tScreenUtil::CloseScreen(tMLScreen*, int32_t, void*, void*, void*) {
  RefreshMascotControls();
  return nullptr;
}

void* tScreenUtil::PostEnterUpdate(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (!pScreen || pScreen != tMLHistory::GetCurrentScreen()) return nullptr;
  if (tCursor* pCursor = GetUserCursor(0)) {
    if (!pCursor->GetPendingCameraMove()) pCursor->ScreenEnter(pScreen);
    pCursor->SetCameraBoundsFromScreen(pScreen);
  }
  return nullptr;
}

tMLScreen* tScreenUtil::FindScreen(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}

bool tScreenUtil::IsOptionsScreen(const tMLScreen* pScreen) {
  return pScreen && pScreen == FindScreen(OPTIONS_SCREEN_PATH);
}

bool tScreenUtil::PictureListEntry(const char* pList, int32_t Entry, char* pOut, int32_t OutSize) {
  if (!pOut || OutSize <= 0) return false;
  pOut[0] = 0;
  if (!pList) return false;
  if (Entry < 1) Entry = 1;
  const char* pStart = pList;
  for (int32_t Skip = 1; Skip < Entry; ++Skip) {
    pStart = std::strchr(pStart, ',');
    if (!pStart) return false;
    ++pStart;
  }
  const char* pEnd = std::strchr(pStart, ',');
  const size_t Length = pEnd ? static_cast<size_t>(pEnd - pStart) : std::strlen(pStart);
  // A path that does not fit names no picture rather than another one.
  if (Length == 0 || Length >= static_cast<size_t>(OutSize)) return false;
  std::memcpy(pOut, pStart, Length);
  pOut[Length] = 0;
  return true;
}

bool tScreenUtil::RenderTextPicture(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  return DrawPicture(pCtrl, pCtrl ? pCtrl->GetText() : nullptr, 1, ModulateColour, nullptr);
}

bool tScreenUtil::DrawPicture(tMLBaseControl* pCtrl, const char* pText, int32_t Entry, uint32_t ModulateColour,
                              const tQF2DBox* pCrop) {
  if (!pCtrl || !pText || !*pText) return false;
  char Path[PICTURE_PATH_SIZE];
  if (!PictureListEntry(pText, Entry, Path, PICTURE_PATH_SIZE)) return false;
  // The pool keeps the picture while its package is loaded: the lookup's
  // reference is dropped once the picture is drawn.
  tQFBitmap* pPicture = tQFBitmap::Find(Path);
  if (!pPicture) return false;
  // The box the description declares: the path, laid out as an unbreakable
  // word, may have widened the control.  A size given as a share of the
  // parent's (negative) takes the laid-out one.
  const float X = pCtrl->GetScreenX(), Y = pCtrl->GetScreenY();
  const int16_t Width = pCtrl->GetInitialWidth() > 0 ? pCtrl->GetInitialWidth() : pCtrl->GetCurrentWidth();
  const int16_t Height = pCtrl->GetInitialHeight() > 0 ? pCtrl->GetInitialHeight() : pCtrl->GetCurrentHeight();
  tQF2DBox Box;
  Box.Set(X, Y, X + Width, Y + Height);
  // A crop inside the picture (shares of its width and height) of a plain
  // picture is drawn alone; any other crop, or a sliced picture, shows the
  // whole picture.
  const bool Cropped = pCrop && pCrop->TopLeft.X >= 0.0f && pCrop->TopLeft.Y >= 0.0f &&
                       pCrop->BotRight.X <= 1.0f && pCrop->BotRight.Y <= 1.0f &&
                       pCrop->BotRight.X > pCrop->TopLeft.X && pCrop->BotRight.Y > pCrop->TopLeft.Y;
  if (pPicture->IsValid()) {
    if (Cropped && pPicture->GetExtraInfo() == 0 && pPicture->GetWidth() > 0 && pPicture->GetHeight() > 0) {
      const float UScale = static_cast<float>(pPicture->GetSpriteWidth()) / pPicture->GetWidth();
      const float VScale = static_cast<float>(pPicture->GetSpriteHeight()) / pPicture->GetHeight();
      const float U0 = pCrop->TopLeft.X * UScale, U1 = pCrop->BotRight.X * UScale;
      const float V0 = pCrop->TopLeft.Y * VScale, V1 = pCrop->BotRight.Y * VScale;
      const tQF2DCoordColUV Strip[4] = {{Box.TopLeft.X, Box.TopLeft.Y, ModulateColour, U0, V0},
                                        {Box.BotRight.X, Box.TopLeft.Y, ModulateColour, U1, V0},
                                        {Box.TopLeft.X, Box.BotRight.Y, ModulateColour, U0, V1},
                                        {Box.BotRight.X, Box.BotRight.Y, ModulateColour, U1, V1}};
      QF2D_PlotTexturedStrip(pPicture, Strip, 4, QF2D_PLOTMODULATEALPHA);
    } else {
      pPicture->PlotScaled(Box, tQFBitmap::PLOTMODULATEALPHA, ModulateColour, tMenuLib::Get()->GetTexelSize());
    }
  }
  pPicture->DecRef();
  return false;
}

int32_t tScreenUtil::PictureMinWidth(tMLBaseControl* pCtrl, int32_t) {
  return pCtrl && pCtrl->GetInitialWidth() > 0 ? pCtrl->GetInitialWidth() : 0;
}

int32_t tScreenUtil::PictureMinHeight(tMLBaseControl* pCtrl, int32_t) {
  return pCtrl && pCtrl->GetInitialHeight() > 0 ? pCtrl->GetInitialHeight() : 0;
}

void tScreenUtil::CreatePictureRenderFn(const char* pPath, tPictureRenderFn pFn) {
  if (tMLRenderFunc* pRender = tMLRenderFunc::FindOrCreate(pPath)) pRender->SetFn(pFn);
  if (tMLMinSizeFunc* pWidth = tMLMinSizeFunc::FindOrCreate(PICTURE_MIN_WIDTH_PATH)) pWidth->SetFn(&PictureMinWidth);
  if (tMLMinSizeFunc* pHeight = tMLMinSizeFunc::FindOrCreate(PICTURE_MIN_HEIGHT_PATH))
    pHeight->SetFn(&PictureMinHeight);
}

void tScreenUtil::HoldPackage(const char* pFile, const char* pGroup) {
  if (!g_pLoadingManager || !pFile || !pGroup) return;
  for (tHeldPackage& rHeld : s_HeldPackages) {
    if (rHeld.m_pFile && std::strcmp(rHeld.m_pName, pFile) == 0) return;
    if (rHeld.m_pFile) continue;
    // The file's one reference, kept; the loading thread loads it (or it is
    // still in the cache).
    rHeld.m_pFile = g_pLoadingManager->LoadFile(pFile, tQFAssetPool::CreateGroup(pGroup, false), nullptr, nullptr,
                                                nullptr);
    rHeld.m_pName = pFile;
    return;
  }
  QFFAILF("6;Too many picture packages held (%d): '%s' is not kept", static_cast<int>(MAX_HELD_PACKAGES), pFile);
}

void tScreenUtil::ReleaseHeldPackages() {
  for (tHeldPackage& rHeld : s_HeldPackages) {
    if (rHeld.m_pFile) rHeld.m_pFile->DecRef();
    rHeld = {};
  }
}
