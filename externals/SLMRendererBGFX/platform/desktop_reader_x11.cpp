#include "desktop_reader.h"

#include "native_window.h"
#include "x_desktop_reading.h"

#include <bgfx_gl/x11.h>

#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

namespace {

enum class Answer { Unknown, Yes, No };

} // namespace

struct DesktopReader::State {
    Display* display = nullptr;
    // Whether the server lets its screen be read: a rootless Xwayland
    // refuses XGetImage, but answers MIT-SHM's with black.
    Answer screenReadable = Answer::Unknown;
    Answer sharing = Answer::Unknown;
    // The segment the server writes into, and the image of the last size read through it.
    XShmSegmentInfo segment{};
    size_t capacity = 0;
    XImageHolder sharedImage;
    // The last answer of XGetImage, where there is no shared memory.
    XImageHolder image;
    // Pixels converted or put together here.
    std::vector<uint8_t> rgb;

    ~State()
    {
        sharedImage.reset();
        releaseSegment();
    }

    void releaseSegment()
    {
        if (!capacity)
            return;
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        segment = {};
        capacity = 0;
    }

    // A segment of at least `bytes` that the server has attached; false when
    // it cannot attach one (a server on another machine, or in another IPC
    // namespace), and from then on.
    bool segmentOf(size_t bytes)
    {
        if (capacity >= bytes)
            return true;
        releaseSegment();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void* address = shmat(id, nullptr, 0);
        // Removed once both sides have let go, also when this process ends without a word.
        shmctl(id, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1))
            return false;
        segment.shmid = id;
        segment.shmaddr = static_cast<char*>(address);
        segment.readOnly = False;
        bool attached = false;
        {
            bgfx_gl::XErrorTrap trap(display);
            attached = XShmAttach(display, &segment) && trap.ok();
        }
        if (!attached) {
            shmdt(address);
            segment = {};
            return false;
        }
        capacity = bytes;
        return true;
    }

    // The rectangle of the screen through shared memory; null when the
    // server refuses it. Sets `sharing` to No when shared memory cannot be
    // had at all.
    XImage* readShared(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        if (!sharedImage || sharedImage->width != width || sharedImage->height != height) {
            const int screen = DefaultScreen(display);
            sharedImage.reset(XShmCreateImage(display, DefaultVisual(display, screen),
                                              unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr, &segment,
                                              unsigned(width), unsigned(height)));
            if (!sharedImage) {
                sharing = Answer::No;
                return nullptr;
            }
        }
        if (!segmentOf(size_t(sharedImage->bytes_per_line) * size_t(height))) {
            sharedImage.reset();
            sharing = Answer::No;
            return nullptr;
        }
        sharedImage->data = segment.shmaddr;
        bgfx_gl::XErrorTrap trap(display);
        const bool read = XShmGetImage(display, DefaultRootWindow(display), sharedImage.get(), x, y, AllPlanes);
        if (!trap.ok() || !read)
            return nullptr;
        sharing = Answer::Yes;
        return sharedImage.get();
    }

    // The screen's rectangle as XGetImage answers it; null when the server refuses it.
    XImage* readCopied(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        image = readXImage(display, DefaultRootWindow(display), x, y, width, height);
        return image.get();
    }
};

DesktopReader::DesktopReader(void* display) : state_(std::make_unique<State>())
{
    state_->display = static_cast<Display*>(display);
}

DesktopReader::~DesktopReader() = default;

bool DesktopReader::sharesMemory() const
{
    return state_->sharing == Answer::Yes;
}

DesktopReader::Picture DesktopReader::read(int32_t x, int32_t y, int32_t width, int32_t height)
{
    State& state = *state_;
    Picture picture;
    if (!state.display)
        state.display = static_cast<Display*>(nativeWindowDisplay());
    if (!state.display) {
        picture.capture = failedCapture("there is no X display");
        return picture;
    }
    if (width <= 0 || height <= 0) {
        picture.capture = failedCapture("the rectangle is empty");
        return picture;
    }
    state.image.reset();
    if (state.screenReadable == Answer::Unknown)
        state.screenReadable = readXImage(state.display, DefaultRootWindow(state.display), 0, 0, 1, 1) ? Answer::Yes :
                                                                                                        Answer::No;
    if (state.sharing == Answer::Unknown && !XShmQueryExtension(state.display))
        state.sharing = Answer::No;
    XImage* screen = nullptr;
    if (state.screenReadable == Answer::Yes && state.sharing != Answer::No)
        screen = state.readShared(x, y, width, height);
    if (state.screenReadable == Answer::Yes && state.sharing == Answer::No)
        screen = state.readCopied(x, y, width, height);
    picture.width = width;
    picture.height = height;
    if (screen && holdsRgbWords(*screen)) {
        picture.capture.source = DesktopCapture::Source::Screen;
        picture.pixels = reinterpret_cast<uint8_t*>(screen->data);
        picture.rowBytes = size_t(screen->bytes_per_line);
        picture.rgbWords = true;
        return picture;
    }
    state.rgb.resize(size_t(width) * size_t(height) * 3);
    if (screen) {
        copyRgb(*screen, false, state.rgb.data());
        picture.capture.source = DesktopCapture::Source::Screen;
    } else {
        picture.capture = captureRefusedRectangle(state.display, x, y, width, height, false, state.rgb.data());
        if (picture.capture.source == DesktopCapture::Source::Nothing)
            return picture;
    }
    picture.pixels = state.rgb.data();
    picture.rowBytes = size_t(width) * 3;
    return picture;
}
