#include "sim/sim_operator.h"

#include "platform/application.h"
#include "window/main_form.h"

namespace bw::sim {

bool IsWindowInput(const OperatorAction& a) {
    return a.what != OperatorDo::Plug && a.what != OperatorDo::Unplug;
}

void SimOperator::Schedule(double origin) {
    for (const OperatorAction& a : actions_)
        if (IsWindowInput(a)) timeline_.ScheduleAt(origin + a.at, [this, a] { due_.push_back(a); });
}

void SimOperator::Attach() {
    if (Application) Application->AddInputSource([this] { Poll(); });
}

void SimOperator::Poll() {
    // An action may run a whole handler that processes messages again: each is taken off the
    // queue before it is performed, so none is performed twice.
    while (!due_.empty()) {
        OperatorAction a = due_.front();
        due_.pop_front();
        Perform(a);
    }
}

void SimOperator::Perform(const OperatorAction& a) {
    auto* form = dynamic_cast<MainWindow*>(Application ? Application->FirstForm() : nullptr);
    if (!form) return;
    switch (a.what) {
        case OperatorDo::Suchen:
            form->search_button->Click();  // ignored while the button is disabled
            break;
        case OperatorDo::Pick: {
            ComboBox* combo = form->port_list;
            for (int i = 0; i < combo->ItemCount(); ++i) {
                if (combo->Item(i) == a.entry) {
                    combo->Pick(i);  // ignored while the list is disabled
                    break;
                }
            }
            break;
        }
        case OperatorDo::Close:
            form->Close();
            break;
        case OperatorDo::Plug:
        case OperatorDo::Unplug:
            break;  // never queued: the PC does them at their time (SimPc::SchedulePlugs)
    }
}

}  // namespace bw::sim
