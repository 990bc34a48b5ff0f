/*
 * Builds a vendor session around one GPU vendor driver, tears it down again, and hands out the
 * shared session, making a new one whenever the active driver changes.
 */
#include "vendor_session.h"

#include "platform/active_display_system.h"

VendorSession::VendorSession(std::shared_ptr<edid::platform::GpuVendorDriver> vendorDriver)
    : driver(std::move(vendorDriver))
{
    // Borrowed pointers: they stay valid because the session holds the shared driver for its whole
    // life.
    adl.driver = driver.get();
    intel.driver = driver.get();
}

VendorSession::~VendorSession()
{
    intel.interface.reset();
    // The context is destroyed while the module is still loaded.
    if (adl.context)
        driver->adlDestroy(adl.context);
    if (adl.moduleLoaded)
        adl.unload();
}

void AdlLibrary::unload()
{
    if (moduleLoaded)
        driver->adlFreeModule();
    moduleLoaded = false;
    entryPoints.fill(false);
}

std::shared_ptr<VendorSession> vendorSession()
{
    static std::mutex mutex;
    static std::shared_ptr<VendorSession> current;
    // The driver is fetched outside the lock.
    std::shared_ptr<edid::platform::GpuVendorDriver> driver = edid::platform::activeGpuVendorDriver();
    std::lock_guard<std::mutex> lock(mutex);
    // Compared by pointer identity. A replaced session lives on while any caller still holds it.
    if (!current || current->driver != driver)
        current = std::make_shared<VendorSession>(std::move(driver));
    return current;
}
