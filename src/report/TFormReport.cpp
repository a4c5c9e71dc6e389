/*
 * A dialog for the report command: which controllers, which format, the district, the engineer and
 * the target file, prefilled from the settings section "Report". ShowReportDialog runs the dialog,
 * stores its texts, then calls MakeReport. MakeReport builds the TReport with BuildReport and
 * writes PDF or HTML under one progress window, reading taking the first share of the bar. The
 * written file is finally handed to OpenReportFile; when that fails, its path is shown instead.
 */
#include "report/TFormReport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>

#include "dialogs/MessageDialogs.h"
#include "dialogs/WindowText.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "report/ReportHtml.h"
#include "report/ReportModel.h"
#include "report/ReportPdf.h"
#include "storage/AppSettings.h"

// Replaceable hook; the default opens the file through QDesktopServices.
std::function<bool(const QString&)> OpenReportFile = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

namespace {

constexpr std::string_view kSection = "Report";

QString DefaultFile(bool pdf) {
    // The default name in the user's home folder, with .pdf or .html.
    return QDir::home().filePath(ToQString("Отчёт о наладке"_w) + (pdf ? ".pdf" : ".html"));
}

}  // namespace

TFormReport::TFormReport(QWidget* owner, const ZOREN_OBJECT_LIST& list, const ZOREN_OBJECT* selected)
    : QDialog(owner), list_(list), selected_(selected) {
    setObjectName(QStringLiteral("FormReport"));
    setWindowTitle(ToQString("Отчёт о наладке"_w));
    auto* layout = new QVBoxLayout(this);

    auto* scope = new QGroupBox(ToQString("Контроллеры"_w), this);
    auto* scopeLayout = new QVBoxLayout(scope);
    RadioSelected = new QRadioButton(scope);
    RadioSelected->setText(selected ? ToQString(std::string("Выбранный: "_w) + selected->Name)
                                    : ToQString("Выбранный: нет выбранного контроллера"_w));
    // Without a main-window selection this choice cannot be taken.
    RadioSelected->setEnabled(selected != nullptr);
    RadioChecked = new QRadioButton(ToQString("Отмеченные в списке"_w), scope);
    RadioAll = new QRadioButton(
        ToQString(std::string("Весь реестр ("_w) + std::to_string(list.Count()) + ")"), scope);
    ListControllers = new QListWidget(scope);
    ListControllers->setObjectName(QStringLiteral("ListControllers"));
    // Row i stands for list.Get(i); ChosenControllers depends on that order. Only the selected
    // controller starts ticked.
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = new QListWidgetItem(ToQString(list.Get(i)->Name), ListControllers);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(list.Get(i) == selected ? Qt::Checked : Qt::Unchecked);
    }
    scopeLayout->addWidget(RadioSelected);
    scopeLayout->addWidget(RadioChecked);
    scopeLayout->addWidget(ListControllers);
    scopeLayout->addWidget(RadioAll);
    (selected ? RadioSelected : RadioAll)->setChecked(true);
    layout->addWidget(scope);

    auto* format = new QGroupBox(ToQString("Формат"_w), this);
    auto* formatLayout = new QHBoxLayout(format);
    RadioPdf = new QRadioButton(QStringLiteral("PDF"), format);
    RadioHtml = new QRadioButton(QStringLiteral("HTML"), format);
    formatLayout->addWidget(RadioPdf);
    formatLayout->addWidget(RadioHtml);
    formatLayout->addStretch();
    layout->addWidget(format);

    auto* fields = new QFormLayout;
    EditDistrict = new QLineEdit(this);
    EditEngineer = new QLineEdit(this);
    EditFile = new QLineEdit(this);
    ButtonBrowse = new QPushButton(QStringLiteral("..."), this);
    ButtonBrowse->setToolTip(ToQString("Выбрать файл"_w));
    ButtonBrowse->setFixedWidth(ButtonBrowse->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EditFile, 1);
    fileRow->addWidget(ButtonBrowse);
    fields->addRow(ToQString("Объект, район"_w), EditDistrict);
    fields->addRow(ToQString("Инженер"_w), EditEngineer);
    fields->addRow(ToQString("Файл"_w), fileRow);
    layout->addLayout(fields);

    // Two buttons kept in the middle of the bottom, as in the tool's other dialogs.
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(ToQString("Отмена"_w), this);
    ButtonOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addSpacing(32);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    if (IniFile) {
        EditDistrict->setText(ToQString(IniFile->ReadString(kSection, "District", "")));
        EditEngineer->setText(ToQString(IniFile->ReadString(kSection, "Engineer", "")));
    }
    // Any stored format but "html", or none at all, means PDF.
    const bool pdf = !IniFile || IniFile->ReadString(kSection, "Format", "pdf") != "html";
    (pdf ? RadioPdf : RadioHtml)->setChecked(true);
    const std::string folder = IniFile ? IniFile->ReadString(kSection, "Folder", "") : std::string();
    // With a stored folder "/data/rep" and HTML, the field becomes "/data/rep/Отчёт о
    // наладке.html".
    EditFile->setText(folder.empty()
                          ? DefaultFile(pdf)
                          : QDir(ToQString(folder)).filePath(QFileInfo(DefaultFile(pdf)).fileName()));

    connect(ButtonOK, &QPushButton::clicked, this, &TFormReport::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TFormReport::ButtonBrowseClick);
    for (QRadioButton* r : {RadioSelected, RadioChecked, RadioAll})
        connect(r, &QRadioButton::toggled, this, &TFormReport::UpdateState);
    // Only RadioPdf is connected: the two radios are exclusive, so either click toggles RadioPdf.
    connect(RadioPdf, &QRadioButton::toggled, this, &TFormReport::FormatChanged);
    // Ticking a row means the ticked rows are wanted.
    connect(ListControllers, &QListWidget::itemChanged, this, [this] { RadioChecked->setChecked(true); });
    UpdateState();
    resize(460, 520);
}

std::vector<const ZOREN_OBJECT*> TFormReport::ChosenControllers() const {
    std::vector<const ZOREN_OBJECT*> chosen;
    if (RadioSelected->isChecked()) {
        if (selected_) chosen.push_back(selected_);
    } else if (RadioChecked->isChecked()) {
        // Bounded by both counts, so rows and register entries are paired only where both exist.
        for (int i = 0; i < ListControllers->count() && i < list_.Count(); ++i)
            if (ListControllers->item(i)->checkState() == Qt::Checked) chosen.push_back(list_.Get(i));
    } else {
        for (int i = 0; i < list_.Count(); ++i) chosen.push_back(list_.Get(i));
    }
    return chosen;
}

bool TFormReport::PdfChosen() const { return RadioPdf->isChecked(); }

void TFormReport::UpdateState() {
    // In the ticked-rows mode OK stays enabled even with nothing ticked; ButtonOKClick then
    // reports the empty choice.
    ButtonOK->setEnabled(!ChosenControllers().empty() || RadioChecked->isChecked());
}

void TFormReport::FormatChanged() {
    QString file = EditFile->text();
    const QString want = PdfChosen() ? QStringLiteral(".pdf") : QStringLiteral(".html");
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Only a known report extension is replaced: "a.htm" becomes "a.pdf", while "a.txt" becomes
    // "a.txt.pdf".
    if (suffix == "pdf" || suffix == "html" || suffix == "htm") file.chop(suffix.size() + 1);
    EditFile->setText(file + want);
}

void TFormReport::ButtonBrowseClick() {
    const QString filter =
        PdfChosen() ? ToQString("Документ PDF (*.pdf)"_w) : ToQString("Страница HTML (*.html *.htm)"_w);
    const QString file =
        QFileDialog::getSaveFileName(this, ToQString("Отчёт о наладке"_w), EditFile->text(), filter);
    if (!file.isEmpty()) EditFile->setText(file);
}

void TFormReport::ButtonOKClick() {
    if (ChosenControllers().empty()) {
        ShowErrorMessage(this, "Не отмечен ни один контроллер"_w, "Ошибка"_w);
        return;
    }
    QString file = EditFile->text().trimmed();
    if (file.isEmpty()) {
        ShowErrorMessage(this, "Укажите файл отчёта"_w, "Ошибка"_w);
        return;
    }
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A missing or mismatched extension is appended: "report" becomes "report.pdf", and "x.html"
    // with PDF chosen becomes "x.html.pdf".
    if (PdfChosen() ? suffix != "pdf" : suffix != "html" && suffix != "htm")
        file += PdfChosen() ? QStringLiteral(".pdf") : QStringLiteral(".html");
    // A relative name is resolved against the process's current folder.
    EditFile->setText(QFileInfo(file).absoluteFilePath());
    accept();
}

bool MakeReport(QWidget* owner, const std::vector<const ZOREN_OBJECT*>& controllers,
                const std::string& district, const std::string& engineer, const std::string& file, bool pdf) {
    QProgressDialog progress(ToQString("Отчёт о наладке: сбор сведений"_w), ToQString("Отмена"_w), 0, 100,
                             owner);
    progress.setWindowTitle(ToQString("Отчёт о наладке"_w));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Reading the documents is the smaller share of the work when a PDF is laid out.
    const int readShare = pdf ? 30 : 90;
    // Processes events so the Cancel button is seen; returns false once it was pressed.
    auto step = [&](int value) {
        progress.setValue(value);
        QApplication::processEvents();
        return !progress.wasCanceled();
    };

    TReport report;
    report.District = district;
    report.Engineer = engineer;
    // Milliseconds since the Unix epoch, from the system clock.
    report.CreatedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    if (!BuildReport(controllers, report,
                     [&](int done, int total) { return step(done * readShare / std::max(total, 1)); }))
        return false;
    progress.setLabelText(
        ToQString(pdf ? "Отчёт о наладке: вёрстка PDF"_w : "Отчёт о наладке: запись HTML"_w));
    std::string error;
    if (pdf) {
        const TReportPdfResult r = WriteReportPdf(report, file, [&](int done, int total) {
            // PDF step 4 of 7 gives 30 + 4×70/7 = 70.
            return step(readShare + done * (100 - readShare) / std::max(total, 1));
        });
        // Cancelling shows no message, and the old file stays as it was.
        if (r.cancelled) return false;
        error = r.error;
        // A failure without text from the writer is reported with the file's name.
        if (r.ok)
            error.clear();
        else if (error.empty())
            error = file;
    } else if (!WriteReportHtml(report, file, error)) {
        if (error.empty()) error = file;
    } else {
        error.clear();
    }
    // The progress window is closed before any message is shown.
    progress.close();
    if (!error.empty()) {
        ShowErrorMessage(owner, std::string("Не удалось записать отчёт: "_w) + error, "Ошибка"_w);
        return false;
    }
    return true;
}

void ShowReportDialog(QWidget* owner, const ZOREN_OBJECT_LIST& list, const ZOREN_OBJECT* selected) {
    TFormReport form(owner, list, selected);
    // The form outlives exec, so its fields are read afterwards.
    if (form.exec() != QDialog::Accepted) return;
    const std::vector<const ZOREN_OBJECT*> controllers = form.ChosenControllers();
    const std::string district = FromQString(form.EditDistrict->text().trimmed());
    const std::string engineer = FromQString(form.EditEngineer->text().trimmed());
    const QString file = form.EditFile->text();
    const bool pdf = form.PdfChosen();
    // Settings are stored before the report is made, so they are kept even when writing fails or
    // is cancelled.
    if (IniFile) {
        IniFile->WriteString(kSection, "District", district);
        IniFile->WriteString(kSection, "Engineer", engineer);
        IniFile->WriteString(kSection, "Format", pdf ? "pdf" : "html");
        // The folder is that of the absolute path set by ButtonOKClick.
        IniFile->WriteString(kSection, "Folder", FromQString(QFileInfo(file).absolutePath()));
    }
    if (!MakeReport(owner, controllers, district, engineer, fs1251::ModelPath(file.toStdString()), pdf))
        return;
    // Without a hook, or when it cannot open the file, the saved path is shown instead.
    if (!OpenReportFile || !OpenReportFile(file))
        ShowInfoMessage(owner, std::string("Отчёт сохранён: "_w) + FromQString(file), "Внимание"_w);
}
