#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Prepares a death-test child: standard output joins standard error (which
// the death test reads) and standard input is closed, so fatalExit must not wait.
void routeFatalOutput();

// Regex-escapes `text` for the POSIX extended regexes of death tests.
std::string escapeRegex(const std::string& text);

// The whole fatal-error frame around `message`.
std::string fatalFrame(const std::string& message);

} // namespace testsupport

// `statement` must end the process through fatalExit with `message`: the
// fatal-error frame on the console and exit status 69.
#define EXPECT_FATAL(statement, message)                                                           \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            ::testsupport::routeFatalOutput();                                                     \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(69), ::testsupport::fatalFrame(message))
