/*
 * Keeps one process-wide exception handler, to which guarded calls report, and compares text
 * without regard to case.
 */
#include "platform/SysUtils.h"

#include <cctype>

namespace {
// Built on first use, so a handler can be installed even during static initialisation.
TExceptionHandler& Handler()
{
    static TExceptionHandler h;
    return h;
}
}  // namespace

void SetApplicationExceptionHandler(TExceptionHandler handler) { Handler() = std::move(handler); }

void HandleException(const std::exception& e)
{
    if (Handler())
        Handler()(e);
}

void CallGuarded(const std::function<void()>& fn)
{
    // Only exceptions derived from std::exception stop here.
    try {
        fn();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
