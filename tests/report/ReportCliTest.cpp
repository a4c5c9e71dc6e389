// zoren-cli report run as a process on a data home of its own: the PDF and the
// HTML it writes, read back, and its usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "support/TempDir.h"

namespace {

// Runs poppler's pdftotext on the file and returns the UTF-8 text. -layout keeps each table row on
// one line, and "-" sends the text to standard output. If popen fails the result is empty, so
// every later find reports its text as missing.
std::string Pdftotext(const std::string& pdf) {
    std::string out;
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at end of stream or on error, which ends the loop. Each chunk is
        // appended with its exact length because the buffer has no terminator.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Each test gets a data home of its own and a separate, empty output folder, so any file found in
// the output folder can only have come from the command.
class ReportCli : public ::testing::Test {
protected:
    ReportCli() {
        // RunCli is given home_ as the data home, and the register is read from the ZorEN_MQTT
        // folder under it.
        const std::string data = home_.Path() + "/ZorEN_MQTT";
        std::filesystem::create_directories(data);
        const std::string document =
            TempDir::ReadFile(std::string(ZOREN_TEST_DATA) + "/report/commissioned.json");
        std::string ini;
        // The names are UTF-8 source literals. The ini stores them and their folder paths
        // converted to CP1251, with CRLF line ends and Base64-encoded credentials.
        const char* names[] = {"Дом 12", "Котельная", "Склад «Восток»"};
        for (int i = 0; i < 3; ++i) {
            const std::string folder = data + "/Objects/" + names[i];
            std::filesystem::create_directories(folder);
            // Only the first two controllers get the commissioned document. The third has a folder
            // but no mqtt.json, which produces the PDF test's "not read: no mqtt.json file" line.
            if (i < 2) TempDir::WriteFile(folder + "/mqtt.json", document);
            // Sections run OBJECT0 to OBJECT2, the address's last part runs 1 to 3, and MqttId
            // runs 700 to 702.
            ini += "[OBJECT" + std::to_string(i) + "]\r\nName=" + Utf8ToCp1251(names[i]) + "\r\nIp=10.7.0." +
                   std::to_string(i + 1) + "\r\nPath=" + Utf8ToCp1251(folder) +
                   "\r\nComment=\r\nMqttId=" + std::to_string(700 + i) +
                   "\r\nMqttIndex=1\r\nLogin=" + Base64Encode("regLogin55") +
                   "\r\nPassword=" + Base64Encode("RegSecret66") + "\r\n";
        }
        TempDir::WriteFile(data + "/ZorEN_MQTT.ini", ini);
    }
    // Runs the CLI as a process on this fixture's data home and returns its exit status, standard
    // output and standard error.
    CliResult Exec(std::vector<std::string> args) const { return RunCli(home_.Path(), std::move(args)); }
    std::string Out(const std::string& name) const { return out_ / name; }

    TempDir home_;
    TempDir out_;
};

TEST_F(ReportCli, AllControllersAsPdfReadBackWithoutCredentials) {
#ifndef ZOREN_CLI_PDF
    // Such a build only lacks PDF output, so the HTML test below still runs.
    GTEST_SKIP() << "this zoren-cli is built without Qt Gui and writes HTML only";
#endif
    const CliResult r = Exec(
        {"report", "--all", "-o", Out("отчёт.pdf"), "--district", "Район 7", "--engineer", "Петров П. П."});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The summary counts all three controllers, including the one without a file; the page count
    // after it is left open.
    EXPECT_NE(r.out.find("Отчёт записан: " + Out("отчёт.pdf") + " (контроллеров: 3, страниц: "),
              std::string::npos)
        << r.out;
    const std::string text = Pdftotext(Out("отчёт.pdf"));
    // The last expected line is the third controller's section, whose folder has no mqtt.json.
    for (const char* expected : {"Район 7", "Петров П. П.", "Дом 12", "Котельная", "Склад «Восток»",
                                 "broker.district-7.local", "ВЕЛТ-С 3", "РУМЛ 5", "CNN", "MOD",
                                 "11 - MOD лифт 2", "Конфигурация не прочитана: нет файла mqtt.json."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Neither the register's own credentials nor those inside mqtt.json may appear in the text.
    for (const char* secret : {"regLogin55", "RegSecret66", "BrokerSecret77", "HttpSecret88"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(ReportCli, NamedControllersAsHtmlInTheGivenOrder) {
    // The names are lower case and in reverse register order. Success shows that matching ignores
    // case, and that an upper-case ".HTML" still selects HTML.
    const CliResult r = Exec({"report", "--names", "котельная", "дом 12", "-o", Out("r.HTML")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = TempDir::ReadFile(Out("r.HTML"));
    // Sections are numbered in the order given to --names, so the boiler room is section 1.
    const std::size_t boiler = html.find("1. Котельная"), house = html.find("2. Дом 12");
    EXPECT_NE(boiler, std::string::npos);
    EXPECT_NE(house, std::string::npos);
    // The third controller was not named, so it is absent from the report.
    EXPECT_EQ(html.find("Склад"), std::string::npos);
    for (const char* secret : {"regLogin55", "RegSecret66", "BrokerSecret77", "HttpSecret88"})
        EXPECT_EQ(html.find(secret), std::string::npos) << secret;
}

TEST_F(ReportCli, WrongUsageAndUnknownNamesWriteNothing) {
    // Each case holds the arguments, the expected exit status and a part of the standard error
    // text. Usage errors give 2, and a name the register lacks gives 1.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"report", "-o", "x.pdf"}, 2, "укажите --names ИМЯ ... или --all"},
        {{"report", "--all", "--names", "Дом 12", "-o", "x.pdf"}, 2, "укажите --names ИМЯ ... или --all"},
        {{"report", "--names", "-o", "x.pdf"}, 2, "после --names укажите имена контроллеров"},
        {{"report", "--all"}, 2, "укажите файл отчёта"},
        {{"report", "--all", "-o", "x.txt"}, 2, "должен оканчиваться на .pdf или .html"},
        {{"report", "--all", "-o", "x.pdf", "--pages", "2"}, 2, "неизвестный параметр: --pages"},
        {{"report", "--names", "Дом 99", "-o", "x.pdf"}, 1, "Нет контроллера: Дом 99"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Output names become paths in out_, so a case that wrote a file by mistake leaves it
        // where the final check sees it.
        for (std::string& a : args)
            if (a == "x.pdf" || a == "x.txt") a = Out(a);
        const CliResult r = Exec(args);
        EXPECT_EQ(r.status, c.status) << args[1] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Checked once, after all seven cases: none of them may have created a file.
    EXPECT_TRUE(std::filesystem::is_empty(out_.Path()));

    const CliResult help = Exec({"report", "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind at position 0 tests whether the text starts with the given string, here the usage line
    // of report.
    EXPECT_EQ(help.out.rfind("zoren-cli report --names", 0), 0u) << help.out;
    // The top-level help lists report among its commands, indented like the rest of the list.
    EXPECT_NE(Exec({"--help"}).out.find("  report   "), std::string::npos);
}

}  // namespace
