#pragma once

#include <QString>

#include <functional>

namespace platform {

// Every URL the program opens goes through one replaceable hook. An empty hook means the
// default: QDesktopServices::openUrl, which hands the URL to the desktop as one argument and
// never runs a shell. Tests install their own to see what would be opened.
using UrlOpenerHook = std::function<bool(const QString& url)>;
// Installs a hook and returns the previous one.
UrlOpenerHook setUrlOpenerHook(UrlOpenerHook hook);

// Installs a hook for one scope and puts the previous one back afterwards.
class ScopedUrlOpenerHook
{
public:
    explicit ScopedUrlOpenerHook(UrlOpenerHook hook);
    ~ScopedUrlOpenerHook();
    ScopedUrlOpenerHook(const ScopedUrlOpenerHook&) = delete;
    ScopedUrlOpenerHook& operator=(const ScopedUrlOpenerHook&) = delete;

private:
    UrlOpenerHook FSaved;
};

// Whether a link target may be opened: only absolute http, https and mailto URLs. Targets come
// from report files, so paths, "file:" and every other scheme are refused.
bool isOpenableUrl(const QString& url);

// Opens the URL through the hook if isOpenableUrl allows it; the text reaches the hook unchanged.
// Returns false when refused or when the opener fails.
bool openUrl(const QString& url);

} // namespace platform
