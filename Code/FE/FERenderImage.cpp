/*
 * Draws a picture over the whole 2D clip zone from a pair of slots, of which m_CurrentImage names
 * the one on show. SetRenderImage empties both slots, fills the current one and publishes the
 * object through the static pointer that RenderImageFn draws from. BeginImageTransition fills the
 * other slot, Update advances the slide, and at its end the old slot is emptied and the index
 * flips. Each filled slot holds one bitmap reference, taken in SetImageInfo and given back in
 * ClearSlot.
 */
#include "FE/FERenderImage.h"

#include "FE/FEMediaItem.h"
#include "Main/Main.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "QFScreen/MSScreenRecord.h"
#include "Util/Units.h"
#include "Util/Util.h"

namespace {
// A slide takes 1 / 1.6 s = 0.625 s at the nominal frame rate.
constexpr float TRANSITION_SPEED = 1.6f;
}  // namespace

// Constant-initialised, so that render images of other files' static
// objects may be made current in any order of construction.
constinit tFERenderImage* tFERenderImage::m_pCurrentRenderImage = nullptr;

tFERenderImage::tFERenderImage()
    : m_fTime(0.0f), m_bTransitioning(false), m_Alpha(255), m_TransitionDir(TRANSITION_FROM_RIGHT), m_CurrentImage(0) {}

tFERenderImage::~tFERenderImage() {
  ClearSlot(m_ImageInfo[0]);
  ClearSlot(m_ImageInfo[1]);
  // The draw function must not reach a render image that is gone.
  if (m_pCurrentRenderImage == this) m_pCurrentRenderImage = nullptr;
}

// An empty slot is accepted, so callers clear without testing first. Only m_pBitmap gives back a
// reference; m_pBitmap2 is just forgotten.
void tFERenderImage::ClearSlot(tImageRenderInfo& rInfo) {
  if (rInfo.m_pBitmap) rInfo.m_pBitmap->DecRef();
  rInfo.m_pBitmap = nullptr;
  rInfo.m_pBitmap2 = nullptr;
  rInfo.m_UVTransform = tUVTransform();
  rInfo.m_fScreenOffsetX = 0.0f;
}

// The static pointer is cleared even when it names another render image, so SetRenderImage must
// publish itself after this call. The alpha is kept.
void tFERenderImage::Reset() {
  ClearSlot(m_ImageInfo[0]);
  ClearSlot(m_ImageInfo[1]);
  m_fTime = 0.0f;
  m_bTransitioning = false;
  m_CurrentImage = 0;
  m_TransitionDir = TRANSITION_FROM_RIGHT;
  m_pCurrentRenderImage = nullptr;
}

void tFERenderImage::SetRenderImage(tFEMediaItem* pItem) {
  Reset();
  SetImageInfo(m_CurrentImage, pItem);
  m_pCurrentRenderImage = this;
}

void tFERenderImage::SetImageInfo(int32_t RenderImageIndex, tFEMediaItem* pItem) {
  if (RenderImageIndex < 0 || RenderImageIndex > 1) return;
  tImageRenderInfo& rInfo = m_ImageInfo[RenderImageIndex];
  ClearSlot(rInfo);
  if (!pItem) return;
  tQFBitmap* pBitmap = pItem->GetBitmap();
  if (!pBitmap) return;
  pBitmap->IncRef();
  rInfo.m_pBitmap = pBitmap;
  // The crop is worked out once, for the display shape at this moment; a later change of shape
  // shows only when the slot is filled again.
  const tDBImageAspectRatio Aspect = tMain::RunningInWideScreen() ? DB_ASPECT_RATIO_16_9 : DB_ASPECT_RATIO_4_3;
  tFEUtil::CalcUVTransform(&rInfo.m_UVTransform, pBitmap, pItem->GetDBImage(), Aspect);
  rInfo.m_fScreenOffsetX = 0.0f;
}

void tFERenderImage::BeginImageTransition(tFEMediaItem* pItem, tTransitionDir Dir) {
  QFASSERT(m_ImageInfo[m_CurrentImage].m_pBitmap, "5;No current image was set");
  // If a slide is still running, the index has not flipped yet, so this replaces the incoming
  // picture and the slide starts again from zero.
  SetImageInfo(m_CurrentImage ^ 1, pItem);
  m_fTime = 0.0f;
  m_bTransitioning = true;
  m_TransitionDir = Dir;
}

void tFERenderImage::Update() {
  if (!m_bTransitioning) return;
  // With g_fInvFrameTime at 1/60 a step is about 0.0267, so the slide ends on the 38th update.
  m_fTime += TRANSITION_SPEED * g_fInvFrameTime;
  if (m_fTime < 1.0f) return;
  m_fTime = 1.0f;
  m_bTransitioning = false;
  ClearSlot(m_ImageInfo[m_CurrentImage]);
  m_CurrentImage ^= 1;
}

void tFERenderImage::DrawSlot(const tImageRenderInfo& rInfo) const {
  if (!rInfo.m_pBitmap) return;
  tQFBitmap* pBitmap = rInfo.m_pBitmap2 ? rInfo.m_pBitmap2 : rInfo.m_pBitmap;
  RenderImage(pBitmap, rInfo.m_UVTransform, m_Alpha, rInfo.m_fScreenOffsetX);
}

void tFERenderImage::RenderImage(tMLBaseControl* /*pCtrl*/, uint32_t /*ModulateColour*/) {
  tImageRenderInfo& rCurrent = m_ImageInfo[m_CurrentImage];
  tImageRenderInfo& rIncoming = m_ImageInfo[m_CurrentImage ^ 1];
  rCurrent.m_fScreenOffsetX = 0.0f;
  if (!m_bTransitioning) {
    DrawSlot(rCurrent);
    return;
  }
  // Both offsets use the same eased value, so the pictures stay exactly one screen width apart.
  // With W = 640 and E = 0.25, a slide from the right puts them at -160 and 480, one from the left
  // at 160 and -480.
  const float E = tUtil::EaseInOut(m_fTime);
  const float W = static_cast<float>(__QFScreen.Width);
  if (m_TransitionDir == TRANSITION_FROM_RIGHT) {
    rCurrent.m_fScreenOffsetX = -E * W;
    rIncoming.m_fScreenOffsetX = W - E * W;
  } else {
    rCurrent.m_fScreenOffsetX = E * W;
    rIncoming.m_fScreenOffsetX = E * W - W;
  }
  DrawSlot(rCurrent);
  DrawSlot(rIncoming);
}

bool tFERenderImage::RenderImageFn(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  if (m_pCurrentRenderImage) m_pCurrentRenderImage->RenderImage(pCtrl, ModulateColour);
  return true;
}

void tFERenderImage::RenderImage(tQFBitmap* pBitmap, const tUVTransform& UVTransform, uint8_t Alpha,
                                 float fScreenOffsetX) {
  const tQF2DBox* pClip = QF2D_GetClipZone();
  const tQF2DCoord* pOrigin = QF2D_GetOrigin();
  const float L = pClip->TopLeft.X - pOrigin->X + fScreenOffsetX;
  const float R = pClip->BotRight.X - pOrigin->X + fScreenOffsetX;
  const float T = pClip->TopLeft.Y - pOrigin->Y;
  const float B = pClip->BotRight.Y - pOrigin->Y;
  // The alpha sits in the low byte; being at most 255, it never carries into the white above it.
  const uint32_t Colour = 0xFFFFFF00u + Alpha;
  const float U = UVTransform.m_fTransU, V = UVTransform.m_fTransV;
  const float SU = UVTransform.m_fScaleU, SV = UVTransform.m_fScaleV;
  const tQF2DCoordColUV Strip[4] = {
      {L, T, Colour, U, V},
      {L, B, Colour, U, V + SV},
      {R, T, Colour, U + SU, V},
      {R, B, Colour, U + SU, V + SV},
  };
  // The plane is kept by value: switching it off resets the module's own
  // matrix, which QF2D_Get3D answers.
  const msmatrix* pPlane = QF2D_Get3D();
  msmatrix Plane;
  if (pPlane) Plane = *pPlane;
  QF2D_Set3D(nullptr);
  QF2D_PlotTexturedStrip(pBitmap, Strip, 4, Alpha == 255 ? QF2D_PLOTSOLID : QF2D_PLOTMODULATEALPHA);
  if (pPlane) QF2D_Set3D(&Plane);
}

bool tFERenderImage::IsShowingFullScreen() const { return m_ImageInfo[0].m_pBitmap || m_ImageInfo[1].m_pBitmap; }

bool tFERenderImage::IsAnyImageFullScreen() {
  return m_pCurrentRenderImage && m_pCurrentRenderImage->IsShowingFullScreen();
}
