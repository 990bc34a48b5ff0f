/*
 * Opens and closes the renderer's SLM screen for one device, with every state change under one
 * mutex. open, close and the destructor all end in closeLocked, which closes the renderer and cuts
 * the keep-awake request back to plain continuous. While open succeeded last, system and display
 * stay required awake.
 */
#include "slm_manager.h"

#include "platform/keep_awake.h"

// Delegates with a zero handle and a null device, so open always answers false.
SLMManager::SLMManager(SLMRenderer* renderer) : SLMManager(renderer, DeviceDetectionHandle{}, nullptr) {}

SLMManager::SLMManager(SLMRenderer* renderer, DeviceDetectionHandle detectionHandle, const DeviceInfo* device)
    : renderer(renderer), detectionHandle(detectionHandle), device(device)
{
}

SLMManager::~SLMManager()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

void SLMManager::reportDeviceLost()
{
    onDeviceLost();
}

void SLMManager::reportDeviceRecovered()
{
    onDeviceRecovered();
}

bool SLMManager::open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (isOpen_)
        return true;
    if (!device)
        return false;
    if (!renderer->open(device->x, device->y, device->width, device->height, device->pixelsX, device->pixelsY,
                        true)) {
        // A refused open still runs closeLocked, so the renderer is closed and the awake request
        // is released.
        closeLocked();
        return false;
    }
    keep_awake::request(keep_awake::continuous | keep_awake::system_required | keep_awake::display_required);
    isOpen_ = true;
    return true;
}

void SLMManager::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

bool SLMManager::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return isOpen_;
}

void SLMManager::closeLocked()
{
    // The flag is cleared before the renderer is closed. The request keeps only continuous, which
    // drops the system and display requirements that open set.
    isOpen_ = false;
    renderer->close();
    keep_awake::request(keep_awake::continuous);
}
