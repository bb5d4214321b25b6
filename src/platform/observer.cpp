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

std::vector<EventObserver*>& Observers::List() {
    static std::vector<EventObserver*> list;
    return list;
}

}  // namespace bw
