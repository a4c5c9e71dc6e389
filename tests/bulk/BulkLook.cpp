// Opens a group window over a simulated district of 200 controllers, filled as
// an engineer would fill it, for a look under a real window manager:
//   zoren_bulk_look edit    the preview of a new will topic, three controllers' diffs
//   zoren_bulk_look write   a staged write stopped by the failure threshold
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "FleetSimulator.h"
#include "SampleDocument.h"
#include "bulk/TFormBulkEdit.h"
#include "bulk/TFormBulkWrite.h"
#include "exchange/ConfigExchange.h"
#include "fleet/FleetRun.h"
#include "platform/Cp1251.h"
#include "support/TempDir.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "edit";
    TempDir home(true);
    FleetSimOptions o;
    o.count = 200;
    o.document = std::string(kSampleDocument);
    o.writeRefused = 30;
    FleetSimulator sim(o);
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<ZOREN_OBJECT> reg;
    for (std::size_t i = 0; i < sim.Controllers().size(); ++i) {
        ZOREN_OBJECT c;
        char name[64];
        std::snprintf(name, sizeof name, "%s %03zu", Utf8ToCp1251("Контроллер").c_str(), i + 1);
        c.Name = name;
        c.Ip = "127.0.0.1:" + std::to_string(sim.Controllers()[i].port);
        c.Path = home.Path() + "/Objects/" + std::to_string(i + 1);
        c.MqttId = int(1000 + i);
        reg.push_back(c);
    }
    {
        TFleetRun read(TFleetMode::Read, reg, 16);
        while (!read.WaitEvents().empty()) {
        }
    }
    if (mode == "edit") {
        auto* w = new TFormBulkEdit(nullptr, reg, {});
        w->EditPath->setText(QStringLiteral("mqtt/willTopic"));
        w->EditValue->setText(QStringLiteral("\"zoren/{MqttId}/status\""));
        w->show();
        w->ButtonPreviewClick();
        QTreeWidgetItem* changes = w->ListView1->topLevelItem(0);
        for (int i = 0; i < 3; ++i) changes->child(i)->setSelected(true);
    } else {
        auto* w = new TFormBulkWrite(nullptr, reg, {}, 8);
        w->show();
        w->SpinFirst->setValue(1);
        w->EditThreshold->setText(QStringLiteral("10%"));
        w->ButtonStartClick();
        auto* resume = new QTimer(w);
        QObject::connect(resume, &QTimer::timeout, w, [w] {
            if (w->Paused()) w->ButtonContinueClick();
        });
        resume->start(300);
    }
    return app.exec();
}
