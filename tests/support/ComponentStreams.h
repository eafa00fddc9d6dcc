#pragma once

// A component's template text and reading it back, through memory.

#include "model/pgnClassCore.h"

#include <QBuffer>
#include <QByteArray>

namespace testsupport {

// Root (and its children) as the template text it saves.
inline QByteArray savedXml(TpgnComponent& Root)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Root.SaveToStream(buffer);
    return buffer.data();
}

// Reads Xml into Root.
inline void loadXml(TpgnComponent& Root, const QByteArray& Xml)
{
    QBuffer buffer;
    buffer.setData(Xml);
    buffer.open(QIODevice::ReadOnly);
    Root.LoadFromStream(buffer);
}

} // namespace testsupport
