// The menus' movie control (VIDEO): a movie, or a still bitmap, drawn in the
// control's box.
//
//   <video Id="intro" Style="plain" Path="Movies/intro" Aspect="crop" VideoState="//Main/DS/State"/>
//   tMLVideo* p = tMLVideo::Cast(tMLBaseControl::Find("//MenuLib/Main/demo/intro", false));
//   p->SetVideoPath("Movies/other");          // lets go of the old stream
//   tMLVideo::ProcessPlayingVideos();         // once a frame, from the menu library's Update
//   tMLVideo::PauseAll(bPauseMenuOpen);       // every update of the game
//
// A control opens a stream of its path on its first drawing or resource
// claim; the owner of a stream copies each decoded picture into a frame
// bitmap of its own (named like the control, in the control's group) and
// shows it.  A second control of the same path (letter case free) borrows the
// running stream and shows the owner's frame bitmap; when the owner lets go,
// the oldest borrower takes stream, frame bitmap and picture over without a
// restart, and the stream is deleted only with its last user.  A bitmap asset
// named like the path is shown instead of a movie, and a path containing
// "gallery" never opens one.  The owner pauses its stream while its control
// is unchecked or PauseAll is in force.
//
// References: the control holds one on the bitmap it shows, the owner the
// frame bitmap's own (from its creation), and one on the data source of each
// binding.  Main thread (or the description reader, under the menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "QF2D/QF2DTypes.h"
#include "QFFMV/QFFMV.h"
#include "QFList/QFPrevNext.h"

class tMLDS;
class tMLXML;
class tQFBitmap;

// What a movie control writes into its state variable: the stream's state,
// with STATE_REPEATED added once the movie has started over.
enum tVideoState : uint32_t {
  STATE_WAITING = 0,
  STATE_BUFFERING = 1,
  STATE_READY = 2,
  STATE_PLAYING = 3,
  STATE_PAUSED = 4,
  STATE_FINISHED = 6,
  STATE_FAIL = 7,
  STATE_REPEATED = 0x10,
  STATE_PLAYREPEATED = 0x13,
  STATE_PAUSDEDREPEATED = 0x14,
};

class tMLVideo : public tMLBaseControl {
 public:
  enum tAspect : int8_t { ASPECT_CROP = 0, ASPECT_LETTERBOX = 1, ASPECT_SQUASH = 2, ASPECT_DONTSCALE = 3 };
  enum tVarName : int32_t { VAR_SUBSET = 0, VAR_OVERRIDE_ASPECT = 1, VAR_VIDEO = 2, VAR_COLOUR = 3, VAR_STATE = 4, VAR_MAX = 5 };
  // The longest path kept (the field holds the terminator too).
  static constexpr int32_t MAX_VIDEO_PATH = 127;
  // What m_State holds before the first poll: no state takes it, so that
  // poll writes the variable.
  static constexpr uint32_t STATE_UNSET = 0xFFFFFFFFu;
  // The aspect the picture of a stream is shown at, whatever its size.
  static constexpr float STREAM_ASPECT = 16.0f / 9.0f;

  typedef tQFTypedDLList<tMLVideo*> tPlayingEntry;

  // Registered in the current group; Init(pStyle, false).
  tMLVideo(const char* pName, tMLStyle* pStyle);
  // Lets go of the stream and the bindings' data sources.
  ~tMLVideo() override;

  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // ReleaseStream, then the plain control's release.
  void ReleaseResources() override;
  // The path's bitmap, else a stream; then the children claim theirs.
  void ClaimResources() override;
  // The plain copy; from another video its colour, sub-set, bindings,
  // aspects and path (no stream, no bitmap: a copy claims its own).
  void CopyFrom(tMLBaseControl* pSrc) override;
  // A video of that name without style.
  tMLBaseControl* CreateCopy(const char* pName) override;
  // Bound variables (path, colour, sub-set, override) are read, then the
  // plain update runs.
  void SetTextFromData(bool UpdateThisControl) override;
  void Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction) override;

  // With Recurse the plain control is set up again first; then every field
  // but m_State takes its initial value (no stream, no bitmap, no bindings).
  void Init(tMLStyle* pStyle, bool Recurse);

  // The reader of a description's "video" element (attributes read through
  // the reader): the control made, or pParent when none was made.
  static tMLBaseControl* ParseXML(tMLXML* pXML, char* pContents, tMLBaseControl* pParent);
  // The control as a video, or null when it is of another kind.
  static tMLVideo* Cast(tMLBaseControl* pCtrl);

  // A new path (null: ""; equal letter case free: nothing) lets go of the
  // stream, clears the error flag and shows the bitmap asset of that name,
  // if any.  A path over MAX_VIDEO_PATH characters is reported and taken as "".
  void SetVideoPath(const char* pPath);
  const char* GetVideoPath() const { return m_VideoPath; }
  void SetVideoAspect(tAspect Aspect) { m_Aspect = Aspect; }
  tAspect GetVideoAspect() const { return static_cast<tAspect>(m_Aspect); }
  // A binding: the data-source variable of that name, else the text as a
  // literal ("%f,%f,%f,%f" sub-set, "%f" override, a path, "%x" colour; a
  // state has no literal).
  void SetVideoVariable(tVarName Name, const char* pText);
  uint32_t GetVideoColour() const { return m_RGBA; }
  // The stream's length in milliseconds; 0 without a stream.
  uint32_t GetDuration() const;
  // True while the stream is still reading its header: its length is not
  // known yet.
  bool IsStreamOpening() const;

  // Opens (or joins) the stream of the path and enters the playing list.
  void ClaimStream();
  // Leaves the playing list (handing the stream over, or deleting it with
  // its frame bitmap when no one else uses it) and drops the picture.
  void ReleaseStream();
  // One frame of a video on the playing list.
  void Poll();

  // While set, every stream owner pauses its stream.
  static void PauseAll(bool Pause) { m_sbPauseAll = Pause; }
  static bool GetPauseAll() { return m_sbPauseAll; }
  // Polls every video of the playing list once.  A poll may take any entry
  // out, its own or another's (a screen that sees its clip fail can let its
  // other videos go), and may add some: the list is walked again from its
  // head after each poll, past the videos this pass has polled.
  static void ProcessPlayingVideos();
  // A new entry at the front of the playing list; false when memory runs
  // out (the video then holds no stream).
  static bool AddPlayingVideo(tMLVideo* pVideo);
  // Takes pVideo out of the playing list, handing its stream, frame bitmap
  // and picture to the oldest other user of the stream; true when there was
  // one.
  static bool RemovePlayingVideo(tMLVideo* pVideo);
  // The fixed head of the playing list (its first entry is the newest).
  static tPlayingEntry& GetRunningVideos();

  // --- The record ---
  tQFFMV::tStream* m_pStream;
  tMLVideo* m_pReferences;
  tQFBitmap* m_pBitmap;
  tQFBitmap* m_pVideoBitmapQueue;
  int8_t m_Loop;
  int8_t m_Audio;
  int8_t m_IgnoreStreamDueToError;
  int8_t m_Aspect;
  uint32_t m_Looped;
  uint32_t m_State;
  uint32_t m_LastFrameTime;
  tMLDS* m_pDS[VAR_MAX];
  tQFVars::tVar* m_pVariable[VAR_MAX];
  tQF2DBox m_SubSet;
  float m_OverrideAspect;
  uint32_t m_RGBA;
  char m_VideoPath[MAX_VIDEO_PATH + 1];
  // The pass of ProcessPlayingVideos that last polled this video.
  uint32_t m_PollPass = 0;

  static bool m_sbPauseAll;

 private:
  // Drops the binding's data source reference and clears it.
  void ClearVariable(tVarName Name);
  // m_pBitmap = the bitmap asset of the path's name, found in the control's
  // group (null when there is none).
  void FindPathBitmap();
  // Shows pBitmap (a reference of its own) in place of m_pBitmap.
  void ShowBitmap(tQFBitmap* pBitmap);
  // The owner's picture step of Poll.
  void PollOwner();
};
