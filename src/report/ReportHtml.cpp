/*
 * Renders a TReport as HTML in two forms: one page for a browser, with a style sheet and in-page
 * links, or separate pieces for a PDF laid out page by page (the title page with contents, and one
 * controller's section). Every piece starts with Head, appends its body to a THtml buffer, and
 * ends in Finish, which closes the document and converts the whole buffer with Cp1251ToUtf8, so
 * all text is assembled in the 1251 code page first. Section calls Document, which calls Blocks,
 * and the counts on the title page come from SummarizeReport. Every model string passes through
 * Escape before it reaches the markup, either directly or through THtml::Fields.
 */
#include "report/ReportHtml.h"

#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

namespace {

// For a browser only: the PDF is laid out without a style sheet, which would make
// Qt's rich text engine match every rule against every element (twice the time
// for a large register), so all else is said with attributes both understand.
constexpr std::string_view kStyle =
    "body { font-family: 'DejaVu Sans', sans-serif; font-size: 9pt; }\n"
    "table { border-collapse: collapse; margin-bottom: 4px; }\n";

// The opening of every data table. Border, spacing and padding are attributes rather than style
// rules, so the PDF layout, which gets no style sheet, draws the same grid.
constexpr std::string_view kTable =
    "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";

// Replaces the four characters that can end a text node or an attribute value with entities, byte
// by byte; every other byte, code-page letters included, passes through unchanged. Example: a < b
// & "c" becomes a &lt; b &amp; &quot;c&quot;.
std::string Escape(std::string_view text) {
    std::string out;
    // Reserves a little room beyond the input because most texts gain only a few entities; the
    // string still grows if more are needed.
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string Num(long long n) { return std::to_string(n); }
// Yes or no in the report's language, for a flag shown in a Fields row.
std::string YesNo(bool value) { return std::string(value ? "да"_w : "нет"_w); }
// Local time to the second: a report is read by people, not matched to versions.
std::string Time(long long ms) { return FormatLocalTime(ms).substr(0, 19); }

// Accumulates the document text. operator<< appends raw markup without escaping, so callers must
// escape model text themselves; Fields escapes its values on its own.
class THtml {
public:
    std::string text;

    THtml& operator<<(std::string_view s) {
        text += s;
        return *this;
    }
    // A two-column table of labelled values; values are escaped here.
    void Fields(const std::vector<std::pair<std::string_view, std::string>>& rows) {
        // Same opening as kTable, so tables made by Fields look like every other table.
        text += "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
        // The column's width once: every further attribute is parsed again for each row.
        const char* width = " width=\"38%\"";
        for (const auto& [label, value] : rows) {
            // Labels are written unescaped because every caller passes fixed labels; only the
            // value comes from the model and is escaped.
            text += "<tr><td bgcolor=\"#f3f5f8\"" + std::string(width) + ">" + std::string(label) +
                    "</td><td>" + Escape(value) + "</td></tr>\n";
            width = "";
        }
        text += "</table>\n";
    }
};

// Opens the document and writes the page title, with the district after a dash when one is set.
// Only the browser form gets the style sheet.
void Head(THtml& h, const TReport& report, bool browser) {
    h << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << "Отчёт о наладке"_w;
    if (!report.District.empty())
        h << " "
          << "—"_w
          << " " << Escape(report.District);
    h << "</title>\n";
    if (browser) h << "<style>\n" << kStyle << "</style>\n";
    h << "</head>\n<body>\n";
}

// Writes the title page: the report's facts, the status counts from SummarizeReport and, for two
// or more controllers, the contents on a new page. A null pages means the browser form, where each
// controller name links to its section's anchor. A non-null pages means the PDF form, where names
// are plain text and a page column is added.
void Title(THtml& h, const TReport& report, const std::vector<int>* pages) {
    const TReportSummary s = SummarizeReport(report);
    h << "<h1>"
      << "Отчёт о наладке"_w
      << "</h1>\n<p><font size=\"+1\" color=\"#333333\">"
      << "Контроллеры ЗОРЕН-RF в режиме MQTT"_w
      << "</font></p>\n<p>&nbsp;</p>\n";
    std::vector<std::pair<std::string_view, std::string>> rows;
    // The object and engineer rows appear only when set; the date and the controller count always
    // do.
    if (!report.District.empty()) rows.emplace_back("Объект"_w, report.District);
    rows.emplace_back("Дата составления"_w, Time(report.CreatedMs));
    if (!report.Engineer.empty()) rows.emplace_back("Инженер"_w, report.Engineer);
    rows.emplace_back("Контроллеров в отчёте"_w, Num(s.Controllers));
    h.Fields(rows);

    h << "<h3>"
      << "Состояние контроллеров"_w
      << "</h3>\n";
    h.Fields({
        {"Конфигурация прочитана"_w, Num(s.Read)},
        {"Нет файла конфигурации"_w, Num(s.WithoutFile)},
        {"Файл конфигурации повреждён"_w, Num(s.Faulty)},
        {"Записана в контроллер и не менялась"_w, Num(s.Written)},
        {"Изменена после записи"_w, Num(s.ChangedSinceWrite)},
        {"Не записывалась в контроллер"_w, Num(s.NeverWritten)},
        {"С ошибками проверки"_w, Num(s.WithErrors)},
        {"Публикация подтверждена"_w, Num(s.Published)},
        {"Публикация неполная"_w, Num(s.PublishedPartly)},
        {"Публикация не проверялась"_w, Num(s.NotVerified)},
    });

    // A single controller, or none, needs no contents, so the title page ends here.
    if (report.Controllers.size() < 2) return;
    h << "<h2 style=\"page-break-before: always\">"
      << "Содержание"_w
      << "</h2>\n"
      << kTable << "<thead><tr><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"8%\">"
      << "№"_w
      << "</th><th bgcolor=\"#e4e8ee\" align=\"left\">"
      << "Контроллер"_w
      << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"30%\">"
      << "Адрес"_w
      << "</th>";
    if (pages)
        h << "<th bgcolor=\"#e4e8ee\" align=\"left\" width=\"10%\">"
          << "Стр."_w
          << "</th>";
    h << "</tr></thead>\n";
    for (std::size_t i = 0; i < report.Controllers.size(); ++i) {
        const TReportController& c = report.Controllers[i];
        // Numbers run from 1 and match Section's anchor c<number>, so the link #c2 lands on the
        // second controller's section.
        const std::string number = Num(static_cast<long long>(i + 1));
        h << "<tr><td width=\"8%\">" << number << "</td><td>";
        if (pages)
            h << Escape(c.Name);
        else
            h << "<a href=\"#c" << number << "\">" << Escape(c.Name) << "</a>";
        h << "</td><td width=\"30%\">" << Escape(c.Ip) << "</td>";
        if (pages) {
            h << "<td width=\"10%\" align=\"right\">";
            // A page number is shown only when the list has an entry for this controller and that
            // entry is positive. Example: pages {3, 0} with three controllers gives 3, then two
            // blank cells.
            if (i < pages->size() && (*pages)[i] > 0) h << Num((*pages)[i]);
            h << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table>\n";
}

// Label for a finding's severity; a value not listed in the switch gives an empty label.
std::string_view SeverityText(TFindingSeverity severity) {
    switch (severity) {
        case TFindingSeverity::Error:
            return "ошибка"_w;
        case TFindingSeverity::Warning:
            return "предупреждение"_w;
        case TFindingSeverity::Note:
            return "замечание"_w;
    }
    return {};
}

// Writes the block table for one controller, then a table of MQTT objects and topics for each
// block. A read error is printed even when some blocks came through, because the list may then be
// partial.
void Blocks(THtml& h, const TReportController& c) {
    h << "<h3>"
      << "Блоки"_w
      << "</h3>\n";
    if (c.Blocks.empty())
        h << "<p><font color=\"#666666\">"
          << "Блоков нет"_w
          << "</font></p>\n";
    if (!c.BlocksError.empty())
        h << "<p><font color=\"#b00000\">"
          << "Чтение блоков прервано: "_w << Escape(c.BlocksError) << "</font></p>\n";
    // With no blocks, both notes above may already be printed and there is nothing to put in a
    // table.
    if (c.Blocks.empty()) return;
    h << kTable << "<thead><tr><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"6%\">"
      << "№"_w
      << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"22%\">"
      << "Блок"_w
      << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"10%\">"
      << "Адрес"_w
      << "</th><th bgcolor=\"#e4e8ee\" align=\"left\">"
      << "Настройки"_w
      << "</th></tr></thead>\n";
    for (std::size_t i = 0; i < c.Blocks.size(); ++i) {
        const TReportBlock& b = c.Blocks[i];
        h << "<tr><td>" << Num(static_cast<long long>(i + 1)) << "</td><td>" << Escape(b.DisplayName)
          << "</td><td>" << Num(b.Address) << "</td><td>";
        // Settings lines are joined with <br> inside one cell. The debug note follows them, with a
        // break only when some line came before it.
        bool first = true;
        for (const std::string& line : b.Settings) {
            if (!first) h << "<br>";
            h << Escape(line);
            first = false;
        }
        if (b.Debug) h << (first ? "" : "<br>") << "Отладка включена"_w;
        h << "</td></tr>\n";
    }
    h << "</table>\n";

    for (const TReportBlock& b : c.Blocks) {
        h << "<h4>" << Escape(b.DisplayName) << ": "
          << "объекты MQTT"_w
          << "</h4>\n";
        // A block without objects gets a grey note instead of an empty table.
        if (b.Objects.empty()) {
            h << "<p><font color=\"#666666\">"
              << "Объектов MQTT нет"_w
              << "</font></p>\n";
            continue;
        }
        h << kTable << "<thead><tr><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"26%\">"
          << "Объект MQTT"_w
          << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"12%\">"
          << "Имя"_w
          << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"9%\">"
          << "Топик"_w
          << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"6%\">r</th><th bgcolor=\"#e4e8ee\" "
             "align=\"left\">"
          << "Параметр блока"_w
          << "</th></tr></thead>\n";
        for (const TReportObject& o : b.Objects) {
            // The object's name cells appear only on its first topic row; later topics get empty
            // cells. So an object with three topics takes three rows and shows its names once.
            const std::string head =
                "<tr><td>" + Escape(o.DisplayName) + "</td><td>" + Escape(o.Name) + "</td>";
            // An object without topics still gets one row, with the note spanning the topic, r and
            // parameter columns.
            if (o.Topics.empty()) {
                h << head << "<td colspan=\"3\"><font color=\"#666666\">"
                  << "топиков нет"_w
                  << "</font></td></tr>\n";
                continue;
            }
            bool first = true;
            for (const TReportTopic& t : o.Topics) {
                h << (first ? head : std::string("<tr><td></td><td></td>")) << "<td>" << Escape(t.Code)
                  << "</td><td>" << (t.R < 0 ? std::string("—"_w) : Num(t.R)) << "</td><td";
                // The cell tag is left open above, so each case adds its own closing > with or
                // without a colour. A negative r reads as not set, a set r with no catalogue text
                // is flagged red, and otherwise the parameter text is shown.
                if (t.R < 0)
                    h << "><font color=\"#666666\">"
                      << "не задан"_w
                      << "</font>";
                else if (t.Parameter.empty())
                    h << "><font color=\"#b00000\">"
                      << "нет в каталоге блока"_w
                      << "</font>";
                else
                    h << ">" << Escape(t.Parameter);
                h << "</td></tr>\n";
                first = false;
            }
        }
        h << "</table>\n";
    }
}

// Prints the configuration part of a section. Any state other than Read writes one red line and
// returns, so broker, building and blocks appear only for a parsed document.
void Document(THtml& h, const TReportController& c) {
    switch (c.State) {
        case TReportDocumentState::NoFolder:
            h << "<p><font color=\"#b00000\">"
              << "Папка контроллера не задана: конфигурация не читалась."_w
              << "</font></p>\n";
            return;
        case TReportDocumentState::NoFile:
            h << "<p><font color=\"#b00000\">"
              << "Конфигурация не прочитана: нет файла mqtt.json."_w
              << "</font></p>\n";
            return;
        case TReportDocumentState::Unreadable:
            h << "<p><font color=\"#b00000\">"
              << "Файл mqtt.json не читается: "_w << Escape(c.StateError) << "</font></p>\n";
            return;
        case TReportDocumentState::Invalid:
            h << "<p><font color=\"#b00000\">"
              << "Файл mqtt.json не является правильным JSON: "_w << Escape(c.StateError) << "</font></p>\n";
            return;
        case TReportDocumentState::Read:
            break;
    }
    const TReportBroker& b = c.Broker;
    h << "<h3>"
      << "Сервер MQTT"_w
      << "</h3>\n";
    h.Fields({
        {"Адрес"_w, b.Host},
        {"Порт"_w, Num(b.Port)},
        {"Логин"_w, b.User},
        {"QoS"_w, Num(b.Qos)},
        {"Сохранять значения на сервере"_w, YesNo(b.Retain)},
        {"Добавлять время"_w, YesNo(b.AddTimestamp)},
        {"Буферизировать при отсутствии связи"_w, YesNo(b.Buffering)},
        {"will топик"_w, b.WillTopic},
        {"will значение"_w, b.WillMessage},
    });
    h << "<h3>"
      << "Здание"_w
      << "</h3>\n";
    // HasBuilding is false when the configuration has no first buildings entry; Building's fields
    // are then not shown.
    if (!c.HasBuilding) {
        h << "<p><font color=\"#666666\">"
          << "Здание в конфигурации не описано"_w
          << "</font></p>\n";
    } else {
        const TReportBuilding& g = c.Building;
        h.Fields({
            {"Идентификатор"_w, g.Id},
            {"Тип подключения"_w, g.ConnectionType},
            {"IP"_w, g.Ip},
            {"Порт"_w, Num(g.Port)},
            {"Serial"_w, g.Serial},
        });
    }
    Blocks(h, c);
}

// A section laid out alone (the PDF's) starts its own page already: a break before it would add a blank one.
void Section(THtml& h, const TReportController& c, std::size_t index, bool pageBreak) {
    const std::string number = Num(static_cast<long long>(index + 1));
    h << (pageBreak ? "<h2 style=\"page-break-before: always\">" : "<h2>") << "<a name=\"c" << number
      << "\" id=\"c" << number << "\"></a>" << number << ". " << Escape(c.Name) << "</h2>\n";
    h.Fields({
        {"Имя"_w, c.Name},
        {"Адрес"_w, c.Ip},
        {"ID"_w, Num(c.MqttId)},
        {"MQTT"_w, Num(c.MqttIndex)},
        {"Комментарий"_w, c.Comment},
    });
    Document(h, c);

    h << "<h3>"
      << "Запись в контроллер"_w
      << "</h3>\n<p>";
    // The three local states come from the newest accepted write in history. A refused write, if
    // any, is added below whichever state applies.
    switch (c.Local) {
        case TReportLocalState::NoWrite:
            h << "<font color=\"#b00000\">"
              << "Конфигурация не записывалась в контроллер (принятой записи в истории нет)."_w
              << "</font>";
            break;
        case TReportLocalState::Same:
            h << "Последняя принятая запись: "_w << Time(c.AcceptedWriteMs) << ". <font color=\"#006000\">"
              << "Файл mqtt.json с тех пор не менялся."_w
              << "</font>";
            break;
        case TReportLocalState::Differs:
            h << "Последняя принятая запись: "_w << Time(c.AcceptedWriteMs) << ". <font color=\"#b00000\">"
              << "Файл mqtt.json отличается от записанного."_w
              << "</font>";
            break;
    }
    // Zero means no refused write was recorded after the last accepted one.
    if (c.RefusedWriteMs != 0)
        h << "<br><font color=\"#b00000\">"
          << "Запись "_w << Time(c.RefusedWriteMs) << " отклонена контроллером."_w
          << "</font>";
    h << "</p>\n";

    h << "<h3>"
      << "Проверка конфигурации"_w
      << "</h3>\n";
    // Checked is false when there was no document to check, which the report keeps apart from a
    // check that found nothing.
    if (!c.Checked) {
        h << "<p><font color=\"#666666\">"
          << "Не проводилась: нет конфигурации."_w
          << "</font></p>\n";
    } else if (c.Findings.empty()) {
        h << "<p><font color=\"#006000\">"
          << "Замечаний нет."_w
          << "</font></p>\n";
    } else {
        h << kTable << "<thead><tr><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"16%\">"
          << "Вид"_w
          << "</th><th bgcolor=\"#e4e8ee\" align=\"left\" width=\"18%\">"
          << "Место"_w
          << "</th><th bgcolor=\"#e4e8ee\" align=\"left\">"
          << "Сообщение"_w
          << "</th></tr></thead>\n";
        for (const TFinding& f : c.Findings) {
            // Only errors are coloured red. Warnings and notes get a plain font tag so that the
            // single closing tag matches either way.
            h << "<tr><td>" << (f.Severity == TFindingSeverity::Error ? "<font color=\"#b00000\">" : "<font>")
              << SeverityText(f.Severity) << "</font></td><td>"
              << "строка "_w << Num(static_cast<long long>(f.Line)) << ", "
              << "столбец "_w << Num(static_cast<long long>(f.Column)) << "</td><td>" << Escape(f.Message);
            // A suggestion, when present, follows the message in brackets and is escaped like it.
            if (!f.Suggestion.empty())
                h << " ("
                  << "возможно, "_w << Escape(f.Suggestion) << ")";
            h << "</td></tr>\n";
        }
        h << "</table>\n";
    }

    h << "<h3>"
      << "Проверка публикации"_w
      << "</h3>\n";
    // Without a publication record the section ends after this note.
    if (!c.HasPublication) {
        h << "<p><font color=\"#666666\">"
          << "Не проводилась."_w
          << "</font></p>\n";
        return;
    }
    const TPublicationRecord& p = c.Publication;
    // The check is complete only when every declared value arrived and none is listed as missing;
    // this is the same test SummarizeReport uses for Published. Example: 5 seen of 6 declared is
    // shown in red.
    const bool all = p.Seen >= p.Declared && p.Missing.empty();
    h << "<p>" << Time(p.TimeMs) << ", "
      << "брокер "_w << Escape(p.Broker) << ": <font color=\"" << (all ? "#006000" : "#b00000") << "\">"
      << "получено "_w << Num(p.Seen) << " из "_w << Num(p.Declared) << "</font>";
    if (!p.Missing.empty()) {
        h << "<br>"
          << "Не получены: "_w;
        // Missing names are separated by commas, and each one is escaped.
        for (std::size_t i = 0; i < p.Missing.size(); ++i) h << (i ? ", " : "") << Escape(p.Missing[i]);
    }
    h << "</p>\n";
}

// Closes the body and converts the whole buffer once, so every builder above writes in the same
// 1251 code page.
std::string Finish(THtml& h) {
    h << "</body>\n</html>\n";
    return Cp1251ToUtf8(h.text);
}

}  // namespace

// The browser form: style sheet, linked contents, and a page break before every section.
std::string ReportHtml(const TReport& report) {
    THtml h;
    Head(h, report, true);
    Title(h, report, nullptr);
    for (std::size_t i = 0; i < report.Controllers.size(); ++i) Section(h, report.Controllers[i], i, true);
    return Finish(h);
}

std::string ReportTitleHtml(const TReport& report, const std::vector<int>& pages) {
    THtml h;
    Head(h, report, false);
    // A non-null pages list switches Title to plain names with a page column.
    Title(h, report, &pages);
    return Finish(h);
}

std::string ReportSectionHtml(const TReport& report, std::size_t index) {
    THtml h;
    Head(h, report, false);
    // An index past the end yields only the head and an empty body. pageBreak is false because the
    // PDF lays this piece out on its own page already.
    if (index < report.Controllers.size()) Section(h, report.Controllers[index], index, false);
    return Finish(h);
}

std::string ReportFooterText(const TReport& report) {
    // Without a district the title stands alone; with one, a colon and the district follow. The
    // result is converted to UTF-8 like the HTML pieces.
    std::string text(report.District.empty() ? "Отчёт о наладке"_w : "Отчёт о наладке: "_w);
    return Cp1251ToUtf8(text + report.District);
}

bool WriteReportHtml(const TReport& report, const std::string& file, std::string& error) {
    // Delegates to fs1251::WriteFileAtomic with mode 0644 and passes its result and error text
    // back unchanged.
    return fs1251::WriteFileAtomic(file, ReportHtml(report), error, 0644);
}
