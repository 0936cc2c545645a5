// Just enough JSON reading to check quorvex-track's output: objects, arrays,
// numbers, strings, true/false/null. Throws std::runtime_error on bad input,
// so a malformed line fails the test that reads it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvex::testing {

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t i) const;
    size_t size() const { return type == Type::Array ? items.size() : fields.size(); }
};

// The whole of `text` must be one JSON value (surrounding white space allowed).
Json parseJson(const std::string& text);

}  // namespace quorvex::testing
