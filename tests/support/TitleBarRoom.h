#pragma once
// The width a desktop's title bar needs at least to show a window's whole title: the title in the
// title-bar font made bold, beside four square buttons as high as the style's title bar (menu,
// minimise, maximise, close).

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

namespace testsupport {

inline int titleBarRoom(const QWidget& Window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    QStyleOptionTitleBar option;
    option.initFrom(&Window);
    const int bar = Window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &Window);
    return QFontMetrics(font).horizontalAdvance(Window.windowTitle()) + 4 * bar;
}

} // namespace testsupport
