// Modal message boxes with a caption, an icon, the text and the single OK button. A system
// MessageBox would run a message loop of its own, blind to the application's posted events
// and timers; this box runs the application's loop instead, as long as it is open, with the
// other windows of the thread disabled.

#include "win32_dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/observer.h"
#include "win32_backend.h"
#include "win32_peers.h"

namespace bw {
namespace win32 {
namespace {

// The box can be neither resized nor minimised. WS_CLIPCHILDREN keeps the class brush from
// painting over the icon, text and button. Layout passes this same style pair to
// AdjustWindowRectEx, so the two must stay in step with CreateWindowExW for the client area to
// come out as computed.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;

// Built on first use and shared by every box. A handle enters when its MessageBoxWindow is built
// and leaves in WM_DESTROY. Nested boxes sit here together in opening order, read by DialogMessage
// and CloseAll.
std::vector<HWND>& OpenBoxes() {
    static std::vector<HWND> boxes;
    return boxes;
}

// OK, Enter and Escape (IDOK or IDCANCEL through IsDialogMessageW) and the close button all
// destroy the window at once. The MessageBoxWindow object outlives it: its Open() turns false,
// which ends the loop in ShowMessage.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) DestroyWindow(hwnd);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        // Dropping the handle here keeps DialogMessage and CloseAll from reaching a window that is
        // already gone.
        case WM_DESTROY: {
            auto& boxes = OpenBoxes();
            boxes.erase(std::remove(boxes.begin(), boxes.end(), hwnd), boxes.end());
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// `done` is set before the class is registered, so registration is attempted once per process,
// whether or not it succeeds.
void RegisterBoxClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW box{};
    box.cbSize = sizeof box;
    box.lpfnWndProc = BoxProc;
    box.hInstance = Instance();
    box.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A class brush given as a system colour index must be that index plus one.
    box.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    box.lpszClassName = kMessageBoxClass;
    RegisterClassExW(&box);
}

// The font the system uses for message text, owned by the box and deleted in its destructor.
HFONT MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// DT_CALCRECT measures without drawing. The width is capped at max_width and lines break at words
// to fit, so cy grows with the number of lines. cx may come out narrower when the longest line is
// shorter.
SIZE TextSize(HFONT font, const std::wstring& text, int max_width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, max_width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The windows of this thread that a modal box takes the input from.
std::vector<HWND> DisableThreadWindows(HWND except) {
    // Only windows that are visible and enabled are collected, so the destructor re-enables just
    // these. With two boxes nested, the outer box is disabled by the inner one and given back when
    // the inner closes.
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    windows.erase(std::remove(windows.begin(), windows.end(), except), windows.end());
    for (HWND hwnd : windows) EnableWindow(hwnd, FALSE);
    return windows;
}

// One open box: built, shown and centred on construction; gone with the object, however
// the wait for it ends (also by a halt unwinding the program).
class MessageBoxWindow {
  public:
    // Order matters here. The window is created at zero size, laid out and centred, then the other
    // windows are disabled with the box itself excluded, and only then shown. The active window
    // becomes the owner so the box stays above it, and the OK button gets the focus for Enter and
    // Space.
    MessageBoxWindow(DialogKind kind, const std::string& caption, const std::string& text) {
        RegisterBoxClass();
        font_ = MessageFont();
        owner_ = GetActiveWindow();
        hwnd_ = CreateWindowExW(kBoxExStyle, kMessageBoxClass, Widen(caption).c_str(), kBoxStyle, 0,
                                0, 0, 0, owner_, nullptr, Instance(), nullptr);
        OpenBoxes().push_back(hwnd_);
        Layout(kind, Widen(text));
        disabled_ = DisableThreadWindows(hwnd_);
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        SetFocus(button_);
    }
    ~MessageBoxWindow() {
        // The owner gets its input back before the box goes, so it is activated again.
        for (HWND hwnd : disabled_)
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
        // The box may already be gone through OK, Escape or CloseAll.
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        if (owner_ && IsWindow(owner_)) SetActiveWindow(owner_);
        // Deleted only after the window and its children that used it are destroyed.
        if (font_) DeleteObject(font_);
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    bool Open() const { return IsWindow(hwnd_) && IsWindowVisible(hwnd_); }
    // Shown and given the keyboard.
    bool Ready() const { return Open() && GetForegroundWindow() == hwnd_; }

  private:
    // Lengths are given at 96 dpi and scaled: at 144 dpi s is 1.5, so margin 18 and the button 132
    // by 39. With a 32-pixel icon and text measuring 200 by 16 at 96 dpi, body_h is 32, client_w
    // is max(36+32+200, 112) = 268 and client_h is 12+32+12+26+12 = 94.
    void Layout(DialogKind kind, const std::wstring& text) {
        HDC dc = GetDC(nullptr);
        const double s = GetDeviceCaps(dc, LOGPIXELSY) / 96.0;
        ReleaseDC(nullptr, dc);
        auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
        const int margin = px(12), icon = GetSystemMetrics(SM_CXICON);
        const int button_w = px(88), button_h = px(26);
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        SIZE t = TextSize(font_, text, (area.right - area.left) * 3 / 5);
        const int body_h = std::max<int>(icon, t.cy);
        const int client_w = std::max<int>(margin * 3 + icon + t.cx, button_w + 2 * margin);
        const int client_h = margin + body_h + margin + button_h + margin;

        // Every kind other than Information shows the error icon.
        auto icon_id = kind == DialogKind::Information ? IDI_INFORMATION : IDI_ERROR;
        HWND icon_ctl = Child(WC_STATICW, L"", SS_ICON, margin, margin, icon, icon, 0);
        SendMessageW(
            icon_ctl, STM_SETICON,
            reinterpret_cast<WPARAM>(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(icon_id))), 0);
        Child(WC_STATICW, text.c_str(), SS_LEFT | SS_NOPREFIX, margin * 2 + icon,
              margin + (body_h - t.cy) / 2, t.cx, t.cy, kMessageTextId);
        // Id IDOK, so a click arrives in BoxProc as the same command that Enter gives.
        button_ = Child(WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, (client_w - button_w) / 2,
                        margin * 2 + body_h, button_w, button_h, IDOK);

        RECT outer{0, 0, client_w, client_h};
        // Turns the client size into the outer size, which is then centred on the work area.
        AdjustWindowRectEx(&outer, kBoxStyle, FALSE, kBoxExStyle);
        const int w = outer.right - outer.left, h = outer.bottom - outer.top;
        SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - w) / 2,
                     area.top + (area.bottom - area.top - h) / 2, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The id travels in the menu parameter, as Win32 takes a child's id.
    HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
               int id) {
        HWND child =
            CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return child;
    }

    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    HWND button_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<HWND> disabled_;
};

}  // namespace

// IsDialogMessageW gives the box Enter, Escape and Space handling, but only for messages aimed at
// a box or one of its children. All other messages return false and are dispatched as usual.
bool DialogMessage(MSG& msg) {
    for (HWND box : OpenBoxes())
        if ((msg.hwnd == box || IsChild(box, msg.hwnd)) && IsDialogMessageW(box, &msg)) return true;
    return false;
}

}  // namespace win32

namespace {

class Win32Dialogs : public Dialogs {
  public:
    void ShowMessage(DialogKind kind, const std::string& caption,
                     const std::string& text) override {
        // The box lives on this stack frame, so its destructor re-enables the windows and destroys
        // it however ShowMessage is left.
        win32::MessageBoxWindow box(kind, caption, text);
        // Our own modal loop: the application's posted events and timers go on running, and
        // an exception or halt never unwinds through the system's frames.
        DialogReadyNotice ready(caption);
        while (box.Open()) {
            ready.Check(box.Ready());
            // Without an application object, WaitMessage blocks until input arrives, then the
            // queue is drained, letting box messages reach DialogMessage before translation.
            if (Application) {
                Application->HandleMessage();
            } else {
                WaitMessage();
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (win32::DialogMessage(msg)) continue;
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
        }
    }

    void CloseAll() override {
        // Copied because DestroyWindow runs WM_DESTROY, which erases from the live list while it
        // is being walked. Each waiting ShowMessage then finds its box closed and returns.
        std::vector<HWND> boxes = win32::OpenBoxes();
        for (HWND box : boxes) DestroyWindow(box);
    }
};

}  // namespace

std::unique_ptr<Dialogs> MakeWin32Dialogs() {
    return std::make_unique<Win32Dialogs>();
}

}  // namespace bw
