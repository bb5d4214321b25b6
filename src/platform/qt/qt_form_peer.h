#pragma once
// The peer of a form: a top-level window of fixed size.

#include <functional>
#include <memory>

#include "qt_peers.h"

namespace bw {

std::unique_ptr<QtPeer> MakeFormPeer(std::function<void()> close_requested);

}  // namespace bw
