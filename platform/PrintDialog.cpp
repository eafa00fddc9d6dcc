#include "platform/PrintDialog.h"

#include <QEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

#include <algorithm>

namespace platform {

QPageRanges offerPageList(QPrinter& Printer, int First, int Last)
{
    QPageRanges pages;
    First = std::max(First, 1);
    pages.addRange(First, std::max(Last, First));
    Printer.setPageRanges(pages);
    return pages;
}

namespace {

// Chooses Pages once the dialog has been filled for its next showing, then does nothing more.
class ChoosePagesWhenShown : public QObject
{
public:
    ChoosePagesWhenShown(QDialog& Dialog, QRadioButton& Pages) : QObject(&Dialog), FPages(&Pages)
    {
        Dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Qt's dialog sets its choices while it is made visible, before the show event.
        if (Watched == parent() && Event->type() == QEvent::Show) {
            if (FPages)
                FPages->setChecked(true);
            Watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QRadioButton> FPages;
};

} // namespace

void keepPageListChosen(QPrintDialog& Dialog)
{
    // The name Qt's form gives the "Pages" choice; a dialog without it (Qt without CUPS) has no list.
    auto* pages = Dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    if (pages && pages->isChecked())
        new ChoosePagesWhenShown(Dialog, *pages);
}

} // namespace platform
