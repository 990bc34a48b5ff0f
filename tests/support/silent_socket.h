#pragma once
// A Unix socket that listens and never takes a connection, as a hung
// server's: a client connects and then waits for an answer that never comes.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class silent_socket {
public:
    explicit silent_socket(const std::filesystem::path& path)
    {
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        const std::string name = path.string();
        if (name.size() >= sizeof(at.sun_path))
            return;
        name.copy(at.sun_path, name.size());
        bound_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 && ::listen(socket_, 1) == 0;
    }
    silent_socket(const silent_socket&) = delete;
    silent_socket& operator=(const silent_socket&) = delete;
    ~silent_socket() { ::close(socket_); }

    // False when it could not listen there.
    bool bound() const { return bound_; }

private:
    int socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound_ = false;
};
