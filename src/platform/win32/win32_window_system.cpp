// Native event processing for the application's own message loop, the peers' factory and
// the screen's density.

#include <cmath>
#include <vector>

#include "win32_backend.h"
#include "win32_dialogs.h"
#include "win32_peers.h"

namespace bw {
namespace {

class Win32WindowSystem : public WindowSystem {
  public:
    // Auto-reset event: a Wake() releases one wait and then clears itself, so a stale wake ends at
    // most one later wait.
    Win32WindowSystem() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        win32::RegisterClasses();
    }
    ~Win32WindowSystem() override { CloseHandle(wake_); }
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

    std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* parent,
                                            PeerCallbacks callbacks) override {
        // Forms are top-level and take no parent. Every other kind lives inside its parent's
        // native window, so a null parent, or one that is not a win32 peer, gives no peer.
        if (kind == ControlKind::Form) return win32::MakeFormPeer(callbacks);
        auto* parent_peer = dynamic_cast<win32::Peer*>(parent);
        if (!parent_peer) return nullptr;  // a control needs a window to live in
        return win32::MakeChildPeer(kind, parent_peer->Handle(), callbacks);
    }

    void ProcessNativeEvents() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;  // the application's loop decides its end
            // A message that DialogMessage takes is neither translated nor dispatched here.
            if (win32::DialogMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void WaitNativeEvents(double max_ms) override {
        // Rounded up, so a wait of 0.2 ms lasts 1 ms; zero or a negative time does not wait and
        // only handles what is queued.
        const DWORD ms = max_ms > 0 ? static_cast<DWORD>(std::ceil(max_ms)) : 0;
        // MWMO_INPUTAVAILABLE also returns for input that is already queued but was seen by an
        // earlier peek, which a plain wait would sleep through.
        if (ms > 0) MsgWaitForMultipleObjectsEx(1, &wake_, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ProcessNativeEvents();
    }

    void Wake() override { SetEvent(wake_); }

  private:
    HANDLE wake_;
};

class Win32Screen : public Screen {
  public:
    int PixelsPerInch() const override {
        HDC dc = GetDC(nullptr);
        int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        // A missing device context or a non-positive density falls back to 96.
        return ppi > 0 ? ppi : 96;
    }
};

}  // namespace

std::unique_ptr<WindowSystem> MakeWin32WindowSystem() {
    return std::make_unique<Win32WindowSystem>();
}

std::unique_ptr<Screen> MakeWin32Screen() {
    return std::make_unique<Win32Screen>();
}

void* NativeWindowOf(const Control& control) {
    // Null for a control with no peer or with a peer from another backend.
    auto* peer = dynamic_cast<win32::Peer*>(control.Peer());
    return peer ? peer->Handle() : nullptr;
}

}  // namespace bw
