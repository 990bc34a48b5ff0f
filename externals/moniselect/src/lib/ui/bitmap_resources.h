#pragma once
// The two embedded bitmap sets: each puts its images and its XRC document
// into wx's in-memory file system and loads the document into wx's global
// resources, where XmlResourceEx::LoadBitmap finds them by name.

// The dialog set (status, action, connector, close, information and
// settings icons, and the device pictures).
void InitBitmapResources();
// The controls set (the icons of the device configuration row).
void InitControlsBitmapResources();
