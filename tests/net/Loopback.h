#pragma once
// Plain sockets on 127.0.0.1 for tests that need a peer which misbehaves below HTTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

// A TCP socket bound to a free loopback port (listening when backlog > 0); -1 on failure.
inline int loopbackSocket(int backlog, int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || (backlog > 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// A loopback port where nothing listens (it was free a moment ago).
inline int deadPort() {
    int port = 0;
    int fd = loopbackSocket(0, &port);
    if (fd >= 0) ::close(fd);
    return port;
}

inline std::string loopbackUrl(const std::string& scheme, int port) {
    return scheme + "://127.0.0.1:" + std::to_string(port);
}
