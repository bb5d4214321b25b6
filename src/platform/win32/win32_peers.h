#pragma once
// Native peers of the controls over Win32 windows and common controls (private to the
// Win32 backend). Every peer's window carries a pointer to its peer (GWLP_USERDATA), so the
// notifications that Windows sends to a parent reach the child's peer.

#include <functional>
#include <memory>

#include "win32_api.h"

namespace bw::win32 {

class Peer : public ControlPeer {
  public:
    explicit Peer(HWND hwnd);
    ~Peer() override;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    HWND Handle() const { return hwnd_; }

    void SetBounds(const PixelRect& r) override;
    void SetText(const std::string& text) override;
    void SetFont(const FontSpec& font) override;
    void SetEnabled(bool on) override;
    void SetVisible(bool on) override;
    void Repaint() override;
    void SetFocus() override;

    // A WM_COMMAND notification of this control (its code), sent to the parent.
    virtual void OnCommand(WORD /*code*/) {}
    // WM_CTLCOLORSTATIC for this control: a brush, or null for the default.
    virtual HBRUSH OnColor(HDC /*dc*/) { return nullptr; }
    HFONT Font() const { return font_; }

  protected:
    HWND hwnd_;
    HFONT font_ = nullptr;
};

// The peer of the control whose window this is, or null.
Peer* PeerOf(HWND hwnd);
// The share of a parent's window procedure that concerns its children (commands, colours);
// true when the message was handled, `result` then holds the answer.
bool HandleChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
// Runs a callback from a window procedure: nothing may unwind through the system's frames.
void CallFromWindow(const std::function<void()>& fn);

std::unique_ptr<Peer> MakeFormPeer(const PeerCallbacks& callbacks);
std::unique_ptr<Peer> MakeChildPeer(ControlKind kind, HWND parent, const PeerCallbacks& callbacks);

// The module's instance and the window classes of our own (registered once).
HINSTANCE Instance();
void RegisterClasses();
extern const wchar_t kFormClass[];
extern const wchar_t kPanelClass[];
extern const wchar_t kMessageBoxClass[];

// The colour of a PaintColor (0x00BBGGRR, or a system colour with a high byte).
COLORREF ToColorRef(PaintColor c);

}  // namespace bw::win32
