#pragma once
// Small conversions between the framework's values and Qt's.

#include <QColor>

#include "platform/observer.h"

namespace bw {

// System colours (clBtnFace and the like) carry a high byte; they keep Qt's own palette.
inline bool IsSystemColor(PaintColor c) {
    return (c & 0xFF000000u) != 0;
}

// 0x00BBGGRR to a QColor.
inline QColor ToQColor(PaintColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace bw
