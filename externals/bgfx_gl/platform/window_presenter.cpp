/*
 * Puts pictures (BGRA, bottom row first) into X windows other than the main one, from a thread of
 * its own on a separate X connection. present keeps only the newest waiting picture per window.
 * run takes the work under mutex_ and, with the lock released, converts each picture to an XImage,
 * draws it into a per-window pixmap, copies that to the window and makes it the window's
 * background. hide and forget queue work for that thread and wait on idle_ until it is done with
 * the window. Pixel buffers circulate through spare_, and s_running lets setOtherWindowShown reach
 * the presenter from any thread.
 */
#include "window_presenter.h"

#include "x11_error_count.h"

#include <bgfx_gl/x11.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace bgfx::detail {

namespace {

// Buffers kept for the next pictures: one being filled, one waiting, one put.
constexpr size_t kSpareBuffers = 3;

// The presenter that runs, for the owners of its windows on other threads.
std::mutex s_runningMutex;
// Set by the constructor and cleared by the destructor, both under s_runningMutex.
// setOtherWindowShown holds that mutex for its whole call, so it cannot reach a presenter past
// that point of its destructor.
WindowPresenter* s_running = nullptr;

// The low bit and the width of a mask.
void maskShape(unsigned long mask, int& shift, int& bits)
{
    // For example, mask 0xF800 gives shift 11 and bits 5, and mask 0 gives 0 and 0.
    shift = 0;
    bits = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

unsigned long channel(uint8_t value, unsigned long mask)
{
    int shift = 0, bits = 0;
    maskShape(mask, shift, bits);
    // Scales 8 bits to the channel's width with rounding, then shifts into place: for a 5-bit mask
    // top is 31, and 200 becomes (200*31+127)/255 = 24. A zero mask gives 0.
    const unsigned long top = bits ? (1ul << bits) - 1 : 0;
    return ((value * top + 127) / 255) << shift;
}

// Whether the image lays out pixels as the picture does (BGRA, rows without gaps).
bool takesPictureBytes(const XImage& image, uint32_t width)
{
    // Only then can the picture's own buffer serve as the image data; another channel order or
    // padded rows go through fill.
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
           image.green_mask == 0xFF00 && image.blue_mask == 0xFF && size_t(image.bytes_per_line) == size_t(width) * 4;
}

// Turns the picture's rows over: top first, as images hold them.
void turnOver(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    // Swaps rows from both ends towards the middle, and an odd height leaves the middle row in
    // place. put rejects height 0 before calling, since height - 1 would wrap.
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + size_t(top) * rowBytes;
        uint8_t* lower = pixels.data() + size_t(bottom) * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
}

// The picture's pixels (top row first) one by one into an image of another layout.
void fill(XImage& image, const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    // The slow path, one XPutPixel per pixel; the alpha byte bgra[3] is dropped.
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* from = pixels.data() + size_t(row) * width * 4;
        for (uint32_t column = 0; column < width; ++column) {
            const uint8_t* bgra = from + size_t(column) * 4;
            XPutPixel(&image, int(column), int(row),
                      channel(bgra[2], image.red_mask) | channel(bgra[1], image.green_mask) |
                          channel(bgra[0], image.blue_mask));
        }
    }
}

} // namespace

// Without a connection no thread starts, present and hide return at once, and the destructor does
// nothing.
WindowPresenter::WindowPresenter(const std::string& displayName)
{
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_)
        return;
    // Hands errors_ to countXErrorsOf for this connection. known and put read it before and after
    // their requests and treat any change as a failure.
    bgfx_gl::detail::countXErrorsOf(display_, &errors_);
    thread_ = std::thread([this] {
        // The layer links nothing of the process's: it names its thread itself.
        pthread_setname_np(pthread_self(), "presenter");
        run();
    });
    std::lock_guard<std::mutex> lock(s_runningMutex);
    s_running = this;
}

// Unregisters first so no caller enters hide or show, then stops and joins the thread. Only after
// that are the error counter detached and the connection closed, because the thread uses both.
WindowPresenter::~WindowPresenter()
{
    if (!display_)
        return;
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        if (s_running == this)
            s_running = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    bgfx_gl::detail::countXErrorsOf(display_, nullptr);
    XCloseDisplay(display_);
}

// A recycled buffer keeps its capacity, so a picture of the same size needs no allocation.
std::vector<uint8_t> WindowPresenter::buffer(size_t bytes)
{
    std::vector<uint8_t> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            made = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    made.resize(bytes);
    return made;
}

// A picture for a hidden window is discarded. Otherwise it replaces any picture still waiting for
// that window, so a slow window only ever gets the newest one.
void WindowPresenter::present(Picture picture)
{
    if (!display_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hidden_.count(picture.window)) {
            recycle(picture);
            return;
        }
        Picture& waiting = waiting_[picture.window];
        recycle(waiting);
        waiting = std::move(picture);
    }
    wake_.notify_all();
}

// Keeps at most kSpareBuffers buffers, and any beyond that are freed with the picture. Callers
// hold mutex_.
void WindowPresenter::recycle(Picture& picture)
{
    if (!picture.pixels.empty() && spare_.size() < kSpareBuffers)
        spare_.push_back(std::move(picture.pixels));
}

// Drops pending work for the window and queues its pixmap's release, then waits only until no put
// or bare for it is under way; it does not wait for the release itself.
void WindowPresenter::forget(XWindowId window)
{
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.erase(window);
    hidden_.erase(window);
    toBare_.erase(window);
    forgotten_.insert(window);
    wake_.notify_all();
    idle_.wait(lock, [&] { return putting_ != window; });
}

// Returns at once when the window is hidden already. Otherwise it discards the waiting picture and
// waits until the thread has made the background black and freed the pixmap, so no old picture can
// show when the window is mapped again.
void WindowPresenter::hide(XWindowId window)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!display_ || !hidden_.insert(window).second)
        return;
    const auto waiting = waiting_.find(window);
    if (waiting != waiting_.end()) {
        recycle(waiting->second);
        waiting_.erase(waiting);
    }
    toBare_.insert(window);
    wake_.notify_all();
    idle_.wait(lock, [&] { return !toBare_.count(window) && putting_ != window; });
}

// Only lets new pictures through; nothing is drawn until the next present.
void WindowPresenter::show(XWindowId window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_.erase(window);
}

// Each pass handles forgotten windows first, then one window to bare, then one waiting picture. X
// requests run with the lock released so that present and the waiting callers are not held up.
// putting_ names the window in hand for the waits in forget and hide.
void WindowPresenter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !waiting_.empty() || !forgotten_.empty() || !toBare_.empty(); });
        if (stop_)
            return;
        if (!forgotten_.empty()) {
            // Taken out whole so the set can be walked without the lock while forget adds to it.
            const std::set<XWindowId> forgotten = std::exchange(forgotten_, {});
            lock.unlock();
            for (XWindowId each : forgotten)
                drop(each);
            // Pixmap frees get no reply, so they are flushed here.
            XFlush(display_);
            lock.lock();
            continue;
        }
        if (!toBare_.empty()) {
            const XWindowId window = *toBare_.begin();
            toBare_.erase(toBare_.begin());
            putting_ = window;
            lock.unlock();
            bare(window);
            lock.lock();
            putting_ = 0;
            idle_.notify_all();
            continue;
        }
        Picture picture = std::move(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        putting_ = picture.window;
        lock.unlock();
        put(picture);
        lock.lock();
        putting_ = 0;
        // The buffer goes back to spare_ for buffer() to hand out.
        recycle(picture);
        idle_.notify_all();
    }
}

// Caches each window's visual and depth on first use. A window whose query fails or raises an X
// error stays in windows_ marked unusable, so it is not queried again until drop removes it.
WindowPresenter::KnownWindow& WindowPresenter::known(XWindowId id)
{
    const auto found = windows_.find(id);
    if (found != windows_.end())
        return found->second;
    KnownWindow& made = windows_[id];
    XWindowAttributes attributes{};
    const uint32_t errors = errors_.load();
    if (XGetWindowAttributes(display_, id, &attributes) && errors_.load() == errors)
        made = KnownWindow{attributes.visual, attributes.depth, true};
    return made;
}

void WindowPresenter::put(Picture& picture)
{
    // Skips unusable windows, pictures with a zero side, and pictures with fewer than
    // width*height*4 bytes: 640x480 needs 1228800.
    KnownWindow& target = known(picture.window);
    if (!target.usable || picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() < size_t(picture.width) * picture.height * 4)
        return;
    // Created without data. data is pointed at a buffer below and reset to null before
    // XDestroyImage, so that buffer is not freed with the image.
    XImage* image = XCreateImage(display_, static_cast<Visual*>(target.visual), unsigned(target.depth), ZPixmap, 0,
                                 nullptr, picture.width, picture.height, 32, 0);
    if (!image)
        return;
    // The flip happens in place, so both paths below read rows top first.
    turnOver(picture.pixels, picture.width, picture.height);
    if (takesPictureBytes(*image, picture.width)) {
        image->data = reinterpret_cast<char*>(picture.pixels.data());
    } else {
        // converted_ is a member, so its storage is reused across frames.
        converted_.resize(size_t(image->bytes_per_line) * picture.height);
        image->data = converted_.data();
        fill(*image, picture.pixels, picture.width, picture.height);
    }
    const uint32_t errors = errors_.load();
    // Read before the pixmap is made, so a failure of any request up to the XSync marks the window
    // unusable.
    const Pixmap background = backgroundFor(target, picture);
    // A copy from a pixmap is never short of pixels: no events about it.
    XGCValues values{};
    values.graphics_exposures = False;
    const GC gc = XCreateGC(display_, background, GCGraphicsExposures, &values);
    XPutImage(display_, background, gc, image, 0, 0, 0, 0, picture.width, picture.height);
    XCopyArea(display_, background, picture.window, gc, 0, 0, picture.width, picture.height, 0, 0);
    XFreeGC(display_, gc);
    // Set again with each picture: placing the window takes it off.
    XSetWindowBackgroundPixmap(display_, picture.window, background);
    // Waits for this thread only; a window that refused the picture gets no more.
    XSync(display_, False);
    if (errors_.load() != errors)
        target.usable = false;
    image->data = nullptr;
    XDestroyImage(image);
}

// Keeps the window's pixmap while the picture size stays the same; otherwise frees it and makes
// one of the window's depth at the new size. backgrounds_ counts the live pixmaps.
unsigned long WindowPresenter::backgroundFor(KnownWindow& target, const Picture& picture)
{
    if (target.background && target.backgroundWidth == picture.width && target.backgroundHeight == picture.height)
        return target.background;
    // The window holds on to the pixmap it shows until it gets the new one.
    if (target.background) {
        XFreePixmap(display_, target.background);
        --backgrounds_;
    }
    target.background =
        XCreatePixmap(display_, picture.window, picture.width, picture.height, unsigned(target.depth));
    ++backgrounds_;
    target.backgroundWidth = picture.width;
    target.backgroundHeight = picture.height;
    return target.background;
}

// Frees the window's pixmap and forgets the cached entry, so a later picture queries the window
// afresh.
void WindowPresenter::drop(XWindowId id)
{
    const auto found = windows_.find(id);
    if (found == windows_.end())
        return;
    if (found->second.background) {
        XFreePixmap(display_, found->second.background);
        --backgrounds_;
    }
    windows_.erase(found);
}

// Black background and a freed pixmap: a hidden window keeps no picture, so it shows black when
// mapped again.
void WindowPresenter::bare(XWindowId id)
{
    XSetWindowBackground(display_, id, BlackPixel(display_, DefaultScreen(display_)));
    drop(id);
    // Done before the owner maps the window again through its own connection.
    XSync(display_, False);
}

} // namespace bgfx::detail

void bgfx_gl::setOtherWindowShown(void* window, bool shown)
{
    // The pointer carries the X window id. Without a running presenter the call does nothing.
    const auto id = static_cast<bgfx::detail::XWindowId>(reinterpret_cast<uintptr_t>(window));
    std::lock_guard<std::mutex> lock(bgfx::detail::s_runningMutex);
    if (!bgfx::detail::s_running)
        return;
    if (shown)
        bgfx::detail::s_running->show(id);
    else
        bgfx::detail::s_running->hide(id);
}
