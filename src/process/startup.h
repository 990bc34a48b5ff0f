#pragma once
// The first stretch of the process's start-up, one function per step, called
// by main in this order:
//
//   install_process_handlers();
//   return_large_blocks_to_system();
//   start_logging();
//   if (const auto code = settle_x_display(argc, argv)) return *code;
//   settle_session_bus();                                       // session_bus_address.h
//   force_library_path(folder, default_library_paths_label);   // folder = executable_folder()
//   ... create the Qt application with arguments_for_qt(argc, argv), GTK kept on X meanwhile ...
//   force_library_path(folder, updated_library_paths_label);
//   ... create the tray icon with process_texts::tray_tool_tip() ...
//   const process_options options = read_options(...);   // what Qt left of its arguments
//   if (const auto code = exit_code_for_options(options)) return *code;

#include "command_line.h"
#include "process_x_display.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The crash report filter, and the console's signals: SIGINT and SIGHUP are
// ignored (a console's Ctrl+C or a closed terminal does not end the process),
// SIGPIPE too (a write to a closed socket must not end it). SIGTERM keeps
// its default until the termination watch takes it.
void install_process_handlers();

// Pixel blocks of a megabyte and more are mapped on their own, so that each
// goes back to the system when it is freed; otherwise malloc raises that
// threshold after the first large frees and keeps hundreds of released
// patterns in its arenas.
void return_large_blocks_to_system();

// "<profile>/Veltrano/Pixolune/Pixolune Process <local time>.log".
std::wstring log_file_path(const std::wstring& profile, const std::wstring& local_time);
// "<profile>/Veltrano/Pixolune/debuglog" (or the same with ".txt").
std::wstring debug_switch_path(const std::wstring& profile);

// Opens the log file named after the local time now (the folders are not
// created: without them nothing is logged), decides debug logging by the
// switch file and logs the product and version lines.
void start_logging();

// The folder of the running executable; empty when it cannot be read.
QString executable_folder();

inline constexpr wchar_t default_library_paths_label[] = L"Default library paths: ";
inline constexpr wchar_t updated_library_paths_label[] = L"Updated library paths: ";

// Puts `folder` in front of Qt's library paths, before and again after the
// application object exists; the other paths stay, for Qt's platform and
// image plugins are found there. Debug only: logs the paths found under
// `label`, and the folder.
void force_library_path(const QString& folder, const wchar_t* label);

// Makes the process's X display ("-display", else DISPLAY) DISPLAY, which
// every X connection reads. 1 (no client was accepted) when it cannot be
// opened, after a line on stderr and in the log that names it; else nullopt.
std::optional<int> settle_x_display(int argc, const char* const* argv);

// The arguments for the Qt application, which runs on xcb unless the
// platform asked for ("-platform", else QT_QPA_PLATFORM) is the offscreen one.
qt_arguments arguments_for_qt(int argc, char** argv);

// Parses the command line (debug log "Parse arguments.").
process_options read_options(int argc, const char* const* argv);

// The exit code of options with which the process may not start: a negative
// instance (no message), else a missing port (after a message box). Nullopt
// when start-up goes on.
std::optional<int> exit_code_for_options(const process_options& options);

// The exit code of a renderer that could not be initialised, after a message
// box naming the failure; nullopt for SLMRenderer3D::Initialized.
std::optional<int> exit_code_for_initialize(int32_t answer);
