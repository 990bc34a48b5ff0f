/*
 * Holds one row's form and its stage bars. createItem makes a bar inside the row's items area and
 * records it in the slot of its stage.
 */
#include "timeline_row.h"

#include "timeline_item.h"
#include "timeline_row_forms.h"

SLMRendererOpenGLTimelineRow::SLMRendererOpenGLTimelineRow(SLMRendererOpenGLTimelineRowHead* head, QWidget* parent)
    : QWidget(parent), ui(new SLMRendererOpenGLTimelineRowForm), head(head)
{
    ui->setupUi(this);
}

SLMRendererOpenGLTimelineRow::~SLMRendererOpenGLTimelineRow()
{
    delete ui;
}

SLMRendererOpenGLTimelineItem* SLMRendererOpenGLTimelineRow::createItem(int stage)
{
    auto* item = new SLMRendererOpenGLTimelineItem(ui->itemsWidget, stage);
    items[size_t(stage)] = item;
    return item;
}
