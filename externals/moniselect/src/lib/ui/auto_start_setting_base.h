/*
 * Declares the strip's widgets as protected pointers, one button and one label per choice plus the
 * explanation, all set by the constructor.
 */
#pragma once
// The generated auto-start strip: six small choice buttons ("off", "1sec" to
// "5sec") followed by an explanation.

#include "panel_button.h"
#include "static_text_fixed.h"

class AutoStartSettingBase : public wxPanel {
public:
    AutoStartSettingBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~AutoStartSettingBase() override = default;

protected:
    // The buttons appear in the order AutoStartSetting::Choices returns them, so index 0 is off
    // and index n is n seconds.
    PanelButton* m_offButton;
    StaticTextFixed* m_offLabel;
    PanelButton* m_oneSecondButton;
    StaticTextFixed* m_oneSecondLabel;
    PanelButton* m_twoSecondsButton;
    StaticTextFixed* m_twoSecondsLabel;
    PanelButton* m_threeSecondsButton;
    StaticTextFixed* m_threeSecondsLabel;
    PanelButton* m_fourSecondsButton;
    StaticTextFixed* m_fourSecondsLabel;
    PanelButton* m_fiveSecondsButton;
    StaticTextFixed* m_fiveSecondsLabel;
    StaticTextFixed* m_descriptionLabel;
};
