// An environment variable changed for one test and given back as it was
// (its value, or unset) when the test ends, also when an assertion ends it.
#pragma once

#include <cstdlib>
#include <string>

namespace quorvex::testing {

class ScopedEnv {
  public:
    // Keeps the variable's value; changes nothing yet.
    explicit ScopedEnv(const char* name) : name_(name) {
        const char* before = std::getenv(name);
        had_ = before != nullptr;
        saved_ = had_ ? before : "";
    }
    // Keeps the value, then sets `value` (nullptr: unsets it).
    ScopedEnv(const char* name, const char* value) : ScopedEnv(name) { set(value); }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { set(had_ ? saved_.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // nullptr unsets the variable.
    void set(const char* value) const {
        if (value != nullptr) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string saved_;
};

}  // namespace quorvex::testing
