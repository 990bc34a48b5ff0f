#pragma once
// The native windows the renderer presents into: the SLM window (a
// borderless top-level window above the others, outside the window
// manager's control) and the preview window (a child of the preview
// widget's window). All of them have the class "bgfx" and the title "BGFX".
//
// Any thread may call these; they act on the X server before returning.

#include <cstdint>

// X window id as a pointer, the form bgfx's platform data takes.
using NativeWindowHandle = void*;

struct NativeWindow {
    NativeWindowHandle handle = nullptr;
    NativeWindowHandle parent = nullptr; // none for the SLM window
    bool shown = false;
};

struct NativeRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The X display the windows live on (Display*), for bgfx's platform data;
// null when there is no X server.
void* nativeWindowDisplay();

// Creates a window at the rectangle: a top-level one without parent, else a
// child of `parent`. False when the server refuses (no display, a parent
// that is gone, an empty size).
bool createNativeWindow(NativeWindow& window, const NativeRect& rect, bool visible, NativeWindowHandle parent);
// Moves and sizes the window and shows or hides it in one call. A top-level
// window is raised above the others; a child keeps its stacking place.
// Resized, a child keeps its picture where it still fits, and the part a
// larger size adds is black, until its next picture. A child hidden, here
// or by hideNativeWindow, keeps no picture: shown again it is black until
// its next picture.
bool placeNativeWindow(NativeWindow& window, const NativeRect& rect, bool visible);
bool showNativeWindow(NativeWindow& window);
bool hideNativeWindow(NativeWindow& window);
void destroyNativeWindow(NativeWindow& window);

// Asks the window manager to keep a shown top-level window of another
// toolkit above the others, or no longer; without a window manager nothing
// happens. A window manager hears such a request only for a window it has
// mapped. Through `display` (a Display*) when given, so that the X server
// takes the request after those the toolkit made there before.
bool askToKeepNativeWindowAbove(NativeWindowHandle window, bool above, void* display = nullptr);
// The same for a top-level window that is not shown: the wish goes into its
// state (_NET_WM_STATE), which the window manager reads when the window is
// mapped. The other states in it stay.
bool keepNativeWindowAboveWhenMapped(NativeWindowHandle window, bool above);

// Whether a window manager runs on the screen (it owns its WM_S0 selection).
bool windowManagerRuns();

// The window that has the keyboard focus, and giving it back.
NativeWindowHandle nativeFocusWindow();
void setNativeFocusWindow(NativeWindowHandle window);
