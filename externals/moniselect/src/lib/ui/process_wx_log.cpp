/*
 * Forwards each wx log record to the process log: wx errors and anything more severe become
 * errors, warnings stay warnings, all the rest is information.
 */
#include "process_wx_log.h"

#include "process/support/log.h"

void ProcessWxLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&)
{
    log_level processLevel = log_level::information;
    if (level <= wxLOG_Error)
        processLevel = log_level::error;
    else if (level == wxLOG_Warning)
        processLevel = log_level::warning;
    log_entry(processLevel).append(message.ToStdWstring());
}
