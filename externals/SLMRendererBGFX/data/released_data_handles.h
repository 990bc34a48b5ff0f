#pragma once
// Released data handles wait here until the render thread deletes them (and
// with them their textures).

class SLMData;

// The release callback of every handle: lists it; waits only for the list.
void queueReleasedDataHandle(SLMData* handle);

// Render thread: deletes the listed handles. Never waits: when another thread
// is listing one at that moment, nothing is deleted this time.
void deleteReleasedDataHandles();
