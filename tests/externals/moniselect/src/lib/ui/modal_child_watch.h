#pragma once
// Acts on a dialog that the device selection shows modally, once it is up:
// a timer looks for it, as the child's modal loop runs timers.

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <utility>

class WhenModalChildUp : public wxTimer {
public:
    WhenModalChildUp(std::function<bool(wxWindow*)> isChild, std::function<void(wxDialog*)> act)
        : isChild_(std::move(isChild))
        , act_(std::move(act))
    {
        Start(50);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && isChild_(dialog) && dialog->IsShownOnScreen() && dialog->IsModal()) {
                Stop();
                child = dialog;
                act_(dialog);
                return;
            }
        }
    }
    // The child, once it was up.
    wxDialog* child = nullptr;

private:
    std::function<bool(wxWindow*)> isChild_;
    std::function<void(wxDialog*)> act_;
};
