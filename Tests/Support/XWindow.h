// What the window checks ask of an X server about a program's window, as a
// window manager or the desktop would: find the window by its title, ask it
// to close, send it a key.  Header only, over Xlib.
//
//   Window w = XWindow_Find(pDisplay, "Orbian Zorvel");
//   XWindow_SendKey(pDisplay, w, XK_Return, true);   // pressed ...
//   XWindow_SendKey(pDisplay, w, XK_Return, false);  // ... and let go
//   XWindow_SendButton(pDisplay, w, 120, 80, true);  // the left button down at (120, 80)
//   XWindow_SendDelete(pDisplay, w);                 // the close button
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

// The newest top-level window of that title, or 0.
inline Window XWindow_Find(Display* pDisplay, const char* pTitle) {
  Window Root = 0, Parent = 0, *pChildren = nullptr;
  unsigned int Count = 0;
  if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &Root, &Parent, &pChildren, &Count)) return 0;
  Window Found = 0;
  // Children come bottom to top: the last match is the newest window.
  for (unsigned int i = 0; i < Count; ++i) {
    XTextProperty Title{};
    if (XGetWMName(pDisplay, pChildren[i], &Title) && Title.value) {
      if (std::string(reinterpret_cast<const char*>(Title.value), Title.nitems) == pTitle) Found = pChildren[i];
      XFree(Title.value);
    }
  }
  if (pChildren) XFree(pChildren);
  return Found;
}

// What a window manager sends when the user closes the window.
inline void XWindow_SendDelete(Display* pDisplay, Window Target) {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Target;
  Event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(pDisplay, Target, False, NoEventMask, &Event);
  XSync(pDisplay, False);
}

// A key pressed (bDown) or let go over the window.
inline void XWindow_SendKey(Display* pDisplay, Window Target, KeySym Key, bool bDown) {
  XEvent Event{};
  Event.xkey.type = bDown ? KeyPress : KeyRelease;
  Event.xkey.display = pDisplay;
  Event.xkey.window = Target;
  Event.xkey.root = DefaultRootWindow(pDisplay);
  Event.xkey.time = CurrentTime;
  Event.xkey.x = Event.xkey.y = 1;
  Event.xkey.same_screen = True;
  Event.xkey.keycode = XKeysymToKeycode(pDisplay, Key);
  XSendEvent(pDisplay, Target, True, bDown ? KeyPressMask : KeyReleaseMask, &Event);
  XSync(pDisplay, False);
}

// The left mouse button pressed (bDown) or let go at the window point (X, Y).
inline void XWindow_SendButton(Display* pDisplay, Window Target, int X, int Y, bool bDown) {
  XEvent Event{};
  Event.xbutton.type = bDown ? ButtonPress : ButtonRelease;
  Event.xbutton.display = pDisplay;
  Event.xbutton.window = Target;
  Event.xbutton.root = DefaultRootWindow(pDisplay);
  Event.xbutton.time = CurrentTime;
  Event.xbutton.x = X;
  Event.xbutton.y = Y;
  Event.xbutton.button = Button1;
  Event.xbutton.state = bDown ? 0 : Button1Mask;
  Event.xbutton.same_screen = True;
  XSendEvent(pDisplay, Target, True, bDown ? ButtonPressMask : ButtonReleaseMask, &Event);
  XSync(pDisplay, False);
}

// The shift that brings a colour channel of an image's pixels down to bit 0.
inline int XWindow_ShiftOf(unsigned long Mask) {
  int Shift = 0;
  while (Mask && !(Mask & 1)) {
    Mask >>= 1;
    ++Shift;
  }
  return Shift;
}
