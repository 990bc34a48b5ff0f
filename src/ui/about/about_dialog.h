#pragma once
// The About box: product, version and build time, the maker's logo, address
// and site, and links to the support's contact form and e-mail. Modal to the
// application but shown without blocking; "Close" hides it.

#include <QDialog>
#include <QString>

class AboutDialogForm;

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // `software` is the contact form's "software" key; empty gives the bare form.
    explicit AboutDialog(const QString& software);
    ~AboutDialog() override;

    AboutDialogForm* ui;
    QString product;
    QString version;
    QString buildTime;
};
