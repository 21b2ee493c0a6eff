// Scope guards for state that a scope changes and must give back on every way out, also when an
// exception leaves it.
#pragma once

#include <exception>
#include <utility>

// A variable set to a value for as long as a scope runs; when the scope ends, also on exceptions,
// the variable gets back the value it had.
template <class T>
class TValueScope {
public:
    TValueScope(T& variable, T value) : FVariable(variable), FSaved(variable) { FVariable = value; }
    ~TValueScope() { FVariable = FSaved; }
    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;

private:
    T& FVariable;
    T FSaved;
};

// A flag set for a scope.
class TFlagScope : public TValueScope<bool> {
public:
    explicit TFlagScope(bool& flag, bool value = true) : TValueScope<bool>(flag, value) {}
};

// Closes what a scope held, from the destructor of its guard. An error of close is raised on the
// normal way out and dropped while an error is leaving: that one stands. (A guard that lives in a
// destructor run by another error's unwinding counts as left by an error.)
template <class F>
void CloseAtScopeEnd(F&& close)
{
    if (std::uncaught_exceptions() == 0) {
        close();
        return;
    }
    try {
        close();
    } catch (...) {
    }
}

// An action run when a scope ends, on every way out; it must not raise.
template <class F>
class TScopeEnd {
public:
    explicit TScopeEnd(F action) : FAction(std::move(action)) {}
    ~TScopeEnd() { FAction(); }
    TScopeEnd(const TScopeEnd&) = delete;
    TScopeEnd& operator=(const TScopeEnd&) = delete;

private:
    F FAction;
};
