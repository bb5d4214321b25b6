/*
 * Checks the window icon on two levels: the image embedded in the resources (its size and how many
 * colours it has) and the icon the running application gives its windows.
 */
#include "platform/qt/qt_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSet>

#include "platform/qt/qt_backend.h"

namespace bw {
namespace {

// The image the build embedded: the window's 96-pixel, 16-colour icon.
TEST(Icon, EmbeddedImageIs96By96In16Colours) {
    QImage icon(QStringLiteral(":/brennwerk/brennwerk.png"));
    ASSERT_FALSE(icon.isNull()) << "the icon is not in the program's resources";
    EXPECT_EQ(icon.size(), QSize(96, 96));
    // Counts the distinct pixel values; between 6 and 16 means a real 16-colour picture.
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 6);  // a picture, not a blank square
}

TEST(Icon, EveryWindowOfTheApplicationCarriesIt) {
    EnsureQtApplication();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(96, 96)));
    // Both pixmaps are converted to RGB32 first, so that only the pixels are compared and not the
    // image formats.
    EXPECT_EQ(icon.pixmap(96, 96).toImage().convertToFormat(QImage::Format_RGB32),
              BrennwerkIcon().pixmap(96, 96).toImage().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace bw
