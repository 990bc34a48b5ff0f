#pragma once
// The device list tool's line for each graphics adapter: its description
// and a "-gpu" selector that picks it, quoted for the shell. Where its LUID cannot (0:0 stands for
// any adapter, 0:-1 for no search, or an earlier adapter has the same LUID)
// the line says so and names a selector by its description instead, or says
// that none picks it.

#include "SLMRendererBGFX/graphics_adapter.h"

#include <string>
#include <vector>

// "Adapter 0: "NVIDIA GeForce RTX 3060"  -gpu 'low:0xC6A1;high:2'", without a newline.
std::string adapterLine(const std::vector<GraphicsAdapter>& adapters, size_t index);
