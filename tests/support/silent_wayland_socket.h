#pragma once
// A Wayland compositor's socket that takes connections and answers none of
// them, as a stuck or busy compositor does: a client that tries it waits
// for good, or until its own time-out. Its path can be made to lead to a
// real compositor's socket, as a busy compositor answers at last. Closed,
// with the connections it took, when the object goes.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

class silent_wayland_socket {
public:
    explicit silent_wayland_socket(std::filesystem::path path)
        : path_(std::move(path))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.string().size() >= sizeof address.sun_path)
            return;
        std::strcpy(address.sun_path, path_.c_str());
        descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (descriptor_ >= 0 && (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                                 ::listen(descriptor_, 16) != 0)) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    silent_wayland_socket(const silent_wayland_socket&) = delete;
    silent_wayland_socket& operator=(const silent_wayland_socket&) = delete;
    ~silent_wayland_socket()
    {
        for (const int taken : taken_)
            ::close(taken);
        if (descriptor_ >= 0)
            ::close(descriptor_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    bool listening() const { return descriptor_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // The connections made since the last look, each kept unanswered.
    int connections()
    {
        int count = 0;
        for (int taken; descriptor_ >= 0 && (taken = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;
             ++count)
            taken_.push_back(taken);
        return count;
    }

    // From now on the path leads to the compositor whose socket is `socket`.
    bool answer_as(const std::filesystem::path& socket)
    {
        const std::filesystem::path link = path_.string() + ".link";
        std::error_code error;
        std::filesystem::create_symlink(socket, link, error);
        return !error && std::rename(link.c_str(), path_.c_str()) == 0;
    }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    std::vector<int> taken_;
};
