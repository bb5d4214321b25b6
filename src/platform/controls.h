#pragma once
// The window framework's components as the program uses them. Each control keeps its own
// state (so the program and tests can read it back) and mirrors every change to its native
// peer and to the attached observers. Positions are given at 96 pixels per inch and scaled
// by the form's density.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "observer.h"
#include "window_bounds.h"
#include "window_system.h"

namespace bw {

constexpr PaintColor clGreen = 0x008000;
constexpr PaintColor clLime = 0x00FF00;
constexpr PaintColor clBtnFace = 0xFF00000F;  // the system's button-face colour

class EventSource {
  public:
    virtual ~EventSource() = default;
};

using NotifyEvent = std::function<void(EventSource* Sender)>;

class Component : public EventSource {
  public:
    explicit Component(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
};

class Form;

class Control : public Component {
  public:
    Control(ControlKind kind, std::string name, Control* parent);
    ~Control() override;

    Control* Parent() const { return parent_; }
    Form* OwnerForm();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);  // logged, also when unchanged
    // Left, top, width, height at 96 pixels per inch.
    void SetBounds(int left, int top, int width, int height);
    PixelRect LayoutBounds() const { return layout_; }
    void SetFont(const FontSpec& font);
    const FontSpec& Font() const { return font_; }
    // Shows or hides the control (a form has its own, which also centres it).
    void SetVisible(bool on) {
        if (peer_) peer_->SetVisible(on);
    }
    bool TabStop() const { return false; }  // no control of this tool is a Tab stop
    // Paints the control at once, without waiting for the message loop.
    void Repaint();
    ControlPeer* Peer() const { return peer_.get(); }

  protected:
    virtual double Scale() const;
    void ApplyBounds();
    std::unique_ptr<ControlPeer> peer_;
    PeerCallbacks callbacks_;

  private:
    // Scales the control and the controls inside it anew, to the form's density.
    void ApplyScale();
    Control* parent_;
    std::vector<Control*> children_;
    bool enabled_ = true;
    PixelRect layout_;
    FontSpec font_;
    friend class Form;
};

class TextLabel : public Control {
  public:
    TextLabel(std::string name, Control* parent)
        : Control(ControlKind::Label, std::move(name), parent) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);  // logged, also when unchanged
    bool AutoSize = false;

  private:
    std::string caption_;
};

enum class BevelCut { bvNone, bvLowered, bvRaised };

class Panel : public Control {
  public:
    Panel(std::string name, Control* parent)
        : Control(ControlKind::Panel, std::move(name), parent) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    PaintColor Color() const { return color_; }
    void SetColor(PaintColor color);  // logged, also when unchanged
    BevelCut BevelOuter = BevelCut::bvLowered;

  private:
    std::string caption_;
    PaintColor color_ = clBtnFace;
};

class ProgressBar : public Control {
  public:
    ProgressBar(std::string name, Control* parent)
        : Control(ControlKind::ProgressBar, std::move(name), parent) {}
    int Position() const { return position_; }
    void SetPosition(int pos);  // clamped to Min..Max; logged, also when unchanged
    int Min = 0, Max = 100, Step = 1;
    bool Smooth = true;

  private:
    int position_ = 0;
};

// A drop-down list: the operator can only pick one of its entries.
class ComboBox : public Control {
  public:
    ComboBox(std::string name, Control* parent);
    void ClearItems();
    void AddItem(const std::string& text);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const std::string& Item(int index) const { return items_.at(index); }
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);  // by the program: raises no OnChange
    // The text shown: the selected entry's text, or "" when none is selected.
    std::string Text() const;
    // Selects the entry with exactly this text; no match leaves the selection as it is.
    void SetText(const std::string& text);
    int ItemHeight = 18;
    NotifyEvent OnChange;
    // The operator picks entry `index` (input from the native side or a simulated operator).
    void Pick(int index);

  private:
    void Logged();
    std::vector<std::string> items_;
    int index_ = -1;
};

class Button : public Control {
  public:
    Button(std::string name, Control* parent);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    NotifyEvent OnClick;
    // The operator presses the button (ignored while it is disabled).
    void Click();

  private:
    std::string caption_;
};

class GroupBox : public Control {
  public:
    GroupBox(std::string name, Control* parent)
        : Control(ControlKind::GroupBox, std::move(name), parent) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);

  private:
    std::string caption_;
};

// A timer whose ticks arrive through the message loop, on the platform's clock.
class Timer : public Component {
  public:
    explicit Timer(std::string name);
    ~Timer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);  // enabling (re)starts the interval from now
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    NotifyEvent OnTimer;
    double NextDue() const;  // +infinity while disabled
    void Tick();             // called by the message loop when due

  private:
    bool enabled_ = false;
    int interval_ = 1000;
    double due_ = 0;
};

using CloseQueryEvent = std::function<void(EventSource* Sender, bool& CanClose)>;

class Form : public Control {
  public:
    explicit Form(std::string name);
    ~Form() override;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Outer size in device pixels, border and title bar included.
    void SetOuterSize(int width, int height);
    // The outer size given at 96 pixels per inch: scaled to the form's density by a factor held
    // in single precision, truncated toward zero; scaled anew when the density changes.
    void SetOuterSizeAt96(int width, int height);
    // The form is now on a screen of `ppi` pixels per inch: its controls, their fonts and its
    // outer size are scaled to it as they were to the density at start-up.
    void ChangeDensity(int ppi);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);  // the first show centres the form on the screen
    void Show() { SetVisible(true); }
    // The form's own focus request: activates the form if it is not the active one.
    void SetFocus();
    int PixelsPerInch() const { return ppi_; }
    CloseQueryEvent OnCloseQuery;
    // A close request (the operator or the program): asks OnCloseQuery, then closes the form;
    // closing the main form terminates the application.
    void Close();

  protected:
    double Scale() const override { return ppi_ / 96.0; }

  private:
    std::string caption_;
    int width_ = 0, height_ = 0;
    bool visible_ = false;
    bool centred_ = false;
    int ppi_ = 96;
    PixelSize outer_at_96_;  // 0 by 0: the outer size was given in device pixels
};

}  // namespace bw
