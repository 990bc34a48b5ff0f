#pragma once
// Readings of another process from /proc: its page faults, its processor
// time (also its main thread's) and its resident memory.

#include <sys/types.h>

#include <utility>

// The minor page faults of the whole process so far.
unsigned long long minorFaultsOf(pid_t pid);

// The whole process's CPU seconds, and those of Mesa's software rasteriser threads.
std::pair<double, double> cpuSecondsOf(pid_t pid);

// The CPU seconds of the process's main thread (the thread whose id is the process's).
double mainThreadCpuSecondsOf(pid_t pid);

// The resident memory of a process in MiB; 0 when it cannot be read.
double residentMiB(pid_t pid);
