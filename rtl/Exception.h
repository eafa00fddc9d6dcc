#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace rtl {

// Base of every failure the system raises. The class name is what scripts see as
// ExceptionClassName; the message is the user-visible text as it stands.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message, const QString& className = QStringLiteral("Exception"));

    const QString& message() const { return FMessage; }
    const QString& className() const { return FClassName; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    QString FClassName;
    std::string FUtf8;
};

// A text that does not convert to the wanted type (numbers, dates, enumeration names).
class EConvertError : public Exception
{
public:
    explicit EConvertError(const QString& message) : Exception(message, QStringLiteral("EConvertError")) {}
};

// The value of a conversion of Text that succeeded; EConvertError "'Text' is not a valid What" when
// it failed.
template <class T> T convertedOrRaise(const std::optional<T>& Value, const QString& Text, const char* What)
{
    if (!Value)
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(Text, QLatin1String(What)));
    return *Value;
}

// An index outside a list's bounds.
class EListError : public Exception
{
public:
    explicit EListError(const QString& message) : Exception(message, QStringLiteral("EListError")) {}
};

// A file that cannot be opened, read or written.
class EFileError : public Exception
{
public:
    explicit EFileError(const QString& message) : Exception(message, QStringLiteral("EFOpenError")) {}
};

// EFileError "Cannot <Action> file "<Name>". <Reason>"; Action is open, create, read or write.
[[noreturn]] void raiseFileError(const char* Action, const QString& Name, const QString& Reason);

} // namespace rtl
