// The report as a PDF, read back with poppler's pdftotext and pdffonts: every
// controller's name, broker, blocks, topic codes and catalogue lines are there
// as text, no credential is, the contents point at the right pages and every
// font is an embedded DejaVu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <regex>

#include "platform/Cp1251.h"
#include "report/ReportFixture.h"
#include "report/ReportPdf.h"

namespace {

// Converts a CP1251 literal to UTF-8, the encoding pdftotext writes.
std::string U(std::string_view text1251) { return Cp1251ToUtf8(text1251); }

// Runs the shell command and returns its standard output. The result is empty if popen fails.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// pdftotext of one page (0: all), layout kept so table rows stay on one line.
std::string PageText(const std::string& pdf, int page = 0) {
    // -f and -l with the same number limit the text to that one page; page 0 leaves the range out
    // so all pages are read.
    const std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return Shell("pdftotext -layout" + range + " '" + pdf + "' -");
}

class ReportPdfTest : public ::testing::Test {
protected:
    // more: further controllers, so that the contents run over several pages.
    TReport Build(int more = 0) {
        // The extra controllers, "Подъезд 1" up to "Подъезд N", come before the three fixed ones,
        // so those three end up last.
        for (int i = 0; i < more; ++i)
            controllers_.Add(std::string("Подъезд "_w) + std::to_string(i + 1), "p" + std::to_string(i),
                             ReportFixture("commissioned.json"));
        controllers_.Add("Дом 12"_w, "d12", ReportFixture("commissioned.json"));
        // This document carries a broker password, which must not reach the PDF.
        controllers_.Add("Склад «Восток»"_w, "store",
                         "{\"mqtt\": {\"host\": \"10.0.0.9\", \"password\": \"BrokerSecret77\"}}");
        controllers_.Add("Котельная"_w, "boiler", ReportFixture("commissioned.json"));
        TReport report;
        report.District = "Район «Северный»"_w;
        report.Engineer = "Иванов И. И."_w;
        report.CreatedMs = 1'800'000'000'000;
        EXPECT_TRUE(BuildReport(controllers_.All(), report));
        return report;
    }
    TReportControllers controllers_;
};

TEST_F(ReportPdfTest, ReadsBackWithEveryNameBrokerBlockTopicAndCatalogueLineAndNoCredential) {
    // Fails at once, before any write, if the fonts the writer needs are missing.
    ASSERT_TRUE(ReportFontsAvailable());
    const TReport report = Build();
    const std::string file = controllers_.Dir() / "report.pdf";
    std::vector<int> steps;
    // The callback returns true only while total is 7, so any other step count cancels the write
    // and makes ok false.
    const TReportPdfResult r = WriteReportPdf(report, file, [&](int done, int total) {
        steps.push_back(done);
        return total == 7;
    });
    ASSERT_TRUE(r.ok) << r.error;
    // The writer reports exactly one callback per step.
    EXPECT_EQ(steps.size(), 7u);
    // Only a lower bound is checked, because the layout decides the exact page count.
    EXPECT_GE(r.pages, 5);

    const std::string text = PageText(file);
    for (const std::string_view text1251 : {
             "Отчёт о наладке"_w,
             "Район «Северный»"_w,
             "Иванов И. И."_w,
             "Дом 12"_w,
             "Склад «Восток»"_w,
             "Котельная"_w,
             "broker.district-7.local"_w,
             "10.0.0.9"_w,
             "ЗОРЕН-RF"_w,
             "ВЕЛТ-С 3"_w,
             "РУМЛ 5"_w,
             "Контроллер MQTT"_w,
             "Лифт 2"_w,
             "CNN"_w,
             "BTR"_w,
             "STT"_w,
             "TMP"_w,
             "MOD"_w,
             "XYZ"_w,
             "1 - Cпособ подключения к серверу MQTT"_w,
             "4 - Уровень заряда АКБ %"_w,
             "9 - Температура встроенного датчика"_w,
             "11 - MOD лифт 2"_w,
             "Шлейф 3: Нормально замкнутый"_w,
         })
        EXPECT_NE(text.find(U(text1251)), std::string::npos) << U(text1251);
    for (const std::string& secret : kReportSecrets)
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The footer of page 1 names the total page count the writer returned.
    EXPECT_NE(text.find(U("Страница 1 из "_w) + std::to_string(r.pages)), std::string::npos);

    // Every font is DejaVu, embedded and mapped to Unicode (pdffonts' columns emb and uni), so it copies
    // right.
    const std::string fonts = Shell("pdffonts '" + file + "'");
    int listed = 0;
    // Starts at the line after pdffonts' dashed separator, and stops when no newline is left or
    // the newline is the last character.
    for (std::size_t at = fonts.find('\n', fonts.find("----"));
         at != std::string::npos && at + 1 < fonts.size(); at = fonts.find('\n', at + 1)) {
        // The line runs up to the next newline; if there is none, npos makes substr take the rest.
        const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
        if (line.empty()) continue;
        ++listed;
        EXPECT_NE(line.find("DejaVu"), std::string::npos) << line;
        // The columns are emb, sub and uni: the font must be embedded, may or may not be a subset,
        // and must have a Unicode map.
        EXPECT_TRUE(std::regex_search(line, std::regex(" yes +(yes|no) +yes "))) << line;
    }
    // Requires at least two font rows, so a PDF with no listed fonts cannot pass the loop above by
    // default.
    EXPECT_GE(listed, 2) << fonts;
}

TEST_F(ReportPdfTest, TheContentsGiveThePageWhereEachSectionBegins) {
    // Nine extra controllers make twelve in all, so the contents run over more than one page.
    const TReport report = Build(9);
    const std::string file = controllers_.Dir() / "report.pdf";
    const TReportPdfResult r = WriteReportPdf(report, file);
    ASSERT_TRUE(r.ok) << r.error;
    // Page 1 is the title, so the contents start on page 2.
    const std::string contents = PageText(file, 2);
    ASSERT_NE(contents.find(U("Содержание"_w)), std::string::npos) << contents;
    for (std::size_t i = 0; i < report.Controllers.size(); ++i) {
        const std::string name = U(report.Controllers[i].Name);
        const std::size_t at = contents.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        const std::string row = contents.substr(at, contents.find('\n', at) - at);
        // A contents row ends with the page number, which is the text after its last space.
        const int page = std::atoi(row.substr(row.find_last_of(' ') + 1).c_str());
        const std::string heading = std::to_string(i + 1) + ". " + name;
        // The heading "N. name" must appear on that page and not on the page before, which proves
        // the section begins there.
        EXPECT_NE(PageText(file, page).find(heading), std::string::npos) << heading << " on page " << page;
        if (page > 1) EXPECT_EQ(PageText(file, page - 1).find(heading), std::string::npos) << heading;
    }
}

TEST_F(ReportPdfTest, ACancelledOrFailedWriteLeavesTheOldFile) {
    const TReport report = Build();
    const std::string file = controllers_.Dir() / "report.pdf";
    TempDir::WriteFile(file, "old");
    // The callback cancels at done 2. The file must still read "old", so the target is not
    // overwritten before the write completes.
    const TReportPdfResult cancelled = WriteReportPdf(report, file, [](int done, int) { return done < 2; });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(TempDir::ReadFile(file), "old");

    // A directory that does not exist makes the write fail without counting as cancelled, and the
    // error names the path.
    const TReportPdfResult failed = WriteReportPdf(report, controllers_.Dir() / "missing/report.pdf");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.cancelled);
    EXPECT_NE(failed.error.find("missing/report.pdf"), std::string::npos) << failed.error;
}

}  // namespace
