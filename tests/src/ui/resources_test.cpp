/*
 * Checks the images compiled into the Qt resources: each listed path must exist, be stored without
 * compression and decode at its expected size. The two tray icons must each hold four square
 * images with alpha, in the order 256, 48, 32, 16, and must differ from each other.
 */
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One case per resource path; squareSizes and size are mutually exclusive.
struct ResourceCase {
    QString path;
    // When filled, this lists the side of each image in the order the reader visits them; when
    // empty, `size` is checked instead.
    std::vector<int> squareSizes; // one per image; empty for the logo
    QSize size;
};

std::vector<ResourceCase> resourceCases()
{
    std::vector<ResourceCase> cases = {
        {":/trayicon.ico", {256, 48, 32, 16}, {}},
        {":/trayicon_disabled.ico", {256, 48, 32, 16}, {}},
        {":/about_logo.png", {}, QSize(800, 369)},
    };
    // Each preview icon is expected as a 32x32 PNG at :/preview_icons/<name>.png.
    for (const char* name : {"repaint", "wavefront", "timeline", "zernike_radius", "color_matrix", "load",
                             "wavefront_compensation", "overlayfuncs", "1_1", "edit_shaders", "save", "center",
                             "renderdoc", "nvidia", "on_top", "wireframe", "refresh", "fit", "properties"})
        cases.push_back({QStringLiteral(":/preview_icons/%1.png").arg(name), {}, QSize(32, 32)});
    return cases;
}

TEST(Resources, EveryPathIsStoredUncompressedAndDecodesAtItsSize)
{
    for (const ResourceCase& c : resourceCases()) {
        const std::string path = c.path.toStdString();
        const QResource resource(c.path);
        ASSERT_TRUE(resource.isValid()) << path;
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << path;

        QImageReader reader(c.path);
        // Without squareSizes only the first image is read and only its size is checked, not its
        // alpha.
        if (c.squareSizes.empty()) {
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), c.size) << path;
            continue;
        }
        // The count must match exactly, so an added or missing icon size fails before the
        // per-image checks.
        ASSERT_EQ(reader.imageCount(), int(c.squareSizes.size())) << path;
        for (size_t i = 0; i < c.squareSizes.size(); ++i) {
            ASSERT_TRUE(reader.jumpToImage(int(i))) << path;
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), QSize(c.squareSizes[i], c.squareSizes[i])) << path << " " << i;
            EXPECT_TRUE(image.hasAlphaChannel()) << path << " " << i;
        }
    }
}

TEST(Resources, EnabledAndDisabledTrayIconsDiffer)
{
    EXPECT_NE(QImage(":/trayicon.ico"), QImage(":/trayicon_disabled.ico"));
}

} // namespace
