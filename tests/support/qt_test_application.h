#pragma once
// One QApplication for a whole test program (qt_test_application.cpp creates
// it before the first test), and a bounded wait that keeps serving its events.

#include <QCoreApplication>

#include <chrono>

// Processes Qt events until the condition holds, for at most 10 s, so that a
// lost event fails the test instead of blocking it.
template <typename Condition>
bool processEventsUntil(Condition condition)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
