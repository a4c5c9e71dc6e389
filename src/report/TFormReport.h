// "Отчёт о наладке ...": the engineer chooses which controllers (the selected
// one, those ticked in the dialog's list, or the whole register), the format
// and the file; the report is then written under a progress bar and opened
// with the desktop's viewer.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct ZOREN_OBJECT;
class ZOREN_OBJECT_LIST;

class TFormReport final : public QDialog {
    Q_OBJECT
public:
    // selected: the main window's selected controller, or null.
    TFormReport(QWidget* owner, const ZOREN_OBJECT_LIST& list, const ZOREN_OBJECT* selected);

    QRadioButton* RadioSelected;
    QRadioButton* RadioChecked;
    QRadioButton* RadioAll;
    QListWidget* ListControllers;  // checkable rows in register order
    QRadioButton* RadioPdf;
    QRadioButton* RadioHtml;
    QLineEdit* EditDistrict;
    QLineEdit* EditEngineer;
    QLineEdit* EditFile;
    QPushButton* ButtonBrowse;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // The controllers the choice stands for, in register order.
    std::vector<const ZOREN_OBJECT*> ChosenControllers() const;
    bool PdfChosen() const;

    void ButtonOKClick();
    void ButtonBrowseClick();

private:
    void UpdateState();
    void FormatChanged();

    const ZOREN_OBJECT_LIST& list_;
    const ZOREN_OBJECT* selected_;
};

// Runs the whole command for the main window: the dialog, then the report
// under a progress window, then the viewer. The dialog's texts are kept in the
// settings section "Report".
void ShowReportDialog(QWidget* owner, const ZOREN_OBJECT_LIST& list, const ZOREN_OBJECT* selected);

// Writes the report of the controllers to the file under a progress window
// with "Отмена"; errors are shown to the owner. True when the file was written.
bool MakeReport(QWidget* owner, const std::vector<const ZOREN_OBJECT*>& controllers,
                const std::string& district, const std::string& engineer, const std::string& file, bool pdf);

// How a written report is opened (the desktop's viewer through QDesktopServices);
// tests put their own here. False when nothing could open it.
extern std::function<bool(const QString& nativePath)> OpenReportFile;
