/*
 * Guards one replaceable callback with a mutex that is held across install, withdraw and the call
 * itself. Because the call runs under that lock, a hook that installed or withdrew would deadlock
 * on it.
 */
#include "quit_hook.h"

void QuitHook::install(std::function<void()> newHook)
{
    std::lock_guard<std::mutex> lock(mutex);
    hook = std::move(newHook);
}

void QuitHook::withdraw()
{
    std::lock_guard<std::mutex> lock(mutex);
    hook = nullptr;
}

bool QuitHook::operator()()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!hook)
        return false;
    hook();
    return true;
}
