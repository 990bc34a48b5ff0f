/*
 * Runs serve_process on its own thread, stores its return in result, and joins on destruction.
 */
#include "process_loop_thread.h"

#include "process_server.h"

ProcessLoopThread::ProcessLoopThread(SLMManagerProcess& manager, int32_t port, TrayIcon& tray)
    : manager_(manager), port_(port), tray_(tray)
{
}

ProcessLoopThread::~ProcessLoopThread()
{
    join();
}

void ProcessLoopThread::run()
{
    result = serve_process(manager_, port_, tray_);
}
