#include "platform/SysUtils.h"

namespace {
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
    try {
        fn();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}
