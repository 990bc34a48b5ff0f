#include "dialogs_at_termination.h"

#include "platform/gtk_dialogs.h"
#include "process/support/log.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace {

QDialog* modalDialog(QObject* object)
{
    auto* dialog = qobject_cast<QDialog*>(object);
    return dialog && dialog->isModal() ? dialog : nullptr;
}

void tellCancelled(const std::wstring& name)
{
    log_entry(log_level::information).append(L"The dialog \"").append(name).append(L"\" is cancelled as the process ends.");
}

void cancel(QDialog& dialog)
{
    tellCancelled(dialog.windowTitle().toStdWString());
    dialog.reject();
}

// Cancelled while it is being shown, a dialog would wait in its loop for
// good: one that shows after the end began is cancelled once its loop runs.
class LaterDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QDialog* dialog = event->type() == QEvent::Show ? modalDialog(watched) : nullptr;
        if (dialog) {
            QMetaObject::invokeMethod(dialog, [dialog] {
                if (dialog->isVisible())
                    cancel(*dialog);
            }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void cancel_dialogs_at_termination()
{
    static bool watching = false;
    if (!qApp || watching)
        return;
    qApp->installEventFilter(new LaterDialogs(qApp));
    watching = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QDialog* dialog = modalDialog(window);
        if (dialog && dialog->isVisible())
            cancel(*dialog);
    }
    // After Qt's: a GTK file dialog goes with its Qt dialog, and what it asks
    // in a dialog of its own is left.
    for (const std::wstring& name : cancel_gtk_dialogs())
        tellCancelled(name);
}
