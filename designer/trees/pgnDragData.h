#pragma once
// What a drag from the designer's data tree carries. The surface, the code editor and the
// expression editors recognise it by its MIME type; the payload is the dragged text itself
// (a field "<Customers."Name">", a variable "<Date>", a function "Abs()" ...) as UTF-8, so no
// widget pointer ever travels with a drag and a drop from another process is plain text.

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <memory>

// The MIME type naming the data tree as the drag's source.
inline constexpr const char* pgnDataTreeMimeType = "application/x-paginor-datatree";

// A drag payload holding `text` under the data tree's type (and as plain text, for other editors).
inline std::unique_ptr<QMimeData> pgnMakeDataTreeMime(const QString& text)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(pgnDataTreeMimeType), text.toUtf8());
    mime->setText(text);
    return mime;
}

// True when `mime` comes from the data tree.
inline bool pgnIsDataTreeMime(const QMimeData* mime)
{
    return mime != nullptr && mime->hasFormat(QString::fromLatin1(pgnDataTreeMimeType));
}

// The dragged text of a data-tree payload; "" for any other payload.
inline QString pgnDataTreeText(const QMimeData* mime)
{
    if (!pgnIsDataTreeMime(mime))
        return QString();
    return QString::fromUtf8(mime->data(QString::fromLatin1(pgnDataTreeMimeType)));
}
