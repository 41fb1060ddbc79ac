/*
 * Prepares a death-test child's standard streams and builds the regexes its console output must
 * match, with literal messages escaped before they go into the frame.
 */
#include "support/FatalExit.h"

#include <cstdio>
#include <unistd.h>

namespace testsupport {

void routeFatalOutput() {
    // Text still buffered would otherwise leave after the switch, and so land in standard error.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    close(STDIN_FILENO);
}

std::string escapeRegex(const std::string& text) {
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string escaped;
    for (const char c : text) {
        if (special.find(c) != std::string::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string fatalFramePattern(const std::string& messageRegex) {
    return "Fatal error\\(probably due to a LOLCAT\\):\n0x[0-9a-f]+: " + messageRegex +
           "\n\nPress the enter key to quit\\.\\.\\.";
}

std::string fatalFrame(const std::string& message) {
    return fatalFramePattern(escapeRegex(message));
}

} // namespace testsupport
