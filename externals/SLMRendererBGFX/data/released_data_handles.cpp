#include "released_data_handles.h"

#include "slm_data.h"

#include <mutex>
#include <vector>

namespace {

struct ReleasedList {
    std::mutex mutex;
    std::vector<SLMData*> handles;
};

ReleasedList& releasedList()
{
    // Never destroyed: threads that still run while the process ends use it.
    static ReleasedList* const instance = new ReleasedList;
    return *instance;
}

} // namespace

void queueReleasedDataHandle(SLMData* handle)
{
    std::lock_guard<std::mutex> lock(releasedList().mutex);
    releasedList().handles.push_back(handle);
}

void deleteReleasedDataHandles()
{
    std::vector<SLMData*> handles;
    {
        std::unique_lock<std::mutex> lock(releasedList().mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        handles.swap(releasedList().handles);
    }
    // Deleted outside the lock: a destructor may release further handles.
    for (SLMData* handle : handles)
        delete handle;
}
