#pragma once
#include <string>

// Runs a command of the build's tools (content compiler, asset dumper) for a test.
namespace testsupport {

struct ToolRun {
    int status = -1;      // exit status, -1 when it did not exit normally
    std::string output;   // stdout and stderr together
};

// The folder of the built tools, ending in "/".
std::string toolsDir();
ToolRun runTool(const std::string& command);

}  // namespace testsupport
