#include "rtl/Exception.h"

namespace rtl {

Exception::Exception(const QString& message, const QString& className)
    : FMessage(message), FClassName(className), FUtf8(message.toStdString())
{
}

} // namespace rtl
