#pragma once
// GTK picks its backend by itself, Wayland first where a compositor is found,
// or the one GDK_BACKEND names. The process's windows, the device
// selection's and those of Qt's GTK theme among them, are X windows on the
// process's X display (DISPLAY), beside its SLM window.

#include <optional>
#include <string>

// GTK started while this lives (by Qt's GTK theme as Qt's application is
// made, by wx for the dialog) opens the X display alone, whatever
// WAYLAND_DISPLAY and GDK_BACKEND say. GDK_BACKEND names the X backend
// meanwhile and what it named before afterwards, for the programs the
// process starts.
class GtkStartOnX11 {
public:
    GtkStartOnX11();
    ~GtkStartOnX11();
    GtkStartOnX11(const GtkStartOnX11&) = delete;
    GtkStartOnX11& operator=(const GtkStartOnX11&) = delete;

private:
    // The user's GDK_BACKEND; nullopt while unset, and then left alone.
    std::optional<std::string> asked_;
};
