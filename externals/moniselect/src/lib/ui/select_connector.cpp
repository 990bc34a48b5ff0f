/*
 * Turns a display mode's adapter bits into an advice line and an optional help link for each of
 * DVI, HDMI and DisplayPort. UpdateAdvice stores its inputs, then judges each connector in turn
 * through Advise, which sets the text's colour, the text and the link. Because texts change length
 * and links appear or vanish, the page is laid out again afterwards.
 */
#include "select_connector.h"

#include "form_kit.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

#include <cmath>

namespace {

// The three verdicts are shown as green, amber and red text.
enum class Verdict { supported, conditional, unsupported };

wxColour VerdictColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::supported:
        return FormColour("rgb(171,211,114)");
    case Verdict::conditional:
        return FormColour("rgb(200,162,68)");
    default:
        return FormColour("rgb(242,108,78)");
    }
}

// A link without a page stays hidden and keeps whatever target it had.
void Advise(StaticTextAutoWrap* advice, wxGenericHyperlinkCtrl* link, Verdict verdict, const char* text,
            const wxString& pageUrl)
{
    advice->SetForegroundColour(VerdictColour(verdict));
    advice->SetLabel(FormText(text));
    if (!pageUrl.empty())
        link->SetURL(pageUrl);
    link->Show(!pageUrl.empty());
}

} // namespace

SelectConnector::SelectConnector(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SelectConnectorBase(parent, id, pos, size, style)
{
}

void SelectConnector::UpdateAdvice(int32_t connectionClass, const DeviceMode& mode, int32_t connectionState,
                                   const wxString& helpFolderUrl)
{
    m_connectionClass = connectionClass;
    m_mode = mode;
    m_connectionState = connectionState;
    // A fast 4K mode is at least 3840 pixels wide with a rounded rate of 55 Hz or more: 3840 at
    // 59.94 rounds to 60 and counts, 3840 at 30 does not.
    const bool fast4k = mode.width >= 3840 && std::lroundf(mode.refreshRate) >= 55;

    // DVI links a help page only when the mode cannot use it.
    if (mode.adapters & DeviceModeDvi)
        Advise(m_dviAdvice, m_dviLink, Verdict::supported, "The selected mode supports a DVI connection.", "");
    else
        Advise(m_dviAdvice, m_dviLink, Verdict::unsupported, "The selected mode cannot be used with a DVI connection.",
               helpFolderUrl + "ConnectNoDVI.htm");

    // An HDMI fast 4K mode links the HDMI 2.0 page; any other HDMI mode is supported without a
    // link, and a mode without the HDMI bit is red.
    if ((mode.adapters & DeviceModeHdmi) && fast4k)
        Advise(m_hdmiAdvice, m_hdmiLink, Verdict::supported, "The selected mode supports an HDMI 2.0+ connection.",
               helpFolderUrl + "ConnectHdmi2.htm");
    else if (mode.adapters & DeviceModeHdmi)
        Advise(m_hdmiAdvice, m_hdmiLink, Verdict::supported, "The selected mode supports an HDMI connection.", "");
    else
        Advise(m_hdmiAdvice, m_hdmiLink, Verdict::unsupported,
               "The selected mode cannot be used with an HDMI connection.", "");

    // DisplayPort checks the missing bit first, then gives fast 4K modes the amber verdict with
    // the active adapter page.
    if (!(mode.adapters & DeviceModeDisplayPort))
        Advise(m_dpAdvice, m_dpLink, Verdict::unsupported,
               "The selected mode cannot be used with a DisplayPort connection.", "");
    else if (fast4k)
        Advise(m_dpAdvice, m_dpLink, Verdict::conditional,
               "The selected mode supports a DisplayPort connection when using an active adapter.",
               helpFolderUrl + "ConnectActiveDP.htm");
    else
        Advise(m_dpAdvice, m_dpLink, Verdict::supported, "The selected mode supports a DisplayPort connection.", "");

    Layout();
    Refresh();
}
