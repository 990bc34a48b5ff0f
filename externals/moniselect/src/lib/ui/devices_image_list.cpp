/*
 * Loads each named device picture at construction. Every bitmap that loads is kept in a map under
 * its resource name, and the ones of exactly 512 x 512 pixels are also added to the image list as
 * icons.
 */
#include "devices_image_list.h"

#include "form_kit.h"
#include "xml_resource_ex.h"

#include <wx/icon.h>

const char* const devicePictureNames[11] = {
    "select_device_unknown",   "select_device_tarvo",  "select_device_mirk",   "select_device_mirk3",
    "select_device_mt-s_1080", "select_device_mt-s_720", "select_device_rt5580", "select_device_solv",
    "select_device_solv2",     "select_device_zq07310", "select_device_vexa",
};

DevicesImageList::DevicesImageList()
    : wxImageList(512, 512, false, 1)
{
    UseBitmapGroup(BitmapGroup::dialog);
    for (const char* name : devicePictureNames) {
        const wxBitmap bitmap = g_xmlResourceEx().LoadBitmap(name);
        // A name whose bitmap fails to load is skipped entirely, so Bitmap returns the null bitmap
        // for it.
        if (!bitmap.IsOk())
            continue;
        if (bitmap.GetWidth() == m_imagesWidth && bitmap.GetHeight() == m_imagesHeight) {
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            Add(icon);
        }
        m_bitmaps[name] = bitmap;
    }
}

wxBitmap DevicesImageList::Bitmap(const wxString& name) const
{
    const auto found = m_bitmaps.find(name);
    // A lookup never adds an entry to the map.
    return found == m_bitmaps.end() ? wxNullBitmap : found->second;
}
