// The report as HTML: what the engineer hands over must name every controller,
// broker, block, topic code and catalogue line, and never a credential.
#include <gtest/gtest.h>

#include "platform/Cp1251.h"
#include "report/ReportFixture.h"
#include "report/ReportHtml.h"

namespace {

// The _w literals are CP1251, like the report's fields. U converts them to UTF-8 so they can be
// searched for in the HTML, which must be valid UTF-8.
std::string U(std::string_view text1251) { return Cp1251ToUtf8(text1251); }

class ReportHtmlTest : public ::testing::Test {
protected:
    // When two is true, a second controller is added. Its name is markup containing an ampersand,
    // and its mqtt.json holds only a broker host, which exercises escaping and a sparse document.
    TReport Build(bool two) {
        controllers_.Add("Дом 12"_w, "d12", ReportFixture("commissioned.json"));
        if (two) controllers_.Add("<b>Склад & Ко</b>"_w, "store", "{\"mqtt\": {\"host\": \"10.0.0.9\"}}");
        TReport report;
        report.District = "Район «Северный»"_w;
        report.Engineer = "Иванов И. И."_w;
        report.CreatedMs = 1'800'000'000'000;
        // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions that
        // return void.
        EXPECT_TRUE(BuildReport(controllers_.All(), report));
        return report;
    }
    TReportControllers controllers_;
};

TEST_F(ReportHtmlTest, NamesEveryControllerBrokerBlockTopicAndCatalogueLineAndNoCredential) {
    const std::string html = ReportHtml(Build(true));
    ASSERT_TRUE(IsValidUtf8(html));
    for (const std::string_view text1251 : {
             "Район «Северный»"_w,
             "Иванов И. И."_w,
             "Дом 12"_w,
             "broker.district-7.local"_w,
             "zoren-d7"_w,
             "10.0.0.9"_w,
             "ЗОРЕН-RF"_w,
             "ВЕЛТ-С 3"_w,
             "РУМЛ 5"_w,
             "Лифт 2"_w,
             "CNN"_w,
             "BTR"_w,
             "MOD"_w,
             "XYZ"_w,
             "1 - Cпособ подключения к серверу MQTT"_w,
             "9 - Температура встроенного датчика"_w,
             "11 - MOD лифт 2"_w,
             "нет в каталоге блока"_w,
             "Шлейф 3: Нормально замкнутый"_w,
             "«Door open»"_w,
             "Содержание"_w,
         })
        EXPECT_NE(html.find(U(text1251)), std::string::npos) << U(text1251);
    // The secrets list covers both the register credentials and those in the documents.
    for (const std::string& secret : kReportSecrets)
        EXPECT_EQ(html.find(secret), std::string::npos) << secret;
    // A register name is text, never markup.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // <, > and & in the name become entities, so the name shows as text.
    EXPECT_NE(html.find(U("&lt;b&gt;Склад &amp; Ко&lt;/b&gt;"_w)), std::string::npos);
    // The contents link each section.
    EXPECT_NE(html.find("<a href=\"#c2\">"), std::string::npos);
    // c2 is the anchor of the second section, which the contents link above points at.
    EXPECT_NE(html.find("id=\"c2\""), std::string::npos);
}

TEST_F(ReportHtmlTest, OneControllerHasNoContentsAndThePrintedContentsGivePages) {
    const TReport one = Build(false);
    // With a single controller there is nothing to navigate, so no contents are written.
    EXPECT_EQ(ReportHtml(one).find(U("Содержание"_w)), std::string::npos);

    TReportControllers more;
    more.Add("Первый"_w, "a", "{}");
    more.Add("Второй"_w, "b", "{}");
    TReport report;
    ASSERT_TRUE(BuildReport(more.All(), report));
    // The page numbers {3, 17} are given for the two sections. The printed contents show 17 as the
    // second section's page in a right-aligned cell and carry no links.
    const std::string title = ReportTitleHtml(report, {3, 17});
    EXPECT_NE(title.find("<td width=\"10%\" align=\"right\">17</td>"), std::string::npos);
    EXPECT_EQ(title.find("href="), std::string::npos);
    // A section laid out alone carries no page break (it would begin with a blank page).
    const std::string section = ReportSectionHtml(report, 1);
    // Index 1 is the second controller, and its heading uses the 1-based number 2.
    EXPECT_NE(section.find(U("2. Второй"_w)), std::string::npos);
    EXPECT_EQ(section.find("page-break"), std::string::npos);
}

TEST_F(ReportHtmlTest, WritesTheFileOrSaysWhyNot) {
    const TReport report = Build(false);
    const std::string file = controllers_.Dir() / "report.html";
    std::string error;
    // The written file must match ReportHtml byte for byte.
    ASSERT_TRUE(WriteReportHtml(report, file, error)) << error;
    EXPECT_EQ(TempDir::ReadFile(file), ReportHtml(report));
    // A missing directory is not created: the write fails and error is filled.
    EXPECT_FALSE(WriteReportHtml(report, controllers_.Dir() / "missing/report.html", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
