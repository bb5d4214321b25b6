/*
 * Checks how the message loop runs posted work and how it ends. Post from a worker thread blocks
 * until the GUI thread has run the function or the loop has halted; Post on the GUI thread only
 * queues, in order, for the next ProcessMessages. EndProcess and closing the main form both end
 * Run, the first by throwing ProcessHalt through the running handler and nested processing, after
 * which later ProcessMessages calls throw too. Input sources are polled by ProcessMessages except
 * while a modal dialog is open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/process_end.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

struct TestForm : Form {
    explicit TestForm(MessageLoop*) : Form("MainForm") {}
};

class LoopTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
};

TEST_F(LoopTest, PostFromAnotherThreadWaitsUntilItHasRun) {
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        app.Post([&] { ran = true; });
        returned = true;
    });
    // Keep processing until the worker's call has come back.
    while (!returned) app.ProcessMessages();
    worker.join();
    EXPECT_TRUE(ran);
}

TEST_F(LoopTest, PostFromAnotherThreadReturnsWhenTheApplicationHalts) {
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        app.Post([] {});
        returned = true;
    });
    // Halted before or after the hand-over: either way the worker is released and the
    // function never runs.
    app.Halt(HaltReason::SimulationEnd);
    worker.join();
    EXPECT_TRUE(returned);
}

TEST_F(LoopTest, PostOnTheGuiThreadRunsAtTheNextProcessing) {
    std::vector<int> ran;
    app.Post([&] { ran.push_back(1); });
    app.Post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    app.ProcessMessages();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(LoopTest, EndProcessUnwindsTheHandlerAndRunReturnsTheCode) {
    Timer timer("Timer1");
    bool after_exit = false;
    timer.OnTimer = [&](EventSource*) {
        timer.SetEnabled(false);
        // EndProcess does not return but throws, so after_exit stays false; Run returns 3 after
        // logging exit 3 and closing all dialogs once.
        EndProcess(3);
        after_exit = true;
    };
    timer.SetEnabled(true);
    EXPECT_EQ(app.Run(), 3);
    EXPECT_FALSE(after_exit);
    EXPECT_EQ(app.Halted(), HaltReason::ProcessExit);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"exit 3"}));
    EXPECT_EQ(platform.dialogs.close_all_calls, 1);
    EXPECT_TRUE(platform.dialogs.shown.empty());
}

TEST_F(LoopTest, ExitInsideNestedProcessingUnwindsTheOuterHandler) {
    std::vector<std::string> ran;
    app.Dispatch([&] {
        app.Post([&] { EndProcess(0); });
        ran.push_back("before");
        app.ProcessMessages();  // the exit happens in here and unwinds this handler
        ran.push_back("after");
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    // Once halted the loop stays halted: a later ProcessMessages throws ProcessHalt again.
    EXPECT_THROW(app.ProcessMessages(), ProcessHalt);
    EXPECT_TRUE(platform.dialogs.shown.empty());
}

TEST_F(LoopTest, ClosingTheMainFormEndsTheLoop) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    std::unique_ptr<TestForm> owner(form);
    bool asked = false;
    form->OnCloseQuery = [&](EventSource*, bool& can_close) {
        asked = true;
        EXPECT_TRUE(can_close);
    };
    Timer timer("T");
    timer.OnTimer = [&](EventSource*) { form->Close(); };
    timer.SetEnabled(true);
    // Close asks OnCloseQuery with can_close true; as the handler leaves it so, the main form
    // closes and Run returns 0, by which time the fake clock has advanced to 1000.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(platform.clock->Now(), 1000);
}

TEST_F(LoopTest, InputSourcesArePolledOnlyOutsideModalDialogs) {
    int polls = 0;
    app.AddInputSource([&] { ++polls; });
    app.ProcessMessages();
    EXPECT_EQ(polls, 1);
    // The dialog's nested ProcessMessages does not call the input source, so the count stays 1.
    platform.dialogs.while_open = [&](const auto&) { app.ProcessMessages(); };
    MessageDlg("x", mtError, mbOK, 0);
    EXPECT_EQ(polls, 1);
}

TEST_F(LoopTest, RunShowsTheMainFormUnlessToldNot) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    std::unique_ptr<TestForm> owner(form);
    app.Run();
    EXPECT_TRUE(form->Visible());
}

}  // namespace
}  // namespace bw
