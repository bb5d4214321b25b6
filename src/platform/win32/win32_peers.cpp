// The common part of the peers, and the child controls: label, panel, progress bar,
// drop-down list, button and group box.

#include "win32_peers.h"

#include <vector>

namespace bw::win32 {

// The form peer registers kFormClass, RegisterClasses registers kPanelClass, and the dialogs
// register kMessageBoxClass.
const wchar_t kFormClass[] = L"BrennwerkForm";
const wchar_t kPanelClass[] = L"BrennwerkPanel";
const wchar_t kMessageBoxClass[] = L"BrennwerkMessageBox";

// A null module name gives the executable's own module, whose resources and classes these peers
// use.
HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// A PaintColor with any bit of its top byte set is a system colour whose low byte is the
// GetSysColor index, so 0x80000005 gives GetSysColor(5). Otherwise the low 24 bits are taken as a
// COLORREF, red in the lowest byte, so 0x0000FF is red.
COLORREF ToColorRef(PaintColor c) {
    if (c & 0xFF000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// An empty function is a no-op. Exceptions stop here so none unwinds through a window procedure
// into the system's frames.
void CallFromWindow(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        // The controls run their handlers through the application's guard; this only
        // catches what might escape without one (no application object yet).
    }
}

// ---- The common part -----------------------------------------------------------------------

Peer::Peer(HWND hwnd) : hwnd_(hwnd) {
    // Storing the peer in the window's user data is what lets PeerOf find it from a handle in any
    // window procedure. A null handle from a failed creation stores nothing.
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Peer::~Peer() {
    if (hwnd_ && IsWindow(hwnd_)) {
        // Cleared first, so messages sent while the window is destroyed find no peer half torn
        // down.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (font_) DeleteObject(font_);
}

Peer* PeerOf(HWND hwnd) {
    // Null for a null handle or for a window whose user data was never set.
    return hwnd ? reinterpret_cast<Peer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void Peer::SetBounds(const PixelRect& r) {
    MoveWindow(hwnd_, r.left, r.top, r.width, r.height, TRUE);
}

void Peer::SetText(const std::string& text) {
    SetWindowTextW(hwnd_, Widen(text).c_str());
}

void Peer::SetFont(const FontSpec& font) {
    // A negative height is the character height in pixels, as the system takes it.
    HFONT created =
        CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, Widen(font.name).c_str());
    // On failure the current font stays. The window is handed the new font before the old one is
    // deleted, so it never holds a deleted font.
    if (!created) return;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    if (font_) DeleteObject(font_);
    font_ = created;
}

void Peer::SetEnabled(bool on) {
    EnableWindow(hwnd_, on ? TRUE : FALSE);
}

void Peer::SetVisible(bool on) {
    ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE);
}

void Peer::Repaint() {
    // Paints at once, children included, instead of waiting for the next WM_PAINT.
    RedrawWindow(hwnd_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Peer::SetFocus() {
    ::SetFocus(hwnd_);
}

// The form and group box procedures route control notifications here. The control's handle in lp
// leads to its peer. A WM_COMMAND with lp 0, from a menu or accelerator, finds no peer and falls
// through.
bool HandleChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            if (Peer* child = PeerOf(reinterpret_cast<HWND>(lp))) {
                child->OnCommand(HIWORD(wp));
                result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLORSTATIC:
            if (Peer* child = PeerOf(reinterpret_cast<HWND>(lp))) {
                // A null brush leaves the colour to the parent's own default handling.
                if (HBRUSH brush = child->OnColor(reinterpret_cast<HDC>(wp))) {
                    result = reinterpret_cast<LRESULT>(brush);
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

namespace {

// Created at zero size; the framework's SetBounds places it afterwards.
HWND CreateChild(const wchar_t* cls, DWORD style, HWND parent, DWORD ex_style = 0) {
    // No control of this tool is a Tab stop: WS_TABSTOP is never set.
    return CreateWindowExW(ex_style, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           nullptr, Instance(), nullptr);
}

// ---- Label ---------------------------------------------------------------------------------

class LabelPeer : public Peer {
  public:
    // No wrapping, and an ampersand is shown as it stands instead of underlining.
    explicit LabelPeer(HWND parent)
        : Peer(CreateChild(WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX, parent)) {}
};

// ---- Panel: a coloured box with a lowered outer bevel and a centred caption ----------------

class PanelPeer : public Peer {
  public:
    explicit PanelPeer(HWND parent) : Peer(CreateChild(kPanelClass, 0, parent)) {}
    ~PanelPeer() override {
        if (brush_) DeleteObject(brush_);
    }
    void SetColor(PaintColor color) override {
        color_ = ToColorRef(color);
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(color_);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void SetText(const std::string& text) override {
        Peer::SetText(text);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void SetEnabled(bool on) override {
        Peer::SetEnabled(on);
        InvalidateRect(hwnd_, nullptr, TRUE);  // a disabled panel keeps its colour, greys its text
    }
    // The whole client area is filled and bevelled first, then the caption is drawn centred on one
    // line. GetWindowTextW copies at most 255 characters plus the terminator.
    void Paint(HDC dc) {
        RECT r;
        GetClientRect(hwnd_, &r);
        HBRUSH brush = brush_ ? brush_ : GetSysColorBrush(COLOR_BTNFACE);
        FillRect(dc, &r, brush);
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        wchar_t text[256];
        int n = GetWindowTextW(hwnd_, text, 256);
        // The stock GUI font stands in until SetFont gives one. The old font goes back so the
        // paint DC is left as it came.
        HGDIOBJ old_font = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawTextW(dc, text, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old_font);
    }

  private:
    COLORREF color_ = 0;
    HBRUSH brush_ = nullptr;
};

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (auto* panel = dynamic_cast<PanelPeer*>(PeerOf(hwnd))) panel->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;  // painted whole in WM_PAINT
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---- Progress bar --------------------------------------------------------------------------

class ProgressPeer : public Peer {
  public:
    // A range of 0 to 100, so SetPosition takes a percentage.
    explicit ProgressPeer(HWND parent) : Peer(CreateChild(PROGRESS_CLASSW, PBS_SMOOTH, parent)) {
        SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
        SendMessageW(hwnd_, PBM_SETSTEP, 1, 0);
        SendMessageW(hwnd_, PBM_SETPOS, 0, 0);
    }
    void SetPosition(int pos) override { SendMessageW(hwnd_, PBM_SETPOS, pos, 0); }
};

// ---- Drop-down list ------------------------------------------------------------------------

constexpr int kVisibleItems = 8;  // the dropped list's height, in entries

class ComboPeer : public Peer {
  public:
    ComboPeer(HWND parent, std::function<void(int)> picked)
        : Peer(CreateChild(WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL, parent)),
          picked_(std::move(picked)) {}
    void SetBounds(const PixelRect& r) override {
        // A combo box's window height includes its dropped list.
        MoveWindow(hwnd_, r.left, r.top, r.width, r.height * (kVisibleItems + 1), TRUE);
    }
    void SetItems(const std::vector<std::string>& items) override {
        SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : items)
            SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        // No entry selected, so the field is empty until SetItemIndex.
        SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    void SetItemIndex(int index) override {
        // CB_SETCURSEL sends no notification: a selection by the program raises no change.
        SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    void OnCommand(WORD code) override {
        // The operator's choice: the list closed on an entry, or an entry picked with the
        // keyboard while the list is closed.
        if (code == CBN_DROPDOWN) skip_change_ = false;
        const bool dropped = SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != 0;
        // Arrow keys inside the open list send CBN_SELCHANGE with the list dropped and are
        // ignored. Escape sends only CBN_SELENDCANCEL and is ignored as well.
        if (code != CBN_SELENDOK && !(code == CBN_SELCHANGE && !dropped)) return;
        if (code == CBN_SELENDOK) {
            // Closing the list also sends CBN_SELCHANGE afterwards: pick once.
            skip_change_ = true;
        } else if (skip_change_) {
            skip_change_ = false;
            return;
        }
        int index = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
        // Index -1, no selection, is never reported.
        if (index >= 0 && picked_) CallFromWindow([&] { picked_(index); });
    }

  private:
    std::function<void(int)> picked_;
    bool skip_change_ = false;
};

// ---- Button and group box ------------------------------------------------------------------

class ButtonPeer : public Peer {
  public:
    ButtonPeer(HWND parent, std::function<void()> clicked)
        : Peer(CreateChild(WC_BUTTONW, BS_PUSHBUTTON, parent)), clicked_(std::move(clicked)) {}
    void OnCommand(WORD code) override {
        if (code == BN_CLICKED) CallFromWindow(clicked_);
    }

  private:
    std::function<void()> clicked_;
};

// A group box is the parent of its controls: their notifications come to it.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR /*id*/,
                           DWORD_PTR /*data*/) {
    LRESULT result = 0;
    // A child peer's own colour or command handling comes first. Only otherwise does the box's
    // face colour below apply.
    if (HandleChildMessage(msg, wp, lp, result)) return result;
    if (msg == WM_CTLCOLORSTATIC) {
        // Labels inside take the window's face colour, not the box's default.
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

class GroupBoxPeer : public Peer {
  public:
    explicit GroupBoxPeer(HWND parent)
        : Peer(CreateChild(WC_BUTTONW, BS_GROUPBOX | WS_CLIPSIBLINGS, parent)) {
        // Subclass id 1 must match the RemoveWindowSubclass in the destructor. That destructor
        // runs before Peer::~Peer destroys the window, so the subclass is removed while the window
        // still exists.
        SetWindowSubclass(hwnd_, GroupProc, 1, 0);
    }
    ~GroupBoxPeer() override { RemoveWindowSubclass(hwnd_, GroupProc, 1); }
};

}  // namespace

// Runs once. The common controls must be initialised before any progress bar or standard control
// is created. CS_HREDRAW and CS_VREDRAW repaint the whole panel on resizing, since its caption is
// centred.
void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = Instance();
    panel.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
}

// Only the combo box and button take a callback. A form is not a child: it comes from
// MakeFormPeer, so Form and any other kind give null.
std::unique_ptr<Peer> MakeChildPeer(ControlKind kind, HWND parent, const PeerCallbacks& callbacks) {
    switch (kind) {
        case ControlKind::Label:
            return std::make_unique<LabelPeer>(parent);
        case ControlKind::Panel:
            return std::make_unique<PanelPeer>(parent);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressPeer>(parent);
        case ControlKind::ComboBox:
            return std::make_unique<ComboPeer>(parent, callbacks.picked);
        case ControlKind::Button:
            return std::make_unique<ButtonPeer>(parent, callbacks.clicked);
        case ControlKind::GroupBox:
            return std::make_unique<GroupBoxPeer>(parent);
        case ControlKind::Form:
            break;
    }
    return nullptr;
}

}  // namespace bw::win32
