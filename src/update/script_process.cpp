#include "script_process.h"

#include "update_log.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr char programName[] = "pixolune-update-script";

// The same descriptor at 10 or above, so that placing the program's
// descriptors 0, 1 and 3 never overwrites another of them.
int movedHigh(int fd)
{
    if (fd < 0)
        return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

// In the log's language, whatever the user's locale.
QString systemError(const char* what, int error)
{
    const char* description = ::strerrordesc_np(error);
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           (description ? QString::fromLatin1(description) : QStringLiteral("error ") + QString::number(error));
}

QString endOf(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("the script program was stopped by signal ") + QString::number(WTERMSIG(status));
    return QStringLiteral("the script program ended without an answer (exit code ") +
           QString::number(WEXITSTATUS(status)) + QStringLiteral(")");
}

} // namespace

ScriptProcess::ScriptProcess(const QByteArray& program, const QByteArray& request, std::chrono::milliseconds wallClock,
                             Finished finished, QObject* parent)
    : QObject(parent), finished_(std::move(finished))
{
    wallClock_.setSingleShot(true);
    connect(&wallClock_, &QTimer::timeout, this, [this] { finish(QStringLiteral("the script ran too long")); });
    const QString failure = start(program, request);
    if (!failure.isEmpty()) {
        logUpdateWarning(QStringLiteral("The update script program cannot run: ") + failure);
        QTimer::singleShot(0, this, [this, failure] { finish(failure); });
        return;
    }
    wallClock_.start(wallClock);
}

ScriptProcess::~ScriptProcess()
{
    stopProgram();
}

QByteArray ScriptProcess::besideExecutable(const char* executableLink)
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink(executableLink, path, sizeof path);
    if (length <= 0 || length == ssize_t(sizeof path))
        return {};
    const QByteArray executable(path, int(length));
    return executable.left(executable.lastIndexOf('/') + 1) + programName;
}

QString ScriptProcess::start(const QByteArray& program, const QByteArray& request)
{
    // Never one found through the working directory or the search path.
    if (program.isEmpty())
        return QStringLiteral("the executable's folder cannot be read from /proc/self/exe");
    if (!program.startsWith('/'))
        return QStringLiteral("the script program's path is not absolute: ") + QString::fromLocal8Bit(program);
    const int requestFd = movedHigh(::memfd_create("update-script-request", MFD_CLOEXEC));
    if (requestFd < 0 || !writeAll(requestFd, request) || ::lseek(requestFd, 0, SEEK_SET) != 0) {
        const QString failure = systemError("the script request could not be written", errno);
        if (requestFd >= 0)
            ::close(requestFd);
        return failure;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        const QString failure = systemError("no pipe for the script's answer", errno);
        ::close(requestFd);
        return failure;
    }
    const int readEnd = movedHigh(ends[0]);
    const int writeEnd = movedHigh(ends[1]);

    // The request on standard input, the answer on descriptor 3; standard
    // output, where the script's print writes, and standard error go
    // nowhere: nothing the program writes reaches this process's terminal or log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // Signals as a fresh program has them: this process ignores some and
    // blocks others. A process group of its own, which is killed whole.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    // Nothing of this process's environment: the program sets what it needs.
    char* arguments[] = {const_cast<char*>(program.constData()), nullptr};
    char* environment[] = {nullptr};
    const int error = ::posix_spawn(&pid_, program.constData(), &actions, &attributes, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(requestFd);
    ::close(writeEnd);
    if (error != 0 || readEnd < 0) {
        pid_ = -1;
        if (readEnd >= 0)
            ::close(readEnd);
        return systemError("the script program could not be started", error != 0 ? error : EMFILE);
    }
    ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ScriptProcess::readOutcome);
    return {};
}

void ScriptProcess::readOutcome()
{
    switch (readAvailable(int(notifier_->socket()), received_, maxOutcomeBytes)) {
    case ReadStop::wouldBlock: return;
    case ReadStop::tooLong: finish(QStringLiteral("the script program's answer is too long")); return;
    // The program has closed its end; what came is decoded, even after a failed read.
    case ReadStop::ended:
    case ReadStop::failed: finish(QString()); return;
    }
}

void ScriptProcess::finish(const QString& failure)
{
    const int status = stopProgram();
    std::optional<ScriptOutcome> outcome;
    QString reason = failure;
    if (reason.isEmpty()) {
        outcome = decodeOutcome(received_);
        if (!outcome)
            reason = endOf(status);
    }
    received_.clear();
    const Finished finished = std::move(finished_);
    finished_ = nullptr;
    if (finished)
        finished(std::move(outcome), reason);
}

int ScriptProcess::stopProgram()
{
    wallClock_.stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        ::close(int(notifier_->socket()));
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    int status = 0;
    if (pid_ > 0) {
        // The group is the program's as long as the program is not collected.
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    return status;
}
