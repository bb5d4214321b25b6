/*
 * Keeps the list of attached observers, tells them once that a dialog box is ready, and names
 * dialog kinds and port actions for logs. Add skips an observer that is already listed, and Remove
 * drops every entry of it.
 */
#include "observer.h"

#include <algorithm>

namespace bw {

void Observers::Add(EventObserver* o) {
    auto& list = List();
    if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}

void Observers::Remove(EventObserver* o) {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
}

const char* DialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Error:
            return "error";
        case DialogKind::Information:
            return "information";
        case DialogKind::Exception:
            break;
    }
    return "exception";
}

const char* PortActionName(PortAction action) {
    switch (action) {
        case PortAction::Open:
            return "open";
        case PortAction::Close:
            return "close";
        case PortAction::OpenFailed:
            break;
    }
    return "open_failed";
}

void DialogReadyNotice::Check(bool ready) {
    // Once the notice has been given, later checks return at once; a false `ready` leaves the
    // notice for a later turn.
    if (told_ || !ready) return;
    told_ = true;
    Observers::Notify([&](EventObserver& o) { o.OnDialogReady(caption_); });
}

std::vector<EventObserver*>& Observers::List() {
    static std::vector<EventObserver*> list;
    return list;
}

}  // namespace bw
