// A signal that comes before the program's application exists (its start may hang on a file or
// a display that does not answer): no port is open yet, so it ends the program at once with
// 128 plus its number, instead of waiting for an application that may never come.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "app/terminal_face.h"

namespace bw {
namespace {

TEST(EarlySignal, EndsTheProgramAtOnceWithItsCode) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::atomic<bool> over{false};
            HaltProgramOnInterrupt(over)(signal_number);
            ::_exit(0);  // the handler returned: the signal would have been lost
        }
        int status = 0;
        int waited = 0;
        for (; ::waitpid(child, &status, WNOHANG) != child && waited < 5000; waited += 10)
            ::usleep(10000);
        if (waited >= 5000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the handler waits for an application that never comes";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    }
}

}  // namespace
}  // namespace bw
