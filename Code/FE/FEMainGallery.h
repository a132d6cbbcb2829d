// The main gallery: the gallery strip stretched into a horizontal wall of a
// picture list's pictures, 300 units apart on a surface from -2000 to 2000.
// The player scrolls along it with the stick (after ten idle seconds it
// scrolls by itself); at most 11 pictures are loaded at once and only those
// near the view get frame copies, one a frame.  In selection mode pictures
// are shown full screen only and tags are toggled; otherwise only tagged
// pictures are shown and pictures are marked with a bin for removal.
//
//   tFEMainGallery Wall;
//   Wall.Initialise();
//   Wall.InitTemplates();
//   Wall.SetParentControl(pContainer);
//   Wall.SetGalleryImages(pGallery, false, -1);
//   Wall.Update();        // once a frame
//   Wall.Release();       // untags the pictures marked for removal
#pragma once

#include <cstdint>

#include "FE/FEGallery.h"

class tGallery;

class tFEMainGalleryItem : public tFEGalleryItem {
 public:
  tFEMainGalleryItem() : m_fPosX(0.0f), m_GalleryIndex(-1) {}
  // Only loads: the wall makes the copies.
  void Update(uint32_t Time) override;
  // Copies the bin icon into the frame when needed and sets its mark.
  void AddImageIconMLControlAndUpdate(bool bShowRemoveIcon);

  float m_fPosX;
  int32_t m_GalleryIndex;
};

class tFEMainGallery : public tFEGallery {
 public:
  typedef void (*tItemRemoveFn)(tFEMainGalleryItem* pItem);
  static constexpr float s_fSurfaceLeftX = -2000.0f;
  static constexpr float s_fSurfaceRightX = 2000.0f;
  static constexpr float SPACING = 300.0f;
  static constexpr int32_t MAX_ITEMS = 11;

  tFEMainGallery();
  ~tFEMainGallery() override;
  void Release() override;
  void Update() override;
  tFEMediaItem* CreateMediaItem() override;
  bool BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bTowardsImage) override;
#if ORBIAN_RELEASE_BUILD
  bool BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bCameraMove, bool bKeepCamera) override;
  // The camera's x on entry: the view's place along the wall.
  float ScreenEnter();
#endif
  void FullScreenImageChange(tFullScreenChangeEvent Event, tFEGalleryItem* pItemPrev,
                             tFEGalleryItem* pItemNew) override;

  void Initialise();
  void InitTemplates();
  void SetGalleryImages(tGallery* pGallery, bool bSelectionMode, int32_t FilterSeries);
  int32_t GetFirstImageIDFromGallery(tGallery* pGallery);
  void SetControlHighlighted(tMLControl3* pHighlightedCtrl);
  void ToggleImageTagged();
  void TagUntagUserGalleryImage();
  void ToggleGalleryImageTagged(tFEGalleryItem* pItem);
  void SetItemRemoveCallback(tItemRemoveFn pFn) { m_pItemRemoveFn = pFn; }

  int32_t GetNumVisibleGalleryItems() const;
  int32_t GetFirstGalleryIndex() const;
  int32_t GetNextGalleryIndex(int32_t Index) const;
  int32_t GetPrevGalleryIndex(int32_t Index) const;
  int32_t GetImageIDForGalleryIndex(int32_t Index) const;
  tMLBaseControl* GetTemplateImageIconControl() const { return m_pTemplateIconControl; }

  // State the screen and the tests read.
  float GetCentrePosX() const { return m_fCentrePosX; }
  void SetCentrePosX(float fPosX) { m_fCentrePosX = fPosX; }
  float GetSurfaceOffsetX() const { return m_fSurfaceOffsetX; }
  bool IsScrollingVirtualSurface() const { return m_bScrollingVirtualSurface; }
  bool IsSlideShow() const { return m_bSlideShow; }
  float GetPlaneVelX() const { return m_fPlaneVelX; }
  bool IsSelectionMode() const { return m_bSelectionMode; }
  bool HasRemovalMarks() const { return m_pGalleryRemove != nullptr; }
  bool HasControlsAddedArray() const { return m_pGalleryControlsAdded != nullptr; }
  bool IsMarkedForRemoval(int32_t GalleryIndex) const;
  tGallery* GetGallery() const { return m_pGallery; }
  tFEMainGalleryItem* GetHighlightedItem();
  float CalcCameraPlanePos() const;

  // The scroll of one frame (tests drive it with a stick and a time).
  bool UpdateViewPosition(float fSpeedX, uint32_t Time, float fStickX, float fStickY);
  void CalcMovementSpeed(float* pfSpeedX, float* pfScreenMetres) const;

 private:
  tFEMainGalleryItem* AddImage(int32_t ImageID, float fPosX, int32_t GalleryIndex, bool bAddToEnd);
  tFEMainGalleryItem* GetCentreItem(int32_t* pNumLeft, int32_t* pNumRight, tFEMainGalleryItem** ppNearestWithCopy);
  void BeginInterpViewPosition(float fEnd);
  void UpdateCameraPosition();
  void UpdateControlPositions();
  void UntagImagesMarkedForRemoval();
  void RefreshInputTime();
  void AddOneCopy(tFEMainGalleryItem* pNearest, bool bRight, float fScreenMetres);

  uint32_t m_LastInputTime;
  float m_fPlaneVelX;
  float m_fCentrePosX;
  float m_fSurfaceOffsetX;
  bool m_bScrollingVirtualSurface;
  bool m_bSlideShow;
  bool m_bSelectionMode;
  bool m_bFirstGalleryImageRemove;
  bool m_bMovingViewToSelection;
  bool m_bLastMoveDirRight;
  float m_fViewInterpPos;
  float m_fViewInterpStart;
  float m_fViewInterpEnd;
  tGallery* m_pGallery;
  int32_t m_NumImagesToView;
  int32_t m_FilterSeries;
  uint8_t* m_pGalleryControlsAdded;
  uint8_t* m_pGalleryRemove;
  tItemRemoveFn m_pItemRemoveFn;
  tMLBaseControl* m_pTemplateIconControl;
  tFEMainGalleryItem* m_pCentreItem;
  tMLControl3* m_pHighlightedCtrl;
};
