/*
 * Keeps each control's own state, mirrors every change to its native peer when a window system
 * created one, and reports changes to the observers. Layout values and font heights are stored at
 * 96 pixels per inch and scaled by the owning form's Scale, which is its density divided by 96;
 * Form::ChangeDensity rescales the whole tree through ApplyScale. Operator input arrives through
 * the PeerCallbacks bound in Control's constructor and reaches Click, Pick or Close, whose
 * handlers run through Guarded. Timers register with the running ComponentLoop, which calls Tick
 * once NextDue is reached.
 */
#include "controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "component_loop.h"
#include "platform.h"

namespace bw {
namespace {

// Scales a layout value (made at 96 pixels per inch), rounding to the nearest pixel.
int ScaleValue(int value, double scale) {
    // For example, 10 at scale 1.5 gives 15, and 5 at 1.5 is 7.5, which lround rounds away from
    // zero to 8.
    return static_cast<int>(std::lround(value * scale));
}

template <class F>
void Notify(F&& f) {
    Observers::Notify(std::forward<F>(f));
}

// Runs an operator's action through the message loop's guard, so that nothing it throws
// can unwind into the native toolkit that reported the input.
void Guarded(const std::function<void()>& fn) {
    // With no running loop, the action runs directly and anything it throws reaches the caller.
    if (ComponentLoop* loop = ComponentLoop::Running())
        loop->Dispatch(fn);
    else
        fn();
}

}  // namespace

// ---- Control -------------------------------------------------------------------------------

Control::Control(ControlKind kind, std::string name, Control* parent)
    : Component(std::move(name)), parent_(parent) {
    // Only child controls apply this copied font at once (see below); a form sets its own font in
    // its constructor, once its density is known.
    if (parent_) font_ = parent_->font_;  // a control without a font of its own takes its parent's
    // The callbacks reach the derived control only when input arrives, by which time it is
    // fully constructed.
    switch (kind) {
        case ControlKind::Button:
            // The static_cast holds only because each derived constructor passes its own kind, for
            // example Button passes ControlKind::Button.
            callbacks_.clicked = [this] { static_cast<Button*>(this)->Click(); };
            break;
        case ControlKind::ComboBox:
            callbacks_.picked = [this](int i) { static_cast<ComboBox*>(this)->Pick(i); };
            break;
        case ControlKind::Form:
            callbacks_.close_requested = [this] { static_cast<Form*>(this)->Close(); };
            callbacks_.density_changed = [this](int ppi) {
                static_cast<Form*>(this)->ChangeDensity(ppi);
            };
            break;
        default:
            break;
    }
    callbacks_.name = Name();
    // Without a window system, peer_ stays null and every method only keeps state and notifies
    // observers.
    if (WindowSystem* ws = Services().windows)
        peer_ = ws->CreatePeer(kind, parent_ ? parent_->Peer() : nullptr, callbacks_);
    if (peer_ && parent_) SetFont(font_);
    // children_ holds pointers without owning them; both destructors unlink the pair from either
    // side.
    if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
    if (parent_) std::erase(parent_->children_, this);
    // A child that outlives its parent keeps working with no parent, so its Scale becomes 1.0.
    for (Control* child : children_) child->parent_ = nullptr;
    peer_.reset();
}

Form* Control::OwnerForm() {
    for (Control* c = this; c; c = c->parent_)
        if (auto* form = dynamic_cast<Form*>(c)) return form;
    return nullptr;
}

double Control::Scale() const {
    Control* self = const_cast<Control*>(this);
    Form* form = self->OwnerForm();
    // The virtual call below reaches Form::Scale; comparing with this keeps a form from recursing
    // into itself.
    if (!form || static_cast<Control*>(form) == this) return 1.0;
    return static_cast<const Control*>(form)->Scale();
}

void Control::SetEnabled(bool on) {
    enabled_ = on;
    if (peer_) peer_->SetEnabled(on);
    Notify([&](EventObserver& o) { o.OnEnabled(Name(), on); });
}

void Control::SetBounds(int left, int top, int width, int height) {
    layout_ = {left, top, width, height};
    ApplyBounds();
}

void Control::ApplyBounds() {
    if (!peer_) return;
    double s = Scale();
    // For example, a width of 100 on a form at 144 pixels per inch, scale 1.5, becomes 150 pixels.
    peer_->SetBounds({ScaleValue(layout_.left, s), ScaleValue(layout_.top, s),
                      ScaleValue(layout_.width, s), ScaleValue(layout_.height, s)});
}

void Control::SetFont(const FontSpec& font) {
    font_ = font;
    if (!peer_) return;
    FontSpec scaled = font;
    // font_ keeps the unscaled height, so every rescale starts again from the 96-pixels-per-inch
    // value.
    scaled.height = ScaleValue(font.height, Scale());
    peer_->SetFont(scaled);
}

void Control::ApplyScale() {
    SetFont(font_);
    ApplyBounds();
    for (Control* child : children_) child->ApplyScale();
}

void Control::Repaint() {
    if (peer_) peer_->Repaint();
}

// ---- Simple controls -----------------------------------------------------------------------

void TextLabel::SetCaption(const std::string& text) {
    caption_ = text;
    if (peer_) peer_->SetText(text);
    Notify([&](EventObserver& o) { o.OnLabel(Name(), text); });
}

void Panel::SetCaption(const std::string& text) {
    caption_ = text;
    if (peer_) peer_->SetText(text);
}

void Panel::SetColor(PaintColor color) {
    color_ = color;
    if (peer_) peer_->SetColor(color);
    Notify([&](EventObserver& o) { o.OnPanelColor(Name(), color); });
}

void ProgressBar::SetPosition(int pos) {
    // The upper bound is raised to Min when Max is below it, which std::clamp requires; with Min
    // 10 and Max 5, any position becomes 10.
    position_ = std::clamp(pos, Min, std::max(Min, Max));
    if (peer_) peer_->SetPosition(position_);
    Notify([&](EventObserver& o) { o.OnProgress(Name(), position_); });
}

void GroupBox::SetCaption(const std::string& text) {
    caption_ = text;
    if (peer_) peer_->SetText(text);
}

// ---- ComboBox -----------------------------------------------------------------------------

ComboBox::ComboBox(std::string name, Control* parent)
    : Control(ControlKind::ComboBox, std::move(name), parent) {}

void ComboBox::ClearItems() {
    items_.clear();
    index_ = -1;
    if (peer_) peer_->SetItems(items_);
    Logged();
}

void ComboBox::AddItem(const std::string& text) {
    items_.push_back(text);
    if (peer_) {
        peer_->SetItems(items_);
        // The index is sent again after the item list has been replaced, so that the peer shows
        // the kept selection.
        peer_->SetItemIndex(index_);
    }
    Logged();
}

void ComboBox::SetItemIndex(int index) {
    // Any out-of-range index means no selection, and observers hear only of a real change.
    if (index < 0 || index >= ItemCount()) index = -1;
    bool changed = index != index_;
    index_ = index;
    if (peer_) peer_->SetItemIndex(index_);
    if (changed) Logged();
}

std::string ComboBox::Text() const {
    return index_ >= 0 ? items_[index_] : std::string();
}

void ComboBox::SetText(const std::string& text) {
    auto it = std::find(items_.begin(), items_.end(), text);
    if (it != items_.end()) SetItemIndex(static_cast<int>(it - items_.begin()));
}

void ComboBox::Pick(int index) {
    // OnChange is raised only here, for the operator's picks, never for SetItemIndex by the
    // program.
    if (!Enabled() || index < 0 || index >= ItemCount()) return;
    SetItemIndex(index);
    if (OnChange) Guarded([this] { OnChange(this); });
}

void ComboBox::Logged() {
    Notify([&](EventObserver& o) { o.OnCombo(items_, index_); });
}

// ---- Button -------------------------------------------------------------------------------

Button::Button(std::string name, Control* parent)
    : Control(ControlKind::Button, std::move(name), parent) {}

void Button::SetCaption(const std::string& text) {
    caption_ = text;
    if (peer_) peer_->SetText(text);
}

void Button::Click() {
    if (!Enabled()) return;
    if (OnClick) Guarded([this] { OnClick(this); });
}

// ---- Timer --------------------------------------------------------------------------------

namespace {
double ClockNow() {
    Clock* clock = Services().clock;
    // With no clock, time stands at 0, so due times are counted from 0.
    return clock ? clock->Now() : 0.0;
}
}  // namespace

Timer::Timer(std::string name) : Component(std::move(name)) {
    if (ComponentLoop* loop = ComponentLoop::Running()) loop->RegisterTimer(this);
}

Timer::~Timer() {
    if (ComponentLoop* loop = ComponentLoop::Running()) loop->UnregisterTimer(this);
}

void Timer::SetEnabled(bool on) {
    enabled_ = on;
    // For example, enabling with an interval of 1000 at time 5000 makes the timer due at 6000.
    if (on) due_ = ClockNow() + interval_;
}

void Timer::SetInterval(int ms) {
    interval_ = ms;
    if (enabled_) due_ = ClockNow() + interval_;
}

double Timer::NextDue() const {
    // A zero or negative interval never falls due.
    return enabled_ && interval_ > 0 ? due_ : std::numeric_limits<double>::infinity();
}

void Timer::Tick() {
    if (!enabled_) return;
    // The next tick counts from this one, as a system timer does after its message.
    due_ = ClockNow() + interval_;
    if (OnTimer) Guarded([this] { OnTimer(this); });
}

// ---- Form ---------------------------------------------------------------------------------

Form::Form(std::string name) : Control(ControlKind::Form, std::move(name), nullptr) {
    if (Screen* screen = Services().screen) ppi_ = screen->PixelsPerInch();
    // A missing or invalid density falls back to 96, which gives a scale of 1.0.
    if (ppi_ <= 0) ppi_ = 96;
    SetFont(Font());
}

Form::~Form() {
    if (ComponentLoop* loop = ComponentLoop::Running()) loop->ForgetForm(this);
}

void Form::SetCaption(const std::string& text) {
    caption_ = text;
    if (peer_) peer_->SetText(text);
}

void Form::SetOuterSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (peer_) peer_->SetOuterSize(width, height);
}

void Form::SetOuterSizeAt96(int width, int height) {
    outer_at_96_ = {width, height};
    // For example, 400 by 300 at 120 pixels per inch gives f = 1.25 and 500 by 375; 401 wide gives
    // 501.25, which is truncated to 501.
    const float f = static_cast<float>(ppi_) * (1.0f / 96.0f);
    SetOuterSize(static_cast<int>(width * f), static_cast<int>(height * f));
}

void Form::ChangeDensity(int ppi) {
    if (ppi <= 0 || ppi == ppi_) return;
    ppi_ = ppi;
    // The children are rescaled first, then the form's own font; the outer size is rescaled only
    // when it was given at 96 pixels per inch.
    for (Control* child : children_) child->ApplyScale();
    SetFont(Font());
    if (outer_at_96_.width > 0) SetOuterSizeAt96(outer_at_96_.width, outer_at_96_.height);
}

void Form::SetVisible(bool on) {
    if (on && !centred_) {
        centred_ = true;
        if (peer_) peer_->Center();
    }
    visible_ = on;
    if (peer_) peer_->SetVisible(on);
    Notify([&](EventObserver& o) { o.OnWindow(caption_, width_, height_, on); });
}

void Form::SetFocus() {
    if (peer_) peer_->SetFocus();
    Notify([&](EventObserver& o) { o.OnFocus(Name()); });
}

void Form::Close() {
    bool can_close = true;
    bool asked = true;
    if (OnCloseQuery) {
        asked = false;
        Guarded([&] {
            OnCloseQuery(this, can_close);
            asked = true;
        });
    }
    // A close query that failed with an exception keeps the form open.
    if (!asked || !can_close) return;
    if (visible_) SetVisible(false);
    ComponentLoop* loop = ComponentLoop::Running();
    // Only the loop's first form ends the application; closing any other form just hides it.
    if (loop && loop->FirstForm() == this) loop->Terminate();
}

}  // namespace bw
