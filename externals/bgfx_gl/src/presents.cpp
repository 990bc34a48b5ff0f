#include "presents.h"

#include <bgfx_gl/presents.h>

#include <atomic>

namespace {

std::atomic<uint64_t> s_presents{0};

} // namespace

uint64_t bgfx_gl::mainWindowPresents()
{
    return s_presents.load();
}

void bgfx::detail::countMainWindowPresent()
{
    s_presents.fetch_add(1);
}
