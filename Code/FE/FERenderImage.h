// The full-screen picture: one media item's bitmap drawn over the whole 2D
// clip zone, cropped to the display's aspect ratio, with a slide from one
// picture to the next.
//
//   tFERenderImage Image;
//   Image.SetRenderImage(pItem);                         // shown, and drawn by RenderImageFn
//   Image.BeginImageTransition(pNext, tFERenderImage::TRANSITION_FROM_RIGHT);
//   Image.Update();                                      // once a frame
//   tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF);  // the menus' draw function
//
// The slide lasts 0.625 s at the nominal frame rate.  Drawing allocates
// nothing: one textured strip of four vertices per shown picture.
#pragma once

#include <cstdint>

#include "FE/FEUtil.h"

class tFEMediaItem;
class tMLBaseControl;
class tQFBitmap;

// One picture slot of a render image.
struct tImageRenderInfo {
  tQFBitmap* m_pBitmap = nullptr;   // one reference held
  tQFBitmap* m_pBitmap2 = nullptr;  // drawn instead when set; never set on this console
  tUVTransform m_UVTransform;
  float m_fScreenOffsetX = 0.0f;  // horizontal shift in 2D units while sliding
};

class tFERenderImage {
 public:
  enum tTransitionDir : int32_t {
    TRANSITION_FROM_RIGHT = 0,  // the new picture comes in from the right
    TRANSITION_FROM_LEFT = 1,
  };

  tFERenderImage();
  // Empties both slots and stops being the drawn render image.
  ~tFERenderImage();
  tFERenderImage(const tFERenderImage&) = delete;
  tFERenderImage& operator=(const tFERenderImage&) = delete;

  // Empties both slots, stops any slide and clears the drawn render image.
  void Reset();
  // Shows the item's picture and makes this the drawn render image.
  void SetRenderImage(tFEMediaItem* pItem);
  // Loads the item's picture into slot 0 or 1 (emptied first; left empty for
  // null or an item that is not loaded).
  void SetImageInfo(int32_t RenderImageIndex, tFEMediaItem* pItem);
  // Slides the item's picture in, from the side Dir names.
  void BeginImageTransition(tFEMediaItem* pItem, tTransitionDir Dir);
  // Advances a slide; once a frame.
  void Update();
  // Draws the current picture, and during a slide the incoming one too.
  void RenderImage(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  // The menus' draw function: draws the current render image, if any.
  static bool RenderImageFn(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  // Draws the bitmap's transform over the 2D clip zone, shifted right by
  // fScreenOffsetX, white with that alpha.
  static void RenderImage(tQFBitmap* pBitmap, const tUVTransform& UVTransform, uint8_t Alpha, float fScreenOffsetX);

  bool IsShowingFullScreen() const;
  static bool IsAnyImageFullScreen();
  bool IsTransitioning() const { return m_bTransitioning; }
  tTransitionDir GetLatestTransitionDir() const { return m_TransitionDir; }
  void SetAlpha(uint8_t Alpha) { m_Alpha = Alpha; }
  static void SetCurrentRenderImage(tFERenderImage* pRenderImage) { m_pCurrentRenderImage = pRenderImage; }
  static tFERenderImage* GetCurrentRenderImage() { return m_pCurrentRenderImage; }
  // Pictures are always drawn from their bitmaps here.
  void SetUncompressedImage(tFEMediaItem* /*pItem*/) {}

  const tImageRenderInfo& GetImageInfo(int32_t Index) const { return m_ImageInfo[Index & 1]; }
  float GetTime() const { return m_fTime; }

 private:
  void ClearSlot(tImageRenderInfo& rInfo);
  void DrawSlot(const tImageRenderInfo& rInfo) const;

  float m_fTime;
  bool m_bTransitioning;
  uint8_t m_Alpha;
  tTransitionDir m_TransitionDir;
  int32_t m_CurrentImage;
  tImageRenderInfo m_ImageInfo[2];

  static tFERenderImage* m_pCurrentRenderImage;
};
