// Fixed places grown to their texts: what grows, what moves along, what follows the edges, and
// that a window whose texts fit stays exactly as it was. The fonts are the machine's, so the
// checks compare with what each text needs rather than with pixel counts.

#include "platform/FitToTexts.h"

#include "tests/support/TitleBarRoom.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

template <class T> T* at(QWidget* Parent, const char* Name, QRect Where)
{
    auto* c = new T(Parent);
    c->setObjectName(QLatin1String(Name));
    c->setGeometry(Where);
    return c;
}

template <class T> T* place(QWidget* Parent, const char* Name, const QString& Text, QRect Where)
{
    T* c = at<T>(Parent, Name, Where);
    c->setText(Text);
    return c;
}

// A dialog as the Parts draw them: a group of rows (label, edit, unit) and a check box reaching
// across it, a second row whose edit stands in the same column, OK and Cancel at the bottom right.
struct FormFixture
{
    explicit FormFixture(const QString& FirstLabel)
    {
        dialog.setFixedSize(300, 160);
        group = at<QGroupBox>(&dialog, "Group", {8, 4, 284, 110});
        group->setTitle(QStringLiteral("Group"));
        label = place<QLabel>(group, "Label", FirstLabel, {12, 20, 40, 22});
        edit = at<QLineEdit>(group, "Edit", {52, 20, 60, 22});
        unit = place<QLabel>(group, "Unit", QStringLiteral("cm"), {116, 20, 30, 22});
        second = place<QLabel>(group, "Second", QStringLiteral("X"), {12, 46, 40, 22});
        secondEdit = at<QLineEdit>(group, "SecondEdit", {52, 46, 60, 22});
        across = place<QCheckBox>(group, "Across", QStringLiteral("Box"), {12, 80, 264, 20});
        ok = place<QPushButton>(&dialog, "OK", QStringLiteral("OK"), {136, 126, 75, 25});
        cancel = place<QPushButton>(&dialog, "Cancel", QStringLiteral("Cancel"), {217, 126, 75, 25});
    }

    QDialog dialog;
    QGroupBox* group;
    QLabel* label;
    QLineEdit* edit;
    QLabel* unit;
    QLabel* second;
    QLineEdit* secondEdit;
    QCheckBox* across;
    QPushButton* ok;
    QPushButton* cancel;
};

TEST(FitToTexts, AWindowWhoseTextsFitStaysAsItWas)
{
    FormFixture f(QStringLiteral("A"));
    f.dialog.setWindowTitle(QStringLiteral("Form"));
    std::vector<QRect> before;
    const QList<QWidget*> all = f.dialog.findChildren<QWidget*>();
    for (QWidget* w : all)
        before.push_back(w->geometry());
    platform::fitToTexts(f.dialog);
    EXPECT_EQ(f.dialog.size(), QSize(300, 160));
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->geometry(), before[static_cast<size_t>(i)]) << all[i]->objectName().toStdString();
    EXPECT_FALSE(f.dialog.isVisible());
}

TEST(FitToTexts, ACutLabelGrowsAndWhatFollowsMovesAlong)
{
    FormFixture f(QStringLiteral("A caption far wider than its place"));
    const int text = f.label->sizeHint().width();
    ASSERT_GT(text, 40);
    platform::fitToTexts(f.dialog);

    // The label holds its text with a little room, and the controls after it keep their distance.
    EXPECT_GE(f.label->width(), text);
    const int grown = f.label->width() - 40;
    EXPECT_EQ(f.edit->x(), 52 + grown);
    EXPECT_EQ(f.unit->x(), 116 + grown);
    // The row below keeps its column: its edit moves as far, its label stays.
    EXPECT_EQ(f.secondEdit->x(), 52 + grown);
    EXPECT_EQ(f.second->geometry(), QRect(12, 46, 40, 22));
    EXPECT_EQ(f.edit->width(), 60);

    // The group and the window grow, keeping their margins; the window stays of fixed size.
    EXPECT_EQ(f.dialog.width(), 300 + (f.group->width() - 284));
    EXPECT_GE(f.group->width() - (f.unit->x() + f.unit->width()), 8);
    EXPECT_EQ(f.dialog.minimumSize(), f.dialog.maximumSize());
    EXPECT_EQ(f.dialog.height(), 160);
    // What reached across the group stretches with it; OK and Cancel follow the window's edge.
    EXPECT_EQ(f.group->width() - (f.across->x() + f.across->width()), 284 - 276);
    EXPECT_EQ(f.dialog.width() - (f.cancel->x() + f.cancel->width()), 8);
    EXPECT_EQ(f.cancel->x() - f.ok->x(), 81);
    EXPECT_EQ(f.ok->size(), QSize(75, 25));
}

TEST(FitToTexts, ButtonsOfOneRowGrowTogetherAndTheTitleGetsItsRoom)
{
    FormFixture f(QStringLiteral("A"));
    f.cancel->setText(QStringLiteral("Cancel this whole dialog now"));
    f.label->move(12, 2); // under the group's title
    platform::fitToTexts(f.dialog);
    EXPECT_GE(f.cancel->width(), f.cancel->fontMetrics().horizontalAdvance(f.cancel->text()));
    EXPECT_EQ(f.ok->width(), f.cancel->width());
    EXPECT_EQ(f.cancel->x() - f.ok->x(), f.ok->width() + 6);
    EXPECT_EQ(f.dialog.width() - (f.cancel->x() + f.cancel->width()), 8);
    EXPECT_GE(f.label->y(), f.group->fontMetrics().height());
}

// A title the desktop would cut short widens the window, and its controls follow the new edge as
// for a grown text; a window with a layout grows too.
TEST(FitToTexts, AWindowGrowsToShowItsWholeTitle)
{
    FormFixture f(QStringLiteral("A"));
    f.dialog.setWindowTitle(QStringLiteral("A title far longer than the window that shows it in its bar"));
    const int need = testsupport::titleBarRoom(f.dialog);
    ASSERT_GT(need, 300);
    platform::fitToTexts(f.dialog);
    EXPECT_GE(f.dialog.width(), need);
    EXPECT_LT(f.dialog.width(), need + 40) << "not much more";
    EXPECT_EQ(f.dialog.minimumSize(), f.dialog.maximumSize()) << "a fixed size stays fixed";
    EXPECT_EQ(f.dialog.height(), 160);
    EXPECT_EQ(f.dialog.width() - (f.group->x() + f.group->width()), 8) << "what reached across stretches";
    EXPECT_EQ(f.dialog.width() - (f.cancel->x() + f.cancel->width()), 8) << "OK and Cancel follow the edge";
    EXPECT_EQ(f.cancel->x() - f.ok->x(), 81);
    EXPECT_EQ(f.label->geometry(), QRect(12, 20, 40, 22));
    EXPECT_EQ(f.edit->geometry(), QRect(52, 20, 60, 22));

    QDialog laidOut;
    auto* layout = new QHBoxLayout(&laidOut);
    layout->addWidget(new QLineEdit(&laidOut));
    laidOut.setWindowTitle(f.dialog.windowTitle());
    laidOut.resize(150, 60);
    platform::fitToTexts(laidOut);
    EXPECT_GE(laidOut.width(), need);
}

// Pages of a tab control and a button in a layout ask the layout for their room.
TEST(FitToTexts, PagesAndLayoutsGetTheRoomTheirTextsNeed)
{
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    auto* page = new QWidget;
    auto* other = new QWidget;
    tabs->addTab(page, QStringLiteral("One"));
    tabs->addTab(other, QStringLiteral("Two"));
    QLabel* cut = place<QLabel>(page, "Cut", QStringLiteral("A caption far wider than the page it is on"),
                                {8, 8, 40, 22});
    auto* button = new QPushButton(QStringLiteral("A long caption for a small button"), &dialog);
    button->setFixedSize(40, 25);
    layout->addWidget(tabs);
    layout->addWidget(button);
    dialog.resize(150, 100);
    platform::fitToTexts(dialog);
    EXPECT_EQ(other->size(), page->size()) << "every page as large as the largest";
    dialog.show();
    EXPECT_GE(cut->width(), cut->sizeHint().width());
    EXPECT_TRUE(QRect(QPoint(), page->size()).contains(cut->geometry()));
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
}

} // namespace
