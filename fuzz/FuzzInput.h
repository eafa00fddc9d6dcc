#pragma once

// For targets that send key and mouse events.

#include <QInputDevice>
#include <QPointingDevice>

namespace fuzzsupport {

// Qt makes its default keyboard and mouse children of the application, which is a static here and
// would free them at exit after Qt's device list is gone; they stay with these pointers.
inline void keepInputDevices()
{
    static QInputDevice* keyboard = const_cast<QInputDevice*>(QInputDevice::primaryKeyboard());
    static QPointingDevice* mouse = const_cast<QPointingDevice*>(QPointingDevice::primaryPointingDevice());
    keyboard->setParent(nullptr);
    mouse->setParent(nullptr);
}

} // namespace fuzzsupport
