/*
 * Reads a rectangle of the X root window into packed RGB or RGBA bytes. When the server refuses to
 * read the root, it checks that the rectangle lies on the screen. It then rebuilds the picture
 * from the top-level windows, stacked bottom-up from the topmost opaque one covering the whole
 * rectangle, blending each over the last and marking pixels still unread. channel converts masked
 * pixel bits to bytes for both paths. The returned DesktopCapture's source and unread tell callers
 * how complete the picture is.
 */
#include "desktop_capture.h"

#include "native_window.h"
#include "x_desktop_reading.h"

#include <bgfx_gl/x11.h>

#include <algorithm>

namespace {

// The value is shifted down to the mask's lowest set bit and then scaled. For example, a 5-bit red
// mask 0xF800 with bits 16 gives 16 × 255 / 31 = 131, and bits 31 give 255. A zero mask yields 0.
uint8_t channel(unsigned long value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long bits = (value >> shift) & mask;
    // Masks narrower than a byte are widened to the full range.
    return uint8_t(mask >= 255 ? bits : bits * 255 / mask);
}

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    // The sums are widened to 64 bits so that x + width cannot overflow near the int32 limits.
    bool contains(const Area& other) const
    {
        return other.x >= x && other.y >= y && int64_t(other.x) + other.width <= int64_t(x) + width &&
               int64_t(other.y) + other.height <= int64_t(y) + height;
    }
    // This returns the intersection, or an empty Area when there is none. For example,
    // {0,0,100,100} meet {50,80,100,100} gives {50,80,50,20}.
    Area meet(const Area& other) const
    {
        const int64_t left = std::max(x, other.x), top = std::max(y, other.y);
        const int64_t right = std::min(int64_t(x) + width, int64_t(other.x) + other.width);
        const int64_t bottom = std::min(int64_t(y) + height, int64_t(other.y) + other.height);
        if (right <= left || bottom <= top)
            return {};
        return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    }
};

// The picture being built of the capture rectangle, row by row.
struct Picture {
    Area area;
    bool alpha;
    uint8_t* pixels;
    std::vector<uint8_t> unread;

    // Coordinates are screen coordinates inside area. Rows are packed with 3 or 4 bytes per pixel
    // and no padding.
    uint8_t* at(int32_t x, int32_t y) const
    {
        return pixels + (size_t(y - area.y) * size_t(area.width) + size_t(x - area.x)) * (alpha ? 4 : 3);
    }
    // This uses the same row-major index as at, but one byte per pixel.
    uint8_t& unreadAt(int32_t x, int32_t y) { return unread[size_t(y - area.y) * size_t(area.width) + size_t(x - area.x)]; }
};

// A top-level window that shows pixels: where its inside lies on the screen.
struct ShownWindow {
    Window id;
    Area inside;
    // 32 bits deep: its alpha blends it over what lies below.
    bool translucent;
};

// XQueryTree lists the root's children from bottom to top of the stacking order, and this order is
// kept. Only viewable InputOutput windows are returned. Adding border_width moves from the outer
// corner to the inside's origin.
std::vector<ShownWindow> shownWindowsBottomUp(Display* display)
{
    std::vector<ShownWindow> shown;
    bgfx_gl::XErrorTrap trap(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A window destroyed meanwhile fails here, and is left out.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class != InputOutput)
            continue;
        const Area inside{attributes.x + attributes.border_width, attributes.y + attributes.border_width,
                          attributes.width, attributes.height};
        shown.push_back({children[i], inside, attributes.depth == 32});
    }
    // The children list is allocated by Xlib and is released with XFree.
    if (children)
        XFree(children);
    return shown;
}

// Lays the window's part of the picture over it; a translucent window's
// pixels are premultiplied by their alpha, as a compositor blends them.
void layOver(Display* display, const ShownWindow& window, const Area& screen, Picture& picture)
{
    // The window's part is clipped by the window, the picture and the screen. readXImage then
    // takes coordinates relative to the window's inside.
    const Area part = window.inside.meet(picture.area).meet(screen);
    if (part.empty())
        return;
    const XImageHolder image =
        readXImage(display, window.id, part.x - window.inside.x, part.y - window.inside.y, part.width, part.height);
    if (!image)
        return;
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    // For depth-32 windows, the alpha bits are the ones outside the colour masks. For example,
    // masks 0xFF0000, 0xFF00 and 0xFF leave 0xFF000000.
    const unsigned long alphaMask = window.translucent ? 0xFFFFFFFFul & ~colour : 0;
    for (int32_t row = 0; row < part.height; ++row)
        for (int32_t column = 0; column < part.width; ++column) {
            const unsigned long value = XGetPixel(image.get(), column, row);
            const uint8_t opacity = alphaMask ? channel(value, alphaMask) : 255;
            const uint8_t source[3] = {channel(value, image->red_mask), channel(value, image->green_mask),
                                       channel(value, image->blue_mask)};
            uint8_t* pixel = picture.at(part.x + column, part.y + row);
            for (int c = 0; c < 3; ++c)
                pixel[c] = uint8_t(std::min(255, source[c] + (pixel[c] * (255 - opacity) + 127) / 255));
            // Only fully opaque pixels count as read; a partly translucent window leaves an unread
            // pixel marked.
            if (opacity == 255)
                picture.unreadAt(part.x + column, part.y + row) = 0;
        }
}

// The picture made of the X windows over the rectangle, for a server whose
// screen cannot be read; black where none can be read.
DesktopCapture captureWindows(Display* display, const Area& area, const Area& screen, bool alpha, uint8_t* out)
{
    // Every pixel starts black (and opaque, when alpha is requested) and marked unread, so any
    // place no window reaches stays black and counted.
    Picture picture{area, alpha, out, std::vector<uint8_t>(size_t(area.width) * size_t(area.height), 1)};
    const size_t stride = alpha ? 4 : 3;
    for (size_t i = 0; i < picture.unread.size(); ++i) {
        std::fill_n(out + i * stride, 3, uint8_t(0));
        if (alpha)
            out[i * stride + 3] = 255;
    }
    const std::vector<ShownWindow> windows = shownWindowsBottomUp(display);
    // What lies below the topmost opaque window that covers the whole
    // rectangle is hidden by it.
    size_t first = 0;
    // The search runs from the top down. If no opaque window covers the rectangle, first stays 0
    // and every window is laid over.
    for (size_t i = windows.size(); i-- > 0;)
        if (!windows[i].translucent && windows[i].inside.contains(area)) {
            first = i;
            break;
        }
    for (size_t i = first; i < windows.size(); ++i)
        layOver(display, windows[i], screen, picture);
    DesktopCapture capture;
    capture.source = DesktopCapture::Source::Windows;
    // unread is handed back only when some pixel remains unread, so an empty vector means a whole
    // picture.
    if (std::find(picture.unread.begin(), picture.unread.end(), 1) != picture.unread.end())
        capture.unread = std::move(picture.unread);
    return capture;
}

std::string described(const Area& area)
{
    return std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
           std::to_string(area.height);
}

} // namespace

// When the error trap reports an X error from XGetImage, the image is dropped and callers see a
// null holder.
XImageHolder readXImage(Display* display, Drawable drawable, int x, int y, int width, int height)
{
    bgfx_gl::XErrorTrap trap(display);
    XImageHolder image(XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap));
    if (!trap.ok())
        image.reset();
    return image;
}

// This fast path applies when pixels are 32-bit words in the machine's byte order with 8-bit RGB
// masks, so each channel can be shifted out directly.
bool holdsRgbWords(const XImage& image)
{
    const int machineOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    return image.bits_per_pixel == 32 && image.byte_order == machineOrder && image.red_mask == 0xFF0000 &&
           image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

void copyRgb(const XImage& image, bool alpha, uint8_t* out)
{
    const size_t stride = alpha ? 4 : 3;
    const bool words = holdsRgbWords(image);
    for (int32_t row = 0; row < image.height; ++row) {
        // bytes_per_line can exceed the pixel bytes of a row, so each source row starts from it.
        // The output rows are packed.
        const auto* rowWords = reinterpret_cast<const uint32_t*>(image.data + size_t(row) * size_t(image.bytes_per_line));
        uint8_t* pixel = out + size_t(row) * size_t(image.width) * stride;
        for (int32_t column = 0; column < image.width; ++column, pixel += stride) {
            if (words) {
                pixel[0] = uint8_t(rowWords[column] >> 16);
                pixel[1] = uint8_t(rowWords[column] >> 8);
                pixel[2] = uint8_t(rowWords[column]);
            } else {
                const unsigned long value = XGetPixel(const_cast<XImage*>(&image), column, row);
                pixel[0] = channel(value, image.red_mask);
                pixel[1] = channel(value, image.green_mask);
                pixel[2] = channel(value, image.blue_mask);
            }
            if (alpha)
                pixel[3] = 255;
        }
    }
}

// The root's geometry gives the screen size. A rectangle reaching outside the screen fails before
// any window is read.
DesktopCapture captureRefusedRectangle(Display* display, int32_t x, int32_t y, int32_t width, int32_t height,
                                       bool alpha, uint8_t* out)
{
    Window root = 0;
    int screenX = 0, screenY = 0;
    unsigned screenWidth = 0, screenHeight = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &screenX, &screenY, &screenWidth, &screenHeight, &border,
                 &depth);
    const Area screen{0, 0, int32_t(screenWidth), int32_t(screenHeight)};
    const Area area{x, y, width, height};
    if (!screen.contains(area))
        return failedCapture("the rectangle " + described(area) + " is not within the X screen of " +
                             std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
    return captureWindows(display, area, screen, alpha, out);
}

// The source stays Nothing, so whole() is false and shortfall() returns the reason.
DesktopCapture failedCapture(std::string why)
{
    DesktopCapture capture;
    capture.failure = std::move(why);
    return capture;
}

// The checks run in order: display, non-empty rectangle, then the root read. A refused root read
// falls back to the window path rather than failing.
DesktopCapture captureDesktopPicture(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out)
{
    auto* display = static_cast<Display*>(nativeWindowDisplay());
    if (!display)
        return failedCapture("there is no X display");
    if (!out || width <= 0 || height <= 0)
        return failedCapture("the rectangle is empty");
    const XImageHolder image = readXImage(display, DefaultRootWindow(display), x, y, width, height);
    if (!image)
        return captureRefusedRectangle(display, x, y, width, height, alpha, out);
    copyRgb(*image, alpha, out);
    DesktopCapture capture;
    capture.source = DesktopCapture::Source::Screen;
    return capture;
}

std::string DesktopCapture::shortfall() const
{
    if (source == Source::Nothing)
        return failure;
    // This counts the pixels still marked 1. An empty unread vector counts 0 and yields an empty
    // reason.
    const size_t missing = size_t(std::count(unread.begin(), unread.end(), 1));
    if (!missing)
        return {};
    return std::to_string(missing) + " of its " + std::to_string(unread.size()) +
           " pixels lie under no X window, and this X server lets only its windows be read";
}

// This is true only for the Screen source, or the Windows source with no pixel unread.
bool captureDesktop(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out)
{
    return captureDesktopPicture(x, y, width, height, alpha, out).whole();
}
