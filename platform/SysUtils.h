// Exceptions carrying English messages, and the application's exception handler.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };   // text or variant conversion
class EListError : public Exception { using Exception::Exception; };      // index out of range
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EInvalidGraphic : public Exception { using Exception::Exception; }; // unreadable picture data

// Comparison without regard to case (ASCII letters), as names of properties, members and
// clipboard formats compare.
bool SameText(const std::string& a, const std::string& b);

// Errors raised inside notification handlers never reach the notifier: they are handed here.
// The application installs a handler that shows the message; by default the error is dropped.
using TExceptionHandler = std::function<void(const std::exception&)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleException(const std::exception& e);
// Runs fn, handing any exception it raises to HandleException.
void CallGuarded(const std::function<void()>& fn);
