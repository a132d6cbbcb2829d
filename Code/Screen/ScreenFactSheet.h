// The fact sheet screen "//menulib/main/fact_sheet": one fact file over the
// globe, which opens beneath it turned to the fact file's place; the sheet
// shows a picture, up to ten fact lines and the record's statistics table.
// It pauses a running quiz while the options cover it.
//
//   tScreenFactSheet::SetFactString(0, "Tall");        // fact 0 of 0 to 9
//   tScreenFactSheet::SetImage(0, "\\q\\201,\\q\\202"); // the joined picture paths
//   tMenuLib::GoTo(tScreenFactSheet::SCREEN_PATH, tFactFile::ToParam(pFactFile), true);
//
// The screen parameter is a fact file's number (tFactFile::ToParam); 0 or a
// number that names no live fact file opens the sheet without statistics.
// Texts are copied and cut to their buffers on a whole character (a list of
// picture paths keeps the whole paths that fit); a fact number outside 0 to 9
// is reported and changes nothing.  Main thread only, except the pre-load.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "QFAsset/QFFourCC.h"

class tDBFactFile;
class tMLScreen;

class tScreenFactSheet {
 public:
  static constexpr int32_t NUM_FACTS = 10;
  static constexpr int32_t FACT_SIZE = 512;
  static constexpr int32_t PATH_SIZE = 96;
  static constexpr int32_t STAT_VALUE_SIZE = 64;

  static constexpr const char* SCREEN_PATH = "//menulib/main/fact_sheet";
  static constexpr const char* DS_PATH = "//Menulib/Main/FactSheet";
  static constexpr const char* STATS_DS_PATH = "//Menulib/Main/Fact_Sheet/FactStatsDS";
  static constexpr const char* GLOBE_SCREEN_PATH = "//MenuLib/Main/globe";
  static constexpr const char* GLOBE_CONTROL_PATH = "//menulib/main/globe/globecontrol";
  // The render function that draws the picture 'ImPa' names.
  static constexpr const char* IMAGE_RENDER_PATH = "//menulib/main/fact_sheet/RenderImage";
  // The background series of the globe.
  static constexpr int32_t GLOBE_BACKGROUND_SERIES = 6;
  // Where the globe screen opens (outside the history).
  static constexpr int32_t GLOBE_SCREEN_INDEX = 15;
  // The main cursor's tilt request that the sheet holds off.
  static constexpr int32_t TILT_REQUEST = 3;

  // The sheet's variables.
  static constexpr uint32_t ID_FSNA = QFAsset_FourCC("FSNa");
  static constexpr uint32_t ID_FFNA = QFAsset_FourCC("FfNa");
  static constexpr uint32_t ID_LDES = QFAsset_FourCC("LDes");
  static constexpr uint32_t ID_IMPA = QFAsset_FourCC("ImPa");
  static constexpr uint32_t ID_IRF1 = QFAsset_FourCC("IrF1");
  static constexpr uint32_t ID_IRF2 = QFAsset_FourCC("IrF2");
  static constexpr uint32_t ID_IRF3 = QFAsset_FourCC("IrF3");
  static constexpr uint32_t ID_IRF4 = QFAsset_FourCC("IrF4");
  static constexpr uint32_t ID_FFHS = QFAsset_FourCC("FfHs");
  static constexpr uint32_t ID_FFCV = QFAsset_FourCC("FfCV");
  static constexpr uint32_t ID_FFFA = QFAsset_FourCC("FfFA");
  // The statistics table's variables.
  static constexpr uint32_t ID_NAME = QFAsset_FourCC("Name");
  static constexpr uint32_t ID_VALU = QFAsset_FourCC("Valu");

  // One row per statistic of the shown record.
  class tFactStatsDS : public tMLDS {
   public:
    tFactStatsDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };

  // Both data sources (once; on the loading thread) and the picture's render
  // function.
  static void InitialisePreLoad();
  // Finds the screen and binds its handlers.
  static void InitialisePostLoad();

  static tMLScreen* GetScreen() { return m_pScreen; }
  static tMLDS* GetDataSource() { return m_pFactSheetDS; }
  static tFactStatsDS* GetStatsDataSource() { return m_pFactStatsDS; }
  // The record whose statistics the table lists (null: none).
  static const tDBFactFile* GetShownFactFile() { return m_pFactFile; }

  static void SetFactString(int32_t FactNum, const char* pText);
  // The picture paths the sheet shows; the index is not used.
  static void SetImage(int32_t Index, const char* pPath);
  // What the setters stored ("" for a number outside 0 to 9).
  static const char* GetFactString(int32_t FactNum);
  static const char* GetImage();

  static void* OnEnter(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLeave(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnGainFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLoseFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

 private:
  static tMLScreen* m_pScreen;
  static tMLScreen* m_pGlobeScreen;
  static tMLDS* m_pFactSheetDS;
  static tFactStatsDS* m_pFactStatsDS;
  static const tDBFactFile* m_pFactFile;
  static char m_MediaPath[PATH_SIZE];
  static char m_FactStrings[NUM_FACTS][FACT_SIZE];
  static int32_t m_BackgroundSeriesID;
  // What the last opening set up, so that leaving undoes only that.
  static bool s_bGlobeScreenOpened;
  static bool s_bGlobeBound;
};
