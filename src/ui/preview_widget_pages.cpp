// The windows the preview opens that come with their own pages: the data
// handle property page, the colour matrix dialog, the timeline dialog and
// the data id dialog. Until they exist, these open nothing.

#include "preview_widget.h"

void SLMRendererOpenGLPreviewWidget::showDataHandleProperties(const SLMDataRef&) {}

void SLMRendererOpenGLPreviewWidget::showColorMatrixDialog(int) {}

void SLMRendererOpenGLPreviewWidget::showTimelineDialog() {}

bool SLMRendererOpenGLPreviewWidget::askDataId(uint32_t&)
{
    return false;
}
