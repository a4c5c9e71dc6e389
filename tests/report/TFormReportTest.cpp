// "Отчёт о наладке ...": the dialog's choice of controllers and format, and
// the whole command from the dialog to the written file handed to the viewer.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdio>

#include "dialogs/WindowText.h"
#include "platform/Cp1251.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "report/ReportFixture.h"
#include "report/TFormReport.h"
#include "storage/AppSettings.h"
#include "support/ModalAnswerer.h"

namespace {

// Nine controllers with folders and the commissioned document, copied into the register list that
// the dialog reads.
class TFormReportTest : public ::testing::Test {
protected:
    TFormReportTest() {
        const std::string document = ReportFixture("commissioned.json");
        // Enough controllers that the progress window has steps to show.
        for (int i = 0; i < 9; ++i) {
            // The first three names are fixed; the rest run from "Подъезд 3" to "Подъезд 8".
            const std::string name = i < 3 ? std::string(std::array{"Дом 12", "Котельная", "Склад"}[i])
                                           : "Подъезд " + std::to_string(i);
            const ZOREN_OBJECT& c = controllers_.Add(Utf8ToCp1251(name), "c" + std::to_string(i), document);
            *list_.New() = c;
        }
        // The global IniFile is opened on a file in the temporary folder, so the texts the dialog
        // remembers are stored there.
        IniFile = std::make_unique<TFastIniFile>(controllers_.Dir() / "ZorEN_MQTT.ini");
    }
    // Closes the ini and puts the original viewer hook back.
    ~TFormReportTest() override {
        IniFile.reset();
        OpenReportFile = saved_;
    }

    TReportControllers controllers_;
    ZOREN_OBJECT_LIST list_;
    // Captured when the fixture is built, before any test replaces the hook.
    std::function<bool(const QString&)> saved_ = OpenReportFile;
};

TEST_F(TFormReportTest, TheChoiceGivesTheSelectedTheTickedOrEveryControllerAndTheFileFollowsTheFormat) {
    // Get(1) is the controller selected in the register.
    TFormReport form(nullptr, list_, list_.Get(1));
    EXPECT_TRUE(form.RadioSelected->isChecked());
    EXPECT_EQ(form.ChosenControllers(), (std::vector<const ZOREN_OBJECT*>{list_.Get(1)}));
    // The selected row starts ticked; ticking another switches to the ticked rows, in register order.
    form.ListControllers->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.RadioChecked->isChecked());
    EXPECT_EQ(form.ChosenControllers(), (std::vector<const ZOREN_OBJECT*>{list_.Get(0), list_.Get(1)}));
    form.RadioAll->setChecked(true);
    // All nine controllers.
    EXPECT_EQ(form.ChosenControllers().size(), 9u);

    EXPECT_TRUE(form.PdfChosen());
    // The extension of the proposed file name follows the format radio buttons.
    EXPECT_TRUE(form.EditFile->text().endsWith(".pdf"));
    form.RadioHtml->setChecked(true);
    EXPECT_TRUE(form.EditFile->text().endsWith(".html"));

    // Without a selected controller that choice is off and the whole register is offered.
    TFormReport none(nullptr, list_, nullptr);
    EXPECT_FALSE(none.RadioSelected->isEnabled());
    EXPECT_TRUE(none.RadioAll->isChecked());
}

TEST_F(TFormReportTest, TheCommandWritesTheReportHandsItToTheViewerAndRemembersTheTexts) {
    std::vector<QString> opened;
    // Records the path instead of opening a viewer.
    OpenReportFile = [&](const QString& path) {
        opened.push_back(path);
        return true;
    };
    const QString file = QString::fromStdString(controllers_.Dir() / "отчёт");
    ModalAnswerer answer;
    // Runs once the modal dialog is shown: it chooses every controller, types a district, gives a
    // file name without extension and presses OK.
    answer.Then([&](QWidget* modal) {
        auto* form = qobject_cast<TFormReport*>(modal);
        ASSERT_NE(form, nullptr);
        form->RadioAll->setChecked(true);
        form->EditDistrict->setText(ToQString("Район 7"_w));
        form->EditFile->setText(file);  // the extension is added
        form->ButtonOK->click();
    });
    // Returns once the dialog is closed and the report has been written and handed on.
    ShowReportDialog(nullptr, list_, list_.Get(0));
    EXPECT_TRUE(answer.Done());
    ASSERT_EQ(opened.size(), 1u);
    // ".pdf" is appended because PDF is the default format.
    EXPECT_EQ(opened[0], file + ".pdf");

    std::string text;
    if (FILE* p = ::popen(("pdftotext '" + (file + ".pdf").toStdString() + "' -").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
        ::pclose(p);
    }
    // "Подъезд 8" is the ninth controller, so finding it shows that all nine were written.
    for (const char* name :
         {"Район 7", "Дом 12", "Котельная", "Склад", "Подъезд 8", "broker.district-7.local"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // The district is remembered in CP1251 under [Report], together with the chosen format.
    EXPECT_EQ(IniFile->ReadString("Report", "District", ""), "Район 7"_w);
    EXPECT_EQ(IniFile->ReadString("Report", "Format", ""), "pdf");
}

}  // namespace
