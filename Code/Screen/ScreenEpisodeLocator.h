// The episode locator "//menulib/main/episode_locator": the overlay drawn
// over the interactive globe, one icon for each visible pin and the labels
// of the current geographical overlay, each placed by a screen matrix the
// globe computes, and a development editor that steps the current label's
// scale, place, rotation, zoom range and justification.  The globe uses the
// screen as its location-info screen.
//
//   tScreenEpisodeLocator::InitialisePreLoad();              // the three data sources
//   tScreenEpisodeLocator::InitialisePreScreenFunctions();   // "IncFunc", "DecFunc"
//   tScreenEpisodeLocator::InitialisePostLoad();             // the screen kept
//   char Text[tScreenEpisodeLocator::GLOBE_STRING_SIZE];
//   tScreenEpisodeLocator::GetGlobeString("#t;20°C;68°F", Text);   // "20°C" with metric temperatures
//
// Label texts are outside input: a text is read only up to its end and at
// most 255 bytes and a terminator are written, never splitting a character.
// Editor parameters outside 0-7 change nothing.  Main thread only, except
// the pre-load and pre-screen stages.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;

class tScreenEpisodeLocator {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/episode_locator";
  static constexpr const char* EPISODE_DS_PATH = "//Menulib/Main/episode_locator/episodelocDS";
  static constexpr const char* GLOBE_TEXT_DS_PATH = "//Menulib/Main/episode_locator/globetextDS";
  static constexpr const char* TEXT_EDITOR_DS_PATH = "//Menulib/Main/episode_locator/texteditorDS";
  static constexpr const char* INC_FUNC_PATH = "//menulib/main/episode_locator/IncFunc";
  static constexpr const char* DEC_FUNC_PATH = "//menulib/main/episode_locator/DecFunc";
  // The shared label text buffer: 255 bytes and the terminator.
  static constexpr int32_t GLOBE_STRING_SIZE = 256;
  // The marker that starts a temperature label, and the icon path's size.
  static constexpr const char* TEMPERATURE_MARKER = "#t;";
  static constexpr int32_t ICON_SIZE = 128;

  // The editor's fields (the select parameter of "IncFunc" and "DecFunc").
  enum tEditField : int32_t {
    EDIT_LABEL = 0,
    EDIT_SCALE = 1,
    EDIT_LATITUDE = 2,
    EDIT_LONGITUDE = 3,
    EDIT_ROTATION = 4,
    EDIT_MIN_ZOOM = 5,
    EDIT_MAX_ZOOM = 6,
    EDIT_JUSTIFY = 7,
  };

  static constexpr uint32_t ID_IIMG = QFAsset_FourCC("IImg");
  static constexpr uint32_t ID_PMAT = QFAsset_FourCC("PMat");
  static constexpr uint32_t ID_TPMT = QFAsset_FourCC("TPmt");
  static constexpr uint32_t ID_TVIS = QFAsset_FourCC("TVis");
  static constexpr uint32_t ID_GSTR = QFAsset_FourCC("GStr");
  static constexpr uint32_t ID_TJUS = QFAsset_FourCC("TJus");
  static constexpr uint32_t ID_DEBN = QFAsset_FourCC("DEbn");
  static constexpr uint32_t ID_EVIS = QFAsset_FourCC("EVis");
  static constexpr uint32_t ID_CTXT = QFAsset_FourCC("CTxt");
  static constexpr uint32_t ID_TXSC = QFAsset_FourCC("TxSc");
  static constexpr uint32_t ID_TXLA = QFAsset_FourCC("TxLa");
  static constexpr uint32_t ID_TXLO = QFAsset_FourCC("TxLo");
  static constexpr uint32_t ID_TXRO = QFAsset_FourCC("TxRo");
  static constexpr uint32_t ID_TXMI = QFAsset_FourCC("TxMi");
  static constexpr uint32_t ID_TXMA = QFAsset_FourCC("TxMa");
  static constexpr uint32_t ID_TXJU = QFAsset_FourCC("TxJu");

  // One row per visible pin: its icon and screen matrix.
  class tEpisodeLocDS : public tMLDS {
   public:
    tEpisodeLocDS(const char* pName, bool bRegister);
    int32_t GetNumIndices(int32_t Count) override;
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
  };

  // One row per label of the current overlay.
  class tGlobeTextDS : public tMLDS {
   public:
    tGlobeTextDS(const char* pName, bool bRegister);
    int32_t GetNumIndices(int32_t Count) override;
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();
  static void InitialisePreScreenFunctions();

  // The editor closed, on the first label.
  static void InitTextEditor();
  // The editor's values from the current label (while it shows).
  static void UpdateTextEditor();
  // A label's display text into pBuffer (GLOBE_STRING_SIZE bytes): a
  // temperature label shows the form of the profile's units; any other text
  // is copied whole.  Nothing happens when either pointer is null.
  static void GetGlobeString(const char* pText, char* pBuffer);
  // The same with the unit setting given.
  static void GetGlobeString(const char* pText, char* pBuffer, bool bMetric);

  static void IncFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void DecFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // One step of a field up or down (the two functions' work).
  static void StepField(int32_t Field, bool bIncrease);

  static tMLScreen* GetScreen() { return m_pScreen; }
  static tMLDS* GetEpisodeDS() { return m_pEpisodeDS; }
  static tMLDS* GetGlobeTextDS() { return m_pGlobeTextDS; }
  static tMLDS* GetTextEditorDS() { return m_pTextEditorDS; }
  static int32_t GetCurrentTextString() { return m_nCurrentTextString; }

 private:
  static tEpisodeLocDS* m_pEpisodeDS;
  static tGlobeTextDS* m_pGlobeTextDS;
  static tMLDS* m_pTextEditorDS;
  static int32_t m_nCurrentTextString;
  static tMLScreen* m_pScreen;
  static char s_GlobeString[GLOBE_STRING_SIZE];
  static char s_IconImage[ICON_SIZE];
};
