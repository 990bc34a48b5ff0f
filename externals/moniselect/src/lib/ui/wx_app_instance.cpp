#include "wx_app_instance.h"

#include "bitmap_resources.h"
#include "form_kit.h"
#include "platform/gdk_backend.h"
#include "process_wx_log.h"
#include "xml_resource_ex.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

bool CreateWxAppInstance()
{
    wxImage::AddHandler(new wxPNGHandler);
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // Set before the start, so that a failing start is logged too; a
    // successful start deletes it for a target of wx's own choice.
    delete wxLog::SetActiveTarget(new ProcessWxLog);

    auto* app = new wxApp;
    app->SetAppName("Pixolune");
    app->SetVendorName("Veltrano");
    wxApp::SetInstance(app);
    int argc = 0;
    static wxChar empty[] = wxT("");
    wxChar* argv[] = {empty, nullptr};
    const bool started = [&] {
        const GtkStartOnX11 onX11;
        return wxEntryStart(argc, argv);
    }();
    if (!started) {
        wxEntryCleanup();
        return false;
    }
    delete wxLog::SetActiveTarget(new ProcessWxLog);

    AddBitmapResourceHandlers();
    InitBitmapResources();
    InitControlsBitmapResources();
    return true;
}

void DestroyWxAppInstance()
{
    // The window geometry file is written while wx still runs; wx's end
    // frees a parked SVG document with the resource object.
    EndBitmapGroups();
    wxEntryCleanup();
}
