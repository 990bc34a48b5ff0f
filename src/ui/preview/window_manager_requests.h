#pragma once
// What a top-level window's client asks of the window manager about its
// place, by what the standards promise (ICCCM's configure requests with the
// reference point of a window gravity, EWMH's _NET_MOVERESIZE_WINDOW with its
// gravity field), and what the window manager says of the window
// (WM_STATE, _NET_FRAME_EXTENTS). All in X's pixels, on Qt's own connection,
// so that the X server takes each request after those Qt made before.
// Nothing happens, and nothing is known, without an X display.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Asks for the window's client area at the rectangle (StaticGravity: the
// client area's own corner is the reference point). `managed`: the window
// manager holds the window (mapped and taken); otherwise the window is
// placed there directly, for a window manager to take it so when it maps it.
// A window manager answers a configure request (ICCCM) with where the
// window is, whether it changes anything or not; the window it holds is
// asked by one (for the size just asked) after the request above too.
// Returns the sequence number of the last request made on Qt's connection:
// the events the X server makes once it has handled that request carry it
// or a later one. 0 without an X display.
unsigned long askClientArea(const QWidget& window, const QRect& area, bool managed);
// Whether the window asks for a frame: its Qt flags, which the client
// changes before the window manager has read the new hints.
bool asksForFrame(const QWidget& window);
// The window's size on the X server; nullopt without one.
std::optional<QSize> serverSize(const QWidget& window);
// The frame's widths around the window as the window manager tells them
// (_NET_FRAME_EXTENTS); nullopt while it has not told any.
std::optional<QMargins> frameExtents(const QWidget& window);
// The window's state as the window manager writes it (WM_STATE: 0
// withdrawn, 1 normal, 3 iconic); 0 when there is none.
long windowManagerState(const QWidget& window);
