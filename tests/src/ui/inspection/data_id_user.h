#pragma once
// A user who answers the modal "Data ID" dialog: once it is open and its
// focus timer has given the spin box the focus with the id selected, the
// test's steps run against it.

#include "inspection/data_api_id_dialog.h"
#include "inspection/data_api_id_dialog_form.h"
#include "support/qt_test_application.h"
#include "support/ui_shot.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Call before the step that runs the dialog.
inline void whenAsked(std::function<void(DataApiIDDialog&)> user)
{
    QTimer::singleShot(0, [user] {
        DataApiIDDialog* dialog = nullptr;
        const bool focused = processEventsUntil([&] {
            dialog = qobject_cast<DataApiIDDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->ui->spinBox->hasFocus() &&
                   dialog->ui->spinBox->findChild<QLineEdit*>()->hasSelectedText();
        });
        if (!focused) {
            ADD_FAILURE() << "no Data ID dialog with a focused spin box";
            if (dialog)
                dialog->reject();
            return;
        }
        saveUiShot(dialog, "data-id");
        user(*dialog);
    });
}
