#pragma once
// The communications calls of an open serial device. The device makes them through this
// seam so that a test can stand in a driver that never completes a request, cancelled or
// not, or one whose device has gone.

#include <memory>

#include "win32_api.h"

namespace bw::win32 {

class CommCalls {
  public:
    virtual ~CommCalls() = default;
    // Each returns what the Win32 call returns and leaves the last error as it does.
    // CreateFileA: reading and writing, no sharing, an existing device, overlapped.
    virtual HANDLE Create(const char* path);
    virtual BOOL Read(HANDLE h, void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov);
    virtual BOOL Write(HANDLE h, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov);
    virtual BOOL WaitEvent(HANDLE h, DWORD* mask, OVERLAPPED* ov);  // WaitCommEvent
    virtual BOOL SetMask(HANDLE h, DWORD mask);
    virtual BOOL Result(HANDLE h, OVERLAPPED* ov, DWORD* done, BOOL wait);
    virtual BOOL Cancel(HANDLE h, OVERLAPPED* ov);  // CancelIoEx; null: every request
    virtual DWORD Await(HANDLE event, DWORD ms);    // WaitForSingleObject
    virtual BOOL ClearError(HANDLE h, DWORD* errors, COMSTAT* status);
    virtual BOOL Escape(HANDLE h, DWORD function);
    virtual BOOL ModemStatus(HANDLE h, DWORD* lines);
    virtual BOOL Purge(HANDLE h, DWORD flags);
    virtual BOOL CloseDevice(HANDLE h);
};

// The system itself.
std::shared_ptr<CommCalls> SystemCommCalls();

// How long a cancelled request may take to complete. A driver that never completes one
// would otherwise hang whoever waits for it: the line watch's end, the closing, a read.
inline constexpr DWORD kCancelWaitMs = 1000;

// Cancels the request of `ov` and waits at most kCancelWaitMs for it to complete. False
// when it has not: the driver may still write into its OVERLAPPED and buffer, which the
// caller must then let go without freeing them.
bool CancelAndAwait(CommCalls& calls, HANDLE h, OVERLAPPED* ov);

}  // namespace bw::win32
