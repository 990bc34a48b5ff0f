#pragma once
// The modal dialog "Data ID" that asks for the id of a data handle (1 to
// 10000). Its spin box takes the keyboard focus 100 ms after the dialog is
// shown, so that the id can be typed at once.

#include "slm_data_ref.h"

#include <QDialog>

class DataApiIDDialogForm;

class DataApiIDDialog : public QDialog {
    Q_OBJECT

public:
    explicit DataApiIDDialog(QWidget* parent = nullptr);
    ~DataApiIDDialog() override;

    DataApiIDDialogForm* ui;

public slots:
    void gainFocus();

protected:
    void showEvent(QShowEvent* event) override;
};

// Runs the dialog modally over `parent` and answers a reference to the
// handle registered under the accepted id; none when the dialog was
// cancelled or no handle has that id.
SLMDataRef askForDataHandle(QWidget* parent);
