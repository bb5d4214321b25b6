#include "trace/control_centres.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "window/main_form.h"

namespace bw {
namespace {

// The control's centre in the form's client area: its layout position within each parent
// up to the form, scaled to the form's density as the window system places it.
nlohmann::json Centre(const Control& control, double scale) {
    const PixelRect own = control.LayoutBounds();
    int x = own.left + own.width / 2;
    int y = own.top + own.height / 2;
    for (const Control* p = control.Parent(); p && p->Parent(); p = p->Parent()) {
        x += p->LayoutBounds().left;
        y += p->LayoutBounds().top;
    }
    return {std::lround(x * scale), std::lround(y * scale)};
}

}  // namespace

void ControlCentres::OnWindow(const std::string& /*caption*/, int /*width*/, int /*height*/,
                              bool visible) {
    const auto* form =
        dynamic_cast<const MainWindow*>(Application ? Application->FirstForm() : nullptr);
    if (written_ || !visible || !form) return;
    written_ = true;
    const double scale = form->PixelsPerInch() / 96.0;
    nlohmann::ordered_json line;
    line["t"] = log_.Time();
    line["ev"] = "trace";
    line["controls"] = {{"SuchenButton", Centre(*form->search_button, scale)},
                        {"ComboBox", Centre(*form->port_list, scale)}};
    out_ << line.dump() << '\n' << std::flush;
}

}  // namespace bw
