/*
 * Starts a child process joined to the test by two pipes and learns its port from what it prints.
 * The constructor does all the work and blocks until the port line arrives, the output ends or ten
 * seconds pass; a port of 0 means none was read. The destructor closes the child's stdin, sends
 * SIGTERM and waits for it, so no zombie remains.
 */
#pragma once
// Runs a node script that prints "PORT <n>" once it listens. The script's stdin is a pipe
// held by this process: the peer exits when the test ends, even when the test crashes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class NodePeer {
public:
    NodePeer(const std::string& script, const std::vector<std::string>& args = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        // If the child kept the write end of its own stdin, it would never see end of file when
        // the test goes away.
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> argv = {"node", script};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        // These pointers borrow argv's strings, so argv must stay unchanged until the spawn
        // returns.
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        if (posix_spawnp(&pid_, "node", &fa, nullptr, cargv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        // With this copy closed, a child that dies early shows up as end of file in readPort.
        close(out[1]);
        stdin_ = in[1];
        // Keeps a peer spawned later from inheriting this end and holding the first one's stdin
        // open.
        fcntl(stdin_, F_SETFD, FD_CLOEXEC);
        stdout_ = out[0];
        fcntl(stdout_, F_SETFD, FD_CLOEXEC);
        port_ = readPort(10000);
    }
    ~NodePeer() {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) close(stdout_);
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Polls in 100 ms slices so the deadline is checked even when nothing is printed. Lines
    // without the prefix are dropped; "PORT 8123" yields 8123.
    int readPort(int timeoutMs) {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char ch;
            if (read(stdout_, &ch, 1) != 1) return 0;
            if (ch == '\n') {
                if (line.rfind("PORT ", 0) == 0) return std::stoi(line.substr(5));
                line.clear();
            } else {
                line += ch;
            }
        }
        return 0;
    }
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    int port_ = 0;
};
