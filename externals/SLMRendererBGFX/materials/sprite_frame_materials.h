#pragma once
// The SLM and deferred materials as frame drawing uses them.

#include "frame_materials.h"

FrameMaterials spriteFrameMaterials();
