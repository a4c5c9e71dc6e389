// The desktop icons drawn at build time are the about box's picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "update/UpdatePictures.h"

TEST(ProgramIcon, ThemeIconsArePixelForPixelTheAboutBoxPicture) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // ZOREN_ICON_DIR comes from the build. Each size is read from its own hicolor-style
        // folder.
        QString file = QStringLiteral(ZOREN_ICON_DIR "/%1x%1/apps/zoren-mqtt.png").arg(size);
        QImage icon(file);
        ASSERT_FALSE(icon.isNull()) << file.toStdString();
        QImage drawn = DrawProgramPicture(size).toImage();
        EXPECT_EQ(icon.size(), drawn.size()) << size;
        // Both images are converted to one format first, so equal pixels held in different stored
        // formats still compare equal.
        EXPECT_TRUE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "the " << size << " px icon differs from the drawing";
    }
    QFile svg(QStringLiteral(ZOREN_ICON_DIR "/scalable/apps/zoren-mqtt.svg"));
    // The scalable icon is optional and is checked only when it exists.
    if (svg.exists()) {
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_TRUE(svg.readAll().contains("<svg")) << "the scalable icon is no SVG document";
    }
}
