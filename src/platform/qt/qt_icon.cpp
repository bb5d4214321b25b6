/*
 * Loads the program's icon from the PNG embedded in Qt's resources.
 */
#include "qt_icon.h"

namespace bw {

QIcon BrennwerkIcon() {
    return QIcon(QStringLiteral(":/brennwerk/brennwerk.png"));
}

}  // namespace bw
