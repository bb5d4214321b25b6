#pragma once
// The inside of a Strands, shared by its two source files.

#include "strands.h"

namespace bw {

// A participant's wait, for as long as it waits.
struct Strands::Pending {
    Wait wait;
    std::uint64_t seq = 0;  // when it began, among all waits: ties go to the earlier
    bool stalled = false;   // granted although nothing could end it
};

struct Strands::Participant {
    Strands* strands = nullptr;
    Pending* pending = nullptr;  // the wait it is in; null while it runs (or has ended)
    Pending start;               // a task's first wait: for its turn to begin
    // Virtual time: woken alone when the baton is handed to it (a wake of every participant
    // on each hand-over makes many runs side by side slow down with their square).
    std::condition_variable turn;
    bool done = false;      // a task that has ended
    bool reported = false;  // its failure has been rethrown by a join
    std::exception_ptr failure;
    std::thread thread;
};

}  // namespace bw
