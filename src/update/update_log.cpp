#include "update_log.h"

// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include <QString>

void logUpdate(const QString& text)
{
    log_entry(log_level::information).append(text.toStdWString());
}

void logUpdateWarning(const QString& text)
{
    log_entry(log_level::warning).append(text.toStdWString());
}

void logUpdateDebug(const QString& text)
{
    if (debug_logging)
        logUpdate(text);
}
