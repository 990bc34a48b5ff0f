#pragma once
// The modal dialog "Data ID" that asks for the id of a data handle (1 to
// 10000). Its spin box takes the keyboard focus 100 ms after the dialog is
// shown, so that the id can be typed at once.

#include <QDialog>

#include <cstdint>
#include <optional>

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

// Runs a new dialog modally over `parent`: the accepted id, or none when it
// was cancelled.
std::optional<uint32_t> askForDataId(QWidget* parent);
