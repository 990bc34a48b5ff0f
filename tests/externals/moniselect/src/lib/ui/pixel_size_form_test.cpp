// The pixel size dialog as a user meets it: typing, Enter, OK and Cancel by
// simulated input, the focus, the message for a value it refuses, the place
// it opens at, and its numbers with a decimal point or comma, under the C
// locale and under one that writes a decimal comma.

#include "comma_locale.h"
#include "form_inspection.h"
#include "form_kit.h"
#include "pixel_size_form.h"
#include "selection_ui_setup.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>

namespace {

struct InspectedForm : PixelSizeForm {
    using PixelSizeForm::PixelSizeForm;
    using PixelSizeForm::m_buttonCancel;
    using PixelSizeForm::m_buttonCancelLabel;
    using PixelSizeForm::m_buttonOk;
    using PixelSizeForm::m_buttonOkLabel;
    using PixelSizeForm::m_titleBar;
    using PixelSizeForm::m_titleLabel;
    using PixelSizeForm::m_unitLabel;
    using PixelSizeForm::m_valueText;
};

void MoveTo(const wxPoint& to)
{
    wxUIActionSimulator().MouseMove(to);
    processWxEventsUntil([&] { return wxGetMousePosition() == to; });
}

wxPoint CentreOf(wxWindow* window)
{
    return window->GetScreenPosition() + window->GetSize() / 2;
}

class PixelSizeDialog : public ::testing::Test {
protected:
    void SetUp() override { PrepareSelectionUi(); }
    // As the UI's application does when it ends: the geometry file is
    // written and closed while wx still runs.
    void TearDown() override { EndBitmapGroups(); }

    // Shows the dialog modally while `drive` acts on it; a drive that leaves
    // the dialog open ends it with -2, so nothing hangs.
    int Run(InspectedForm& form, const std::function<void()>& drive)
    {
        wxTheApp->CallAfter([&] {
            if (processWxEventsUntil([&] { return form.IsShownOnScreen(); })) {
                MoveTo(CentreOf(form.m_valueText));
                drive();
                processWxEventsUntil([&] { return !form.IsModal(); });
            }
            if (form.IsModal())
                form.EndModal(-2);
        });
        return form.ShowModal();
    }

    // Replaces the field's text by typing it, as a user would.
    static void Type(InspectedForm& form, const char* text)
    {
        form.m_valueText->SelectAll();
        wxUIActionSimulator keys;
        keys.Char(WXK_DELETE);
        keys.Text(text);
        processWxEventsUntil([&] { return form.m_valueText->GetValue() == text; });
    }

    // Enter in the field; returns once the field has seen it.
    static void PressEnter(InspectedForm& form)
    {
        bool seen = false;
        auto spy = [&](wxCommandEvent& event) {
            seen = true;
            event.Skip();
        };
        form.m_valueText->Bind(wxEVT_TEXT_ENTER, spy);
        wxUIActionSimulator().Char(WXK_RETURN);
        processWxEventsUntil([&] { return seen; });
        form.m_valueText->Unbind(wxEVT_TEXT_ENTER, spy);
    }

    static void Click(wxWindow* window)
    {
        MoveTo(CentreOf(window));
        wxUIActionSimulator().MouseClick();
    }
};

TEST_F(PixelSizeDialog, TheGeneratedForm)
{
    InspectedForm form(nullptr);
    EXPECT_EQ(form.GetName(), "PixelSizeFormBase");
    EXPECT_EQ(form.GetTitle(), "Device Pixel Size");
    EXPECT_TRUE(form.HasFlag(wxBORDER_NONE));
    const char *const white = "rgb(255,255,255)", *const grey = "rgb(137,137,137)", *const blue = "rgb(8,85,164)",
                      *const dark = "rgb(33,33,33)", *const button = "rgb(42,42,42)";
    ExpectFormWindows(&form, {
                                 {"DragWindowPanel", -1, "", blue, "", 0},
                                 {"wxStaticText", 0, "Device Pixel Size", "", white, 20},
                                 {"wxPanel", -1, "", "", "", 0},
                                 {"wxScrolledWindow", 2, "", dark, "", 0},
                                 {"StaticTextFixed", 3, "Please specify the pixel size\nfor the selected device.", "",
                                  grey, 12},
                                 {"wxPanel", 3, "", "", "", 0},
                                 {"wxTextCtrl", 5, "", button, white, 12},
                                 {"StaticTextFixed", 5, "\xC2\xB5m", "", grey, 12},
                                 // The derived dialog's message, below the field.
                                 {"StaticTextFixed", 3,
                                  "Please enter the pixel size in \xC2\xB5m:\na number above 0 and at most 1000.", "",
                                  "rgb(242,108,78)", 12},
                                 {"wxPanel", 2, "", button, "", 0},
                                 {"PanelButton", 9, "", blue, "", 0},
                                 {"StaticTextFixed", 10, "OK", "", white, 12},
                                 {"PanelButton", 9, "", "rgb(242,108,78)", "", 0},
                                 {"StaticTextFixed", 12, "Cancel", "", white, 12},
                             });
    EXPECT_FALSE(form.m_messageLabel->IsShown());
    // Never smaller than a 500 x 300 client area; OK left, Cancel right.
    EXPECT_EQ(form.GetMinClientSize(), wxSize(500, 300));
    EXPECT_GE(form.GetClientSize().x, 500);
    EXPECT_LT(form.m_buttonOk->GetPosition().x, form.m_buttonCancel->GetPosition().x);
    EXPECT_DOUBLE_EQ(form.m_pixelSize, 0);
}

TEST_F(PixelSizeDialog, TypedValuesEnterOkAndCancel)
{
    {
        InspectedForm form(nullptr);
        bool focused = false;
        const int result = Run(form, [&] {
            focused = processWxEventsUntil([&] { return wxWindow::FindFocus() == form.m_valueText; });
            Type(form, "8");
            PressEnter(form);
        });
        EXPECT_TRUE(focused);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(result, 5100);
        EXPECT_DOUBLE_EQ(form.m_pixelSize, 8e-6);
    }
    {
        // What the filter lets through is typed; the rest arrives as a paste
        // would. None of it closes the dialog or changes the text, and each
        // shows what is wanted.
        InspectedForm form(nullptr);
        std::vector<std::string> refused;
        const auto refusedWithMessage = [&](const char* text) {
            if (form.IsModal() && form.m_valueText->GetValue() == text && form.m_messageLabel->IsShownOnScreen() &&
                form.m_messageLabel->GetLabel() ==
                    wxString::FromUTF8("Please enter the pixel size in \xC2\xB5m:\na number above 0 and at most 1000."))
                refused.push_back(text);
        };
        const int result = Run(form, [&] {
            EXPECT_FALSE(form.m_messageLabel->IsShown());
            for (const char* typed : {"-5", "1e400", "1e300", "1000.5", "0", "-1", "", "0.0", "-0", "8..8", "1e-40"}) {
                Type(form, typed);
                PressEnter(form);
                refusedWithMessage(typed);
            }
            EXPECT_TRUE(saveSettledUiShot(form, "pixel-size-refused"));
            for (const char* pasted : {"inf", "nan", "abc", "3,7,4"}) {
                form.m_valueText->ChangeValue(pasted);
                Click(form.m_buttonOk);
                processWxEventsUntil([] { return !wxGetMouseState().LeftIsDown(); });
                wxTheApp->Yield(true);
                refusedWithMessage(pasted);
            }
            Click(form.m_buttonCancelLabel);
        });
        EXPECT_EQ(refused, (std::vector<std::string>{"-5", "1e400", "1e300", "1000.5", "0", "-1", "", "0.0", "-0",
                                                     "8..8", "1e-40", "inf", "nan", "abc", "3,7,4"}));
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(result, 5101);
        EXPECT_DOUBLE_EQ(form.m_pixelSize, 0);
    }
}

TEST_F(PixelSizeDialog, ASecondOpenAppearsWhereTheFirstWasMovedTo)
{
    wxPoint movedTo;
    {
        InspectedForm form(nullptr);
        Run(form, [&] {
            // Dragged by its title text.
            const wxPoint grip = CentreOf(form.m_titleLabel);
            MoveTo(grip);
            wxUIActionSimulator mouse;
            mouse.MouseDown();
            processWxEventsUntil([&] { return form.m_titleBar->m_dragging; });
            for (int step = 1; step <= 4; ++step)
                MoveTo(grip + wxPoint(-10 * step, 15 * step));
            mouse.MouseUp();
            processWxEventsUntil([&] { return !form.m_titleBar->m_dragging; });
            movedTo = form.GetScreenPosition();
            EXPECT_TRUE(saveSettledUiShot(form, "pixel-size"));
            Click(form.m_buttonCancel);
        });
        EXPECT_TRUE(form.m_titleBar->m_moved);
    }
    InspectedForm second(nullptr);
    EXPECT_EQ(second.GetScreenPosition(), movedTo);
}

TEST(PixelSizeText, NumbersWithADecimalPointOrComma)
{
    const std::pair<const char*, double> accepted[] = {{"8", 8e-6},       {"3.74", 3.74e-6}, {"3,74", 3.74e-6},
                                                       {"+12.5", 12.5e-6}, {"1e3", 1e-3},     {"1000", 1e-3},
                                                       {"0.001", 1e-9}};
    for (const auto& [text, metres] : accepted) {
        ASSERT_TRUE(PixelSizeFromText(text).has_value()) << text;
        EXPECT_DOUBLE_EQ(*PixelSizeFromText(text), metres) << text;
    }
    for (const char* rejected : {"inf", "nan", "1e400", "1e300", "1000.5", "0", "-1", "-5", "", "abc", "8..8",
                                 "3,7.4", " 8", "8 ", "8um", "1e-40", "1e-45", "+", "++8", "0x10"})
        EXPECT_FALSE(PixelSizeFromText(rejected).has_value()) << rejected;
}

// "3,74" and "3.74" typed and confirmed, under the C locale and under one
// that writes "3,74".
class Locales : public PixelSizeDialog, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        PixelSizeDialog::SetUp();
        if (GetParam())
            locale.Enter();
    }
    void TearDown() override
    {
        PixelSizeDialog::TearDown();
        if (GetParam())
            locale.Leave();
    }
    CommaDecimalLocale locale;
};

TEST_P(Locales, APointAndACommaBothSeparateTheDecimals)
{
    // One confirmed with Enter, the other with a click on OK's label.
    for (const bool enter : {true, false}) {
        const char* typed = enter ? "3,74" : "3.74";
        SCOPED_TRACE(typed);
        InspectedForm form(nullptr);
        const int result = Run(form, [&] {
            Type(form, typed);
            if (enter)
                PressEnter(form);
            else
                Click(form.m_buttonOkLabel);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_DOUBLE_EQ(form.m_pixelSize, 3.74e-6);
        EXPECT_EQ(float(form.m_pixelSize), 3.74e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelSize, Locales, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CommaDecimal" : "C"; });

} // namespace
