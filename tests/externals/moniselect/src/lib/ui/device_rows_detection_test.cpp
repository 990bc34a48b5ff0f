// Device rows from a real detection of simulated machines: the rows show
// what the library found, and filling them or refreshing their badges
// changes nothing on the machine.

#include "adapter_button.h"
#include "devices_image_list.h"
#include "row_inspection.h"
#include "selection_ui_setup.h"
#include "support/wx_test_application.h"

#include "externals/edid_device_library/vendor_fixture.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// A desk monitor on DisplayPort and a TARVO-2.1 on HDMI beside it; `extra`
// adds statements (a screen line for the SLM among them).
std::string Machine(const std::string& deskScreen, const std::string& extra)
{
    return R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
adapter igpu pci=8086:9BC8 vram=512 desc="Intel(R) UHD Graphics 630"
driver  gpu0 nvidia
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk )" + deskScreen + " at 0,0 primary\n" +
           extra;
}

const char* const besideDesk = "screen slm 1920x1080@60 at 1920,0\n";

class DetectedRows : public VendorMachine {
protected:
    void SetUp() override
    {
        VendorMachine::SetUp();
        PrepareSelectionUi();
        frame = new wxFrame(nullptr, wxID_ANY, "rows", wxPoint(20, 20), wxDefaultSize, wxBORDER_NONE);
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->Yield(true);
        VendorMachine::TearDown();
    }

    // A row for the SLM of the described machine, shown in the frame.
    InspectedRow* RowFor(const std::string& description)
    {
        detect(description);
        const DetectedDevice* slm = nullptr;
        for (const DetectedDevice* device : *handle.devices) {
            if (device->info.model == DeviceModelTarvo21)
                slm = device;
        }
        EXPECT_NE(slm, nullptr);
        auto* row = new InspectedRow(frame);
        sizer->Add(row, 0, wxEXPAND);
        row->UpdateInfo(nullptr, 1, &handle, *slm, L"", false);
        row->m_deviceImage->m_bitmap = pictures.Bitmap("select_device_tarvo");
        EXPECT_EQ(Changes(), std::vector<std::string>{});
        return row;
    }

    // What the machine was asked to change since the last look.
    std::vector<std::string> Changes()
    {
        std::vector<std::string> changes;
        for (const std::string& call : calls()) {
            for (const char* changing : {"setMode", "applyPaths", "nvTryCustomDisplay", "nvSaveCustomDisplay",
                                         "adlSetPixelFormat", "intelSetData"}) {
                if (call.rfind(changing, 0) == 0)
                    changes.push_back(call);
            }
            if (call.size() > 4 && call.compare(call.size() - 4, 4, " set") == 0)
                changes.push_back(call);
        }
        return changes;
    }

    std::string Verdicts(InspectedRow* row)
    {
        int32_t mode = 0, connection = 0, screen = 0, overall = 0, connectionClass = 0;
        row->EvaluateState(row->m_device.info.currentMode, false, mode, connection, screen, overall, connectionClass);
        return wxString::Format("%i %i %i %i %i", mode, connection, screen, overall, connectionClass).ToStdString();
    }

    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
    DevicesImageList pictures;
};

TEST_F(DetectedRows, RowsOfFourMachinesAndTheirPicture)
{
    struct Case {
        const char* what;
        std::string description;
        const char* verdicts;
        const char* badges;
        const char* buttons;
        const char* resolution;
        const char* connection;
    };
    const Case cases[] = {
        {"a TARVO-2.1 on HDMI", Machine("1920x1080@60", besideDesk), "0 0 0 0 3", "good good good good", "CU",
         "1920x1080", "HDMI"},
        // The desk's source offers only its own mode, so the SLM's 1920x1080
        // cannot be tested there: the clone is the problem.
        {"cloned at 1280x1024", Machine("1280x1024@60", "screen slm 1280x1024@60 at 0,0\n"), "0 0 5 0 3",
         "good good error good", "cu", "1280x1024", "HDMI"},
        {"in limited range", Machine("1920x1080@60", std::string(besideDesk) + "nvidia slm range=limited\n"),
         "5 0 0 0 3", "error good good good", "cu", "1920x1080", "HDMI"},
        {"a Mosaic member",
         Machine("1920x1080@60", std::string(besideDesk) + "mosaic slm 0,0,1920,1080 1920,0,3840,1080\n"),
         "0 0 6 0 3", "good good error good", "cu", "1920x1080", "HDMI"},
    };
    std::vector<InspectedRow*> rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectedRow* row = RowFor(c.description);
        rows.push_back(row);
        EXPECT_EQ(Verdicts(row), c.verdicts);
        EXPECT_EQ(row->Badges(), c.badges);
        EXPECT_EQ(row->Buttons(), c.buttons);
        EXPECT_EQ(row->m_deviceConfig->m_textScreenSize->m_label, c.resolution);
        EXPECT_EQ(row->m_deviceConfig->m_textRefreshRate->m_label, "60Hz");
        EXPECT_EQ(row->m_deviceConfig->m_textConnection->m_label, c.connection);
        EXPECT_EQ(row->m_deviceConfig->m_textGpu->m_label, "NVIDIA GeForce RTX 3060");
        EXPECT_EQ(row->m_nameLabel->GetLabelText(), "QUORVEL TARVO-2.1 SLM");
        EXPECT_EQ(row->m_serialLabel->GetLabelText(), "9352-1 8241-0123");
        // Every tick evaluates afresh, and still only asks.
        for (int tick = 0; tick < 3; ++tick)
            row->m_hasProblem = row->UpdateStatusIcons(false);
        EXPECT_EQ(Changes(), std::vector<std::string>{});
        // With the library's records gone the row answers alike from its
        // copies; a clone's partner is its copy of the desk monitor.
        DeviceDetectionRelease(&handle, 0);
        EXPECT_EQ(row->UpdateStatusIcons(false), std::string(c.buttons) == "cu");
        EXPECT_EQ(Verdicts(row), c.verdicts);
        if (row->m_device.info.mirror) {
            EXPECT_EQ(row->m_device.info.mirror, &row->m_mirrorDevice.info);
            EXPECT_EQ(row->m_mirrorDevice.displayName, L"DELL U2720Q");
        }
    }
    EXPECT_NE(rows[1]->m_device.info.mirror, nullptr);

    // The picture: a good, a mirrored and a limited-range row over two
    // adapter tiles, the first selected.
    rows[3]->Destroy();
    auto* tiles = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(tiles, 0, wxALL, 8);
    const std::pair<const wchar_t*, uint32_t> adapters[] = {{L"NVIDIA GeForce RTX 3060", 0xC6A1},
                                                            {L"Intel(R) UHD Graphics 630", 2}};
    std::vector<AdapterButton*> made;
    for (const auto& [description, low] : adapters) {
        auto* tile = new AdapterButton(frame);
        made.push_back(tile);
        tile->SetAdapter(description, 0, low, low == 2 ? 0 : 2, true, low == 2, low != 2);
        tile->SetSelected(low != 2);
        tiles->Add(tile, 0, wxRIGHT, 8);
    }
    frame->Show();
    frame->SetClientSize(sizer->GetMinSize());
    ASSERT_TRUE(processWxEventsUntil([&] { return frame->IsShownOnScreen(); }));
    // Once everything has painted, the selected tile is lighter than the other.
    const wxColour expected[] = {wxColour(42, 42, 42), wxColour(33, 33, 33)};
    auto tileColour = [&](const wxImage& shot, size_t i) {
        const wxPoint corner = made[i]->GetPosition() + wxPoint(made[i]->GetSize().x - 8, 8);
        return wxColour(shot.GetRed(corner.x, corner.y), shot.GetGreen(corner.x, corner.y),
                        shot.GetBlue(corner.x, corner.y));
    };
    wxImage shot;
    EXPECT_TRUE(processWxEventsUntil([&] {
        shot = screenPixels(*frame);
        return shot.IsOk() && tileColour(shot, 0) == expected[0] && tileColour(shot, 1) == expected[1];
    }));
    saveUiShot(shot, "rows");
}

} // namespace
