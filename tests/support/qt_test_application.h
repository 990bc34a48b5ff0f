#pragma once
// One QApplication for a whole test program (qt_test_application.cpp creates
// it before the first test), and a bounded wait that keeps serving its events.

#include "eventually.h"

#include <QCoreApplication>

// Processes Qt events until the condition holds, for at most 10 s, so that a
// lost event fails the test instead of blocking it.
template <typename Condition>
bool processEventsUntil(Condition condition)
{
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}
