/*
 * Turns a TReport into a PDF through a QSaveFile, so the target is replaced only by commit. Each
 * controller's section and the title page (with the contents) become QTextDocuments sized to the
 * page body; they are then painted page after page, each page with a footer. All layout finishes
 * before any painting, because the contents need each section's first page and every footer needs
 * the total. Progress counts n layout steps, one contents step and n painting steps, and every
 * cancel or failure path calls cancelWriting.
 */
#include "report/ReportPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "report/ReportHtml.h"

namespace {

// The family checked by ReportFontsAvailable after EnsureFonts has tried to add it.
const QString kFamily = QStringLiteral("DejaVu Sans");
constexpr qreal kBodyPoints = 9;
constexpr qreal kFooterPoints = 7.5;

// Converts a 1251 literal to QString through UTF-8.
QString Q(std::string_view text1251) { return QString::fromStdString(Cp1251ToUtf8(text1251)); }

// A system without fontconfig's DejaVu still gets it from the usual folder.
void EnsureFonts() {
    // The static initializer runs once per process; the font files are added only when the family
    // lookup does not already resolve to DejaVu Sans.
    static const bool done = [] {
        if (QFontInfo(QFont(kFamily)).family() != kFamily) {
            for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
                QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                                  QString::fromLatin1(name));
        }
        return true;
    }();
    (void)done;
}

class TPageWriter {
public:
    explicit TPageWriter(QPdfWriter& pdf) : pdf_(pdf) {
        // Paint rect in device pixels at the writer's resolution: the page minus its margins.
        paint_ = pdf.pageLayout().paintRectPixels(pdf.resolution());
        footerFont_ = QFont(kFamily);
        footerFont_.setPointSizeF(kFooterPoints);
        // The footer band is 2.2 footer lines high, and the body gets the rest of the paint
        // height.
        footerHeight_ = QFontMetricsF(footerFont_, &pdf).height() * 2.2;
        body_ = QSizeF(paint_.width(), paint_.height() - footerHeight_);
    }

    // A document laid out for the body of these pages.
    std::unique_ptr<QTextDocument> Lay(const std::string& htmlUtf8) const {
        auto doc = std::make_unique<QTextDocument>();
        // Text is measured against the PDF device, so that page breaks match what is painted.
        doc->documentLayout()->setPaintDevice(&pdf_);
        QFont font(kFamily);
        font.setPointSizeF(kBodyPoints);
        doc->setDefaultFont(font);
        doc->setDocumentMargin(0);
        // The page size first: set after the text, it would lay the document out a second time.
        doc->setPageSize(body_);
        doc->setHtml(QString::fromUtf8(htmlUtf8.data(), qsizetype(htmlUtf8.size())));
        return doc;
    }

    // Paints every page of the document, each with the footer.
    void Paint(QPainter& painter, QTextDocument& doc, const QString& footer, int& page, int total) {
        // page is shared across documents, so numbering runs on from the title into every section;
        // newPage comes before every page except the PDF's very first.
        const int count = doc.pageCount();
        for (int i = 0; i < count; ++i) {
            if (page > 0) pdf_.newPage();
            ++page;
            painter.save();
            // Page i shows the slice from i×h to (i+1)×h of the laid-out document; with h = 3000
            // px, page i = 1 draws 3000..6000 shifted up by 3000.
            const QRectF clip(0, i * body_.height(), body_.width(), body_.height());
            painter.translate(0, -clip.top());
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            context.palette.setColor(QPalette::Text, Qt::black);
            doc.documentLayout()->draw(&painter, context);
            painter.restore();
            Footer(painter, footer, page, total);
        }
    }

private:
    void Footer(QPainter& painter, const QString& footer, int page, int total) {
        painter.save();
        painter.setFont(footerFont_);
        painter.setPen(QPen(QColor(0x66, 0x66, 0x66), 0));
        // The rule sits 0.6 footer heights above the paint bottom, and both texts are
        // bottom-aligned in that band; the upper 0.4 separates the rule from the body.
        const qreal top = paint_.height() - footerHeight_ * 0.6;
        painter.drawLine(QPointF(0, top), QPointF(body_.width(), top));
        const QRectF line(0, top, body_.width(), footerHeight_ * 0.6);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, footer);
        painter.drawText(line, Qt::AlignRight | Qt::AlignBottom,
                         Q("Страница "_w) + QString::number(page) + Q(" из "_w) + QString::number(total));
        painter.restore();
    }

    // A reference: the writer must not outlive the QPdfWriter.
    QPdfWriter& pdf_;
    QRect paint_;
    QFont footerFont_;
    qreal footerHeight_ = 0;
    QSizeF body_;
};

}  // namespace

bool ReportFontsAvailable() {
    EnsureFonts();
    return QFontInfo(QFont(kFamily)).family() == kFamily;
}

TReportPdfResult WriteReportPdf(const TReport& report, const std::string& file,
                                const TReportProgress& progress) {
    TReportPdfResult result;
    EnsureFonts();
    QSaveFile out(QString::fromStdString(fs1251::NativePath(file)));
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = file + ": " + Utf8ToCp1251(out.errorString().toStdString());
        return result;
    }
    QPdfWriter pdf(&out);
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Margins in millimetres: left 20, top 15, right 15, bottom 12.
    pdf.setPageMargins(QMarginsF(20, 15, 15, 12), QPageLayout::Millimeter);
    pdf.setCreator(QStringLiteral("ZorEN MQTT"));
    pdf.setTitle(QString::fromStdString(ReportFooterText(report)));
    TPageWriter writer(pdf);

    // Every section is laid out first: the contents give their first pages and the footers the total.
    const std::size_t n = report.Controllers.size();
    // For n = 3: layout reports steps 1..3, the contents step 4, painting 5..7.
    const int steps = static_cast<int>(2 * n + 1);
    int step = 0;
    auto advance = [&] { return !progress || progress(++step, steps); };
    // Sections are laid out on this thread: a text document moved from a helper thread keeps
    // timers started there, which this thread cannot stop (the sanitizer found their events leaked).
    std::vector<std::unique_ptr<QTextDocument>> sections(n);
    std::atomic<std::size_t> next{0};
    std::atomic<int> laid{0};
    std::atomic<bool> stop{false};
    auto layOut = [&](bool reporting) {
        // Each pass claims the next index from the shared counter and ends at n or when stop is
        // set.
        for (std::size_t i = next++; i < n && !stop; i = next++) {
            std::unique_ptr<QTextDocument> doc = writer.Lay(ReportSectionHtml(report, i));
            // Forces the layout now, so that later pageCount calls only read it.
            doc->pageCount();
            sections[i] = std::move(doc);
            ++laid;
            if (reporting && progress && !progress(laid, steps)) stop = true;
        }
    };
    layOut(true);
    // advance continues numbering from where the layout stopped.
    step = laid;
    if (stop) {
        result.cancelled = true;
        out.cancelWriting();
        return result;
    }
    // The contents' numbers depend on the contents' own length: lay it out until that settles.
    std::vector<int> firstPages(n, 0);
    // The first round uses zeros for every first page.
    std::unique_ptr<QTextDocument> title = writer.Lay(ReportTitleHtml(report, firstPages));
    // At most four rounds. Each derives the first pages from the title's current length: a 1-page
    // title with sections of 2 and 3 pages gives {2, 4}. When the numbers match the previous round
    // the loop stops; otherwise the title is laid out again with the new numbers.
    for (int round = 0; round < 4; ++round) {
        int page = title->pageCount() + 1;
        std::vector<int> pages(n);
        for (std::size_t i = 0; i < n; ++i) {
            pages[i] = page;
            page += sections[i]->pageCount();
        }
        if (pages == firstPages) break;
        firstPages = std::move(pages);
        title = writer.Lay(ReportTitleHtml(report, firstPages));
    }
    int total = title->pageCount();
    for (const auto& s : sections) total += s->pageCount();
    if (!advance()) {
        result.cancelled = true;
        out.cancelWriting();
        return result;
    }

    const QString footer = QString::fromStdString(ReportFooterText(report));
    QPainter painter(&pdf);
    int page = 0;
    writer.Paint(painter, *title, footer, page, total);
    for (auto& s : sections) {
        writer.Paint(painter, *s, footer, page, total);
        // Each section is freed as soon as it is painted.
        s.reset();
        if (!advance()) {
            // The painter is ended before the save file is discarded.
            painter.end();
            result.cancelled = true;
            out.cancelWriting();
            return result;
        }
    }
    painter.end();
    if (!out.commit()) {
        result.error = file + ": " + Utf8ToCp1251(out.errorString().toStdString());
        return result;
    }
    result.ok = true;
    result.pages = total;
    return result;
}
