/*
 * Builds the base exception, keeping the message, the class name scripts see and a UTF-8 copy for
 * what(), and raises file errors.
 */
#include "rtl/Exception.h"

namespace rtl {

Exception::Exception(const QString& message, const QString& className)
    : FMessage(message), FClassName(className), FUtf8(message.toStdString())
{}

void raiseFileError(const char* Action, const QString& Name, const QString& Reason)
{
    throw EFileError(QStringLiteral("Cannot %1 file \"%2\". %3").arg(QLatin1String(Action), Name, Reason));
}

} // namespace rtl
