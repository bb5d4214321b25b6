#pragma once
#include <stdexcept>
#include <string>

namespace bw {

// The framework's exception base: carries the text shown to the operator.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The silent abort: unwinds the running event handler and is dropped without a message.
class EAbort : public Exception {
  public:
    EAbort() : Exception("Operation aborted") {}
};

// Not an error: the process is ending (or a simulation has reached its end). Deliberately
// outside the std::exception hierarchy so that no ordinary handler swallows it. Thrown from
// the platform's waits and message processing once the application has halted.
struct ProcessHalt {
    int code = 0;
};

}  // namespace bw
