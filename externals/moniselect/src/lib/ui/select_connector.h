#pragma once
// Which cable suits a display mode: a coloured verdict for DVI, HDMI and
// DisplayPort from the mode's connection bits, with links to the help pages
// where there is more to read.

#include "select_connector_base.h"

#include "edid_device_library/device_records.h"

#include <optional>

class SelectConnector : public SelectConnectorBase {
public:
    SelectConnector(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // `helpFolderUrl` ends in "/": a page's file name appended gives its
    // link. The connection class and state are kept for the caller.
    void UpdateAdvice(int32_t connectionClass, const DeviceMode& mode, int32_t connectionState,
                      const wxString& helpFolderUrl);

    // A copy of the mode judged: the caller's may be gone by the next look.
    std::optional<DeviceMode> m_mode;
    int32_t m_connectionClass = 0;
    int32_t m_connectionState = 0;
};
