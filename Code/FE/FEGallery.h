// The gallery strip: the pictures of a media item set shown as copies of 3D
// picture-frame templates inside a parent control, one copy appearing after
// another; and the strip's full-screen view, where the camera flies to a
// frame, an overlay screen fades the flat picture in and the image renderer
// then draws it full screen, with slides to the neighbouring pictures.
//
//   tFEGallery Strip;
//   Strip.Initialise();
//   Strip.InitTemplates();                  // frames of "//menulib/main/episode/galleryitems"
//   Strip.SetParentControl(pContainer);
//   Strip.SetItemAddDelay(250);
//   Strip.AddImage(201, QFSys_GetTime());   // appears once loaded and due
//   Strip.Update();                         // once a frame, main thread
//   Strip.Release();
//
// The owning screen forwards its buttons to the view as messages
// (Msg_ReleasedButtons when Select or Back is released, Msg_Buttons while
// Left or Right is held).
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "FE/FERenderImage.h"
#include "MenuLib/MLFunc.h"
#include "QF2D/QF2DTypes.h"
#include "Messaging/StateMachine.h"
#include "Util/ValueTypes.h"

class tFEGallery;
class tMLBaseControl;
class tMLControl3;
class tMLDS;
class tMLScreen;
class tQFBitmap;
class tQFMaterial;
class tQFModel;
struct msmatrix;

class tFEGalleryItem : public tFEMediaItem {
 public:
  tFEGalleryItem();
  ~tFEGalleryItem() override;
  // Loads the picture and, once it is loaded and due, makes its copy.
  void Update(uint32_t Time) override;

  bool AddMLControl(tMLBaseControl* pParentControl, tMLBaseControl* pTemplate, tDBImageAspectRatio TemplateAspectRatio,
                    tMLSelectFunc* pControlSelectFn, const char* pNewControlAssetPath,
                    tMLBaseControl* pAddBeforeOrAfter, bool bAddBefore);
  bool AddImageIconMLControl(tMLBaseControl* pParentControl, tMLBaseControl* pTemplate,
                             const char* pNewControlAssetPath);
  void RemoveMLControl();
  // Gives every mesh whose material's name begins with the prefix one
  // reference of that material showing the bitmap.
  static void ReplaceModelMaterial(tQFModel* pModel, const char* pMaterialNamePrefix, tQFBitmap* pBitmap,
                                   const tUVTransform* pUVTransform);
  static tQFMaterial* CreateMaterialRef(tQFMaterial* pMaterial, tQFBitmap* pBitmap, const tUVTransform* pUVTransform);

  // The picture's pose on its copy: a matrix with columns X, -Y, Z and the
  // picture's centre pushed 5 units (plus the template's offset) out of the
  // frame, and its width and height, for the aspect ratio (-1: the frame's).
  bool GetImageDisplayWorldPos(msmatrix* pM, float* pWidth, float* pHeight, tDBImageAspectRatio AspectRatio);

  tMLControl3* GetControl() const { return m_pControl; }
  tMLControl3* GetTemplateControl() const { return m_pTemplateControl; }
  tMLBaseControl* GetImageIconControl() const { return m_pImageIconControl; }
  tDBImageAspectRatio GetAspectRatio() const { return m_AspectRatio; }
  void SetAddTime(uint32_t Time) { m_AddTime = Time; }
  uint32_t GetAddTime() const { return m_AddTime; }
  tFEGallery* GetGallery() const;

  static int32_t m_SequenceNumberML;
  static int32_t m_SequenceNumberMaterial;

 protected:
  tMLControl3* m_pControl;
  tMLControl3* m_pTemplateControl;
  tMLBaseControl* m_pImageIconControl;
  tDBImageAspectRatio m_AspectRatio;
  uint32_t m_AddTime;
};

class tFEGallery : public tFEMediaItemSet, public tMessageEntity {
 public:
  static constexpr int32_t MAX_TEMPLATES = 14;
  static constexpr const char* SHOW_IMAGE_PATH = "//menulib/main/show_image";
  static constexpr const char* DS_PATH = "//Menulib/Main/show_image/imageds";
  static constexpr const char* RENDER_FN_PATH = "//Menulib/Main/show_image/RenderImage";
  static constexpr const char* OVERLAY_FN_PATH = "//Menulib/Main/show_image/RenderOverlay";
  static constexpr int32_t PATH_SIZE = 128;

  enum tFullScreenChangeEvent : int32_t {
    FULLSCR_CHANGE_SHOW = 0,
    FULLSCR_CHANGE_BEGIN = 1,
    FULLSCR_CHANGE_END = 2,
  };

  struct tTemplateInfo {
    tMLControl3* m_pControl = nullptr;
    tDBImageAspectRatio m_AspectRatio = DB_ASPECT_RATIO_UNSET;
  };

  struct tShowImageInfo {
    tFEGalleryItem* m_pItem = nullptr;
    tMLScreen* m_pScreen = nullptr;
    pvector m_vImagePos;
    float m_fImageFullScrDist = 0.0f;
    bool m_bZoomInReleased = false;
    float m_fAlpha = 0.0f;
    float m_fAlphaStart = 0.0f;
    float m_fAlphaEnd = 0.0f;
    uint32_t m_FactFilePromptTime = 0;
    bool m_bFactFilePromptTime = false;
    tFERenderImage m_RenderImage;
  };

  // The overlay's data source.
  class tGalleryDS;

  // The overlay's variables.
  static constexpr uint32_t ID_VISI = QFAsset_FourCC("Visi");
  static constexpr uint32_t ID_PATH = QFAsset_FourCC("Path");
  static constexpr uint32_t ID_COLO = QFAsset_FourCC("Colo");
  static constexpr uint32_t ID_RECT = QFAsset_FourCC("Rect");
  static constexpr uint32_t ID_ASPE = QFAsset_FourCC("Aspe");
  static constexpr uint32_t ID_PTEX = QFAsset_FourCC("PTex");
  static constexpr uint32_t ID_PVIS = QFAsset_FourCC("PVis");
  static constexpr uint32_t ID_PCHK = QFAsset_FourCC("PChk");
  static constexpr uint32_t ID_TAGC = QFAsset_FourCC("TagC");
  static constexpr uint32_t ID_TAGS = QFAsset_FourCC("TagS");

  tFEGallery();
  // Releases what Release would, so a strip that ends with the program
  // holds no reference.
  ~tFEGallery() override;

  void Release() override;
  void Update() override;
  tFEMediaItem* CreateMediaItem() override;
  bool HandleMessage(tTelegram& Msg) override;
  virtual bool BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bTowardsImage);
#if ORBIAN_RELEASE_BUILD
  // The same, leaving the camera where it is when bKeepCamera is set.
  virtual bool BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bCameraMove, bool bKeepCamera);
#endif
  virtual void FullScreenImageChange(tFullScreenChangeEvent Event, tFEGalleryItem* pItemPrev,
                                     tFEGalleryItem* pItemNew);

  static void InitialisePreLoad();
  void Initialise();

  tFEGalleryItem* AddImage(int32_t ImageID, uint32_t AddTime);
  void AddEpisodeGallery(int32_t EpisodeIndex);
  void PauseAddingItems(bool bPause);
  int32_t GetItemsAddedCount();
  void RemoveAllMLControls();
  tFEGalleryItem* GetGalleryItemFromControl(tMLBaseControl* pCtrl);
#if ORBIAN_RELEASE_BUILD
  bool IsGalleryItemForControl(tMLBaseControl* pCtrl) { return GetGalleryItemFromControl(pCtrl) != nullptr; }
#endif

  void InitTemplates();
  void TidyTemplates();
  tMLControl3* GetTemplateControl(tFEGalleryItem* pItem, tDBImageAspectRatio* pAspectRatio);
  int32_t GetNumTemplates() const { return m_NumTemplates; }
  static float GetAdditionalMLScreenZOffset(const char* pTemplateName);

  void SetParentControl(tMLBaseControl* pCtrl) { m_pParentControl = pCtrl; }
  tMLBaseControl* GetParentControl() const { return m_pParentControl; }
  void SetItemAddDelay(uint32_t Delay) { m_ItemAddDelay = Delay; }
  uint32_t GetItemAddDelay() const { return m_ItemAddDelay; }
  void SetControlsSelectFn(tMLSelectFunc* pFn) { m_pControlSelectFn = pFn; }
  tMLSelectFunc* GetControlSelectFn() const { return m_pControlSelectFn; }
  void SetFullScreenOnly(bool bFullScreenOnly) { m_bFullScreenOnly = bFullScreenOnly; }
  bool GetFullScreenOnly() const { return m_bFullScreenOnly; }
  bool GetDropImageControls() const { return m_bDropImageControls; }
  void SetDropImageControls(bool bDrop) { m_bDropImageControls = bDrop; }
  bool IsAddingItemsPaused() const { return m_bAddingItemsPaused; }
  void SetItemAddedForMascot(bool bAdded) { m_bItemAddedForMascot = bAdded; }
  bool IsItemAddedForMascot() const { return m_bItemAddedForMascot; }
  tStateMachine<tFEGallery>* GetFSM() { return m_pStateMachine; }

  // --- The full-screen view ---
  void ShowImageFullScreen(tMLBaseControl* pCtrl);
  void ShowImageFullScreen(tFEGalleryItem* pItemToShow);
  void BeginFullScreenImageChange(tFEGalleryItem* pPrevItem, tFEGalleryItem* pNewItem, bool bMoveRight);
  bool IsViewingImage() const;
  bool IsIdle() const;
  bool IsInState(const char* pDescrip) const;
  void ChangeStateToGalleryScreen();
  void PostScreenEnter();
  void CheckAndRestoreShowImageFullScreen();
  void RemoveShowImageScreen();
  bool SetShowImageScreenBehindCamera();
  tShowImageInfo& GetShowImageInfo() { return m_ShowImageInfo; }
  void SetShowImagePromptDuration(uint32_t Duration) { m_ShowImagePromptDuration = Duration; }

  static void SetShowImageParams(const char* pPath, const tQF2DBox* pBox, float fAspectRatio);
  static void SetShowImageColour(uint32_t Colour);
  static void SetShowImageVisible(bool bVisible);
  void SetShowImagePrompt(bool bShow, const char* pPromptStr, uint32_t DurationMS);
  void SetShowImageTagged(bool bUnused, bool bTagged);
  void SetShowImageBin(bool bUnused, bool bTagged);
  static tMLDS* GetDS();
  // The overlay's flat picture: 'Path' cropped by 'Rect' over the control,
  // in the colour 'Colo', while 'Visi' is 1.
  static bool RenderOverlayFn(tMLBaseControl* pCtrl, uint32_t ModulateColour);

  // One frame's pieces of the view, run by the states.
  void UpdateImageCrossFade();
  bool CheckInputForZoomToImage();
  void UpdateShowImagePrompt();
  void RefreshOverlay(uint32_t Update);

 protected:
  void UpdateFullScreenTransition();

  tMLBaseControl* m_pParentControl;
  uint32_t m_ItemAddDelay;
  tMLSelectFunc* m_pControlSelectFn;
  bool m_bFullScreenOnly;
  bool m_bAddingItemsPaused;
  bool m_bDropImageControls;
  int32_t m_NumTemplates;
  tTemplateInfo m_Templates[MAX_TEMPLATES];
  tStateMachine<tFEGallery>* m_pStateMachine;
  bool m_bItemAddedForMascot;

  uint32_t m_ShowImagePromptDuration;
  bool m_bFSWasTransitioning;
  tFEGalleryItem* m_pFSTransitionPrevItem;
  tShowImageInfo m_ShowImageInfo;

  static tGalleryDS* m_pDS;
  static char m_ShowImagePath[PATH_SIZE];
  static tQF2DBox m_ShowImageRect;
};
