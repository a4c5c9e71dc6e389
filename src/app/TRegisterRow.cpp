/*
 * Answers the table's texts, alignments and picture from a few fields that Show refreshes, so
 * FillList can reuse a row by calling Show again. The first setData copies every computed value
 * into the base item and sets ordinary_. After that, data defers to the base class and Show
 * returns false, which makes FillList rebuild the table.
 */
#include "app/TRegisterRow.h"

#include "dialogs/WindowText.h"
#include "registry/ZOREN_OBJECT.h"

TRegisterRow::TRegisterRow(int position, const ZOREN_OBJECT& object, const QIcon& picture,
                           const std::array<Qt::Alignment, 7>& alignments)
    : QTreeWidgetItem(Type), picture_(picture), alignments_(alignments) {
    Show(position, object);
}

bool TRegisterRow::Show(int position, const ZOREN_OBJECT& object) {
    if (ordinary_) return false;
    position_ = position;
    mqttId_ = object.MqttId;
    mqttIndex_ = object.MqttIndex;
    name_ = ToQString(object.Name);
    ip_ = ToQString(object.Ip);
    comment_ = ToQString(object.Comment);
    return true;
}

QVariant TRegisterRow::data(int column, int role) const {
    // Ordinary rows, and columns outside 0 to 6, use the base class's storage.
    if (ordinary_ || column < 0 || column > 6) return QTreeWidgetItem::data(column, role);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (column) {
                case 1:
                    // The number column counts from 1 and adds a dot: position 0 shows "1.".
                    return QString::number(position_ + 1) + QLatin1Char('.');
                case 2:
                    return name_;
                case 3:
                    return ip_;
                case 4:
                    return QString::number(mqttId_);
                case 5:
                    return QString::number(mqttIndex_);
                case 6:
                    return comment_;
                default:
                    return QTreeWidgetItem::data(column, role);
            }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignments_[std::size_t(column)] | Qt::AlignVCenter);
        case Qt::DecorationRole:
            // Only column 0 has a picture, and column 0's text falls through to the base class,
            // which holds none.
            if (column == 0) return picture_;
            return QTreeWidgetItem::data(column, role);
        default:
            return QTreeWidgetItem::data(column, role);
    }
}

void TRegisterRow::setData(int column, int role, const QVariant& value) {
    MakeOrdinary();
    QTreeWidgetItem::setData(column, role, value);
}

void TRegisterRow::MakeOrdinary() {
    if (ordinary_) return;
    QVariant shown[7][3];
    for (int c = 0; c < 7; ++c) {
        // Every value is read before ordinary_ is set, because data computes them only while
        // ordinary_ is false.
        shown[c][0] = data(c, Qt::DisplayRole);
        shown[c][1] = data(c, Qt::TextAlignmentRole);
        shown[c][2] = data(c, Qt::DecorationRole);
    }
    ordinary_ = true;
    for (int c = 0; c < 7; ++c) {
        // Invalid display and picture values are not stored, so column 0 stays without text and
        // the other columns without a picture. The base setData is called directly so this
        // override is not entered again.
        if (shown[c][0].isValid()) QTreeWidgetItem::setData(c, Qt::DisplayRole, shown[c][0]);
        QTreeWidgetItem::setData(c, Qt::TextAlignmentRole, shown[c][1]);
        if (shown[c][2].isValid()) QTreeWidgetItem::setData(c, Qt::DecorationRole, shown[c][2]);
    }
}
