#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_backend.h"

namespace bw {
namespace {

// Writes the icon where BW_ICON_OUT says (scripts/make-icon), else into the build folder.
std::string IconPath() {
    const char* out = std::getenv("BW_ICON_OUT");
    return out && *out ? out : BW_BINARY_DIR "/brennwerk.png";
}

TEST(Icon, Is96By96In16Colours) {
    std::string path = IconPath();
    ASSERT_TRUE(SaveIconPng(path));
    QImage icon(QString::fromStdString(path));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(96, 96));
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 6);  // a picture, not a blank square
}

}  // namespace
}  // namespace bw
