// The communications calls, made to the system.

#include "win32_serial_calls.h"

namespace bw::win32 {

// Overlapped opening: every Read, Write and WaitEvent on this handle needs an OVERLAPPED, and
// share mode 0 refuses other openings of the port while the handle lives.
HANDLE CommCalls::Create(const char* path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

BOOL CommCalls::Read(HANDLE h, void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
    return ReadFile(h, buffer, size, done, ov);
}

BOOL CommCalls::Write(HANDLE h, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
    return WriteFile(h, buffer, size, done, ov);
}

BOOL CommCalls::WaitEvent(HANDLE h, DWORD* mask, OVERLAPPED* ov) {
    return WaitCommEvent(h, mask, ov);
}

BOOL CommCalls::SetMask(HANDLE h, DWORD mask) {
    return SetCommMask(h, mask);
}

// With wait FALSE, a request still in flight yields FALSE and ERROR_IO_INCOMPLETE rather than
// blocking.
BOOL CommCalls::Result(HANDLE h, OVERLAPPED* ov, DWORD* done, BOOL wait) {
    return GetOverlappedResult(h, ov, done, wait);
}

BOOL CommCalls::Cancel(HANDLE h, OVERLAPPED* ov) {
    return CancelIoEx(h, ov);
}

DWORD CommCalls::Await(HANDLE event, DWORD ms) {
    return WaitForSingleObject(event, ms);
}

BOOL CommCalls::ClearError(HANDLE h, DWORD* errors, COMSTAT* status) {
    return ClearCommError(h, errors, status);
}

BOOL CommCalls::Escape(HANDLE h, DWORD function) {
    return EscapeCommFunction(h, function);
}

BOOL CommCalls::ModemStatus(HANDLE h, DWORD* lines) {
    return GetCommModemStatus(h, lines);
}

BOOL CommCalls::Purge(HANDLE h, DWORD flags) {
    return PurgeComm(h, flags);
}

BOOL CommCalls::CloseDevice(HANDLE h) {
    return CloseHandle(h);
}

// A function-local static is built once, on the first call, and every caller shares that one
// instance.
std::shared_ptr<CommCalls> SystemCommCalls() {
    static const auto calls = std::make_shared<CommCalls>();
    return calls;
}

bool CancelAndAwait(CommCalls& calls, HANDLE h, OVERLAPPED* ov) {
    calls.Cancel(h, ov);  // fails when the request has completed meanwhile: nothing to cancel
    // The event is signalled whether the request was cancelled or finished on its own; a time-out
    // or failed wait means the OVERLAPPED may still be written.
    if (calls.Await(ov->hEvent, kCancelWaitMs) != WAIT_OBJECT_0) return false;
    DWORD done = 0;
    // The outcome is ignored: a cancelled request reports failure, and the caller only needs it
    // ended.
    calls.Result(h, ov, &done, FALSE);
    return true;
}

}  // namespace bw::win32
