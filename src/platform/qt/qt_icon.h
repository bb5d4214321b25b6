#pragma once
// The program's icon: the build renders it from examples/brennwerk.svg (96 by 96 pixels, the
// 16 colours it is drawn in) and embeds it with Qt's resource system.

#include <QIcon>

namespace bw {

QIcon BrennwerkIcon();

}  // namespace bw
