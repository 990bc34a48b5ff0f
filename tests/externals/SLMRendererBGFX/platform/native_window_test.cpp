// The native SLM and preview windows on X11, seen from a connection of the
// test's own, and the rendering layer presenting into them.

#include "externals/bgfx_gl/x11_pixels.h"

#include "platform/native_window.h"
#include "support/eventually.h"

#include <bgfx/bgfx.h>
#include <bgfx_gl/x11.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The handle's pointer value carries the X window id; this turns it back into an XID for Xlib
// calls on the test's own connection.
Window xid(NativeWindowHandle handle)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(handle));
}

// Each test gets its own X connection, so what it reads is what the server holds and not what the
// rendering layer's connection caches. TearDown destroys the preview window before the SLM window,
// then closes the connection.
class NativeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bgfx_gl::prepareX11();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        destroyNativeWindow(window);
        destroyNativeWindow(slmWindow);
        XCloseDisplay(display);
    }

    // The SLM window, the preview window at 8,8 of 64x48 in `parent`, and
    // the rendering layer on the SLM window; false when any of them failed.
    bool renderWithPreviewIn(Window parent)
    {
        // The preview window is only created when the SLM window was. The SLM window is a
        // top-level at 300,0, clear of the preview, and bgfx is initialised on it. The preview
        // gets its own frame buffer later through bgfx::createFrameBuffer on its handle.
        if (!createNativeWindow(slmWindow, {300, 0, 64, 64}, true, nullptr) ||
            !createNativeWindow(window, {8, 8, 64, 48}, true, reinterpret_cast<NativeWindowHandle>(parent)))
            return false;
        bgfx::Init init;
        init.platformData.ndt = nativeWindowDisplay();
        init.platformData.nwh = slmWindow.handle;
        return bgfx::init(init);
    }

    struct Placement {
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
        bool viewable = false, overrideRedirect = false;
        Window parent = 0;
    };

    // Returns a zeroed Placement (not viewable, at 0,0) when the window's attributes cannot be
    // read. x and y are root coordinates of the window's origin, so a child at 30,40 in a parent
    // at 50,60 reads 80,100.
    Placement placement(NativeWindowHandle handle)
    {
        Placement seen;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, xid(handle), &attributes))
            return seen;
        Window root = 0, child = 0, *children = nullptr;
        unsigned count = 0;
        // The children list is only needed to learn the parent, so it is freed at once.
        XQueryTree(display, xid(handle), &root, &seen.parent, &children, &count);
        XFree(children);
        XTranslateCoordinates(display, xid(handle), root, 0, 0, &seen.x, &seen.y, &child);
        seen.width = unsigned(attributes.width);
        seen.height = unsigned(attributes.height);
        seen.viewable = attributes.map_state == IsViewable;
        seen.overrideRedirect = attributes.override_redirect;
        return seen;
    }

    // The children of `parent`, bottom of the stack first.
    std::vector<Window> stack(Window parent)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, parent, &root, &up, &children, &count);
        // XQueryTree returns children bottom first, so back() is the topmost window.
        std::vector<Window> windows(children, children + count);
        XFree(children);
        return windows;
    }

    // Override-redirect keeps any window manager from moving or reparenting the window. The sync
    // makes it mapped and raised on the server before the caller goes on, for example before the
    // SLM window is placed over it.
    Window plainWindow(Window parent, int x, int y, int width, int height)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window made = XCreateWindow(display, parent, x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(display, made);
        XSync(display, False);
        return made;
    }

    Display* display = nullptr;
    NativeWindow window;
    NativeWindow slmWindow;
};

TEST_F(NativeWindowTest, SlmWindowSitsExactlyAtItsRectangleAboveTheOthers)
{
    // Created hidden and without a parent; it is only shown once placed with show true.
    ASSERT_TRUE(createNativeWindow(window, {0, 0, 640, 480}, false, nullptr));
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.parent, nullptr);
    // The rectangles try a second area of the screen, an ordinary one, and a window of a single
    // pixel.
    const NativeRect rectangles[] = {{1920, 0, 1920, 1080}, {100, 200, 320, 240}, {3839, 1199, 1, 1}};
    for (const NativeRect& rect : rectangles) {
        // Something else went on top meanwhile.
        const Window other = plainWindow(DefaultRootWindow(display), rect.x, rect.y, 50, 50);
        ASSERT_TRUE(placeNativeWindow(window, rect, true));
        EXPECT_TRUE(window.shown);
        const Placement seen = placement(window.handle);
        EXPECT_EQ(seen.x, rect.x);
        EXPECT_EQ(seen.y, rect.y);
        EXPECT_EQ(seen.width, unsigned(rect.width));
        EXPECT_EQ(seen.height, unsigned(rect.height));
        EXPECT_TRUE(seen.viewable);
        EXPECT_TRUE(seen.overrideRedirect);
        // The SLM window must be topmost among the root's children, above the window mapped raised
        // just before it was placed.
        EXPECT_EQ(stack(DefaultRootWindow(display)).back(), xid(window.handle));
        XDestroyWindow(display, other);
    }

    XClassHint classHint{};
    ASSERT_TRUE(XGetClassHint(display, xid(window.handle), &classHint));
    EXPECT_STREQ(classHint.res_name, "bgfx");
    EXPECT_STREQ(classHint.res_class, "bgfx");
    // Xlib allocated these strings; they are freed with XFree.
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    char* title = nullptr;
    ASSERT_TRUE(XFetchName(display, xid(window.handle), &title));
    EXPECT_STREQ(title, "BGFX");
    XFree(title);
}

TEST_F(NativeWindowTest, HiddenAndShownAgain)
{
    ASSERT_TRUE(createNativeWindow(window, {10, 20, 64, 32}, true, nullptr));
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(placement(window.handle).viewable);
    EXPECT_TRUE(hideNativeWindow(window));
    EXPECT_FALSE(window.shown);
    EXPECT_FALSE(placement(window.handle).viewable);
    EXPECT_TRUE(showNativeWindow(window));
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(placement(window.handle).viewable);
    // Placed hidden: where asked, not shown.
    EXPECT_TRUE(placeNativeWindow(window, {30, 40, 64, 32}, false));
    EXPECT_FALSE(window.shown);
    const Placement seen = placement(window.handle);
    EXPECT_FALSE(seen.viewable);
    EXPECT_EQ(seen.x, 30);
    EXPECT_EQ(seen.y, 40);
}

TEST_F(NativeWindowTest, ClearColourOfTheSlmViewFillsTheSlmRectangleExactly)
{
    const NativeRect slm{1000, 100, 320, 240};
    ASSERT_TRUE(createNativeWindow(window, {0, 0, 640, 480}, false, nullptr));
    ASSERT_TRUE(placeNativeWindow(window, slm, true));
    bgfx::Init init;
    init.platformData.ndt = nativeWindowDisplay();
    init.platformData.nwh = window.handle;
    init.resolution.width = uint32_t(slm.width);
    init.resolution.height = uint32_t(slm.height);
    ASSERT_TRUE(bgfx::init(init));
    const struct {
        uint32_t rgba;
        Rgb expected;
    } colours[] = {{0x3366CCFF, {0x33, 0x66, 0xCC}}, {0xFE0180FF, {0xFE, 0x01, 0x80}}};
    for (const auto& colour : colours) {
        // Hidden and shown again between the frames.
        ASSERT_TRUE(hideNativeWindow(window));
        ASSERT_TRUE(showNativeWindow(window));
        // View 17 has no frame buffer set, so it clears the window bgfx was initialised on.
        bgfx::setViewClear(17, BGFX_CLEAR_COLOR, colour.rgba);
        bgfx::touch(17);
        bgfx::frame();
        const std::vector<Rgb> pixels = grabScreen(display, slm.x - 1, slm.y, slm.width + 2, slm.height + 1);
        for (int y = 0; y <= slm.height; ++y)
            for (int x = 0; x < slm.width + 2; ++x) {
                const bool inside = x >= 1 && x <= slm.width && y < slm.height;
                // Pixels are row-major in the grabbed area, one row being slm.width + 2 pixels
                // wide.
                const Rgb& pixel = pixels[size_t(y * (slm.width + 2) + x)];
                if (inside)
                    ASSERT_EQ(pixel, colour.expected) << x - 1 << ", " << y;
                else
                    ASSERT_NE(pixel, colour.expected) << x - 1 << ", " << y;
            }
    }
    bgfx::shutdown();
}

TEST_F(NativeWindowTest, ChildWindowMovesWithinItsParentAndKeepsItsStackingPlace)
{
    const Window parent = plainWindow(DefaultRootWindow(display), 50, 60, 400, 300);
    NativeWindow above;
    ASSERT_TRUE(createNativeWindow(window, {10, 20, 100, 80}, true, reinterpret_cast<NativeWindowHandle>(parent)));
    // Created second, so above is on top of window in the parent's stack.
    ASSERT_TRUE(createNativeWindow(above, {0, 0, 50, 50}, true, reinterpret_cast<NativeWindowHandle>(parent)));
    // Moving and resizing must not restack: window must stay below above.
    ASSERT_TRUE(placeNativeWindow(window, {30, 40, 120, 90}, true));
    const Placement seen = placement(window.handle);
    EXPECT_EQ(seen.parent, parent);
    // The child's root position is the parent's origin plus its own offset.
    EXPECT_EQ(seen.x, 50 + 30);
    EXPECT_EQ(seen.y, 60 + 40);
    EXPECT_EQ(seen.width, 120u);
    EXPECT_TRUE(seen.viewable);
    // Only the top-level SLM window is override-redirect; a child is not.
    EXPECT_FALSE(seen.overrideRedirect);
    EXPECT_EQ(stack(parent), (std::vector<Window>{xid(window.handle), xid(above.handle)}));
    destroyNativeWindow(above);
    XDestroyWindow(display, parent);
}

// A preview parent of another depth (a translucent widget's window) still
// gets a child that the OpenGL context can present into.
TEST_F(NativeWindowTest, ChildOfADeeperParentTakesSwapChains)
{
    XVisualInfo deep{};
    // Without a 32-bit TrueColor visual on the default screen the test cannot build such a parent,
    // so it is skipped.
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &deep))
        GTEST_SKIP() << "the X server has no 32-bit visual";
    XSetWindowAttributes attributes{};
    // A window with a visual other than its parent's needs its own colormap and a border pixel in
    // X11, or XCreateWindow fails.
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), deep.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    const Window parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 32, InputOutput,
                                        deep.visual, CWColormap | CWBorderPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, parent);
    XSync(display, False);
    ASSERT_TRUE(renderWithPreviewIn(parent));
    // The frame buffer made from the preview's window handle is its swap chain, sized to the
    // preview's 64x48.
    const bgfx::FrameBufferHandle preview = bgfx::createFrameBuffer(window.handle, 64, 48);
    EXPECT_TRUE(bgfx::isValid(preview));
    bgfx::setViewFrameBuffer(18, preview);
    bgfx::setViewClear(18, BGFX_CLEAR_COLOR, 0x10FF20FF);
    bgfx::touch(18);
    bgfx::frame();
    // Windows other than the SLM window are presented from the layer's own thread.
    EXPECT_TRUE(eventually([&] { return screenPixel(display, 8 + 30, 8 + 20) == Rgb{0x10, 0xFF, 0x20}; }));
    bgfx::destroy(preview);
    bgfx::shutdown();
    XDestroyWindow(display, parent);
    // The colormap is freed only after the window using it is gone.
    XFreeColormap(display, attributes.colormap);
}

// The preview's top-level window is unmapped and mapped again when its flags
// change: the preview window then shows its last picture at once, before any
// other frame. Resized from outside, as a window manager resizes the
// top-level window and the process then places the preview, it keeps its
// last picture where the picture still fits, and the part a larger size
// adds is black, not the old picture repeated, until a picture of the new
// size comes.
TEST_F(NativeWindowTest, PreviewKeepsItsLastPictureWhenMappedAgainOrResized)
{
    const Window topLevel = plainWindow(DefaultRootWindow(display), 0, 0, 200, 150);
    ASSERT_TRUE(renderWithPreviewIn(topLevel));
    // The preview's pixels on the screen, within `kept` of `colour` and
    // black beyond, that are not so.
    const auto notAsKept = [&](const Rgb& colour, int keptWidth, int keptHeight, int width, int height) {
        const std::vector<Rgb> pixels = grabScreen(display, 8, 8, width, height);
        long wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += pixels[size_t(y * width + x)] != (x < keptWidth && y < keptHeight ? colour : Rgb{});
        return wrong;
    };
    // Synced but not waited on afterwards, so the picture must be there as soon as the window is
    // mapped again.
    const auto remap = [&] {
        XUnmapWindow(display, topLevel);
        XMapWindow(display, topLevel);
        XSync(display, False);
    };
    const struct {
        int width, height;
        uint32_t rgba;
        Rgb colour;
    } pictures[] = {{64, 48, 0x10FF20FF, {0x10, 0xFF, 0x20}},
                    {96, 64, 0x2040FFFF, {0x20, 0x40, 0xFF}},
                    {96, 64, 0xFF3010FF, {0xFF, 0x30, 0x10}},
                    {80, 40, 0x10FF20FF, {0x10, 0xFF, 0x20}}};
    bgfx::FrameBufferHandle preview = BGFX_INVALID_HANDLE;
    int width = 0, height = 0;
    Rgb shown;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height));
        // Skipped for the first picture, while width is still 0.
        if (width) {
            // The top-level gets a margin of 8 on each side of the preview, as placed below at
            // 8,8.
            XResizeWindow(display, topLevel, unsigned(picture.width + 16), unsigned(picture.height + 16));
            XSync(display, False);
            ASSERT_TRUE(placeNativeWindow(window, {8, 8, picture.width, picture.height}, true));
            // Checked before any frame of the new size. From 96x64 to 80x40, the kept part is
            // min(96,80) by min(64,40), so all 80x40 pixels must keep the last colour.
            EXPECT_EQ(notAsKept(shown, std::min(width, picture.width), std::min(height, picture.height),
                                picture.width, picture.height),
                      0)
                << "placed";
            // The swap chain is only made again when the size changes; the third picture reuses
            // the second's.
            if (picture.width != width || picture.height != height) {
                bgfx::destroy(preview);
                preview = BGFX_INVALID_HANDLE;
            }
        }
        width = picture.width;
        height = picture.height;
        if (!bgfx::isValid(preview))
            preview = bgfx::createFrameBuffer(window.handle, uint16_t(width), uint16_t(height));
        ASSERT_TRUE(bgfx::isValid(preview));
        bgfx::setViewFrameBuffer(18, preview);
        bgfx::setViewClear(18, BGFX_CLEAR_COLOR, picture.rgba);
        bgfx::touch(18);
        bgfx::frame();
        shown = picture.colour;
        // The new picture is waited for before remapping, so the check after remap tests the kept
        // picture and not one still arriving.
        ASSERT_TRUE(eventually([&] { return notAsKept(shown, width, height, width, height) == 0; })) << "never drawn";
        remap();
        EXPECT_EQ(notAsKept(shown, width, height, width, height), 0) << "mapped again";
    }
    bgfx::destroy(preview);
    bgfx::shutdown();
    XDestroyWindow(display, topLevel);
}

// Hidden by its owner and shown again, with its top-level window as a
// dialog is closed and opened, the preview is black until its next
// picture: the one it had may be one that the SLM no longer shows. So too
// when that picture was still on its way to the window at the hide.
TEST_F(NativeWindowTest, PreviewHiddenAndShownAgainIsBlackUntilItsNextPicture)
{
    const Window topLevel = plainWindow(DefaultRootWindow(display), 0, 0, 200, 150);
    ASSERT_TRUE(renderWithPreviewIn(topLevel));
    const bgfx::FrameBufferHandle preview = bgfx::createFrameBuffer(window.handle, 64, 48);
    ASSERT_TRUE(bgfx::isValid(preview));
    bgfx::setViewFrameBuffer(18, preview);
    // Counts the pixels of the preview's 64x48 area, 3072 in all, that are exactly this colour.
    const auto count = [&](const Rgb& colour) {
        const std::vector<Rgb> pixels = grabScreen(display, 8, 8, 64, 48);
        return std::count(pixels.begin(), pixels.end(), colour);
    };
    const auto draw = [&](uint32_t rgba) {
        bgfx::setViewClear(18, BGFX_CLEAR_COLOR, rgba);
        bgfx::touch(18);
        bgfx::frame();
    };
    const struct {
        const char* when;
        bool onTheScreen; // the picture is on the screen before the hide
        uint32_t rgba;
        Rgb colour;
    } cases[] = {{"drawn", true, 0x10FF20FF, {0x10, 0xFF, 0x20}}, {"on its way", false, 0x2040FFFF, {0x20, 0x40, 0xFF}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        draw(c.rgba);
        if (c.onTheScreen) {
            ASSERT_TRUE(eventually([&] { return count(c.colour) == 64 * 48; })) << "never drawn";
        }
        // The preview is hidden before its top-level is unmapped, and shown again before the
        // top-level is mapped.
        ASSERT_TRUE(hideNativeWindow(window));
        XUnmapWindow(display, topLevel);
        XSync(display, False);
        ASSERT_TRUE(showNativeWindow(window));
        XMapWindow(display, topLevel);
        XSync(display, False);
        // Read at once after mapping, with no new frame: every pixel must be black.
        EXPECT_EQ(count(Rgb{}), 64 * 48) << "shown again";
        draw(0xFF3010FF);
        // Black lasts only until the next frame; that frame must fill the whole area.
        EXPECT_TRUE(eventually([&] { return count(Rgb{0xFF, 0x30, 0x10}) == 64 * 48; })) << "next picture";
    }
    bgfx::destroy(preview);
    bgfx::shutdown();
    XDestroyWindow(display, topLevel);
}

TEST_F(NativeWindowTest, RefusedRequestsReportFailure)
{
    // The window is created and destroyed, giving an id that no longer exists. The sync makes the
    // destruction reach the server before the cases use it.
    const Window gone = plainWindow(DefaultRootWindow(display), 0, 0, 10, 10);
    XDestroyWindow(display, gone);
    XSync(display, False);
    const struct {
        const char* what;
        NativeRect rect;
        NativeWindowHandle parent;
    } cases[] = {
        {"no width", {0, 0, 0, 10}, nullptr},
        {"negative height", {0, 0, 10, -1}, nullptr},
        {"parent gone", {0, 0, 10, 10}, reinterpret_cast<NativeWindowHandle>(gone)},
    };
    for (const auto& each : cases) {
        NativeWindow refused;
        EXPECT_FALSE(createNativeWindow(refused, each.rect, true, each.parent)) << each.what;
        // A refused create leaves the handle null.
        EXPECT_EQ(refused.handle, nullptr) << each.what;
    }
    // A window struct that claims to be shown around the gone id; a failed place must also clear
    // shown.
    NativeWindow stale{reinterpret_cast<NativeWindowHandle>(gone), nullptr, true};
    EXPECT_FALSE(placeNativeWindow(stale, {0, 0, 10, 10}, true));
    EXPECT_FALSE(stale.shown);
    EXPECT_FALSE(showNativeWindow(stale));
}

TEST_F(NativeWindowTest, FocusIsReadAndGivenBack)
{
    const Window focused = plainWindow(DefaultRootWindow(display), 0, 0, 20, 20);
    setNativeFocusWindow(reinterpret_cast<NativeWindowHandle>(focused));
    // The focus set is read back through the rendering layer's own connection.
    EXPECT_EQ(xid(nativeFocusWindow()), focused);
    ASSERT_TRUE(createNativeWindow(window, {40, 40, 20, 20}, true, nullptr));
    ASSERT_TRUE(placeNativeWindow(window, {60, 40, 20, 20}, true));
    // Creating and placing the SLM window shown must leave the focus where it was.
    EXPECT_EQ(xid(nativeFocusWindow()), focused) << "the SLM window takes no focus";
    XDestroyWindow(display, focused);
    // The sync makes sure the window is gone on the server before focus is given to it again.
    XSync(display, False);
    // Giving the focus to a window that is gone changes nothing and ends nothing.
    setNativeFocusWindow(reinterpret_cast<NativeWindowHandle>(focused));
}

} // namespace
