// A variable set to a value for as long as a scope runs; when the scope ends, also on exceptions,
// the variable gets back the value it had.
#pragma once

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
