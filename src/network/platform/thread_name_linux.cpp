/*
 * Names the calling thread through pthread, after copying at most thread_name_limit bytes into a
 * null-terminated string.
 */
#include "thread_name.h"

#include <pthread.h>

#include <string>

namespace quorvel::platform {

void name_this_thread(std::string_view name)
{
    const std::string kept(name.substr(0, thread_name_limit));
    pthread_setname_np(pthread_self(), kept.c_str());
}

} // namespace quorvel::platform
