#pragma once
// wx's log messages in the process log. wx's own GUI target would show them
// in message boxes, which block a run that nobody watches.

#include <wx/log.h>

class ProcessWxLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};
