#include "timeline_item.h"

#include "timeline_row_forms.h"

#include <QLabel>
#include <QLayout>
#include <QPalette>

namespace {

struct StageLook {
    const char* text;
    QRgb colour;
};

// By data handle state.
constexpr StageLook stageLooks[] = {
    {"Issued", 0x808080},
    {"Waiting (Processing)", 0x808080},
    {"Loading File", 0x556DAA},
    {"Converting Data", 0x5A55AA},
    {"Processing Data", 0x7655AA},
    {"Waiting (Transfer)", 0x808080},
    {"Transferring", 0xAA8D55},
    {"Ready", 0xFFFFFF},
    {"Waiting (Rendering)", 0x808080},
    {"Rendering", 0xA7AA55},
    {"Waiting (Visible)", 0x808080},
    {"Visible", 0x55AA7F},
    {"Finished", 0xFFFFFF},
    {"Error!", 0xAA5555},
};

} // namespace

SLMRendererOpenGLTimelineItem::SLMRendererOpenGLTimelineItem(QWidget* parent, int stage)
    : QWidget(parent), ui(new SLMRendererOpenGLTimelineItemForm), stage(stage)
{
    ui->setupUi(this);
    // However short the stage, the bar keeps the width it is given; its text is cut.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The stage indexes the table directly, so it must be 0-13, one entry per handle state in the
    // table's order.
    const StageLook& look = stageLooks[stage];
    ui->label->setText(QString::fromLatin1(look.text));
    setToolTip(QString::fromLatin1(look.text));
    QPalette colours = palette();
    // Window is the role that the form's auto-filled background paints. It is set for all colour
    // groups, so the bar keeps its colour while the dialog is inactive.
    colours.setBrush(QPalette::All, QPalette::Window, QBrush(QColor::fromRgb(look.colour), Qt::SolidPattern));
    setPalette(colours);
}

// The form is a plain object, not a widget child, so it is deleted here; the widgets it built
// belong to the item.
SLMRendererOpenGLTimelineItem::~SLMRendererOpenGLTimelineItem()
{
    delete ui;
}
