#include "storage/FormState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMargins>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/Cp1251.h"
#include "storage/AppSettings.h"
#include "storage/WindowState.h"

namespace {

// Frame margins (outer minus client, per side) seen last on a framed window.
// A window that has not been framed yet does not know its own, so it borrows
// these; all zero while no window of the run has shown a frame (no window
// manager, or the offscreen platform), and then the outer bounds are the client's.
QMargins lastFrameMargins;

QMargins FrameMarginsOf(const QWidget* form) {
    const QRect outer = form->frameGeometry();
    const QRect client = form->geometry();
    return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                    outer.bottom() - client.bottom());
}

// The window's own frame when the window manager has told it; remembered for others.
bool KnownFrame(const QWidget* form, QMargins& margins) {
    margins = FrameMarginsOf(form);
    if (margins.isNull()) return false;
    lastFrameMargins = margins;
    return true;
}

QSize Grown(const QMargins& m) { return QSize(m.left() + m.right(), m.top() + m.bottom()); }

// Corrects the client size once the window manager has told the real frame,
// so that the outer size comes back as it was stored. Until then it holds the
// bounds restored: a window closed before its frame is known stores them again.
class TFrameFixer final : public QObject {
public:
    TFrameFixer(QWidget* form, const TFormBounds& stored, QSize client)
        : QObject(form), form_(form), stored_(stored), client_(client) {
        setObjectName(QStringLiteral("FrameFixer"));
        form->installEventFilter(this);
    }
    const TFormBounds& Stored() const { return stored_; }
    QSize Client() const { return client_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && form_->isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::Expose || event->type() == QEvent::WindowActivate)) {
            QMargins margins;
            if (KnownFrame(form_, margins)) {
                QSize client = QSize(stored_.Width, stored_.Height) - Grown(margins);
                form_->removeEventFilter(this);
                deleteLater();
                if (client != form_->size()) form_->resize(client.expandedTo(QSize(1, 1)));
            }
        }
        return false;
    }

private:
    QWidget* form_;
    TFormBounds stored_;
    QSize client_;
};

std::string SectionOf(const QObject* object) { return Utf8ToCp1251(object->objectName().toStdString()); }

TDesktopRect Desktop() {
    std::vector<TDesktopRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        QRect g = screen->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return DesktopRect(monitors);
}

void MoveFrameTo(QWidget* form, QPoint framePos) {
    // A created window would take a move as the client position; ask for the frame's.
    if (form->testAttribute(Qt::WA_WState_Created) && form->windowHandle())
        form->windowHandle()->setFramePosition(framePos);
    else
        form->move(framePos);
}

}  // namespace

void SaveFormState(QWidget* form) {
    if (!form || !IniFile) return;
    auto* fixer = form->findChild<TFrameFixer*>(QStringLiteral("FrameFixer"), Qt::FindDirectChildrenOnly);
    QMargins margins;
    const bool known = KnownFrame(form, margins);
    TFormBounds bounds;
    if (!known && fixer && form->size() == fixer->Client()) {
        // Closed before the window manager told its frame, unchanged since it was
        // restored: its client size taken for the outer one shrank it at every run.
        bounds = fixer->Stored();
    } else {
        if (!known) margins = lastFrameMargins;
        const QRect outer = form->geometry().marginsAdded(margins);
        bounds = {outer.x(), outer.y(), outer.width(), outer.height()};
    }
    delete fixer;
    IniFile->WriteFormBounds(SectionOf(form), bounds);
}

void RestoreFormState(QWidget* form) {
    if (!form || !IniFile) return;
    QMargins margins;
    const bool mapped = KnownFrame(form, margins);
    if (!mapped) margins = lastFrameMargins;
    const QSize extra = Grown(margins);
    QRect outer = form->frameGeometry();
    TFormBounds bounds{outer.x(), outer.y(), form->width() + extra.width(), form->height() + extra.height()};
    const TFormBounds before = bounds;
    bool found = IniFile->ReadFormBounds(SectionOf(form), bounds);
    ClampToDesktop(bounds, Desktop());
    if (found || bounds.Left != before.Left || bounds.Top != before.Top)
        MoveFrameTo(form, {bounds.Left, bounds.Top});
    if (!found) return;
    const QSize client = (QSize(bounds.Width, bounds.Height) - extra).expandedTo(QSize(1, 1));
    form->resize(client);
    if (!mapped) new TFrameFixer(form, bounds, client);
}

void ReadColumns(std::string_view section, QTreeWidget* list) {
    if (!list || !IniFile) return;
    std::vector<int> widths;
    for (int i = 0; i < list->columnCount(); ++i) widths.push_back(list->columnWidth(i));
    IniFile->ReadColumns(section, SectionOf(list), widths);
    for (int i = 0; i < list->columnCount() && i < int(widths.size()); ++i)
        list->setColumnWidth(i, widths[i]);
}

void WriteColumns(std::string_view section, QTreeWidget* list) {
    if (!list || !IniFile) return;
    std::vector<int> widths;
    for (int i = 0; i < list->columnCount(); ++i) widths.push_back(list->columnWidth(i));
    IniFile->WriteColumns(section, SectionOf(list), widths);
}
