#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Prepares a death-test child: standard output joins standard error (which
// the death test reads) and standard input is closed, so fatalExit must not wait.
void routeFatalOutput();

// Regex-escapes `text` for the POSIX extended regexes of death tests.
std::string escapeRegex(const std::string& text);

// The whole fatal-error frame around a message given as a regex, for
// messages that name a path or carry a system's reason.
std::string fatalFramePattern(const std::string& messageRegex);

// The whole fatal-error frame around `message`, matched literally.
std::string fatalFrame(const std::string& message);

} // namespace testsupport

// `statement` must end the process through fatalExit, with exit status 69
// and what the console shows matching `regex`.
#define EXPECT_FATAL_MATCHING(statement, regex)                                                    \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            ::testsupport::routeFatalOutput();                                                     \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(69), regex)

// `statement` must end the process through fatalExit with `message`: the
// fatal-error frame on the console and exit status 69.
#define EXPECT_FATAL(statement, message)                                                           \
    EXPECT_FATAL_MATCHING(statement, ::testsupport::fatalFrame(message))
