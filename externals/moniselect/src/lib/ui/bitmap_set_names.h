#pragma once
// The resource names of the two embedded bitmap sets, in document order. An
// SVG icon's file is its name with ".svg", a picture's its name with ".png".

#include <array>

// The dialog set: icons, connector pictures, the close mark and the device
// pictures.
inline constexpr std::array<const char*, 15> dialogSetIconNames = {
    "action_adjust_error", "action_adjust_good", "action_adjust_info", "action_identify", "action_quit",
    "action_start_error",  "action_start_good",  "info",               "settings",        "status_error",
    "status_error_low",    "status_good",        "status_screen",      "status_slm",      "status_warn",
};
inline constexpr std::array<const char*, 15> dialogSetPictureNames = {
    "close",
    "conn_dp",
    "conn_dvi",
    "conn_hdmi",
    "select_device_tarvo",
    "select_device_mirk",
    "select_device_mirk3",
    "select_device_mt-s_1080",
    "select_device_mt-s_720",
    "select_device_rt5580",
    "select_device_solv",
    "select_device_solv2",
    "select_device_zq07310",
    "select_device_vexa",
    "select_device_unknown",
};

// The controls set: the icons of the device configuration row.
inline constexpr std::array<const char*, 4> controlSetIconNames = {
    "status_conn",
    "status_gpu",
    "status_screen_hz",
    "status_screen_size",
};
