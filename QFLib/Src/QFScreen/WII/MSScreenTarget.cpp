// The drawing target: the viewport and the screen record follow the render
// target, copies of the picture into bitmaps, the post-processing target and
// the clear colour that the menus' second pass reads.
#include <cstdint>

#include "Platform/GX.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WIIScreen.h"
#include "QFScreen/WII/MSScreenInternal.h"

namespace {

// The portable format code of a 32-bit render target (GX_TF_RGBA8 here).
constexpr int32_t RT_FORMAT_RGBA8 = 2;

// Made on the first request and then kept; nothing here resets it or makes it again at another
// size.
tQFBitmap* s_pPostProcessRT = nullptr;
// While set, it takes over the calls below, which then touch neither the hardware nor the screen
// record.
tQFScreenTargetObserver* s_pObserver = nullptr;

// Catches just three exact values: null, all bits set and one marker; other addresses pass.
bool IsBadPointer(const void* p) {
  const uintptr_t Value = reinterpret_cast<uintptr_t>(p);
  return p == nullptr || Value == ~uintptr_t(0) || Value == 0xA110CCEDu;
}

}  // namespace

void QFScreen_SetTargetObserverForTest(tQFScreenTargetObserver* pObserver) { s_pObserver = pObserver; }

uint32_t QFScreen_GetColour() { return s_pObserver ? s_pObserver->Colour() : __QFScreen.Colour; }

void MSScreen_SetViewportOrigin(float X, float Y) {
  if (s_pObserver)
    s_pObserver->ViewportOriginSet(X, Y);
  else
    MSScreenI_SetViewportOrigin(X, Y);
}

// Must follow a change of g_WIIScreen.pRenderBuffer. The record is updated even before the
// graphics layer starts; only the GX calls wait for that.
void MSScreen_RenderBufferChanged() {
  if (s_pObserver) {
    s_pObserver->RenderBufferChanged();
    return;
  }
  if (MSScreenI_IsStarted()) {
    if (tQFBitmap* pTarget = g_WIIScreen.pRenderBuffer) {
      float X = 0.0f, Y = 0.0f;
      MSScreenI_GetViewportOrigin(X, Y);
      GXSetViewport(X, Y, pTarget->GetWidth(), pTarget->GetHeight(), 0.0f, 1.0f);
    } else {
      MSScreenI_SetScreenViewport();
    }
  }
  if (tQFBitmap* pTarget = g_WIIScreen.pRenderBuffer) {
    __QFScreen.Width = pTarget->GetWidth();
    __QFScreen.Height = pTarget->GetHeight();
    __QFScreen.FrameHeight = pTarget->GetHeight();
  } else {
    __QFScreen.Width = 640;
    __QFScreen.Height = MSScreenI_RenderMode().efbHeight;
    __QFScreen.FrameHeight = MSScreenI_RenderMode().efbHeight;
  }
  if (MSScreenI_IsStarted()) GXFlush();
  // The cached 2D matrices were built from the old target's size, and MSScreen_Set2D would go on
  // using them without this.
  MSScreen_SetDirty();
}

void MSScreen_CaptureFrameBuffer(tQFBitmap* pBitmap, bool bMip, bool bClear, bool bDepth) {
  if (s_pObserver) {
    s_pObserver->Captured(pBitmap, bMip, bClear, bDepth);
    return;
  }
  QFASSERTF(!IsBadPointer(pBitmap), "Invalid Pointer '%s' = 0x%08X", "pBMP",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(pBitmap)));
  // Tested again so that a bad pointer still ends here if the assertion lets execution go on.
  if (IsBadPointer(pBitmap) || !MSScreenI_IsStarted()) return;
  uint32_t Size = 0;
  int32_t Format = 0;
  void* pTexels = MSScreenI_Texels(pBitmap, &Size, &Format);
  if (!pTexels) return;
  // The copy writes memory behind the CPU cache; stale lines would hide the new texels or be
  // written back over them.
  DCInvalidateRange(pTexels, Size);
  const int16_t Width = pBitmap->GetWidth();
  const int16_t Height = pBitmap->GetHeight();
  // With bMip the source is twice the bitmap each way and the copy halves it: a 320x240 bitmap
  // takes in 640x480.
  const int32_t Scale = bMip ? 2 : 1;
  GXSetDispCopyGamma(GX_GM_1_0);
  const GXRenderModeObj& Mode = MSScreenI_RenderMode();
  GXSetCopyFilter(Mode.aa, Mode.sample_pattern, GX_FALSE, Mode.vfilter);
  GXSetTexCopySrc(0, 0, static_cast<uint16_t>(Width * Scale), static_cast<uint16_t>(Height * Scale));
  // A depth copy ignores the bitmap's own format.
  const GXTexFmt CopyFormat = bDepth ? GX_TF_Z16 : MSScreenI_CopyFormat(Format);
  GXSetTexCopyDst(static_cast<uint16_t>(Width), static_cast<uint16_t>(Height), CopyFormat, bMip ? GX_TRUE : GX_FALSE);
  MSScreen_StartFrameCopy(false, false);
  // bClear wipes the copied area of the frame buffer after it is read.
  GXCopyTex(pTexels, bClear ? GX_TRUE : GX_FALSE);
}

tQFBitmap* QFScreen_GetPostProcessRT() {
  if (s_pObserver) return s_pObserver->PostProcessTarget();
  if (!s_pPostProcessRT) {
    // The bitmap is created under another group, so the caller's is put back afterwards, or the
    // root if there was none.
    tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
    tQFAssetPool::CreateGroup("//Vantrel", true);
    // Takes the record's size at this moment, which is a render target's size if one is bound.
    s_pPostProcessRT = tQFBitmap::CreateBitmap("framebuffer", __QFScreen.Width, __QFScreen.Height,
                                               tQFBitmap::BITMAP_RENDERBUFFER, RT_FORMAT_RGBA8, nullptr, nullptr);
    tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
  }
  return s_pPostProcessRT;
}
