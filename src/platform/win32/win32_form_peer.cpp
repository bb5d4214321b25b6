// The peer of a form: a top-level window with a fixed single border, the system menu and the
// minimise button, centred on the screen when first shown, scaled anew when it is moved onto
// a screen of another density.

#include "platform/window_bounds.h"
#include "win32_peers.h"

namespace bw::win32 {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kIconResource = 1;  // the executable's main icon (brennwerk.rc)

RECT WorkArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The work area of the screen that holds most of `r`.
RECT WorkAreaAt(const RECT& r) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return WorkArea();
    return info.rcWork;
}

HICON ProgramIcon(int size_metric_x, int size_metric_y) {
    auto icon = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource),
                                              IMAGE_ICON, GetSystemMetrics(size_metric_x),
                                              GetSystemMetrics(size_metric_y), LR_DEFAULTCOLOR));
    return icon ? icon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

class FormPeer : public Peer {
  public:
    FormPeer(HWND hwnd, const PeerCallbacks& callbacks)
        : Peer(hwnd),
          close_requested_(callbacks.close_requested),
          density_changed_(callbacks.density_changed) {
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(ProgramIcon(SM_CXICON, SM_CYICON)));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(ProgramIcon(SM_CXSMICON, SM_CYSMICON)));
    }

    void RequestClose() { CallFromWindow(close_requested_); }

    // The window has been moved onto a screen of another density (WM_DPICHANGED): the form
    // scales itself to it, and its new outer size is placed where the system suggests.
    void ChangeDensity(int ppi, const RECT& suggested) {
        moving_to_ = &suggested;
        CallFromWindow([&] {
            if (density_changed_) density_changed_(ppi);
        });
        moving_to_ = nullptr;
    }

    void SetBounds(const PixelRect& r) override {
        if (has_outer_) return;  // the outer size rules; the position is the centre
        RECT rect{0, 0, r.width, r.height};
        AdjustWindowRectEx(&rect, kFormStyle, FALSE, 0);
        SetWindowPos(hwnd_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetOuterSize(int width, int height) override {
        has_outer_ = true;
        // As far as the screen can show it (see window_bounds.h).
        const RECT area = moving_to_ ? WorkAreaAt(*moving_to_) : WorkArea();
        const PixelSize shown =
            BoundedWindowSize({width, height}, {area.right - area.left, area.bottom - area.top});
        if (moving_to_) {
            SetWindowPos(hwnd_, nullptr, moving_to_->left, moving_to_->top, shown.width,
                         shown.height, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        SetWindowPos(hwnd_, nullptr, 0, 0, shown.width, shown.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Center() override {
        const RECT area = WorkArea();
        RECT outer{};
        GetWindowRect(hwnd_, &outer);
        const int w = outer.right - outer.left, h = outer.bottom - outer.top;
        SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - w) / 2,
                     area.top + (area.bottom - area.top - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetVisible(bool on) override {
        ShowWindow(hwnd_, on ? SW_SHOWNORMAL : SW_HIDE);
        if (on) UpdateWindow(hwnd_);
    }
    void SetFocus() override {
        // The form's own focus request: activate it unless it is the active window already.
        if (GetForegroundWindow() != hwnd_) SetForegroundWindow(hwnd_);
        SetActiveWindow(hwnd_);
    }

  private:
    std::function<void()> close_requested_;
    std::function<void(int)> density_changed_;
    bool has_outer_ = false;
    const RECT* moving_to_ = nullptr;  // during a change of density: the suggested place
};

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (HandleChildMessage(msg, wp, lp, result)) return result;
    if (msg == WM_DPICHANGED) {
        // Declared per-monitor aware, the window is scaled by nobody but itself.
        if (auto* form = dynamic_cast<FormPeer*>(PeerOf(hwnd)))
            form->ChangeDensity(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    }
    if (msg == WM_CLOSE) {
        // The framework decides: close query, hiding, ending the message loop.
        if (auto* form = dynamic_cast<FormPeer*>(PeerOf(hwnd))) form->RequestClose();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterFormClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = Instance();
    form.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    form.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
}

}  // namespace

std::unique_ptr<Peer> MakeFormPeer(const PeerCallbacks& callbacks) {
    RegisterFormClass();
    HWND hwnd =
        CreateWindowExW(0, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, Instance(), nullptr);
    return std::make_unique<FormPeer>(hwnd, callbacks);
}

}  // namespace bw::win32
