// The gallery screen "//menulib/main/gallery" and the player's two picture
// lists: the gallery kept per profile in the saved game (chunk "gallery") and
// the pictures the games offer for tagging.
//
//   tScreenGallery::RegisterTaggableImage(1519, 0);       // a question shows picture 1519
//   tMenuLib::GoTo("//menulib/main/gallery", 256, true);  // selection mode: tag the offered pictures
//   tMenuLib::GoTo("//menulib/main/gallery", 2, true);    // the wall of series 2's kept pictures
//
// The screen parameter's low byte is the series shown (the series count or
// more: every series); any higher bit opens the selection mode, where the
// offered pictures show full screen one by one and A tags them; leaving
// merges the tags into the player's gallery and saves it.  In the normal mode
// the wall shows the kept pictures and button 3 marks one for removal.
// Main thread only.
#pragma once

#include <cstdint>

#include "FE/FEMainGallery.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFAssetName.h"

class tFEMediaItemSet;
class tGallery;
class tMLBaseControl;
class tMLDS;
class tMLScreen;

class tScreenGallery {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/gallery";
  static constexpr const char* GROUP_PATH = "//menulib/main/gallery";
  static constexpr const char* DS_PATH = "//menulib/main/gallery/GalleryDS";
  static constexpr const char* SELECT_FN_PATH = "//menulib/main/gallery/ImageSelect";
  static constexpr uint32_t ID_TITL = QFAsset_FourCC("Titl");
  static constexpr uint32_t ID_NOIM = QFAsset_FourCC("NoIm");
  static constexpr uint32_t ID_ISMO = QFAsset_FourCC("ISMo");
  static constexpr int32_t TITLE_SIZE = 128;
  static constexpr int32_t MAX_MEDIASET_IMAGES = 10;

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // Makes the two lists and registers the chunk "gallery".
  static void RegisterSaveChunks();
  // Makes the two lists when they do not exist (the chunk's registration
  // does it; a program without a save system calls it itself).
  static void CreateLists();

  // The save system's callbacks of the chunk.
  static void ResetGallery(void* pUser);
  static void SaveGallery(void* pDest, int32_t Size, void* pUser);
  static bool LoadGallery(const void* pSrc, int32_t Size, void* pUser);

  // The screen was opened for tagging (the cursors hide).
  static bool IsInSelectionMode() { return m_bSelectionMode; }
  static bool IsSelectionMode() { return m_bSelectionMode; }
  // Pictures offered for tagging, with their series index; each is tagged
  // when the player's gallery has it tagged.
  static void RegisterTaggableImage(int32_t ImageID, int32_t SeriesIndex, int32_t Unused = 0);
  static void RegisterTaggableMediaSet(tFEMediaItemSet* pSet, int32_t SeriesIndex);
  static void UnregisterTaggableImage(int32_t ImageID);
  static void UnregisterAllTaggableImages();
  // The taggable list holds at least one picture.
  static bool HasTaggableImages();
  // The series that have pictures tagged in the player's gallery, one bit a
  // series index (0-31).
  static uint32_t GetTaggedImageSeriesFlags();

  // The pause menu keeps the newest offered picture loading while it offers
  // the gallery.
  static void PreCacheFirstImage();
  static void UpdatePreCacheFirstImage();
  static bool IsPreCachedFirstImageReady();
  static void ReleasePreCachedFirstImage();

  static tMLScreen* GetScreen() { return m_pScreen; }
  static tMLBaseControl* GetSelectedMLControl() { return m_pSelectedMLControl; }
  static tFEMainGallery* GetMainGallery();
  static tGallery* GetUserGallery() { return m_pUserGallery; }
  static tGallery* GetTaggableGallery() { return m_pTaggableGallery; }
  static tMLDS* GetDataSource() { return m_pDS; }
  static int32_t GetFilterSeries() { return m_FilterSeries; }
  static tFEMediaItemSet* GetPreCacheSet();
  // Tests put the screen in selection mode without opening it.
  static void SetSelectionModeForTest(bool bSelection) { m_bSelectionMode = bSelection; }

  // The screen's handlers.
  static void* ScreenEnter(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* ScreenPostEnter(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* ScreenUpdate(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* ScreenExit(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void* ControlHighlightChangeFn(tMLScreen* pScreen, int32_t Reason, void* pCtrl, void*, void*);
  static void* GalleryPreRender(tMLScreen* pScreen, int32_t Param, void*, void*, void*);
  static void ImageControlFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*);
  static void ItemBeingRemoved(tFEMainGalleryItem* pItem);

 private:
  static void AddGalleryItems();
  static void BuildTitle();

  static tMLScreen* m_pScreen;
  static tMLDS* m_pDS;
  static tGallery* m_pUserGallery;
  static tGallery* m_pTaggableGallery;
  static bool m_bSelectionMode;
  static bool m_bNextScreenEnable;
  static int32_t m_FilterSeries;
  static tMLBaseControl* m_pSelectedMLControl;
  static char m_Title[TITLE_SIZE];
};
