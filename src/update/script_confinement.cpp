#include "script_confinement.h"

#include <seccomp.h>
#include <sys/mman.h>

#include <memory>

namespace {

struct Allowed {
    int call;
    // At most one condition on the call's arguments.
    unsigned conditions;
    scmp_arg_cmp condition;
};

constexpr scmp_arg_cmp argumentIs(unsigned argument, scmp_datum_t value)
{
    return {argument, SCMP_CMP_EQ, value, 0};
}

// The memory protection (argument 2 of mmap and mprotect) does not ask for execution.
constexpr scmp_arg_cmp notExecutable{2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0};

} // namespace

bool confineScriptRun()
{
    const Allowed allowed[] = {
        {SCMP_SYS(read), 1, argumentIs(0, 0)},
        {SCMP_SYS(write), 1, argumentIs(0, 1)},
        {SCMP_SYS(write), 1, argumentIs(0, 3)},
        {SCMP_SYS(mmap), 1, notExecutable},
        {SCMP_SYS(mprotect), 1, notExecutable},
        {SCMP_SYS(munmap), 0, {}},
        {SCMP_SYS(mremap), 0, {}},
        {SCMP_SYS(brk), 0, {}},
        // The only advice the C library's allocator gives (on freed memory of
        // a thread's arena or stack).
        {SCMP_SYS(madvise), 1, argumentIs(2, MADV_DONTNEED)},
        {SCMP_SYS(futex), 0, {}},
        {SCMP_SYS(clock_gettime), 0, {}},
        {SCMP_SYS(clock_getres), 0, {}},
        {SCMP_SYS(gettimeofday), 0, {}},
        {SCMP_SYS(rt_sigreturn), 0, {}},
        {SCMP_SYS(exit), 0, {}},
        {SCMP_SYS(exit_group), 0, {}},
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer asks where the signal stack is at every longjmp
        // (a Lua error) and before every call that does not return, and
        // gives its own advices on the shadow of the memory it maps.
        {SCMP_SYS(sigaltstack), 1, argumentIs(0, 0)},
        {SCMP_SYS(madvise), 1, argumentIs(2, MADV_NOHUGEPAGE)},
        {SCMP_SYS(madvise), 1, argumentIs(2, MADV_DONTDUMP)},
#endif
    };
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_KILL_PROCESS),
                                                                  seccomp_release);
    if (!filter || seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        return false;
    for (const Allowed& call : allowed) {
        if (seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW, call.call, call.conditions, &call.condition) != 0)
            return false;
    }
    return seccomp_load(filter.get()) == 0;
}
