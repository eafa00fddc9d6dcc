/*
 * Helpers that the designer's dialogs share: placement, the F1 key, and turning exceptions into
 * error boxes. pgnShowingErrors wraps a handler and uses pgnShowError, which takes its text from
 * pgnErrorText.
 */
#include "dialogs/pgnDialogUtils.h"

#include "model/pgnRes.h"
#include "platform/FitToTexts.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

void pgnPlaceDialog(QWidget& Dialog)
{
    // The texts are fitted first, so the centring uses the final size.
    platform::fitToTexts(Dialog);
    QRect Area;
    // Uses window(), so a dialog whose parent is a child widget centres over the whole top-level
    // frame.
    if (const QWidget* Parent = Dialog.parentWidget())
        Area = Parent->window()->frameGeometry();
    else if (const QScreen* Screen = QGuiApplication::primaryScreen())
        Area = Screen->availableGeometry();
    // With neither a parent nor a primary screen the rectangle stays invalid, and the position is
    // left as it is.
    if (Area.isValid())
        Dialog.move(Area.center() - Dialog.rect().center());
}

bool pgnDialogHelpKey(QWidget& Dialog, const QKeyEvent& Event)
{
    if (Event.key() != Qt::Key_F1)
        return false;
    // No help viewer exists: the topic is looked up and nothing is shown.
    (void)pgnResources().Help(&Dialog);
    // Answers true although nothing is shown, so the caller treats F1 as handled.
    return true;
}

QString pgnErrorText(const std::exception& E)
{
    const auto* Error = dynamic_cast<const rtl::Exception*>(&E);
    return Error ? Error->message() : QString::fromUtf8(E.what());
}

void pgnShowError(const std::exception& E)
{
    pgnErrorMsg(pgnErrorText(E));
}

bool pgnShowingErrors(const std::function<void()>& Handler)
{
    try {
        Handler();
        return true;
    } catch (const std::exception& E) {
        pgnShowError(E);
    }
    return false;
}
