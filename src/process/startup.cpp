/*
 * Carries out the start-up steps that main calls one after another: the signal and allocator
 * settings, the log file and debug switch in the user's product folder, the X display, Qt's
 * library paths, and the checks on options and renderer initialisation. Each step that can stop
 * start-up returns an exit code, and nullopt means start-up goes on. The log file and the debug
 * switch both hang off product_folder, so they sit side by side under the profile.
 */
#include "startup.h"

#include "crash_dump.h"
#include "exit_codes.h"
#include "message_box.h"
#include "process/support/log.h"
#include "process/support/text_encoding.h"
#include "process/support/utilities.h"
#include "process_texts.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QCoreApplication>
#include <QStringList>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

std::wstring product_folder(const std::wstring& profile)
{
    return profile + L"/Veltrano/Pixolune/";
}

void log_library_paths(const wchar_t* label)
{
    log_debug(log_level::information, label,
              QCoreApplication::libraryPaths().join(QStringLiteral("; ")).toStdWString());
}

} // namespace

void install_process_handlers()
{
    install_crash_dump_filter();
    // These three are ignored rather than handled, so no handler runs inside a signal; SIGTERM is
    // not touched here.
    for (const int signal : {SIGINT, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_IGN);
}

void return_large_blocks_to_system()
{
    // A fixed threshold also stops malloc from adjusting it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

std::wstring log_file_path(const std::wstring& profile, const std::wstring& local_time)
{
    return product_folder(profile) + L"Pixolune Process " + local_time + L".log";
}

std::wstring debug_switch_path(const std::wstring& profile)
{
    return product_folder(profile) + L"debuglog";
}

void start_logging()
{
    std::wstring profile;
    user_profile_folder(profile);
    std::wstring now;
    // The time becomes part of the file name, so there is one file per second of start-up; a
    // second start within the same second replaces the first, since open_log_file opens with "wb".
    format_local_time("%Y-%m-%d %H_%M_%S", now);
    open_log_file(log_file_path(profile, now));
    // The switch is read only after the file is open, so its "Enabled debug logging." line lands
    // in the file instead of being dropped.
    enable_debug_logging(debug_switch_path(profile));
    log_entry(log_level::information).append(process_texts::product_line());
    log_entry(log_level::information).append(process_texts::version_line());
    log_debug(log_level::information, L"Let's start the UI.");
}

QString executable_folder()
{
    char path[PATH_MAX];
    // readlink does not add a terminating zero, and a length equal to the buffer may mean the path
    // was cut, so that case gives an empty folder just as a failure does.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == ssize_t(sizeof path))
        return {};
    const std::string_view whole(path, size_t(length));
    // Keeps everything before the last slash, so "/opt/x/bin/app" gives "/opt/x/bin"; a path with
    // no slash at all is kept whole.
    return QString::fromStdWString(utf8_to_wide_lossy(whole.substr(0, whole.rfind('/'))));
}

void force_library_path(const QString& folder, const wchar_t* label)
{
    // The list is logged before the folder is added, so the label names the paths as they were.
    log_library_paths(label);
    // Prepends; a path already listed stays where it is.
    QCoreApplication::addLibraryPath(folder);
    log_debug(log_level::information, L"Forcing library path: ", folder.toStdWString());
}

std::optional<int> settle_x_display(int argc, const char* const* argv)
{
    const x_display_name display = process_x_display(argc, argv, std::getenv("DISPLAY"));
    const std::wstring failure = x_display_failure(display);
    if (failure.empty()) {
        // Before any thread starts: every X connection of the process, its
        // threads' and its children's, reads DISPLAY.
        ::setenv("DISPLAY", display.name->c_str(), 1);
        return std::nullopt;
    }
    // The line goes to stderr as well, because the log may not be open when its folders are
    // missing.
    const std::wstring line = failure + L". The process ends with " + std::to_wstring(exit_no_client) + L".";
    std::fputs((wide_to_utf8(line) + "\n").c_str(), stderr);
    log_entry(log_level::error).append(line);
    return exit_no_client;
}

qt_arguments arguments_for_qt(int argc, char** argv)
{
    return qt_arguments(argc, argv, offscreen_platform_asked(argc, argv, std::getenv("QT_QPA_PLATFORM")));
}

process_options read_options(int argc, const char* const* argv)
{
    log_debug(log_level::information, L"Parse arguments.");
    return parse_arguments(argc, argv);
}

std::optional<int> exit_code_for_options(const process_options& options)
{
    // The instance is checked first, so options with both a negative instance and no port end with
    // exit_negative_instance and show no message box.
    if (options.instance < 0)
        return exit_negative_instance;
    if (options.port == 0) {
        show_message_box(process_texts::product_name(), process_texts::started_directly, mb_ok, mb_icon_error);
        return exit_no_port;
    }
    return std::nullopt;
}

std::optional<int> exit_code_for_initialize(int32_t answer)
{
    const wchar_t* text = nullptr;
    int code = 0;
    // Only these three answers stop start-up; every other value, Initialized among them, returns
    // nullopt.
    switch (answer) {
    case SLMRenderer3D::KindNotSupported:
        text = L"The selected graphics API is not supported.";
        code = exit_graphics_api_not_supported;
        break;
    case SLMRenderer3D::NoWindow:
        text = L"The selected graphics API failed to create a window.";
        code = exit_graphics_api_no_window;
        break;
    case SLMRenderer3D::NoContext:
        text = L"The selected graphics API failed to create a context.";
        code = exit_graphics_api_no_context;
        break;
    default:
        return std::nullopt;
    }
    show_message_box(process_texts::graphics_api_error_title, text, mb_ok, mb_icon_error);
    return code;
}
