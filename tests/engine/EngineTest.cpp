/*
 * Runs the engine's fatal exit and failed start-up as exit tests, since both cases end the process
 * they run in and are judged by their exit status and error output.
 */
#include "engine/Engine.h"
#include "support/FatalExit.h"

#include <gtest/gtest.h>

TEST(FatalExit, PrintsTheFrameAndExits69WithoutWaitingOnClosedInput) {
    EXPECT_FATAL(Vantor::fatalExit("Ha LOSER!!!!111"), "Ha LOSER!!!!111");
}

TEST(FatalExit, EmptyMessageStillWritesTheAddressLine) {
    EXPECT_FATAL_MATCHING(Vantor::fatalExit(""),
                          "LOLCAT\\):\n0x[0-9a-f]+: \n\nPress the enter key");
}

TEST(InitEngine, ReturnsZeroAndSaysNothingWhenVideoCannotStart) {
    // The block runs in a child process, so the changed SDL_VIDEODRIVER stays there. Only stderr
    // is matched, so the status and captured stdout are reprinted on it.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            testing::internal::CaptureStdout();
            const int status = Vantor::initEngine();
            const std::string printed = testing::internal::GetCapturedStdout();
            std::fprintf(stderr, "status=%d printed=[%s]", status, printed.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "status=0 printed=\\[\\]");
}
