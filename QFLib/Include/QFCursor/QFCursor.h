// The engine's on-screen pointer: one process-wide current cursor that the
// menu framework asks for a position, buttons and a picking line.
//
//   tQFCursor* pCursor = tQFCursor::Get();    // the default one, made on demand
//   pCursor->SetUser(0);                      // follow input user 0's pointer
//   pCursor->Poll();                          // once a frame, by its owner
//   float X, Y;
//   pCursor->GetPosition(X, Y);               // screen pixels, centre (320, 240)
//
// The default cursor, tQFCursorI, follows one input user's pointer (or,
// without a pointer, moves with that user's direction inputs), or, with a
// negative user (mouse mode), follows mouse data that a host feeds in: the
// input back end hands the desktop's mouse over at each poll.  The game
// replaces it with a cursor class of its own (SetCursor); both build on
// tQFCursorBase, the steering, bounds and mouse state that cursors share.
// Main thread only.
#pragma once

#include <cstdint>

#include "QFCamera/QFCamera.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFVector.h"

class tQFCursor {
 public:
  // The current cursor (null until Get or SetCursor makes one).
  static tQFCursor* m_pCursor;

  // The current cursor; a default tQFCursorI from the engine heap when there
  // is none.
  static tQFCursor* Get();
  // Destroys the current cursor first when bDelete; then pCursor is current.
  static void SetCursor(tQFCursor* pCursor, bool bDelete);

  virtual ~tQFCursor() = default;
  virtual void SetUser(int32_t User) = 0;
  virtual void SetInputs(tQFInput::tIndex Left, tQFInput::tIndex Right, tQFInput::tIndex Up,
                         tQFInput::tIndex Down) = 0;
  virtual void SetBounds(float MinX, float MaxX, float MinY, float MaxY) = 0;
  virtual void SetPosition(float X, float Y) = 0;
  virtual void SetSpeed(float X, float Y) = 0;
  virtual void GetPosition(float& X, float& Y) const = 0;
  virtual void GetPosition3DLine(qfvector& Start, qfvector& End, const qfcamera* pCamera) const = 0;
  virtual bool GetInside() = 0;
  virtual uint32_t GetButtons() const = 0;
  virtual void ShowCursor(bool bShow) = 0;
  virtual void Poll() = 0;
  virtual bool HasMoved() const = 0;
  virtual void SetMousePosition(float, float) {}
  virtual void SetMouseOutside() {}
  virtual float GetMousePositionX() { return 0.0f; }
  virtual void CopyMouseData(tQFCursor*) {}
  virtual float GetMousePositionY() { return 0.0f; }
  virtual uint32_t GetMouseButtons() { return 0; }
  virtual uint32_t GetMouseClearButtons() { return 0; }
  virtual void SetMouseButtons(bool, bool, bool, bool, bool) {}
  virtual void SetMouseWheel(float) {}
  virtual float GetMouseWheel() { return 0.0f; }
};

// What every concrete cursor keeps alike: the user it follows, the inputs
// that steer it, its bounds and speed, and the mouse data that a host feeds
// in (with the simple operations on them).  The engine's default cursor and
// the game's own cursor both build on it; each keeps its own position,
// movement test, picking line and poll.
class tQFCursorBase : public tQFCursor {
 public:
  // Bounds from the screen's size now (__QFScreen): the real screen centred
  // in the 640 x 480 frame, halves truncated.
  tQFCursorBase();

  void SetUser(int32_t User) override { m_User = User; }
  void SetInputs(tQFInput::tIndex Left, tQFInput::tIndex Right, tQFInput::tIndex Up, tQFInput::tIndex Down) override;
  void SetBounds(float MinX, float MaxX, float MinY, float MaxY) override;
  void SetSpeed(float X, float Y) override;
  bool GetInside() override { return m_MouseInside; }
  uint32_t GetButtons() const override { return m_MouseReadData.m_Pressed; }
  void ShowCursor(bool) override {}
  void SetMousePosition(float X, float Y) override;
  void SetMouseOutside() override { m_MouseInside = false; }
  float GetMousePositionX() override { return m_MouseX; }
  float GetMousePositionY() override { return m_MouseY; }
  uint32_t GetMouseButtons() override { return m_MouseButtons; }
  // Left, right, middle, fourth and fifth button.
  void SetMouseButtons(bool bLeft, bool bRight, bool bMiddle, bool bFourth, bool bFifth) override;
  void SetMouseWheel(float Wheel) override { m_MouseWheel += Wheel; }
  // The last poll's wheel movement with its sign turned: analogue value 10
  // minus analogue value 11 of the read record.
  float GetMouseWheel() override;

  int32_t m_User = 0;
  tQFInput::tIndex m_Left = tQFInput::INDEX_LEFT;
  tQFInput::tIndex m_Right = tQFInput::INDEX_RIGHT;
  tQFInput::tIndex m_Up = tQFInput::INDEX_UP;
  tQFInput::tIndex m_Down = tQFInput::INDEX_DOWN;
  float m_BoundMinX, m_BoundMaxX, m_BoundMinY, m_BoundMaxY;
  float m_SpeedX = 1.0f, m_SpeedY = 1.0f;  // pixels a poll at full deflection; the mouse's scale
  bool m_MouseInside = false;
  float m_MouseX = 0.0f, m_MouseY = 0.0f;
  uint32_t m_MouseButtons = 0;  // tQFInput::tAction bits held
  uint32_t m_MouseClear = 0;    // released since the last poll
  float m_MouseWheel = 0.0f;
  tQFInput::tReadData m_MouseReadData = {};
};

// The engine's default cursor; m_User negative is mouse mode.
class tQFCursorI : public tQFCursorBase {
 public:
  void SetPosition(float X, float Y) override;
  void GetPosition(float& X, float& Y) const override;
  void GetPosition3DLine(qfvector& Start, qfvector& End, const qfcamera* pCamera) const override;
  void Poll() override;
  bool HasMoved() const override { return m_PosX != m_PrevPosX || m_PosY != m_PrevPosY; }
  void CopyMouseData(tQFCursor* pOther) override;
  uint32_t GetMouseClearButtons() override { return m_MouseClear; }

  float m_PosX = 0.0f, m_PosY = 0.0f;
  float m_PrevPosX = 0.0f, m_PrevPosY = 0.0f;
  float m_MouseOldX = 0.0f, m_MouseOldY = 0.0f;

 private:
  void Clamp();
  void PollUser();
  void PollMouse();
};
