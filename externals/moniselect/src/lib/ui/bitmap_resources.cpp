/*
 * Both functions follow the same order: add the bitmap handlers, register their generated set,
 * then mark that group loaded.
 */
#include "bitmap_resources.h"

#include "form_kit.h"
#include "xml_resource_ex.h"

// Written by wxrc from resources/*.xrc at build time.
void RegisterDialogBitmapSet();
void RegisterControlsBitmapSet();

void InitBitmapResources()
{
    AddBitmapResourceHandlers();
    RegisterDialogBitmapSet();
    MarkBitmapGroupLoaded(BitmapGroup::dialog);
}

void InitControlsBitmapResources()
{
    AddBitmapResourceHandlers();
    RegisterControlsBitmapSet();
    MarkBitmapGroupLoaded(BitmapGroup::controls);
}
