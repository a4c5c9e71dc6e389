// Renders the program's picture, the one the about box shows, as hicolor theme
// icons: OUTDIR/NxN/apps/NAME.png for each size, and with Qt SVG also
// OUTDIR/scalable/apps/NAME.svg. Run at build time; needs no display.
//   zoren_render_icons OUTDIR NAME SIZE...
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

#ifdef ZOREN_ICONS_SVG
#include <QSvgGenerator>
#endif

#include "update/UpdatePictures.h"

namespace {

bool RenderPng(const QString& folder, const QString& name, int size) {
    // The same format as a transparent raster QPixmap, so the pixels match the about box's.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PaintProgramPicture(painter, size);
    }
    QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    return QDir().mkpath(dir) && image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

#ifdef ZOREN_ICONS_SVG
bool RenderSvg(const QString& folder, const QString& name) {
    QString dir = folder + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(dir)) return false;
    QSvgGenerator svg;
    svg.setFileName(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(128, 128));
    svg.setViewBox(QRect(0, 0, 128, 128));
    svg.setTitle(name);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    PaintProgramPicture(painter, 128);
    return painter.end();
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zoren_render_icons OUTDIR NAME SIZE...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size <= 0 || !RenderPng(folder, name, size)) {
            std::fprintf(stderr, "zoren_render_icons: cannot write the %s px icon\n", argv[i]);
            return 1;
        }
    }
#ifdef ZOREN_ICONS_SVG
    if (!RenderSvg(folder, name)) {
        std::fprintf(stderr, "zoren_render_icons: cannot write the scalable icon\n");
        return 1;
    }
#endif
    return 0;
}
