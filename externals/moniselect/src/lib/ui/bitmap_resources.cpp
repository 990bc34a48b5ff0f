#include "bitmap_resources.h"

// Written by wxrc from resources/*.xrc at build time.
void RegisterDialogBitmapSet();
void RegisterControlsBitmapSet();

void InitBitmapResources()
{
    RegisterDialogBitmapSet();
}

void InitControlsBitmapResources()
{
    RegisterControlsBitmapSet();
}
