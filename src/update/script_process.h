#pragma once
// One run of the program that runs the update server's script
// (update_script_main.cpp), watched from the main loop: the request goes in
// through a memory file, the outcome comes back through a pipe, and
// the program is killed when it runs past its wall clock or sends more than
// an outcome can hold. Deleting the run kills the program at once.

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
    ScriptProcess(const QString& program, const QByteArray& request, std::chrono::milliseconds wallClock,
                  Finished finished, QObject* parent);
    ~ScriptProcess() override;

    // The script program beside this process's executable.
    static QString besideExecutable();

private:
    // Empty when the program runs, else why it does not.
    QString start(const QString& program, const QByteArray& request);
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
