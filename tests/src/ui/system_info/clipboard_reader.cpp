// Prints the text of the X server's CLIPBOARD selection as UTF-8, as a
// user's other program would paste it.

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QByteArray text = QGuiApplication::clipboard()->text(QClipboard::Clipboard).toUtf8();
    return std::fwrite(text.data(), 1, size_t(text.size()), stdout) == size_t(text.size()) ? 0 : 1;
}
