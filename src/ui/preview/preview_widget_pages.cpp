// The windows the preview opens that come with their own pages: the data
// handle property pages, the colour matrix dialog, the data id dialog and
// the timeline dialog.

#include "preview_widget.h"

#include "inspection/color_matrix_dialog.h"
#include "inspection/data_api_id_dialog.h"
#include "inspection/slm_property_browser.h"
#include "timeline/timeline_dialog.h"
#include "SLMRendererBGFX/slm_renderer.h"

void SLMRendererOpenGLPreviewWidget::showDataHandleProperties(const SLMDataRef& handle)
{
    propertyPages_->showDataHandleProperties(handle);
}

void SLMRendererOpenGLPreviewWidget::showColorMatrixDialog(int canvas)
{
    if (!colorMatrixDialog_)
        colorMatrixDialog_ = std::make_unique<SLMRendererOpenGLColorMatrixDialog>();
    colorMatrixDialog_->setCanvas(renderer_, canvas);
    colorMatrixDialog_->show();
}

void SLMRendererOpenGLPreviewWidget::showTimelineDialog()
{
    if (!timelineDialog_)
        timelineDialog_ = std::make_unique<SLMRendererOpenGLTimelineDialog>(renderer_, nullptr);
    timelineDialog_->show();
}

bool SLMRendererOpenGLPreviewWidget::askDataId(uint32_t& id)
{
    const std::optional<uint32_t> answer = askForDataId(this);
    if (answer)
        id = *answer;
    return answer.has_value();
}
