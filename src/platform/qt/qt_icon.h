#pragma once
// The program's icon: a circuit board struck by a lightning flash, 96 by 96 pixels in the
// 16 colours of the classic palette, drawn in code.

#include <QIcon>
#include <QImage>

namespace bw {

QImage BrennwerkIconImage();  // Format_Indexed8 with a 16-entry colour table
QIcon BrennwerkIcon();

}  // namespace bw
