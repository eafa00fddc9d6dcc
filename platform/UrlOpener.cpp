/*
 * Every URL the program opens passes a scheme check and then one process-wide hook; with no hook
 * set, QDesktopServices opens it. setUrlOpenerHook swaps the stored hook and returns the old one,
 * which ScopedUrlOpenerHook keeps and puts back in its destructor, so nested scopes unwind in
 * reverse order.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

platform::UrlOpenerHook& urlOpenerHook()
{
    // A function-local static, built on first use, so setting a hook never depends on the order in
    // which statics are initialised.
    static platform::UrlOpenerHook h;
    return h;
}

} // namespace

namespace platform {

UrlOpenerHook setUrlOpenerHook(UrlOpenerHook h)
{
    return std::exchange(urlOpenerHook(), std::move(h));
}

ScopedUrlOpenerHook::ScopedUrlOpenerHook(UrlOpenerHook h) : FSaved(setUrlOpenerHook(std::move(h))) {}

ScopedUrlOpenerHook::~ScopedUrlOpenerHook()
{
    setUrlOpenerHook(std::move(FSaved));
}

bool isOpenableUrl(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || trimmed != url)
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !parsed.path().isEmpty();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    return false;
}

bool openUrl(const QString& url)
{
    if (!isOpenableUrl(url))
        return false;
    // A copy, so a hook may replace itself while it runs.
    const UrlOpenerHook h = urlOpenerHook();
    if (h)
        return h(url);
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

} // namespace platform
