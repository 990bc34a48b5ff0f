/*
 * A global gtest environment creates the program's one QApplication before the first test and
 * destroys it after the last.
 */
#include "qt_test_application.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication keeps referring to argc and argv while it lives.
        static int argc = 1;
        static char name[] = "pixolune-test";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application.reset(); }

private:
    std::unique_ptr<QApplication> application;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
