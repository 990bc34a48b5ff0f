#pragma once
// Puts the pictures of windows other than the main one (the preview) on the
// screen from a thread and an X connection of its own, so that the thread
// that draws never waits for the X server on their account. A window's
// newest picture replaces one that has not been put yet. The last picture
// put stays with the server as the window's background: a window mapped
// again with its parent, or uncovered, shows it at once rather than black
// until the next. A window that its owner hides keeps none.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace bgfx::detail {

using XWindowId = unsigned long;

class WindowPresenter {
public:
    // As the GL reads a surface: BGRA bytes, rows without gaps, the bottom row first.
    struct Picture {
        XWindowId window = 0;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };

    // Connects to the X server of `displayName` (empty: $DISPLAY); without
    // a connection pictures are dropped.
    explicit WindowPresenter(const std::string& displayName);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // A buffer of `bytes`, the memory of a picture put before where there is one.
    std::vector<uint8_t> buffer(size_t bytes);
    void present(Picture picture);
    // Returns once nothing is put into the window any more; a picture that
    // waits for it is dropped. A window of that id later is a new window.
    void forget(XWindowId window);
    // Hidden by its owner: returns once the window keeps no picture (its
    // background is black) and a picture that waits for it is dropped, and
    // so are those presented until it is shown again. Shown again, it
    // starts black rather than with a picture of before the hide.
    void hide(XWindowId window);
    void show(XWindowId window);

    // Test seam: the background pixmaps the server holds for this presenter.
    size_t backgrounds() const { return backgrounds_.load(); }

private:
    // What the thread knows of a window: how its pixels are laid out, or
    // that it cannot take pictures (gone, or an X error); and the pixmap of
    // its background, of the last picture's size.
    struct KnownWindow {
        void* visual = nullptr;
        int depth = 0;
        bool usable = false;
        unsigned long background = 0;
        uint32_t backgroundWidth = 0, backgroundHeight = 0;
    };

    void run();
    // Gives the picture's memory back for the next pictures.
    void recycle(Picture& picture);
    void put(Picture& picture);
    KnownWindow& known(XWindowId id);
    // A pixmap for the window's background of the picture's size.
    unsigned long backgroundFor(KnownWindow& target, const Picture& picture);
    // Forgets a window, and frees its background pixmap.
    void drop(XWindowId id);
    // Blackens the window's background and drops it.
    void bare(XWindowId id);

    _XDisplay* display_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<XWindowId, Picture> waiting_;
    XWindowId putting_ = 0;
    std::set<XWindowId> forgotten_;
    std::set<XWindowId> hidden_;
    std::set<XWindowId> toBare_;
    std::vector<std::vector<uint8_t>> spare_;
    bool stop_ = false;
    std::atomic<uint32_t> errors_{0};
    std::atomic<size_t> backgrounds_{0};
    // The thread's own.
    std::map<XWindowId, KnownWindow> windows_;
    std::vector<char> converted_;
    std::thread thread_;
};

} // namespace bgfx::detail
