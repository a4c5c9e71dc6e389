// Styles a range in one SCI_SETSTYLINGEX call from the tokenizer's style bytes.
#include "editor/TJsonLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <algorithm>

#include "editor/TJsonTokenizer.h"

namespace {

using T = TJsonTokenizer;

// A scheme's keyword and marker colours, and the name description() shows for it.
struct SchemeColours {
    QColor keyword;
    QColor marker;
    const char* name;
};

// One entry per scheme, indexed by the scheme value masked to 0..3.
const SchemeColours& Colours(T::Scheme s) {
    static const SchemeColours colours[T::kSchemeCount] = {
        {QColor(0, 0, 255), QColor(0, 0, 0), "JSON"},
        {QColor(64, 128, 128), QColor(0, 128, 64), "mqtt"},
        {QColor(210, 105, 0), QColor(210, 105, 0), "http"},
        {QColor(0, 179, 0), QColor(0, 128, 0), "staticTopics"},
    };
    return colours[int(s) & 3];
}

// The low three bits are the token, as description() reads them; styles beyond the scheme range or
// the token count get no description, colour or keyword font.
bool Valid(int style) { return style >= 0 && style < T::kSchemeCount * 8 && (style & 7) < T::kTokenCount; }

}  // namespace

TJsonLexer::TJsonLexer(QObject* parent) : QsciLexerCustom(parent) {}

const char* TJsonLexer::language() const { return "JSON"; }

QString TJsonLexer::description(int style) const {
    if (!Valid(style)) return {};
    // Token names indexed by style & 7.
    static const char* tokens[T::kTokenCount] = {"Text", "Keyword", "Number", "String", "Symbol", "Marker"};
    return QString::fromLatin1("%1 %2").arg(
        QLatin1String(Colours(T::SchemeOfStyle(std::uint8_t(style))).name), QLatin1String(tokens[style & 7]));
}

QColor TJsonLexer::defaultColor(int style) const {
    if (!Valid(style)) return QsciLexerCustom::defaultColor(style);
    const T::Scheme s = T::SchemeOfStyle(std::uint8_t(style));
    switch (T::TokenOfStyle(std::uint8_t(style))) {
        case T::Token::Keyword:
            return Colours(s).keyword;
        case T::Token::Marker:
            return Colours(s).marker;
        case T::Token::Number:
            // Numbers are purple only in the default scheme; inside sections they stay black.
            return s == T::Scheme::Default ? QColor(128, 0, 128) : QColor(0, 0, 0);
        default:
            return QColor(0, 0, 0);
    }
}

QFont TJsonLexer::TextFont(bool bold) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // QScintilla takes point sizes: 16 pixels at 96 dots per inch.
    f.setPointSizeF(12.0);
    f.setBold(bold);
    return f;
}

QFont TJsonLexer::defaultFont(int style) const {
    // Keywords are bold in every scheme.
    return TextFont(Valid(style) && T::TokenOfStyle(std::uint8_t(style)) == T::Token::Keyword);
}

QColor TJsonLexer::defaultPaper(int style) const { return QColor(255, 255, 255); }

// Tokenizes [start, end) into one style byte per text byte, applies them in one call, then sets
// the line state and fold level of each line in the range.
void TJsonLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    // Folding asks for one line at a time down to the end of the block; styling a chunk
    // of whole lines per request keeps folding a large document to a few passes.
    constexpr long kLeastChunk = 16 * 1024;
    // A short request is widened to the end of the line holding start + 16 KiB, or the document
    // end; a 60-byte request at 200 is styled through the end of the line containing byte 16584.
    if (end - start < kLeastChunk) {
        const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                            static_cast<unsigned long>(std::min<long>(start + kLeastChunk, length)));
        end = int(std::max<long>(end, ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                                        static_cast<unsigned long>(line))));
    }
    // The style of the line break before the line tells the scheme in force there.
    T::Scheme scheme = T::Scheme::Default;
    // Styling resumes with whatever scheme the byte before start was styled in.
    if (start > 0)
        scheme =
            T::SchemeOfStyle(std::uint8_t(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start - 1)));
    const auto length = static_cast<std::size_t>(end - start);
    const char* text = reinterpret_cast<const char*>(ed->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(length)));
    if (!text) return;
    styles_.resize(length);
    // styles_ is reused across calls, so styling does not allocate each time once it has grown.
    T::Tokenize(text, length, scheme, styles_.data());
    startStyling(start);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(length),
                      reinterpret_cast<const char*>(styles_.data()));

    const long firstLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const int depth =
        firstLine > 0 ? int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, firstLine - 1)) : 0;
    folds_.clear();
    TJsonOutline::FoldLines(std::string_view(text, length), depth, folds_);
    // Entry i belongs to line firstLine + i; its after depth becomes that line's state for later
    // calls, and header lines open a foldable block.
    for (std::size_t i = 0; i < folds_.size(); ++i) {
        const unsigned long line = static_cast<unsigned long>(firstLine) + i;
        const auto& f = folds_[i];
        ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, long(f.after));
        ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line,
                          long((QsciScintillaBase::SC_FOLDLEVELBASE + f.level) |
                               (f.header ? QsciScintillaBase::SC_FOLDLEVELHEADERFLAG : 0)));
    }
}
