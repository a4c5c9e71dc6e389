// One row of the main window's table. It keeps the controller's texts and numbers and
// answers the shown texts, alignments and the row picture from them, instead of holding one
// stored value per column and role: a register of 10,000 controllers is filled, refilled
// after a sort and freed many times faster. Anyone who sets a value through the item's own
// interface turns it into an ordinary item (every computed value is stored first).
#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>
#include <array>

struct ZOREN_OBJECT;

class TRegisterRow final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TRegisterRow(int position, const ZOREN_OBJECT& object, const QIcon& picture,
                 const std::array<Qt::Alignment, 7>& alignments);

    // Shows the record at this position; false (and nothing changed) once the row has become ordinary.
    bool Show(int position, const ZOREN_OBJECT& object);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    void MakeOrdinary();

    int position_ = 0;
    std::int32_t mqttId_ = 0;
    std::int32_t mqttIndex_ = 0;
    bool ordinary_ = false;
    QString name_, ip_, comment_;
    QIcon picture_;
    const std::array<Qt::Alignment, 7>& alignments_;
};
