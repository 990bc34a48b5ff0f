// The tray's "Manual" and "Documentation" entries.

#include "tray_icon.h"

#include "document_opener.h"
#include "process/message_box.h"

// The manual's file name is a wildcard pattern, searched in the base folder that the client's API
// id selects.
void TrayIcon::showManual()
{
    // A false return means no matching file was opened, and the user is told to reinstall.
    if (!openDocumentFile(QStringLiteral("*Manual*.pdf"), documentBaseFolder(client_.apiId)))
        show_message_box(L"Manual Error", L"Could not find manual. Please reinstall the application.", mb_ok,
                         mb_icon_warning);
}

void TrayIcon::showDocumentation()
{
    // The documentation is the HTML index in the doc subfolder of that same base folder.
    if (!openDocumentFile(QStringLiteral("index.html"), documentBaseFolder(client_.apiId) + QStringLiteral("doc/")))
        show_message_box(L"Documentation Error", L"Could not find documentation. Please reinstall the application.",
                         mb_ok, mb_icon_warning);
}
