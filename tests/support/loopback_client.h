#pragma once
// A plain blocking TCP client on the loopback interface for the tests of the
// SDK link's server. Its reads give up after 10 s, so that a server that
// never answers fails the test instead of blocking it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Sends every byte, however the kernel splits the send; false when the link
// failed first.
inline bool send_all(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A port taken from the ephemeral range and tried again and again before its
// server listens can be given to the trying socket itself, which TCP then
// connects to itself: nobody served it.
inline bool connected_to_itself(int fd)
{
    sockaddr_in mine{}, peer{};
    socklen_t mineSize = sizeof mine, peerSize = sizeof peer;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mineSize) == 0 &&
           ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && mine.sin_port == peer.sin_port &&
           mine.sin_addr.s_addr == peer.sin_addr.s_addr;
}

class loopback_client {
public:
    static constexpr std::chrono::seconds patience{10};

    explicit loopback_client(uint16_t port, const char* address = "127.0.0.1")
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        timeval limit{static_cast<time_t>(patience.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
        connect_error_ = connected_ ? 0 : errno;
        if (connected_ && connected_to_itself(fd_)) {
            connected_ = false;
            connect_error_ = ECONNREFUSED;
        }
    }
    loopback_client(const loopback_client&) = delete;
    loopback_client& operator=(const loopback_client&) = delete;
    ~loopback_client() { ::close(fd_); }

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    int connect_error() const { return connect_error_; }
    bool write(const std::vector<uint8_t>& data) const
    {
        return send_all(fd_, data.data(), data.size());
    }
    void finish_writing() const { ::shutdown(fd_, SHUT_WR); }
    // Exactly `count` bytes, or what came before the end or the time limit.
    std::vector<uint8_t> read(size_t count) const
    {
        std::vector<uint8_t> out(count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(fd_, out.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
        return out;
    }
    // True when the server ended the link (end of stream) within the limit.
    bool sees_end() const
    {
        uint8_t byte = 0;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    int connect_error_ = 0;
};

// A socket bound to `port` on the loopback interface (0: any free port), as
// the process binds its own: a link of an earlier run that waits out its
// time does not keep the port. Without `reusing` as other programs bind
// theirs. -1 when the port is taken.
inline int bound_loopback_socket(uint16_t port, bool reusing = true)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = reusing ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// The port a bound socket has.
inline uint16_t bound_port(int fd)
{
    sockaddr_in at{};
    socklen_t length = sizeof(at);
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0 ? ntohs(at.sin_port) : 0;
}

// A port on the loopback interface that nobody listens on, kept for this
// test program until it ends: its socket stays bound, never listening, so
// that no other program's bind to port 0 or outgoing link takes the port
// while the process it is meant for starts, which under ctest -j runs
// beside many such programs. The process binds beside it, as the address
// may be reused.
inline uint16_t unused_loopback_port()
{
    static std::mutex lock;
    static std::vector<int> kept;
    const int fd = bound_loopback_socket(0);
    if (fd < 0)
        return 0;
    const std::lock_guard<std::mutex> held(lock);
    kept.push_back(fd);
    return bound_port(fd);
}

// Connects as soon as the server listens, trying for at most 10 s; the
// client is not connected when nobody listened in that time.
inline std::unique_ptr<loopback_client> connect_when_listening(uint16_t port)
{
    const auto deadline = std::chrono::steady_clock::now() + loopback_client::patience;
    for (;;) {
        auto client = std::make_unique<loopback_client>(port);
        if (client->connected() || std::chrono::steady_clock::now() > deadline)
            return client;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
