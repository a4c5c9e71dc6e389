// The table's rows answer their texts, alignments and picture from the register, and a
// refill reuses them: what is shown, selected and scrolled must be what a full refill gave.
#include <QScrollBar>
#include <QTreeWidget>
#include <string>

#include "app/TRegisterRow.h"
#include "dialogs/WindowText.h"
#include "support/MainWindowRun.h"

namespace {

// The names count down from "Дом 1000" while MqttId counts up from 0, so with 300 rows the highest
// ID, 299, belongs to "Дом 701".
std::string ManyControllers(int count) {
    std::string ini;
    for (int i = 0; i < count; ++i)
        ini += "[OBJECT" + std::to_string(i) + "]\nName=" + Utf8ToCp1251("Дом ") + std::to_string(1000 - i) +
               "\nMqttId=" + std::to_string(i) + "\n";
    return ini;
}

using RegisterRows = MainWindowRun;

}  // namespace

// All 256 byte values are checked: the direct conversion must equal the path through UTF-8, and
// FromQString must give back the same bytes.
TEST(WindowText, ToQStringMapsEveryByteAsTheUtf8RoadDoes) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToQString(all), QString::fromStdString(Cp1251ToUtf8(all)));
    EXPECT_EQ(FromQString(ToQString(all)), all);
}

TEST_F(RegisterRows, CellsAlignAsTheirColumnHeaders) {
    WriteIni(ManyControllers(2));
    TFormZorenMain& w = Start();
    for (int c = 0; c < 7; ++c) {
        const Qt::Alignment header(w.ListView1->headerItem()->textAlignment(c));
        EXPECT_EQ(w.ListView1->topLevelItem(1)->data(c, Qt::TextAlignmentRole).value<Qt::Alignment>(), header)
            << "column " << c;
        // Only column 0 has an icon.
        EXPECT_EQ(w.ListView1->topLevelItem(1)->icon(c).isNull(), c != 0) << "column " << c;
    }
}

TEST_F(RegisterRows, RefillAfterASortScrollsToTheTopLikeAFullRefill) {
    WriteIni(ManyControllers(300));
    TFormZorenMain& w = Start();
    w.resize(600, 300);
    w.show();
    // The rows are in file order, which is already ascending by ID.
    w.ListView1ColumnClick(4);  // ascending by ID: the order stays
    QScrollBar* bar = w.ListView1->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    const QTreeWidgetItem* first = w.ListView1->topLevelItem(0);
    w.ListView1ColumnClick(4);                       // descending by ID: the order reverses
    // The reversed refill reuses the row objects, so the top row is the same item, now showing the
    // highest ID, 299, with the name "Дом 701" and number "1.". As after a full refill, the scroll
    // is at the top and there is no selection or current item.
    EXPECT_EQ(w.ListView1->topLevelItem(0), first);  // the same rows, shown again
    EXPECT_EQ(FromQString(first->text(2)), "Дом 701"_w);
    EXPECT_EQ(FromQString(first->text(1)), "1.");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(w.SelectedRow(), -1);
    EXPECT_EQ(w.ListView1->currentItem(), nullptr);
}

TEST_F(RegisterRows, ARowChangedFromOutsideKeepsItsCellsAndIsReplacedAtTheNextRefill) {
    WriteIni(ManyControllers(3));
    TFormZorenMain& w = Start();
    // A cell set directly on the row is kept over the register's values until the next refill,
    // while the other cells, the picture and the alignment still come from the register.
    QTreeWidgetItem* row = w.ListView1->topLevelItem(1);
    row->setText(6, QStringLiteral("note"));
    EXPECT_EQ(FromQString(row->text(2)), "Дом 999"_w);
    EXPECT_EQ(FromQString(row->text(6)), "note");
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_EQ(row->data(3, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);

    w.ListView1ColumnClick(2);  // descending by name
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(FromQString(w.ListView1->topLevelItem(0)->text(2)), "Дом 1000"_w);
    // After the refill the note is gone and the row is a TRegisterRow again.
    EXPECT_TRUE(w.ListView1->topLevelItem(1)->text(6).isEmpty());
    EXPECT_EQ(w.ListView1->topLevelItem(1)->type(), TRegisterRow::Type);
}
