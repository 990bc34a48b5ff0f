#pragma once
// One run of the program that runs the update server's script
// (update_script_main.cpp), watched from the main loop: the program is
// started by its absolute path, with an empty environment, in a process
// group of its own; the request goes in through a memory file, the outcome
// comes back through a pipe, and the group is killed when the program runs
// past its wall clock or sends more than an outcome can hold
// (maxOutcomeBytes). Deleting the run kills the program at once.

#include "script_exchange.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

class ScriptProcess : public QObject {
public:
    // The outcome, or the reason why there is none.
    using Finished = std::function<void(std::optional<ScriptOutcome> outcome, const QString& failure)>;

    // `finished` follows once, from the main loop, unless the run is deleted first.
    // A program that cannot start is logged as a warning.
    ScriptProcess(const QByteArray& program, const QByteArray& request, std::chrono::milliseconds wallClock,
                  Finished finished, QObject* parent);
    ~ScriptProcess() override;

    // The script program beside the executable that the link names, as bytes
    // of the file system; empty when the link cannot be read.
    static QByteArray besideExecutable(const char* executableLink = "/proc/self/exe");

private:
    // Empty when the program runs, else why it does not.
    QString start(const QByteArray& program, const QByteArray& request);
    void readOutcome();
    void finish(const QString& failure);
    // Kills the program when it still runs and collects it; its wait status.
    int stopProgram();

    Finished finished_;
    pid_t pid_ = -1;
    // Watches the read end of the outcome's pipe, which stopProgram closes.
    QSocketNotifier* notifier_ = nullptr;
    QTimer wallClock_;
    QByteArray received_;
};
