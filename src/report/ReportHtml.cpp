#include "report/ReportHtml.h"

#include "history/ConfigHistory.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

namespace {

// Kept to what both a browser and Qt's rich text engine understand.
constexpr std::string_view kStyle =
    "body { font-family: 'DejaVu Sans', sans-serif; font-size: 9pt; color: #000000; }\n"
    "h1 { font-size: 22pt; margin-top: 80px; margin-bottom: 6px; }\n"
    "h2 { font-size: 14pt; margin-top: 4px; margin-bottom: 6px; }\n"
    "h3 { font-size: 11pt; margin-top: 12px; margin-bottom: 4px; }\n"
    "h4 { font-size: 9pt; margin-top: 8px; margin-bottom: 3px; }\n"
    "p { margin-top: 2px; margin-bottom: 2px; }\n"
    "table { border-collapse: collapse; margin-bottom: 4px; }\n"
    "th { background-color: #e4e8ee; text-align: left; font-weight: bold; }\n"
    "td.label { background-color: #f3f5f8; }\n"
    ".subtitle { font-size: 13pt; color: #333333; }\n"
    ".muted { color: #666666; }\n"
    ".bad { color: #b00000; }\n"
    ".good { color: #006000; }\n"
    ".code { font-family: 'DejaVu Sans Mono', monospace; }\n"
    ".section { page-break-before: always; }\n";

constexpr std::string_view kTable = "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string Num(long long n) { return std::to_string(n); }
std::string YesNo(bool value) { return std::string(value ? "да"_w : "нет"_w); }
// Local time to the second: a report is read by people, not matched to versions.
std::string Time(long long ms) { return FormatLocalTime(ms).substr(0, 19); }

class THtml {
public:
    std::string text;

    THtml& operator<<(std::string_view s) {
        text += s;
        return *this;
    }
    // A two-column table of labelled values; values are escaped here.
    void Fields(const std::vector<std::pair<std::string_view, std::string>>& rows) {
        text += "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
        for (const auto& [label, value] : rows)
            text += "<tr><td class=\"label\" width=\"38%\">" + std::string(label) + "</td><td>" + Escape(value) +
                    "</td></tr>\n";
        text += "</table>\n";
    }
};

void Head(THtml& h, const TReport& report) {
    h << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << "Отчёт о наладке"_w;
    if (!report.District.empty()) h << " " << "—"_w << " " << Escape(report.District);
    h << "</title>\n<style>\n" << kStyle << "</style>\n</head>\n<body>\n";
}

void Title(THtml& h, const TReport& report, const std::vector<int>* pages) {
    const TReportSummary s = SummarizeReport(report);
    h << "<h1>" << "Отчёт о наладке"_w << "</h1>\n<p class=\"subtitle\">"
      << "Контроллеры ЗОРЕН-RF в режиме MQTT"_w << "</p>\n<p>&nbsp;</p>\n";
    std::vector<std::pair<std::string_view, std::string>> rows;
    if (!report.District.empty()) rows.emplace_back("Объект"_w, report.District);
    rows.emplace_back("Дата составления"_w, Time(report.CreatedMs));
    if (!report.Engineer.empty()) rows.emplace_back("Инженер"_w, report.Engineer);
    rows.emplace_back("Контроллеров в отчёте"_w, Num(s.Controllers));
    h.Fields(rows);

    h << "<h3>" << "Состояние контроллеров"_w << "</h3>\n";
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

    if (report.Controllers.size() < 2) return;
    h << "<h2 class=\"section\">" << "Содержание"_w << "</h2>\n"
      << kTable << "<thead><tr><th width=\"8%\">" << "№"_w << "</th><th>" << "Контроллер"_w
      << "</th><th width=\"30%\">" << "Адрес"_w << "</th>";
    if (pages) h << "<th width=\"10%\">" << "Стр."_w << "</th>";
    h << "</tr></thead>\n";
    for (std::size_t i = 0; i < report.Controllers.size(); ++i) {
        const TReportController& c = report.Controllers[i];
        const std::string number = Num(static_cast<long long>(i + 1));
        h << "<tr><td width=\"8%\">" << number << "</td><td>";
        if (pages) h << Escape(c.Name);
        else h << "<a href=\"#c" << number << "\">" << Escape(c.Name) << "</a>";
        h << "</td><td width=\"30%\">" << Escape(c.Ip) << "</td>";
        if (pages) {
            h << "<td width=\"10%\" align=\"right\">";
            if (i < pages->size() && (*pages)[i] > 0) h << Num((*pages)[i]);
            h << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table>\n";
}

std::string_view SeverityText(TFindingSeverity severity) {
    switch (severity) {
        case TFindingSeverity::Error: return "ошибка"_w;
        case TFindingSeverity::Warning: return "предупреждение"_w;
        case TFindingSeverity::Note: return "замечание"_w;
    }
    return {};
}

void Blocks(THtml& h, const TReportController& c) {
    h << "<h3>" << "Блоки"_w << "</h3>\n";
    if (c.Blocks.empty()) h << "<p class=\"muted\">" << "Блоков нет"_w << "</p>\n";
    if (!c.BlocksError.empty())
        h << "<p class=\"bad\">" << "Чтение блоков прервано: "_w << Escape(c.BlocksError) << "</p>\n";
    if (c.Blocks.empty()) return;
    h << kTable << "<thead><tr><th width=\"6%\">" << "№"_w << "</th><th width=\"22%\">" << "Блок"_w
      << "</th><th width=\"10%\">" << "Адрес"_w << "</th><th>" << "Настройки"_w << "</th></tr></thead>\n";
    for (std::size_t i = 0; i < c.Blocks.size(); ++i) {
        const TReportBlock& b = c.Blocks[i];
        h << "<tr><td>" << Num(static_cast<long long>(i + 1)) << "</td><td>" << Escape(b.DisplayName) << "</td><td>"
          << Num(b.Address) << "</td><td>";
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
        h << "<h4>" << Escape(b.DisplayName) << ": " << "объекты MQTT"_w << "</h4>\n";
        if (b.Objects.empty()) {
            h << "<p class=\"muted\">" << "Объектов MQTT нет"_w << "</p>\n";
            continue;
        }
        h << kTable << "<thead><tr><th width=\"26%\">" << "Объект MQTT"_w << "</th><th width=\"12%\">" << "Имя"_w
          << "</th><th width=\"9%\">" << "Топик"_w << "</th><th width=\"6%\">r</th><th>" << "Параметр блока"_w
          << "</th></tr></thead>\n";
        for (const TReportObject& o : b.Objects) {
            const std::string head =
                "<tr><td>" + Escape(o.DisplayName) + "</td><td class=\"code\">" + Escape(o.Name) + "</td>";
            if (o.Topics.empty()) {
                h << head << "<td colspan=\"3\" class=\"muted\">" << "топиков нет"_w << "</td></tr>\n";
                continue;
            }
            bool first = true;
            for (const TReportTopic& t : o.Topics) {
                h << (first ? head : std::string("<tr><td></td><td></td>")) << "<td class=\"code\">" << Escape(t.Code)
                  << "</td><td>" << (t.R < 0 ? std::string("—"_w) : Num(t.R)) << "</td><td";
                if (t.R < 0) h << " class=\"muted\">" << "не задан"_w;
                else if (t.Parameter.empty()) h << " class=\"bad\">" << "нет в каталоге блока"_w;
                else h << ">" << Escape(t.Parameter);
                h << "</td></tr>\n";
                first = false;
            }
        }
        h << "</table>\n";
    }
}

void Document(THtml& h, const TReportController& c) {
    switch (c.State) {
        case TReportDocumentState::NoFolder:
            h << "<p class=\"bad\">" << "Папка контроллера не задана: конфигурация не читалась."_w << "</p>\n";
            return;
        case TReportDocumentState::NoFile:
            h << "<p class=\"bad\">" << "Конфигурация не прочитана: нет файла mqtt.json."_w << "</p>\n";
            return;
        case TReportDocumentState::Unreadable:
            h << "<p class=\"bad\">" << "Файл mqtt.json не читается: "_w << Escape(c.StateError) << "</p>\n";
            return;
        case TReportDocumentState::Invalid:
            h << "<p class=\"bad\">" << "Файл mqtt.json не является правильным JSON: "_w << Escape(c.StateError)
              << "</p>\n";
            return;
        case TReportDocumentState::Read:
            break;
    }
    const TReportBroker& b = c.Broker;
    h << "<h3>" << "Сервер MQTT"_w << "</h3>\n";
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
    h << "<h3>" << "Здание"_w << "</h3>\n";
    if (!c.HasBuilding) {
        h << "<p class=\"muted\">" << "Здание в конфигурации не описано"_w << "</p>\n";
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
    h << (pageBreak ? "<h2 class=\"section\">" : "<h2>") << "<a name=\"c" << number << "\" id=\"c" << number << "\"></a>" << number << ". "
      << Escape(c.Name) << "</h2>\n";
    h.Fields({
        {"Имя"_w, c.Name},
        {"Адрес"_w, c.Ip},
        {"ID"_w, Num(c.MqttId)},
        {"MQTT"_w, Num(c.MqttIndex)},
        {"Комментарий"_w, c.Comment},
    });
    Document(h, c);

    h << "<h3>" << "Запись в контроллер"_w << "</h3>\n<p>";
    switch (c.Local) {
        case TReportLocalState::NoWrite:
            h << "<span class=\"bad\">" << "Конфигурация не записывалась в контроллер (принятой записи в истории нет)."_w
              << "</span>";
            break;
        case TReportLocalState::Same:
            h << "Последняя принятая запись: "_w << Time(c.AcceptedWriteMs) << ". <span class=\"good\">"
              << "Файл mqtt.json с тех пор не менялся."_w << "</span>";
            break;
        case TReportLocalState::Differs:
            h << "Последняя принятая запись: "_w << Time(c.AcceptedWriteMs) << ". <span class=\"bad\">"
              << "Файл mqtt.json отличается от записанного."_w << "</span>";
            break;
    }
    if (c.RefusedWriteMs != 0)
        h << "<br><span class=\"bad\">" << "Запись "_w << Time(c.RefusedWriteMs) << " отклонена контроллером."_w
          << "</span>";
    h << "</p>\n";

    h << "<h3>" << "Проверка конфигурации"_w << "</h3>\n";
    if (!c.Checked) {
        h << "<p class=\"muted\">" << "Не проводилась: нет конфигурации."_w << "</p>\n";
    } else if (c.Findings.empty()) {
        h << "<p class=\"good\">" << "Замечаний нет."_w << "</p>\n";
    } else {
        h << kTable << "<thead><tr><th width=\"16%\">" << "Вид"_w << "</th><th width=\"18%\">" << "Место"_w << "</th><th>"
          << "Сообщение"_w << "</th></tr></thead>\n";
        for (const TFinding& f : c.Findings) {
            h << "<tr><td" << (f.Severity == TFindingSeverity::Error ? " class=\"bad\"" : "") << ">"
              << SeverityText(f.Severity) << "</td><td>" << "строка "_w << Num(static_cast<long long>(f.Line))
              << ", " << "столбец "_w << Num(static_cast<long long>(f.Column)) << "</td><td>" << Escape(f.Message);
            if (!f.Suggestion.empty()) h << " (" << "возможно, "_w << Escape(f.Suggestion) << ")";
            h << "</td></tr>\n";
        }
        h << "</table>\n";
    }

    h << "<h3>" << "Проверка публикации"_w << "</h3>\n";
    if (!c.HasPublication) {
        h << "<p class=\"muted\">" << "Не проводилась."_w << "</p>\n";
        return;
    }
    const TPublicationRecord& p = c.Publication;
    const bool all = p.Seen >= p.Declared && p.Missing.empty();
    h << "<p>" << Time(p.TimeMs) << ", " << "брокер "_w << Escape(p.Broker) << ": <span class=\""
      << (all ? "good" : "bad") << "\">" << "получено "_w << Num(p.Seen) << " из "_w << Num(p.Declared) << "</span>";
    if (!p.Missing.empty()) {
        h << "<br>" << "Не получены: "_w;
        for (std::size_t i = 0; i < p.Missing.size(); ++i)
            h << (i ? ", " : "") << "<span class=\"code\">" << Escape(p.Missing[i]) << "</span>";
    }
    h << "</p>\n";
}

std::string Finish(THtml& h) {
    h << "</body>\n</html>\n";
    return Cp1251ToUtf8(h.text);
}

}  // namespace

std::string ReportHtml(const TReport& report) {
    THtml h;
    Head(h, report);
    Title(h, report, nullptr);
    for (std::size_t i = 0; i < report.Controllers.size(); ++i) Section(h, report.Controllers[i], i, true);
    return Finish(h);
}

std::string ReportTitleHtml(const TReport& report, const std::vector<int>& pages) {
    THtml h;
    Head(h, report);
    Title(h, report, &pages);
    return Finish(h);
}

std::string ReportSectionHtml(const TReport& report, std::size_t index) {
    THtml h;
    Head(h, report);
    if (index < report.Controllers.size()) Section(h, report.Controllers[index], index, false);
    return Finish(h);
}

std::string ReportFooterText(const TReport& report) {
    std::string text(report.District.empty() ? "Отчёт о наладке"_w : "Отчёт о наладке: "_w);
    return Cp1251ToUtf8(text + report.District);
}

bool WriteReportHtml(const TReport& report, const std::string& file, std::string& error) {
    return fs1251::WriteFileAtomic(file, ReportHtml(report), error, 0644);
}
