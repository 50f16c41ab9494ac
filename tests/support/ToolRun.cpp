/*
 * Runs a shell command to its end and hands back its exit status with everything it printed.
 */
#include "tests/support/ToolRun.h"

#include <cstdio>
#include <sys/wait.h>

namespace testsupport {

std::string toolsDir() { return std::string(BV_ASSETS_DIR) + "/../tools/"; }

ToolRun runTool(const std::string& command) {
    ToolRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    // Without a pipe the status stays -1 and the output empty.
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testsupport
