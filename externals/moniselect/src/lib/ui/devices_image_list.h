#pragma once
// The device pictures by resource name. Only pictures of exactly 512 x 512
// pixels enter the image list itself; every picture that loads is found by
// name.

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <map>

class DevicesImageList : public wxImageList {
public:
    DevicesImageList();
    ~DevicesImageList() override = default;

    // The picture of that name; the null bitmap for a name not held.
    wxBitmap Bitmap(const wxString& name) const;

    std::map<wxString, wxBitmap> m_bitmaps;
    int m_imagesWidth = 512;
    int m_imagesHeight = 512;
};

// The pictures' resource names, in the order they are loaded.
extern const char* const devicePictureNames[11];
