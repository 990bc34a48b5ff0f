// Saves pictures of a data handle's property page and of the colour matrix
// dialog for the documentation:
//   pixolune-property-pictures FOLDER
// writes FOLDER/property-page.png and FOLDER/color-matrix.png. Needs an X
// server (the make target runs it under its own Xvfb).

#include "SLMRendererBGFX/data/color_table.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/released_data_handles.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "ui/inspection/color_matrix_dialog.h"
#include "ui/inspection/color_matrix_dialog_form.h"
#include "ui/inspection/slm_property_browser.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPixmap>

#include <cstdio>

namespace {

bool save(QWidget* window, const QString& file)
{
    QApplication::processEvents();
    if (window->grab().toImage().save(file, "PNG"))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
    return false;
}

// A 512 x 512 grey pattern as a client loads it, with a colour table.
SLMDataRef sampleHandle()
{
    static uint8_t pixels[512 * 512];
    SLMDataBGFX::MemoryPixels source;
    source.pixels = pixels;
    source.width = 512;
    source.height = 512;
    source.format = SLMData::Grayscale8;
    source.pitch = 512;
    SLMDataRef handle = SLMDataBGFX::createFromMemory(source, 7, 255.0f, SLMData::PresentCentered,
                                                      SLMPropertyPages::processMilliseconds());
    handle->setColorTable(SLMData::ColorTable::create(256));
    return handle;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixolune-property-pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool saved = true;
    {
        SLMDataRef handle = sampleHandle();
        SLMPropertyPages pages;
        pages.showDataHandleProperties(handle);
        saved = save(pages.page(handle.get()), folder + "/property-page.png") && saved;
    }
    {
        SLMRendererOpenGLColorMatrixDialog dialog;
        const auto& f = *dialog.ui;
        for (QDoubleSpinBox* diagonal : {f.redRedSpinBox, f.greenGreenSpinBox, f.blueBlueSpinBox})
            diagonal->setValue(1.0);
        dialog.show();
        saved = save(&dialog, folder + "/color-matrix.png") && saved;
    }
    DataHandleRegistry::releaseAll();
    deleteReleasedDataHandles();
    return saved ? 0 : 1;
}
