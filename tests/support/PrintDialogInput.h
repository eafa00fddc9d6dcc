#pragma once

// Fills in Qt's own print dialog as a person does, by its widgets: the "Pages" list or the
// from-to range, copies and collation, then OK; or reads which pages it has chosen, or presses
// Print as it stands. Any message box Qt raises meanwhile is closed and noted in Refused.

#include "platform/ModalDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace testsupport {

struct PrintDialogInput
{
    QString Pages; // typed into the "Pages" list; empty: the from-to range is used
    int From = 0;
    int To = 0;
    int Copies = 1;
    bool Collate = true;
};

template <class T> T* printDialogChild(QDialog& Dialog, const char* Name)
{
    T* child = Dialog.findChild<T*>(QLatin1String(Name));
    if (!child)
        ADD_FAILURE() << "Qt's print dialog has no " << Name;
    return child;
}

inline void retypeInPrintDialog(QWidget* Widget, const QString& Text)
{
    QTest::keyClick(Widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Widget, Text);
}

// Shows Qt's print dialog unless it is shown already: shown again, Qt would choose its pages anew.
inline void showPrintDialog(QDialog& Dialog)
{
    if (!Dialog.isVisible())
        Dialog.show();
}

// The pages Qt's print dialog has chosen, as a person reads them: "All", "Pages from 1 to 4" or
// "Pages 7-9" (its "Pages" list). Shows the dialog first.
inline QString printDialogPages(QDialog& Dialog)
{
    showPrintDialog(Dialog);
    auto* allRB = printDialogChild<QRadioButton>(Dialog, "printAll");
    auto* rangeRB = printDialogChild<QRadioButton>(Dialog, "printRange");
    auto* pagesRB = printDialogChild<QRadioButton>(Dialog, "pagesRadioButton");
    auto* pagesE = printDialogChild<QLineEdit>(Dialog, "pagesLineEdit");
    auto* fromS = printDialogChild<QSpinBox>(Dialog, "from");
    auto* toS = printDialogChild<QSpinBox>(Dialog, "to");
    if (!allRB || !rangeRB || !pagesRB || !pagesE || !fromS || !toS)
        return QString();
    if (pagesRB->isChecked())
        return QStringLiteral("Pages ") + pagesE->text();
    if (rangeRB->isChecked())
        return QStringLiteral("Pages from %1 to %2").arg(fromS->value()).arg(toS->value());
    return allRB->isChecked() ? QStringLiteral("All") : QStringLiteral("nothing chosen");
}

// Presses Print in Qt's print dialog as it stands (shown first). Any message box Qt raises meanwhile
// is closed and noted in Refused.
inline TModalResult pressPrint(QDialog& Dialog, QStringList& Refused)
{
    showPrintDialog(Dialog);
    auto* buttons = Dialog.findChild<QDialogButtonBox*>();
    if (!buttons)
        return mrCancel;
    QTimer closer;
    closer.callOnTimeout([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                Refused << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->done(QMessageBox::Ok);
            }
    });
    closer.start(20);
    Dialog.setResult(QDialog::Rejected);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return Dialog.result() == QDialog::Accepted ? mrOk : mrCancel;
}

inline TModalResult fillInPrintDialog(QDialog& Dialog, const PrintDialogInput& In, QStringList& Refused)
{
    showPrintDialog(Dialog);
    auto* pagesRB = printDialogChild<QRadioButton>(Dialog, "pagesRadioButton");
    auto* pagesE = printDialogChild<QLineEdit>(Dialog, "pagesLineEdit");
    auto* rangeRB = printDialogChild<QRadioButton>(Dialog, "printRange");
    auto* fromS = printDialogChild<QSpinBox>(Dialog, "from");
    auto* toS = printDialogChild<QSpinBox>(Dialog, "to");
    auto* copiesS = printDialogChild<QSpinBox>(Dialog, "copies");
    auto* collateCB = printDialogChild<QCheckBox>(Dialog, "collate");
    auto* buttons = Dialog.findChild<QDialogButtonBox*>();
    if (!pagesRB || !pagesE || !rangeRB || !fromS || !toS || !copiesS || !collateCB || !buttons)
        return mrCancel;
    if (!In.Pages.isEmpty()) {
        // Qt offers the list for printers of the print server; a stand-in writes PDF.
        pagesRB->setEnabled(true);
        pagesRB->setChecked(true);
        pagesE->setEnabled(true);
        retypeInPrintDialog(pagesE, In.Pages);
    } else {
        rangeRB->setChecked(true);
        retypeInPrintDialog(fromS, QString::number(In.From));
        retypeInPrintDialog(toS, QString::number(In.To));
    }
    retypeInPrintDialog(copiesS, QString::number(In.Copies));
    collateCB->setChecked(In.Collate);
    return pressPrint(Dialog, Refused);
}

} // namespace testsupport
