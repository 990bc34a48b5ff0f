#pragma once
// How long a data handle spent in each stage of its way to the screen, as
// message 120 reports it.

#include <array>
#include <cstddef>
#include <cstdint>

class SLMData;

constexpr size_t stage_duration_count = 12;
using stage_duration_list = std::array<int16_t, stage_duration_count>;

// Milliseconds, in this order: Issued, WaitingForProcessing, LoadingFile,
// ConvertingData, ProcessingData, WaitingForTransfer, TransferringData,
// WaitingForRendering, Rendering and WaitingToBecomeVisible, each until the
// next stage reached; visible since first shown; visible since last shown.
// -1 where a stage was not measured; at most 32767.
// `visible`: the handle counts as Visible: its visible times run until now,
// and every time is the one of its last Visible.
stage_duration_list stage_durations(const SLMData& handle, bool visible);
