/*
 * Tests the inspection Data ID dialog and askForDataId. Its form has the same fixed properties as
 * the other Data ID dialog. The answer is the typed id when Enter is pressed, up to the highest id
 * 10000, or no value when the dialog is cancelled. whenAsked from data_id_user.h waits until the
 * spin box has the focus with its text selected, so the typed digits replace the initial 1.
 */
#include "inspection/data_api_id_dialog.h"
#include "inspection/data_api_id_dialog_form.h"
#include "data_id_user.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DataApiIDDialog, Form)
{
    QWidget parent;
    DataApiIDDialog dialog(&parent);
    EXPECT_EQ(dialog.objectName(), "DataApiIDDialog");
    EXPECT_EQ(dialog.windowTitle(), "Data ID");
    EXPECT_EQ(dialog.parent(), &parent);
    EXPECT_EQ(dialog.windowFlags() & (Qt::Tool | Qt::WindowStaysOnTopHint), Qt::Tool | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.ui->spinBox->minimum(), 1);
    EXPECT_EQ(dialog.ui->spinBox->maximum(), 10000);
    EXPECT_EQ(dialog.ui->spinBox->value(), 1);
    EXPECT_EQ(dialog.ui->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST(DataApiIDDialog, TypedIdIsTheAnswer)
{
    QWidget parent;
    const struct {
        const char* name;
        const char* typed;
        bool accept;
        // An empty optional means cancelled, kept apart from every id the range allows.
        std::optional<uint32_t> id;
    } cases[] = {
        {"typed and Enter", "7", true, 7u},
        {"highest id", "10000", true, 10000u},
        {"cancelled", "7", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whenAsked([&](DataApiIDDialog& dialog) {
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            // A typed "10000" is kept whole, so the top of the range can be reached by typing.
            EXPECT_EQ(dialog.ui->spinBox->value(), QString(c.typed).toInt());
            if (c.accept)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog.ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        // The callback scheduled above answers the dialog this call opens; Enter yields the typed
        // id and Cancel yields no value.
        EXPECT_EQ(askForDataId(&parent), c.id);
    }
}

} // namespace
