#pragma once
// Records the addresses that the desktop would open, in place of the
// desktop's programs, for the schemes it is registered for while it lives.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

class LinkRecorder : public QObject {
    Q_OBJECT

public:
    explicit LinkRecorder(std::initializer_list<const char*> schemes)
    {
        for (const char* scheme : schemes) {
            schemes_ << QString::fromLatin1(scheme);
            QDesktopServices::setUrlHandler(schemes_.back(), this, "open");
        }
    }
    ~LinkRecorder() override
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }

private:
    QStringList schemes_;
};
