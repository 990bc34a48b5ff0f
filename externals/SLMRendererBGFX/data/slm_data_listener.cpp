#include "slm_data_listener.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Listeners {
    // Recursive: a listener may build or drop handles while it is told.
    std::recursive_mutex mutex;
    std::vector<SLMDataListener*> list;
};

Listeners& listeners()
{
    // Never destroyed: threads that still run while the process ends use it.
    static Listeners* const instance = new Listeners;
    return *instance;
}

} // namespace

void SLMDataListener::add(SLMDataListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(listeners().mutex);
    listeners().list.push_back(listener);
}

void SLMDataListener::remove(SLMDataListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(listeners().mutex);
    auto& list = listeners().list;
    const auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void SLMDataListener::tellCreated(SLMData* handle)
{
    std::lock_guard<std::recursive_mutex> lock(listeners().mutex);
    // By index: a listener may add or remove listeners while it is told.
    for (size_t i = 0; i < listeners().list.size(); ++i)
        listeners().list[i]->dataCreated(handle);
}

void SLMDataListener::tellDestroyed(SLMData* handle)
{
    std::lock_guard<std::recursive_mutex> lock(listeners().mutex);
    for (size_t i = 0; i < listeners().list.size(); ++i)
        listeners().list[i]->dataDestroyed(handle);
}
