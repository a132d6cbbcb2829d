// The unlock bar that the globe overlays on its menu to announce what a
// result has unlocked.
//
//   tScreenNotification::AddNotificationsToScreen();          // overlaid, hidden
//   tScreenNotification::DisplayNotification(true, pText);   // shown with a text
//   tScreenNotification::RemoveNotificationsFromScreen();
#pragma once

#include <cstdint>

#include "QFAsset/QFFourCC.h"

class tMLDS;
class tMLScreen;

class tScreenNotification {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/notification";
  static constexpr const char* BAR_PATH = "//menulib/main/notification/unlock_bar";
  static constexpr const char* DS_PATH = "//Menulib/Main/notification/notificationDS";
  static constexpr uint32_t ID_TEXT = QFAsset_FourCC("UTxt");
  static constexpr uint32_t ID_VISIBLE = QFAsset_FourCC("UVis");
  // The position in the open-screen stack the bar is overlaid at.
  static constexpr int32_t SCREEN_POSITION = 15;
  // The text buffer, terminator included.
  static constexpr int32_t TEXT_SIZE = 512;

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  // Empties the text, overlays the screen hidden and restarts the bar's
  // checked fade (nothing without the screen).
  static void AddNotificationsToScreen();
  // Closes the first open screen that is the notification screen.
  static void RemoveNotificationsFromScreen();
  // Shows the bar (with pText when given, cut to the buffer at a character
  // boundary; the previous text without) or hides it.
  static void DisplayNotification(bool bDisplay, const char* pText);
  static void HideNotification() { DisplayNotification(false, nullptr); }

  static tMLDS* m_pDS;
  static tMLScreen* m_pScreen;
  static char m_UnlockText[TEXT_SIZE];
};
