/*
 * Times loopback TCP exchanges against a peer thread in this process. RawLink's constructor
 * listens on a loopback socket and starts a peer thread that accepts one connection and runs the
 * given serving function on it. It then connects the client. The destructor shuts the sockets down
 * so the peer's blocking calls return, then joins the peer. Each public function builds a link
 * with its own serving function and times exchanges from the client's side. Both ends set
 * TCP_NODELAY, so small messages go out at once.
 */
#include "raw_link.h"

#include "processor_time.h"
#include "support/loopback_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

bool receiveAll(int fd, uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::recv(fd, bytes, count, 0);
        // Both 0 (the peer closed) and an error give false; bytes already read are not reported.
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// A raw loopback link: a peer thread that accepts one connection and runs
// `serve` on it, and the connected client socket.
class RawLink {
public:
    explicit RawLink(std::function<void(int)> serve)
    {
        listener_ = bound_loopback_socket(0);
        ::listen(listener_, 1);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(bound_port(listener_));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The listener is already listening, so the client's connect completes into the backlog
        // whether or not the peer has reached accept.
        peer_ = std::thread([this, serve] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            serve(fd);
            ::close(fd);
        });
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    // Shutting the client down makes the peer's recv return 0, which ends serve. Shutting the
    // listener down wakes an accept still waiting. The listener is closed only after the join, so
    // the peer never uses a closed descriptor.
    ~RawLink()
    {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        ::shutdown(listener_, SHUT_RDWR);
        peer_.join();
        ::close(listener_);
    }

    int client = -1;

private:
    int listener_ = -1;
    std::thread peer_;
};

// Round trips of an 8-byte request and a 16-byte answer, as 150 and 140 are,
// in seconds, over `link`.
std::vector<double> pingPongTimes(RawLink& link, int count)
{
    std::vector<double> times;
    uint8_t request[8] = {};
    uint8_t answer[16];
    for (int i = 0; i < count; ++i) {
        const auto start = BenchClock::now();
        // The loop stops at the first failed exchange, so fewer than count times may come back.
        if (!send_all(link.client, request, sizeof request) || !receiveAll(link.client, answer, sizeof answer))
            break;
        times.push_back(seconds(BenchClock::now() - start));
    }
    return times;
}

} // namespace

std::vector<double> rawPingPong(int count)
{
    RawLink link([](int fd) {
        uint8_t request[8];
        const uint8_t answer[16] = {};
        // The peer answers until the client closes or a send fails.
        while (receiveAll(fd, request, sizeof request) && send_all(fd, answer, sizeof answer)) {
        }
    });
    return pingPongTimes(link, count);
}

std::vector<double> rawPingPongHandedOver(int count)
{
    RawLink link([](int fd) {
        std::mutex mutex;
        std::condition_variable handed;
        int pending = 0;
        bool ended = false;
        // pending counts requests read but not yet answered. The lock is released during the send,
        // so the reader can keep adding requests while an answer goes out.
        std::thread answering([&] {
            const uint8_t answer[16] = {};
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                handed.wait(lock, [&] { return pending > 0 || ended; });
                // The thread ends only once the reader has ended and nothing is pending, so each
                // request read is answered unless a send fails.
                if (pending == 0)
                    return;
                --pending;
                lock.unlock();
                const bool sent = send_all(fd, answer, sizeof answer);
                lock.lock();
                if (!sent)
                    return;
            }
        });
        uint8_t request[8];
        while (receiveAll(fd, request, sizeof request)) {
            std::lock_guard<std::mutex> lock(mutex);
            ++pending;
            handed.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        handed.notify_one();
        answering.join();
    });
    return pingPongTimes(link, count);
}

double rawTransfer(const std::vector<uint8_t>& out)
{
    // The peer captures only the size and reads exactly that many bytes before its one-byte
    // answer.
    RawLink link([bytes = out.size()](int fd) {
        std::vector<uint8_t> in(bytes);
        const uint8_t done = 1;
        if (receiveAll(fd, in.data(), in.size()))
            send_all(fd, &done, 1);
    });
    uint8_t done = 0;
    const auto start = BenchClock::now();
    // The time includes the peer reading every byte and answering; any failure gives 0.
    if (!send_all(link.client, out.data(), out.size()) || !receiveAll(link.client, &done, 1))
        return 0.0;
    return seconds(BenchClock::now() - start);
}
