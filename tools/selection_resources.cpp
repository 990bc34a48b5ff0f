/*
 * Writes the device selection's resources to disk. These are SVG icons for two name sets, PNG
 * pictures, two XRC files that list them as wxBitmap objects, and HTML help pages with GIF and JPG
 * pictures. writeSelectionResources runs every step even after a failure and returns false if any
 * step failed; only a help folder that cannot be created stops the help pages early. Qt makes the
 * pixels and the text, and wx reduces the colours and encodes the GIF. Each failure prints its
 * path on stderr.
 */
#include "selection_resources.h"

#include "moniselect/src/lib/ui/bitmap_set_names.h"
#include "selection_icons.h"
#include "selection_pictures.h"

#include <QFile>
#include <QImage>

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/quantize.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <vector>

namespace {

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    const QByteArray data = text.toUtf8();
    // Comparing the bytes written with the size turns a short write into a failure. Empty text
    // writes an empty file and succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeImage(const QString& path, const QImage& image, const char* format)
{
    // A null image, such as selectionPicture returns for an unknown name, is reported as a failure
    // instead of being saved.
    if (image.isNull() || !image.save(path, format)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Qt writes no GIF; wx does, from an image with a palette.
bool writeGif(const QString& path, const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    wxImage image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), rgb.width() * 3, image.GetData() + y * rgb.width() * 3);
    // GIF stores at most 256 palette colours, so the image is reduced to 256 colours in place
    // before it is saved.
    if (!wxQuantize::Quantize(image, image, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
        std::fprintf(stderr, "Cannot reduce the colours of %s\n", qPrintable(path));
        return false;
    }
    wxFileOutputStream out(wxString::FromUTF8(path.toUtf8().constData()));
    wxGIFHandler gif;
    if (!out.IsOk() || !gif.SaveFile(&image, out, false)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

template <size_t N>
QString xrcObjects(const std::array<const char*, N>& names, const char* extension)
{
    QString objects;
    // Example: "close" with "png" gives `<object class="wxBitmap"
    // name="close">close.png</object>`.
    for (const char* name : names)
        objects += QString("  <object class=\"wxBitmap\" name=\"%1\">%1.%2</object>\n").arg(name, extension);
    return objects;
}

QString xrcDocument(const QString& objects)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n" +
           objects + "</resource>\n";
}

template <size_t N>
bool writeIcons(const QDir& folder, const std::array<const char*, N>& names)
{
    bool ok = true;
    for (const char* name : names)
        ok = writeText(folder.filePath(QString(name) + ".svg"), selectionIconSvg(name)) && ok;
    return ok;
}

struct HelpPage {
    QString name;
    QString title;
    QStringList paragraphs;
    QColor accent;
    bool photo; // also shows "image001.jpg"
};

const std::vector<HelpPage>& helpPages()
{
    static const std::vector<HelpPage> pages = {
        {"ConnectActiveDP", "Connecting through an active DisplayPort adapter",
         {"The SLM has an HDMI input. A graphics card that offers only DisplayPort outputs reaches it through an "
          "active DisplayPort to HDMI adapter; a passive adapter or cable does not carry the signal reliably.",
          "An active adapter carries 1920 x 1080 at 60 Hz. Higher resolutions or refresh rates need an adapter "
          "that states HDMI 2.0 support."},
         QColor(200, 162, 68), true},
        {"ConnectHdmi2", "HDMI 2.0 is required",
         {"Devices with a resolution above 1920 x 1080 or a refresh rate above 60 Hz need an HDMI 2.0 connection: "
          "both the graphics card's output and the cable must support it.",
          "Use a cable labelled \"Premium High Speed\" and connect it directly to the graphics card."},
         QColor(171, 211, 114), true},
        {"ConnectNoDVI", "DVI is not supported",
         {"The SLM cannot be driven through a DVI output, since DVI does not carry the required timing. Please "
          "connect the device to an HDMI or DisplayPort output of the graphics card."},
         QColor(242, 108, 78), false},
        {"LinuxGraphicsDriver", "Changing the graphics driver configuration",
         {"The open-source driver of your graphics card may not offer every display mode of the SLM. Install the "
          "graphics card maker's driver through your distribution's driver tool, then restart the computer.",
          "Afterwards, open the display settings and check that the SLM is listed as a separate screen."},
         QColor(8, 85, 164), false},
        {"MissingDevice", "Where is my device?",
         {"When the SLM does not show up in the list, please check:",
          "1. The device's power supply is plugged in and the controller's light is on.",
          "2. The video cable is firmly connected at both ends.",
          "3. An adapter between cable and graphics card is an active one.",
          "4. The cable is plugged into the graphics card, not into a socket of the main board."},
         QColor(8, 85, 164), false},
    };
    return pages;
}

QString helpHtml(const HelpPage& page)
{
    QString html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + page.title +
                   "</title>\n</head>\n<body style=\"font-family: sans-serif; background: #212121; color: #ffffff\">\n"
                   "<h1>" + page.title + "</h1>\n";
    for (const QString& paragraph : page.paragraphs)
        html += "<p>" + paragraph.toHtmlEscaped() + "</p>\n";
    html += "<p><img src=\"" + page.name + "-Dateien/image001.gif\" width=\"320\" height=\"180\" alt=\"\"></p>\n";
    if (page.photo)
        html += "<p><img src=\"" + page.name + "-Dateien/image001.jpg\" width=\"480\" height=\"270\" alt=\"\"></p>\n";
    return html + "</body>\n</html>\n";
}

bool writeHelpPages(const QDir& folder)
{
    bool ok = true;
    for (const HelpPage& page : helpPages()) {
        const QString pictures = page.name + "-Dateien";
        // mkpath also succeeds when the folder already exists. On failure the remaining pages are
        // not written.
        if (!folder.mkpath(pictures)) {
            std::fprintf(stderr, "Cannot create %s\n", qPrintable(folder.filePath(pictures)));
            return false;
        }
        ok = writeText(folder.filePath(page.name + ".htm"), helpHtml(page)) && ok;
        // The GIF is written for every page; the 480 x 270 JPG only for pages with `photo` set.
        ok = writeGif(folder.filePath(pictures + "/image001.gif"), helpPicture({320, 180}, page.accent)) && ok;
        if (page.photo)
            ok = writeImage(folder.filePath(pictures + "/image001.jpg"), helpPicture({480, 270}, page.accent), "JPG") &&
                 ok;
    }
    return ok;
}

} // namespace

bool writeSelectionResources(const QDir& bitmapFolder, const QDir& helpFolder)
{
    bool ok = true;
    // Each step is called before `&& ok`, so one failure does not stop the later writes.
    ok = writeIcons(bitmapFolder, dialogSetIconNames) && ok;
    ok = writeIcons(bitmapFolder, controlSetIconNames) && ok;
    for (const char* name : dialogSetPictureNames)
        ok = writeImage(bitmapFolder.filePath(QString(name) + ".png"), selectionPicture(name), "PNG") && ok;
    // The dialog XRC lists that set's icons and pictures, and the controls XRC lists only its
    // icons. Each entry's file name matches a file written above.
    ok = writeText(bitmapFolder.filePath("dialog_bitmaps.xrc"),
                   xrcDocument(xrcObjects(dialogSetIconNames, "svg") + xrcObjects(dialogSetPictureNames, "png"))) &&
         ok;
    ok = writeText(bitmapFolder.filePath("controls_bitmaps.xrc"), xrcDocument(xrcObjects(controlSetIconNames, "svg"))) &&
         ok;
    // The help pages are written last, into their own folder; writeHelpPages runs whatever the
    // earlier result was.
    return writeHelpPages(helpFolder) && ok;
}
