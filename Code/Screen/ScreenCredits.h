// The credits "//menulib/main/credits": "credits.txt" is parsed once at
// start-up (on the loading thread, by the custom load "credits") into rows of
// one or two texts, each with a text style; the screen shows them in a table
// inside "//menulib/main/credits/scrollme", scrolls to the bottom by itself,
// stops while another screen has the focus, and goes back to the previous
// screen at the bottom.
//
// "credits.txt" is UTF-16 little-endian after a byte-order mark.  A line
// starting "h1." ... "h8." takes that style (blanks after the prefix
// skipped), others style 0; a line ":key:" shows the credits text of the key.
// Consecutive lines of one style fill the two columns of a row.
//
// The screen reads the rows only after the load has finished.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"

class tMLBaseControl;
class tMLScreen;
class tMLStyle;

class tScreenCredits {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/credits";
  static constexpr const char* SCROLL_PATH = "//menulib/main/credits/scrollme";
  static constexpr const char* DS_PATH = "//Menulib/Main/Credits/CreditsDS";
  static constexpr const char* NORMAL_STYLE = "//MenuLib/Main/Credits/normal";
  static constexpr int32_t NUM_STYLES = 10;
  static constexpr int32_t INITIAL_ROWS = 512;
  static constexpr int32_t GROW_ROWS = 256;
  static constexpr int32_t KEY_SIZE = 256;
  static constexpr int32_t ID_TEXT = 1;
  static constexpr int32_t ID_TEXT2 = 2;
  static constexpr float SCROLL_ACCELERATION = 0.01f;
  static constexpr float SCROLL_MAX_SPEED = 0.2f;
  static constexpr int16_t OPENING_STEP_BACK = 200;

  // The rows' data source: "Text" and "Text2" of a row; the row's two text
  // controls take the row's style.
  class tScreenCreditsDS : public tMLDS {
   public:
    tScreenCreditsDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Row, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };

  // Its registration before the screen files load: the data source, once.
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded: the handlers and the styles.
  static void InitialisePostLoad();
  // Parses the credits file (the start-up's custom load).
  static void Load(const char* pFileName);
  // Parses a credits image of Size bytes (the file's bytes).
  static void Parse(const uint8_t* pData, int32_t Size);
  // Releases the parsed rows.
  static void Release();

  // The style byte of a row's first or second text (-1 when the row has no
  // such text); its text follows it.
  static const char* GetText(int32_t Row, bool bSecond);
  static int32_t GetStyle(int32_t Row);

  // Starts (true) or stops the scroll to the bottom.
  static void StartStop(bool bStart);

  // The screen's handlers.
  static void* OpenScreen(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* CloseScreen(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* LoseFocus(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* GainFocus(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* PostOpenScreen(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* PostRender(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* PostReadInput(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);

  static char* m_pCreditsQFText;
  // The bytes of the text block.
  static int32_t m_TextBytes;
  static char** m_ppLines;
  static char** m_ppLines2;
  static int32_t m_NumLines;
  static tMLStyle* m_pStyles[NUM_STYLES];
  static tMLBaseControl* m_pScroll;
  static bool m_ReadyToScroll;
  static tScreenCreditsDS* m_pDS;
  static tMLScreen* m_pScreen;
};
