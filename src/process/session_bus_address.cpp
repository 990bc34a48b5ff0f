#include "session_bus_address.h"

#include "process/support/log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char address_variable[] = "DBUS_SESSION_BUS_ADDRESS";
constexpr char no_bus[] = "disabled:";

using Clock = std::chrono::steady_clock;

// The user's own bus, which libdbus and GDBus take where no address is set:
// a socket of this user at $XDG_RUNTIME_DIR/bus; empty for none.
std::string user_bus()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat socket_file {};
    if (::stat(path.c_str(), &socket_file) != 0 || !S_ISSOCK(socket_file.st_mode) ||
        socket_file.st_uid != ::getuid())
        return {};
    return "unix:path=" + path;
}

// An address value with its %XX escapes undone; nullopt where an escape is
// not two hex digits (the libraries refuse such an address too).
std::optional<std::string> unescaped(const std::string& value)
{
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            plain += value[i];
            continue;
        }
        unsigned char byte = 0;
        const char* digits = value.data() + i + 1;
        const char* end = value.data() + std::min(value.size(), i + 3);
        const auto [stop, error] = std::from_chars(digits, end, byte, 16);
        if (error != std::errc() || stop != digits + 2)
            return std::nullopt;
        plain += char(byte);
        i += 2;
    }
    return plain;
}

// The socket addresses of the address's unix entries, in their order
// (entries of other transports are left to the libraries).
std::vector<sockaddr_un> unix_sockets(const std::string& address)
{
    std::vector<sockaddr_un> sockets;
    std::istringstream entries(address);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        if (entry.rfind("unix:", 0) != 0)
            continue;
        std::istringstream keys(entry.substr(5));
        std::string pair;
        while (std::getline(keys, pair, ',')) {
            const bool path = pair.rfind("path=", 0) == 0, abstract = pair.rfind("abstract=", 0) == 0;
            if (!path && !abstract)
                continue;
            const std::optional<std::string> name = unescaped(pair.substr(pair.find('=') + 1));
            sockaddr_un socket{};
            socket.sun_family = AF_UNIX;
            if (!name || name->size() + 1 >= sizeof(socket.sun_path))
                continue;
            // An abstract name begins with a zero byte.
            name->copy(socket.sun_path + (abstract ? 1 : 0), name->size());
            sockets.push_back(socket);
        }
    }
    return sockets;
}

enum class Answer { Answered, Silent, Unreachable };

// Opens the bus's authentication as every client does and waits, until
// `deadline`, for the line the bus answers.
Answer ask(const sockaddr_un& bus, Clock::time_point deadline)
{
    // Not even the connection may wait: a bus that never takes one holds it.
    const int link = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (link < 0)
        return Answer::Unreachable;
    std::ostringstream uid;
    for (const char digit : std::to_string(::getuid()))
        uid << std::hex << std::setw(2) << std::setfill('0') << int(digit);
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL " + uid.str() + "\r\n";
    Answer answer = Answer::Unreachable;
    const int connected = ::connect(link, reinterpret_cast<const sockaddr*>(&bus), sizeof(bus));
    if (connected != 0 && errno == EAGAIN)
        answer = Answer::Silent;
    if (connected == 0 && ::send(link, greeting.data(), greeting.size(), MSG_NOSIGNAL) == ssize_t(greeting.size())) {
        answer = Answer::Silent;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{link, POLLIN, 0};
            const int polled = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
            if (polled < 0 && errno == EINTR)
                continue;
            char byte = 0;
            if (polled > 0 && ::recv(link, &byte, 1, 0) == 1)
                answer = Answer::Answered;
            break;
        }
    }
    ::close(link);
    return answer;
}

// Silent when one of the address's unix sockets takes the connection and
// none of them answers within the patience.
Answer ask_bus(const std::string& address)
{
    const Clock::time_point deadline = Clock::now() + session_bus_patience;
    Answer answer = Answer::Unreachable;
    for (const sockaddr_un& bus : unix_sockets(address)) {
        const Answer this_one = ask(bus, deadline);
        if (this_one == Answer::Answered)
            return this_one;
        if (this_one == Answer::Silent)
            answer = this_one;
    }
    return answer;
}

void run_without_bus()
{
    ::setenv(address_variable, no_bus, 1);
}

} // namespace

void settle_session_bus()
{
    const char* set = std::getenv(address_variable);
    const std::string address = set && *set ? std::string(set) : user_bus();
    if (address.empty()) {
        run_without_bus();
        log_entry(log_level::information)
            .append(L"No D-Bus session bus is set: the process runs without one (")
            .append(address_variable)
            .append(L"=")
            .append(no_bus)
            .append(L") rather than have D-Bus start one that would outlive it.");
        return;
    }
    if (ask_bus(address) != Answer::Silent)
        return;
    run_without_bus();
    log_entry(log_level::warning)
        .append(L"The D-Bus session bus at \"")
        .append(address)
        .append(L"\" does not answer within ")
        .append(long(session_bus_patience.count()))
        .append(L" ms: the process runs without one (")
        .append(address_variable)
        .append(L"=")
        .append(no_bus)
        .append(L"); the tray icon shows only in an XEmbed tray.");
}
