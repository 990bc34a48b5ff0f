// The presenter that puts the preview's pictures into its window: the
// pixmap it keeps as a window's background goes back to the server as soon
// as the window is forgotten or hidden, without another picture coming.

#include "x11_pixels.h"

#include "support/eventually.h"
#include "window_presenter.h"

#include <bgfx_gl/x11.h>

#include <string>

namespace {

using bgfx::detail::WindowPresenter;

TEST(WindowPresenterTest, TheBackgroundOfAWindowForgottenOrHiddenIsFreed)
{
    bgfx_gl::prepareX11();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    constexpr int kWidth = 32, kHeight = 24;
    const Rgb colour{0x20, 0x90, 0xF0};
    // Both ways of letting a window go, forget and hide, run through the same steps by way of a
    // pointer to a member function.
    const struct {
        const char* how;
        void (WindowPresenter::*goes)(bgfx::detail::XWindowId);
    } cases[] = {{"forgotten", &WindowPresenter::forget}, {"hidden", &WindowPresenter::hide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        XSetWindowAttributes attributes{};
        // override_redirect keeps a window manager from moving or decorating the window. It
        // therefore appears at 10,10 with exactly 32x24 pixels, where the root-window reads look
        // for it.
        attributes.override_redirect = True;
        const Window window = XCreateWindow(display, DefaultRootWindow(display), 10, 10, kWidth, kHeight, 0,
                                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                                            &attributes);
        XMapRaised(display, window);
        XSync(display, False);
        WindowPresenter presenter("");
        WindowPresenter::Picture picture{window, kWidth, kHeight, {}};
        picture.pixels = presenter.buffer(size_t(kWidth) * kHeight * 4);
        // buffer() is asked for 4 bytes per pixel. The bytes are written in blue, green, red,
        // alpha order, so the pixel on screen must read back as colour.
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            picture.pixels[i] = colour.b;
            picture.pixels[i + 1] = colour.g;
            picture.pixels[i + 2] = colour.r;
            picture.pixels[i + 3] = 0xFF;
        }
        presenter.present(std::move(picture));
        // This reads the window's bottom-right pixel, at 41,33 on the root window. It is polled
        // with eventually because the picture need not be on screen when present returns.
        ASSERT_TRUE(eventually([&] { return screenPixel(display, 10 + kWidth - 1, 10 + kHeight - 1) == colour; }));
        EXPECT_EQ(presenter.backgrounds(), 1u);
        (presenter.*c.goes)(window);
        // No picture is presented after the forget or hide call, so only that call can bring the
        // held count down to 0.
        EXPECT_TRUE(eventually([&] { return presenter.backgrounds() == 0; })) << "still held";
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
}

} // namespace
