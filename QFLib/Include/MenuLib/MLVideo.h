// The menus' movie control.
//
//   tMLVideo::ProcessPlayingVideos();   // once a frame, from the menu library's Update
#pragma once

class tMLBaseControl;
class tMLXML;

class tMLVideo {
 public:
  // The reader of a description's "video" element (attributes read): the
  // control made, or pParent when none was made.
  static tMLBaseControl* ParseXML(tMLXML* pXML, char* pContents, tMLBaseControl* pParent);
  // Polls every running movie control once.
  static void ProcessPlayingVideos();
  // Pauses or resumes every playing movie control.
  static void PauseAll(bool bPause);
};
