// The gallery strip's full-screen view: the overlay screen and its data
// source, the picture's pose, the flight's cross-fade and the view's states.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBImage.h"
#include "FE/FEGallery.h"
#include "FE/FEUtil.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFMatrix.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

// Drives one picture at a time through a state machine: waiting on the gallery screen, flying in,
// showing, and flying back. The states hold no data; they read and write the strip's
// tShowImageInfo, whose m_pItem must be set before a flight or view begins. In flight the flat
// overlay carries the picture, its fade worked out from the camera's progress, and on arrival the
// image renderer takes over. The overlay is fed through static variables in one data source, so
// all strips share it and the last writer wins. In full-screen-only mode the flights are skipped
// and the view is entered directly.
class tFEGallery::tGalleryDS : public tMLDS {
 public:
  tGalleryDS() : tMLDS(DS_PATH, true) {
    typedef tQFVars::tVar tV;
    // The TYPE_INVALID row ends the list, since CreateVarsFromList is given no count; new
    // variables go above it.
    static const tQFVars::tVarCreationItem s_Vars[] = {
        {tV::TYPE_INTEGER, "ImageVisible", ID_VISI, 0},       {tV::TYPE_CONSTPSTRING, "ImagePath", ID_PATH, 0},
        {tV::TYPE_INTEGER, "ImageColour", ID_COLO, 0},        {tV::TYPE_QF2DBOX, "ImageRect", ID_RECT, 0},
        {tV::TYPE_FLOAT, "ImageAR", ID_ASPE, 0},              {tV::TYPE_CONSTPSTRING, "VideoPromptText", ID_PTEX, 0},
        {tV::TYPE_INTEGER, "VideoPromptVisible", ID_PVIS, 0}, {tV::TYPE_INTEGER, "VideoPromptChecked", ID_PCHK, 0},
        {tV::TYPE_INTEGER, "ImageTagChecked", ID_TAGC, 0},    {tV::TYPE_INTEGER, "ImageTagStateSet", ID_TAGS, 0},
        {tV::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
  ~tGalleryDS() override {}
};

tFEGallery::tGalleryDS* tFEGallery::m_pDS = nullptr;
// Backs the 'Path' variable and is what RenderOverlayFn draws from. It is static so that the text
// outlives the caller's buffer, which in BeginShowImageFullScreen is a local array.
char tFEGallery::m_ShowImagePath[PATH_SIZE] = {};
tQF2DBox tFEGallery::m_ShowImageRect = {};

namespace {

typedef tFEGallery tFG;

// The IDs are unsigned four-character codes, while the data source calls here are given signed
// ones; the bits stay the same.
int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

tCursor* MainCursor() { return GetUserCursor(0); }

// Progress of the camera flight, where 1 means arrived. Without a cursor it reports 1, so a flight
// state finishes on its next Execute instead of waiting for a camera that cannot move.
float CameraInterpTime() {
  tCursor* pCursor = MainCursor();
  return pCursor ? pCursor->GetCameraInterpTime() : 1.0f;
}

// Above 0.5 the flight and view states take this as zooming back out; CheckInputForZoomToImage
// reads values below -0.6 as zooming in. Without a cursor it is 0, which triggers neither.
float ZoomInput() {
  tCursor* pCursor = MainCursor();
  return pCursor ? pCursor->GetZoomInOut() : 0.0f;
}

tMLScreen* FindShowImageScreen() {
  return tScreenUtil::FindScreen(tFG::SHOW_IMAGE_PATH);
}

// A negative index means the screen is not in the menu library's open list.
bool IsScreenOpen(tMLScreen* pScreen) { return pScreen && tMenuLib::Get()->GetScreenIndex(pScreen) >= 0; }

// The mask holds one bit per user: a mask of 4 ignores user 2 only.
bool IsUserIgnored(int32_t User) { return (tMenuLib::Get()->GetIgnoreUserMask() >> User) & 1u; }

// Consumes a released button of a user; true when it was released.
bool ConsumeReleased(int32_t User, uint32_t Button) {
  // Clears just the tested bit, so other buttons released in the same frame stay available: 0x6
  // with button 0x2 leaves 0x4. Later readers of the same user's buttons no longer see this one.
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Released = pLib->GetReleasedButtons(User);
  if (!(Released & Button)) return false;
  pLib->SetReleasedButtons(User, Released & ~Button);
  return true;
}

// The same consumption for held buttons, which keeps a held direction from also being handled by
// whoever reads the buttons next.
bool ConsumeHeld(int32_t User, uint32_t Button) {
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Held = pLib->GetButtons(User);
  if (!(Held & Button)) return false;
  pLib->SetButtons(User, Held & ~Button);
  return true;
}

void SetBar(bool bVisible) { tScreenEpisode::SetWiiBarVisiblity(bVisible); }

// --- The states ---
class tIdle : public tState<tFEGallery> {
 public:
  // One instance serves every strip, so the state must stay free of per-strip data. IsState
  // compares against this pointer, which is why the state is always reached through Instance().
  static tIdle* Instance() {
    static tIdle s_State;
    return &s_State;
  }
  const char* Descrip() override { return "Idling State"; }
  bool OnMessage(tFEGallery*, tTelegram&) override { return false; }
  void Enter(tFEGallery*) override {}
  void Execute(tFEGallery*) override {}
  void Exit(tFEGallery*) override {}
};

class tGalleryScreen : public tState<tFEGallery> {
 public:
  static tGalleryScreen* Instance() {
    static tGalleryScreen s_State;
    return &s_State;
  }
  const char* Descrip() override { return "Gallery screen"; }
  bool OnMessage(tFEGallery*, tTelegram&) override { return false; }
  // Makes the player let go of the zoom before a new zoom can open a picture; otherwise the push
  // that led here could count again.
  void Enter(tFEGallery* pOwner) override { pOwner->GetShowImageInfo().m_bZoomInReleased = false; }
  // Polls for the zoom gesture and opens the selected picture. The selection comes from the
  // gallery screen when that is the current screen, and from the episode screen in every other
  // case.
  void Execute(tFEGallery* pOwner) override {
    if (!pOwner->CheckInputForZoomToImage()) return;
    tMLBaseControl* pCtrl = nullptr;
    tMLScreen* pGalleryScreen = tScreenGallery::GetScreen();
    if (pGalleryScreen && tMLHistory::GetCurrentScreen() == pGalleryScreen)
      pCtrl = tScreenGallery::GetSelectedMLControl();
    else
      pCtrl = tScreenEpisode::GetSelectedMLControl();
    // The strip's copies are tMLControl3 controls, so a selection of another type cannot be a
    // picture. A CONTROL3 that belongs to no item is turned away later, in ShowImageFullScreen.
    if (pCtrl && pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3) pOwner->ShowImageFullScreen(pCtrl);
  }
  void Exit(tFEGallery*) override {}
};

class tMoveToImage : public tState<tFEGallery> {
 public:
  static tMoveToImage* Instance() {
    static tMoveToImage s_State;
    return &s_State;
  }
  const char* Descrip() override { return "Move to image"; }
  bool OnMessage(tFEGallery* pOwner, tTelegram& Msg) override;
  void Enter(tFEGallery* pOwner) override;
  void Execute(tFEGallery* pOwner) override;
  // UpdateImageCrossFade stops writing just before the end of the fade, so the alpha can rest a
  // little under 255. Leaving the state sets the overlay fully opaque.
  void Exit(tFEGallery*) override { tFG::SetShowImageColour(0xFFFFFFFFu); }
};

class tMoveFromImage : public tState<tFEGallery> {
 public:
  static tMoveFromImage* Instance() {
    static tMoveFromImage s_State;
    return &s_State;
  }
  const char* Descrip() override { return "Move from image"; }
  bool OnMessage(tFEGallery*, tTelegram&) override { return false; }
  void Enter(tFEGallery* pOwner) override;
  // The fade runs before the arrival test, so the overlay follows the camera for as long as the
  // flight lasts.
  void Execute(tFEGallery* pOwner) override {
    pOwner->UpdateImageCrossFade();
    if (CameraInterpTime() >= 1.0f) pOwner->GetFSM()->ChangeState(tGalleryScreen::Instance());
  }
  // The overlay screen is parked and hidden rather than removed, ready for the next picture.
  // Clearing m_pItem marks that no picture is in use.
  void Exit(tFEGallery* pOwner) override {
    pOwner->SetShowImageScreenBehindCamera();
    pOwner->GetShowImageInfo().m_pItem = nullptr;
  }
};

class tShowImage : public tState<tFEGallery> {
 public:
  static tShowImage* Instance() {
    static tShowImage s_State;
    return &s_State;
  }
  const char* Descrip() override { return "Show image"; }
  bool OnMessage(tFEGallery* pOwner, tTelegram& Msg) override;
  // Only full-screen-only mode shows the tag prompt. If the text is not found, its key is shown
  // instead; the duration 0 selects the default in SetShowImagePrompt.
  void Enter(tFEGallery* pOwner) override {
    if (!pOwner->GetFullScreenOnly()) return;
    tQFText* pText = tMain::GetTRCText();
    const char* pPrompt = pText ? pText->MessageToString("show_image_tag_prompt") : nullptr;
    pOwner->SetShowImagePrompt(true, pPrompt ? pPrompt : "show_image_tag_prompt", 0);
  }
  void Execute(tFEGallery* pOwner) override {
    // Returns straight after the change, so the image renderer is not updated in the frame that
    // starts the flight back. Full-screen-only mode has no frame to fly back to and ignores the
    // zoom.
    if (!pOwner->GetFullScreenOnly() && ZoomInput() > 0.5f) {
      pOwner->GetFSM()->ChangeState(tMoveFromImage::Instance());
      return;
    }
    pOwner->GetShowImageInfo().m_RenderImage.Update();
  }
  void Exit(tFEGallery* pOwner) override {
    // In the normal mode the overlay has to stay, because tMoveFromImage fades it out during the
    // flight back. Only full-screen-only mode, which has no such flight, takes it down here.
    if (!pOwner->GetFullScreenOnly()) return;
    pOwner->SetShowImagePrompt(false, nullptr, 0);
    pOwner->SetShowImageTagged(false, false);
    // Without an overlay in use there is nothing to remove.
    if (!pOwner->GetShowImageInfo().m_pScreen) {
      QFFAIL("5;Expected m_pScreen to be set (about to RemoveScreen)");
      return;
    }
    pOwner->RemoveShowImageScreen();
  }
};

void tMoveToImage::Enter(tFEGallery* pOwner) {
  SetBar(false);
  tFEGallery::tShowImageInfo& rInfo = pOwner->GetShowImageInfo();
  if (!rInfo.m_pItem) {
    QFFAIL("tMoveToImage::Enter called but no item in image info");
    pOwner->GetFSM()->ChangeState(tGalleryScreen::Instance());
    return;
  }
  // Fails when the item has no copy in the strip or its corners or crop are unusable. The item is
  // then dropped and the strip goes back to waiting, so the state machine has to accept a change
  // made from within Enter.
  if (!pOwner->BeginShowImageFullScreen(rInfo.m_pItem, true)) {
    rInfo.m_pItem = nullptr;
    pOwner->GetFSM()->ChangeState(tGalleryScreen::Instance());
  }
}

void tMoveToImage::Execute(tFEGallery* pOwner) {
  pOwner->UpdateImageCrossFade();
  tFEGallery::tShowImageInfo& rInfo = pOwner->GetShowImageInfo();
  // On arrival the renderer gets the picture before the overlay is hidden, so there is a picture
  // to draw at each step of the handover. The SHOW event is sent with no previous item, as nothing
  // was on view before.
  if (CameraInterpTime() >= 1.0f) {
    rInfo.m_RenderImage.SetRenderImage(rInfo.m_pItem);
    pOwner->FullScreenImageChange(tFG::FULLSCR_CHANGE_SHOW, nullptr, rInfo.m_pItem);
    tFG::SetShowImageVisible(false);
    pOwner->RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
    pOwner->GetFSM()->ChangeState(tShowImage::Instance());
  } else if (ZoomInput() > 0.5f) {
    // Zooming out midway turns the flight round; the fade then starts from the alpha reached so
    // far.
    pOwner->GetFSM()->ChangeState(tMoveFromImage::Instance());
  }
}

// Back turns the flight round, for user 0 only. Released-button messages count as handled even
// when Back was not among them.
bool tMoveToImage::OnMessage(tFEGallery* pOwner, tTelegram& Msg) {
  if (Msg.m_Msg != Msg_ReleasedButtons) return false;
  if (ConsumeReleased(0, tQFInput::ACTION_BACK)) pOwner->GetFSM()->ChangeState(tMoveFromImage::Instance());
  return true;
}

void tMoveFromImage::Enter(tFEGallery* pOwner) {
  SetBar(true);
  tFEGallery::tShowImageInfo& rInfo = pOwner->GetShowImageInfo();
  if (!rInfo.m_pItem) {
    QFFAIL("6;tMoveFromImage::Enter called but item pointer is NULL");
    // With no item there is no pose to fly from, so the fade to nothing is set up by hand from the
    // current alpha and the camera is simply sent back.
    rInfo.m_fAlphaStart = rInfo.m_fAlpha;
    rInfo.m_fAlphaEnd = 0.0f;
    if (tCursor* pCursor = MainCursor()) pCursor->BeginNonScreenCameraReturn(0.0f);
  } else {
    QFASSERT(pOwner->BeginShowImageFullScreen(rInfo.m_pItem, false),
             "6;BeginShowImageFullScreen failed returning from image");
    pOwner->SetShowImagePrompt(false, nullptr, 0);
  }
  // The reverse of the handover in tMoveToImage: the renderer lets go of the picture and the flat
  // overlay shows it again for the fade.
  rInfo.m_RenderImage.Reset();
  tFG::SetShowImageVisible(true);
  pOwner->RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

// Back leaves the view and Left or Right slides to a neighbour. The message carries only the kind
// of event; the buttons themselves are read from the menu library for each of the four users.
bool tShowImage::OnMessage(tFEGallery* pOwner, tTelegram& Msg) {
  tMenuLib* pLib = tMenuLib::Get();
  (void)pLib;
  if (Msg.m_Msg == Msg_ReleasedButtons) {
    for (int32_t User = 0; User < 4; ++User) {
      // In full-screen-only mode Back is left unconsumed, so the owning screen can still read it
      // and close the view itself.
      if (IsUserIgnored(User) || pOwner->GetFullScreenOnly()) continue;
      if (ConsumeReleased(User, tQFInput::ACTION_BACK)) {
        pOwner->GetFSM()->ChangeState(tMoveFromImage::Instance());
        return true;
      }
    }
    return true;
  }
  if (Msg.m_Msg != Msg_Buttons) return false;
  tFEGallery::tShowImageInfo& rInfo = pOwner->GetShowImageInfo();
  for (int32_t User = 0; User < 4; ++User) {
    if (IsUserIgnored(User)) continue;
    bool bRight = true;
    // Right is tested first, so when both directions are held Right wins and Left stays
    // unconsumed.
    if (!ConsumeHeld(User, tQFInput::ACTION_RIGHT)) {
      if (!ConsumeHeld(User, tQFInput::ACTION_LEFT)) continue;
      bRight = false;
    }
    // The press has already been consumed at this point, so one made during a slide is swallowed
    // and not queued. A direction still held when the slide ends starts the next one.
    if (rInfo.m_RenderImage.IsTransitioning() || !rInfo.m_pItem) continue;
    tFEMediaItem* pNext = bRight ? pOwner->GetNextItem(rInfo.m_pItem) : pOwner->GetPrevItem(rInfo.m_pItem);
    // A neighbour that has not loaded yet is not skipped over; the slide just doesn't start until
    // it is ready.
    if (!pNext || !pNext->IsLoaded()) continue;
    if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlayScrollSound(true, true, bRight);
    tFEGalleryItem* pNew = static_cast<tFEGalleryItem*>(pNext);
    pOwner->BeginFullScreenImageChange(rInfo.m_pItem, pNew, bRight);
    tMLBaseControl* pParent = pOwner->GetParentControl();
    tMLScreen* pScreen = pParent ? pParent->GetScreen() : nullptr;
    // Moves the strip's highlight along with the view, so the selection matches the picture shown.
    // Items without a copy are expected only in full-screen-only mode.
    if (pNew->GetControl()) {
      if (pScreen) pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pNew->GetControl(), 0, false);
    } else {
      QFASSERT(pOwner->GetFullScreenOnly(), "Item has no control, so highlight can't be moved");
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up and state
// ---------------------------------------------------------------------------
void tFEGallery::InitialisePreLoad() {
  // Made once: a second pre-load finds the data source under its path (a
  // pointer kept from before would dangle once the assets were let go).
  m_pDS = nullptr;
  if (tQFAsset* pFound = tQFAssetPool::Find(DS_PATH, tQFAssetEx::TypeID, false)) {
    m_pDS = dynamic_cast<tGalleryDS*>(pFound->GetAssetEx());
    pFound->DecRef();
  }
  if (!m_pDS) m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tGalleryDS;
  if (tMLRenderFunc* pRender = tMLRenderFunc::FindOrCreate(RENDER_FN_PATH)) pRender->SetFn(tFERenderImage::RenderImageFn);
  if (tMLRenderFunc* pOverlay = tMLRenderFunc::FindOrCreate(OVERLAY_FN_PATH)) pOverlay->SetFn(RenderOverlayFn);
}

// Multiplies the overlay's alpha, the low byte of the colour, by the control's own: 128 with 128
// gives 128 * 128 / 255 = 64. Path and crop come from the static copies, and visibility and colour
// from the data source.
bool tFEGallery::RenderOverlayFn(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  if (!m_pDS || !pCtrl || m_pDS->GetInteger(Id(ID_VISI)) == 0 || !m_ShowImagePath[0]) return false;
  const uint32_t Colour = static_cast<uint32_t>(m_pDS->GetInteger(Id(ID_COLO)));
  const uint32_t Alpha = (Colour & 0xFFu) * (ModulateColour & 0xFFu) / 255u;
  tScreenUtil::DrawPicture(pCtrl, m_ShowImagePath, 0, (Colour & 0xFFFFFF00u) | Alpha, &m_ShowImageRect);
  return false;
}

tMLDS* tFEGallery::GetDS() { return m_pDS; }

// Puts the view back to idle with no item or screen. The parent control, the add delay and the
// templates keep their values.
void tFEGallery::Initialise() {
  if (m_ShowImageInfo.m_pScreen) RemoveShowImageScreen();
  if (m_pStateMachine) m_pStateMachine->ChangeState(tIdle::Instance());
  m_bFullScreenOnly = false;
  m_bAddingItemsPaused = false;
  m_bItemAddedForMascot = false;
  m_bFSWasTransitioning = false;
  m_pFSTransitionPrevItem = nullptr;
  m_ShowImageInfo.m_pItem = nullptr;
  m_ShowImageInfo.m_pScreen = nullptr;
  m_ShowImageInfo.m_bZoomInReleased = false;
  m_ShowImageInfo.m_fAlpha = 0.0f;
  m_ShowImageInfo.m_bFactFilePromptTime = false;
}

void tFEGallery::Release() {
  // Goes idle before the screen is removed, because tShowImage's Exit in full-screen-only mode
  // expects m_pScreen to be set still. The check below then removes the overlay only if Exit has
  // not already done so.
  if (m_pStateMachine && !m_pStateMachine->IsState(tIdle::Instance()) && m_pStateMachine->CurrentState())
    m_pStateMachine->ChangeState(tIdle::Instance());
  if (m_ShowImageInfo.m_pScreen) RemoveShowImageScreen();
  m_ShowImageInfo.m_pItem = nullptr;
  m_pFSTransitionPrevItem = nullptr;
  m_bFSWasTransitioning = false;
  m_ShowImageInfo.m_RenderImage.Reset();
  TidyTemplates();
  tFEMediaItemSet::Release();
}

bool tFEGallery::HandleMessage(tTelegram& Msg) { return m_pStateMachine && m_pStateMachine->HandleMessage(Msg); }

// A strip with no state machine, or with no current state, counts as idle, so IsViewingImage can
// use the machine without testing it again.
bool tFEGallery::IsIdle() const {
  return !m_pStateMachine || !m_pStateMachine->CurrentState() || m_pStateMachine->IsState(tIdle::Instance());
}

// True during both flights as well as while the picture is up.
bool tFEGallery::IsViewingImage() const {
  return !IsIdle() && !m_pStateMachine->IsState(tGalleryScreen::Instance());
}

// Matches the states' Descrip texts exactly, including case, so changing one of those texts
// changes what callers here must pass.
bool tFEGallery::IsInState(const char* pDescrip) const {
  tState<tFEGallery>* pState = m_pStateMachine ? m_pStateMachine->CurrentState() : nullptr;
  return pState && pDescrip && std::strcmp(pState->Descrip(), pDescrip) == 0;
}

void tFEGallery::ChangeStateToGalleryScreen() {
  if (m_pStateMachine) m_pStateMachine->ChangeState(tGalleryScreen::Instance());
}

// Does nothing here; derived strips override it to follow the view. SHOW comes when a picture
// first fills the screen, and BEGIN and END bracket a slide to a neighbour.
void tFEGallery::FullScreenImageChange(tFullScreenChangeEvent, tFEGalleryItem*, tFEGalleryItem*) {}

// ---------------------------------------------------------------------------
// Showing a picture
// ---------------------------------------------------------------------------
void tFEGallery::ShowImageFullScreen(tMLBaseControl* pCtrl) {
  QFASSERT(m_pStateMachine->IsState(tGalleryScreen::Instance()), "5;Not currently idle");
  QFASSERT(!m_bFullScreenOnly, "5;Shouldn't be called when viewing images full-screen only");
  tFEGalleryItem* pItem = GetGalleryItemFromControl(pCtrl);
  if (!pItem) return;
  // The item must be in place before the state changes, since tMoveToImage's Enter reads it. The
  // alpha starts at 0 so that the overlay fades in from fully transparent.
  m_ShowImageInfo.m_pItem = pItem;
  m_ShowImageInfo.m_bZoomInReleased = false;
  m_ShowImageInfo.m_fAlpha = 0.0f;
  m_ShowImageInfo.m_RenderImage.Reset();
  m_pStateMachine->ChangeState(tMoveToImage::Instance());
}

void tFEGallery::ShowImageFullScreen(tFEGalleryItem* pItemToShow) {
  QFASSERT(m_bFullScreenOnly, "Should be called only when viewing images full-screen");
  if (!pItemToShow) return;
  m_ShowImageInfo.m_pItem = pItemToShow;
  m_ShowImageInfo.m_bZoomInReleased = false;
  m_ShowImageInfo.m_fAlpha = 0.0f;
  m_ShowImageInfo.m_RenderImage.Reset();
  m_ShowImageInfo.m_RenderImage.SetRenderImage(pItemToShow);
  // Parking the overlay sets m_pScreen, which tShowImage's Exit needs, and also hides the prompt.
  // It therefore has to come before the state change, whose Enter turns the prompt on.
  SetShowImageScreenBehindCamera();
  FullScreenImageChange(FULLSCR_CHANGE_SHOW, nullptr, pItemToShow);
  m_pStateMachine->ChangeState(tShowImage::Instance());
}

// Builds the pose from three corners of the picture on its copy, giving the axes and size, then
// recentres it if another crop is wanted. pM is written only once every check has passed, so a
// false return leaves it untouched; pWidth and pHeight may be null.
bool tFEGalleryItem::GetImageDisplayWorldPos(msmatrix* pM, float* pWidth, float* pHeight,
                                             tDBImageAspectRatio AspectRatio) {
  if (!m_pControl) return false;
  qfvector Corners[4];
  if (!tFEUtil::GetImageDisplayCorners(m_pControl, "picture_node over", Corners)) return false;
  const qfvector& TL = Corners[0];
  const qfvector& TR = Corners[1];
  const qfvector& BL = Corners[2];
  qfvector X = TR - TL;
  qfvector Y = TL - BL;
  float Width = X.Length();
  float Height = Y.Length();
  // Both lengths are divided by below, so a collapsed picture has to be turned away here.
  if (std::fabs(Width) < 0.01f || std::fabs(Height) < 0.01f) {
    QFFAIL("Image corner positions are not valid");
    return false;
  }
  X = X * (1.0f / Width);
  Y = Y * (1.0f / Height);
  qfvector Z = X.Cross(Y).Normalised();
  qfvector Centre;
  // The frame shows the picture's crop for the frame's own ratio. For another ratio the visible
  // rectangle is worked out from the two crops, and it may reach beyond the frame.
  if (AspectRatio != DB_ASPECT_RATIO_UNSET && AspectRatio != m_AspectRatio) {
    const tDBImage* pImage = GetDBImage();
    float X1 = 0, Y1 = 0, W1 = 0, H1 = 0, X2 = 0, Y2 = 0, W2 = 0, H2 = 0;
    if (pImage) {
      pImage->GetImageCoords(m_AspectRatio, &X1, &Y1, &W1, &H1);
      pImage->GetImageCoords(AspectRatio, &X2, &Y2, &W2, &H2);
    }
    auto Usable = [](float x, float y, float w, float h) {
      return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w > 0.0f && h > 0.0f;
    };
    // Catches an item without a database image too, as its sizes are still 0, and protects the
    // divisions by W1 and H1.
    if (!Usable(X1, Y1, W1, H1) || !Usable(X2, Y2, W2, H2)) {
      QFFAILF("Failed to get image offsets from DB (image ID: %d)", static_cast<int>(m_ImageID));
      return false;
    }
    // World units per whole picture. A frame 75 wide showing W1 = 0.75 of the picture gives SX =
    // 100.
    const float SX = Width / W1;
    const float SY = Height / H1;
    // The top-left corner of the uncropped picture. With X1 = 0.125 and SX = 100 it lies 12.5
    // units left of the frame's corner. Crop coordinates run downwards while Y points up, hence
    // the opposite signs.
    const qfvector Whole = TL - X * (X1 * SX) + Y * (Y1 * SY);
    // From that corner to the middle of the wanted crop: X2 = 0 and W2 = 1 with SX = 100 puts the
    // centre 50 units to the right and makes the width 100.
    Centre = Whole + X * (SX * (X2 + W2 * 0.5f)) - Y * (SY * (Y2 + H2 * 0.5f));
    Width = W2 * SX;
    Height = H2 * SY;
  } else {
    // The midpoint of the diagonal from top right to bottom left is the rectangle's centre.
    Centre = (TR + BL) * 0.5f;
  }
  const float Offset =
      5.0f + tFEGallery::GetAdditionalMLScreenZOffset(m_pTemplateControl ? m_pTemplateControl->GetName() : nullptr);
  Centre = Centre + Z * Offset;
  msmatrix& M = *pM;
  QFMatrix_Copy(&M, QFMatrix_GetUnity());
  M.mat.m00 = X.X;
  M.mat.m01 = X.Y;
  M.mat.m02 = X.Z;
  M.mat.m10 = -Y.X;
  M.mat.m11 = -Y.Y;
  M.mat.m12 = -Y.Z;
  M.mat.m20 = Z.X;
  M.mat.m21 = Z.Y;
  M.mat.m22 = Z.Z;
  M.mat.X = Centre.X;
  M.mat.Y = Centre.Y;
  M.mat.Z = Centre.Z;
  if (pWidth) *pWidth = Width;
  if (pHeight) *pHeight = Height;
  return true;
}

// Sets up either flight: the camera move, the overlay's picture and pose, and the ends of the
// fade. UpdateImageCrossFade then carries the fade on each frame. A false return comes before
// anything has been changed.
bool tFEGallery::BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bTowardsImage) {
  if (!pItem) return false;
  const bool bWide = tMain::RunningInWideScreen();
  // The crop follows the display's shape, not the frame's, so the picture matches the full screen
  // when the camera arrives.
  const tDBImageAspectRatio Ratio = bWide ? DB_ASPECT_RATIO_16_9 : DB_ASPECT_RATIO_4_3;
  const float fRatio = bWide ? 16.0f / 9.0f : 4.0f / 3.0f;
  msmatrix M;
  float Width = 0.0f, Height = 0.0f;
  if (!pItem->GetImageDisplayWorldPos(&M, &Width, &Height, Ratio)) return false;
  const float Dist = tFEUtil::CalcShowImageCameraDist(Width, Height);
  const pvector Target(M.mat.X, M.mat.Y, M.mat.Z);
  const pvector ZCol(M.mat.m20, M.mat.m21, M.mat.m22);
  // The camera stands on the line that leaves the picture's centre along its Z axis, looking back
  // at the centre.
  const pvector CamPos = Target + ZCol * Dist;
  if (tCursor* pCursor = MainCursor()) {
    if (bTowardsImage) {
      pCursor->BeginNonScreenCameraMove(CamPos, Target, 0.0f, 0.644272f);
    } else {
      // For the way back the camera is first put at the end of the inward flight, so the return
      // starts squarely in front of this picture. That matters after slides, when the picture
      // differs from the one flown to.
      pCursor->MoveCameraComplete(CamPos, Target);
      pCursor->BeginNonScreenCameraReturn(0.0f);
    }
  }
  // The overlay's picture and crop.
  char Path[PATH_SIZE] = {};
  pItem->GetPath(Path);
  tQF2DBox Box;
  // The whole picture is the fallback when the item has no database image.
  Box.Set(0.0f, 0.0f, 1.0f, 1.0f);
  if (const tDBImage* pImage = pItem->GetDBImage()) {
    float X = 0, Y = 0, W = 0, H = 0;
    pImage->GetImageCoords(Ratio, &X, &Y, &W, &H);
    // Turns position and size into two corners: X = 0.125 with W = 0.75 gives a right edge of
    // 0.875.
    Box.Set(X, Y, X + W, Y + H);
    QFASSERT(Box.BotRight.X < 1.0001f && Box.BotRight.Y < 1.0001f, "4;Invalid image box BotRight value");
  }
  SetShowImageVisible(true);
  SetShowImageParams(Path, &Box, fRatio);
  // The low byte is alpha: the overlay starts transparent on the way in and opaque on the way out.
  SetShowImageColour(bTowardsImage ? 0xFFFFFF00u : 0xFFFFFFFFu);
  // SetShowImageParams has just hidden the prompt, so its timer is stopped as well.
  m_ShowImageInfo.m_bFactFilePromptTime = false;
  QFASSERT(bTowardsImage || m_ShowImageInfo.m_pScreen, "5;show_screen pointer not set");
  tMLScreen* pScreen = FindShowImageScreen();
  QFASSERT(pScreen, "6;show_image screen not found");
  // Only the inward flight inserts the screen; on the way back it is expected to be open already.
  if (pScreen && bTowardsImage) {
    tMenuLib::Get()->InsertScreen(pScreen, 15, false);
    m_ShowImageInfo.m_pScreen = pScreen;
  }
  SetShowImageTagged(false, false);
  if (pScreen) {
    // Scales the screen so that 1080 of its units span the picture's height: a Height of 54 gives
    // 0.05.
    const float Scale = Height / 1080.0f;
    if (tQFWorldNode_List* pNode = pScreen->GetWorldNode()) {
      msmatrix S, Result;
      QFMatrix_CreateIS(&S, Scale, Scale, Scale);
      QFMatrix_Multiply(&Result, &M, &S);
      pNode->GetLocator().SetMatrix(&Result, 0);
      pNode->SetDirty();
    }
  }
  m_ShowImageInfo.m_vImagePos = Target;
  m_ShowImageInfo.m_fImageFullScrDist = Dist;
  // Starting from the present alpha keeps a flight turned round midway smooth: at 0.4 the fade out
  // runs from 0.4 to 0.
  m_ShowImageInfo.m_fAlphaStart = m_ShowImageInfo.m_fAlpha;
  m_ShowImageInfo.m_fAlphaEnd = bTowardsImage ? 1.0f : 0.0f;
  return true;
}

#if ORBIAN_RELEASE_BUILD
bool tFEGallery::BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bCameraMove, bool bKeepCamera) {
  if (!bKeepCamera) return BeginShowImageFullScreen(pItem, bCameraMove);
  // The camera stays where it is: the same flight without first placing it.
  tCursor* pCursor = MainCursor();
  if (!pCursor || bCameraMove) return BeginShowImageFullScreen(pItem, bCameraMove);
  const bool bResult = BeginShowImageFullScreen(pItem, true);
  if (bResult) pCursor->BeginNonScreenCameraReturn(0.0f);
  return bResult;
}
#endif

// Sends BEGIN while m_pItem still names the old picture, then makes the new one current as soon as
// the slide starts. The old item is kept so that UpdateFullScreenTransition can name it in the END
// event.
void tFEGallery::BeginFullScreenImageChange(tFEGalleryItem* pPrevItem, tFEGalleryItem* pNewItem, bool bMoveRight) {
  FullScreenImageChange(FULLSCR_CHANGE_BEGIN, pPrevItem, pNewItem);
  m_pFSTransitionPrevItem = pPrevItem;
  m_ShowImageInfo.m_RenderImage.BeginImageTransition(
      pNewItem, bMoveRight ? tFERenderImage::TRANSITION_FROM_RIGHT : tFERenderImage::TRANSITION_FROM_LEFT);
  m_ShowImageInfo.m_pItem = pNewItem;
}

// Finds the end of a slide by comparing with the previous call: sliding then and not now sends END
// once. If the renderer has stopped showing full screen, the flag is dropped and no END is sent.
// The prompt's timer runs on either path.
void tFEGallery::UpdateFullScreenTransition() {
  tFERenderImage& rImage = m_ShowImageInfo.m_RenderImage;
  if (!rImage.IsShowingFullScreen()) {
    m_bFSWasTransitioning = false;
    UpdateShowImagePrompt();
    return;
  }
  const bool bSliding = rImage.IsTransitioning();
  if (m_bFSWasTransitioning && !bSliding) {
    QFASSERT(m_pFSTransitionPrevItem, "5;Previous item not set (full-screen transition event)");
    QFASSERT(m_pFSTransitionPrevItem != m_ShowImageInfo.m_pItem,
             "5;Previous and new item are the same! (full-screen transition event)");
    FullScreenImageChange(FULLSCR_CHANGE_END, m_pFSTransitionPrevItem, m_ShowImageInfo.m_pItem);
    m_pFSTransitionPrevItem = nullptr;
  }
  m_bFSWasTransitioning = bSliding;
  UpdateShowImagePrompt();
}

// ---------------------------------------------------------------------------
// The overlay
// ---------------------------------------------------------------------------
void tFEGallery::PostScreenEnter() { SetShowImageScreenBehindCamera(); }

// Puts the overlay back if it was in use but has since been closed, and makes this strip's
// renderer the current one again. Without a screen in use it does nothing.
void tFEGallery::CheckAndRestoreShowImageFullScreen() {
  if (!m_ShowImageInfo.m_pScreen || IsScreenOpen(m_ShowImageInfo.m_pScreen)) return;
  tMenuLib::Get()->InsertScreen(m_ShowImageInfo.m_pScreen, 15, false);
  tFERenderImage::SetCurrentRenderImage(&m_ShowImageInfo.m_RenderImage);
}

// Looks the screen up by path and only compares the stored pointer, never following it. m_pScreen
// ends up null on both paths.
void tFEGallery::RemoveShowImageScreen() {
  tMLScreen* pScreen = FindShowImageScreen();
  if (!pScreen) {
    QFFAIL("6;show_image screen not found");
    m_ShowImageInfo.m_pScreen = nullptr;
    return;
  }
  QFASSERT(pScreen == m_ShowImageInfo.m_pScreen, "5;show_image screen pointer doesn't match");
  if (IsScreenOpen(pScreen)) tMenuLib::Get()->RemoveScreen(pScreen, nullptr);
  m_ShowImageInfo.m_pScreen = nullptr;
}

// Opens the overlay but keeps it out of sight: moved far away along Z, marked invisible, and with
// prompt and tag cleared. The screen stays in use, so m_pScreen is set afterwards.
bool tFEGallery::SetShowImageScreenBehindCamera() {
  tMLScreen* pScreen = FindShowImageScreen();
  if (!pScreen) {
    QFFAIL("6;show_image screen not found");
    return false;
  }
  tMenuLib::Get()->InsertScreen(pScreen, 15, false);
  m_ShowImageInfo.m_pScreen = pScreen;
  if (tQFWorldNode_List* pNode = pScreen->GetWorldNode()) {
    msmatrix M;
    QFMatrix_CreateIT(&M, 0.0f, 0.0f, -100000.0f);
    pNode->GetLocator().SetMatrix(&M, 0);
    pNode->SetDirty();
  }
  tQF2DBox Box;
  Box.Set(0.0f, 0.0f, 1.0f, 1.0f);
  SetShowImageParams("", &Box, 16.0f / 9.0f);
  SetShowImageVisible(false);
  SetShowImagePrompt(false, nullptr, 0);
  SetShowImageTagged(false, false);
  return true;
}

void tFEGallery::RefreshOverlay(uint32_t Update) {
  if (m_ShowImageInfo.m_pScreen) m_ShowImageInfo.m_pScreen->AddUpdate(Update);
}

// Sets the picture, crop and ratio together and clears the prompt, so a prompt must be set after
// this call. A null path counts as empty, and a null box keeps the previous crop.
void tFEGallery::SetShowImageParams(const char* pPath, const tQF2DBox* pBox, float fAspectRatio) {
  if (!m_pDS) return;
  const char* pSource = pPath ? pPath : "";
  // The text and its terminator must fit in PATH_SIZE, so 127 characters is the longest path
  // accepted.
  const size_t Length = strnlen(pSource, PATH_SIZE);
  if (Length >= PATH_SIZE) {
    // A cut path would name another asset: the overlay shows nothing then.
    QFFAILF("6;Picture path longer than %d bytes", static_cast<int>(PATH_SIZE - 1));
    m_ShowImagePath[0] = '\0';
  } else {
    std::memcpy(m_ShowImagePath, pSource, Length + 1);
  }
  m_pDS->SetString(Id(ID_PATH), m_ShowImagePath);
  if (pBox) {
    m_pDS->SetQF2DBox(Id(ID_RECT), pBox);
    m_ShowImageRect = *pBox;
  }
  m_pDS->SetFloat(Id(ID_ASPE), fAspectRatio);
  m_pDS->SetInteger(Id(ID_PVIS), 0);
  m_pDS->SetInteger(Id(ID_PCHK), 0);
}

void tFEGallery::SetShowImageColour(uint32_t Colour) {
  if (m_pDS) m_pDS->SetInteger(Id(ID_COLO), static_cast<int32_t>(Colour));
}

void tFEGallery::SetShowImageVisible(bool bVisible) {
  if (m_pDS) m_pDS->SetInteger(Id(ID_VISI), bVisible ? 1 : 0);
}

void tFEGallery::SetShowImagePrompt(bool bShow, const char* pPromptStr, uint32_t DurationMS) {
  // A duration of 0 means 2000 ms, and 750 ms is added in either case, so the default is 2750 ms.
  // Hiding the prompt also overwrites the stored duration.
  m_ShowImagePromptDuration = (DurationMS ? DurationMS : 2000u) + 750u;
  if (bShow) {
    QFASSERT(pPromptStr, "6;Showing prompt but no string provided");
    if (m_pDS) {
      m_pDS->SetString(Id(ID_PTEX), pPromptStr ? pPromptStr : "");
      m_pDS->SetInteger(Id(ID_PVIS), 1);
    }
    m_ShowImageInfo.m_FactFilePromptTime = QFSys_GetTime();
    m_ShowImageInfo.m_bFactFilePromptTime = true;
  } else {
    if (m_pDS) {
      m_pDS->SetInteger(Id(ID_PVIS), 0);
      m_pDS->SetInteger(Id(ID_PCHK), 0);
    }
    if (m_ShowImageInfo.m_pScreen)
      if (tMLBaseControl* pRoot = m_ShowImageInfo.m_pScreen->GetRoot()) pRoot->SetCheckedTransition(0);
    m_ShowImageInfo.m_bFactFilePromptTime = false;
  }
  RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

// Acts once per prompt, since the flag is cleared when the time is up. It sets 'PChk' and leaves
// 'PVis' at 1, so the overlay decides how the prompt goes away.
void tFEGallery::UpdateShowImagePrompt() {
  if (!m_ShowImageInfo.m_bFactFilePromptTime) return;
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
  // With the default duration, 2750 ms still waits and 2751 ms passes.
  if (QFSys_GetTime() - m_ShowImageInfo.m_FactFilePromptTime <= m_ShowImagePromptDuration) return;
  if (m_pDS) m_pDS->SetInteger(Id(ID_PCHK), 1);
  m_ShowImageInfo.m_bFactFilePromptTime = false;
  RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

// Shares 'TagC' with SetShowImageBin; 'TagS' tells the overlay which of the two set it, 0 here and
// 1 there. The first argument is ignored.
void tFEGallery::SetShowImageTagged(bool, bool bTagged) {
  if (m_pDS) {
    m_pDS->SetInteger(Id(ID_TAGS), 0);
    m_pDS->SetInteger(Id(ID_TAGC), bTagged ? 1 : 0);
  }
  RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void tFEGallery::SetShowImageBin(bool, bool bTagged) {
  if (m_pDS) {
    m_pDS->SetInteger(Id(ID_TAGS), 1);
    m_pDS->SetInteger(Id(ID_TAGC), bTagged ? 1 : 0);
  }
  RefreshOverlay(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void tFEGallery::UpdateImageCrossFade() {
  const float t = CameraInterpTime();
  // The fade waits for the first 30% of the flight and uses the remaining 70%: t = 0.65 gives f =
  // 0.5, so a fade from 0 to 1 stands at alpha 0.5, or 127 in the colour's low byte.
  const float f = t > 0.3f ? (t - 0.3f) / 0.7f : 0.0f;
  // The last step is left to the states, which set or hide the overlay as they exit.
  if (f >= 0.99f) return;
  tShowImageInfo& rInfo = m_ShowImageInfo;
  rInfo.m_fAlpha = rInfo.m_fAlphaStart + f * (rInfo.m_fAlphaEnd - rInfo.m_fAlphaStart);
  SetShowImageColour(0xFFFFFF00u + static_cast<uint32_t>(static_cast<int32_t>(255.0f * rInfo.m_fAlpha) & 0xFF));
  RefreshOverlay(tMLScreen::UPDATE_TEXTONEFRAME);
}

// Reports a zoom-in only as a fresh push made while fully zoomed in. If the zoom is still at -1 on
// getting there, nothing happens; letting it rise above -0.5 arms the test, and the next push
// below -0.6 fires once and disarms it. The gap between the two limits stops a wavering stick from
// firing repeatedly.
bool tFEGallery::CheckInputForZoomToImage() {
  tCursor* pCursor = MainCursor();
  if (!pCursor || !pCursor->IsFullyZoomedIn()) {
    // Any zooming out disarms the test, so a release seen earlier does not count after zooming in
    // again.
    m_ShowImageInfo.m_bZoomInReleased = false;
    return false;
  }
  const float Zoom = pCursor->GetZoomInOut();
  if (Zoom > -0.5f) m_ShowImageInfo.m_bZoomInReleased = true;
  if (m_ShowImageInfo.m_bZoomInReleased && Zoom < -0.6f) {
    m_ShowImageInfo.m_bZoomInReleased = false;
    return true;
  }
  return false;
}
