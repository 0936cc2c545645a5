/*
 * Turns one JSON text into a tree of Json values by recursive descent and gives checked access to
 * that tree. A single cursor moves forward through the text: value() looks at the next character,
 * picks the kind of value and calls itself for members and items. Bad syntax that is detected
 * throws std::runtime_error with the cursor's position and the whole text, and the lookups throw
 * the same type for a missing field or item.
 */
#include "json_lite.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace quorvex::testing {

namespace {

class Parser {
  public:
    explicit Parser(const std::string& text) : s(text) {}

    Json document() {
        Json v = value();
        space();
        // Only white space may follow the value: for "1 2" the cursor stops at 2, short of size 3,
        // and this fails.
        if (at < s.size()) {
            fail("text after the value");
        }
        return v;
    }

  private:
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("bad JSON at " + std::to_string(at) + ": " + why + " in: " + s);
    }
    void space() {
        // isspace is undefined for negative values, which a plain char above 0x7F can have, hence
        // the cast.
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) {
            ++at;
        }
    }
    void expect(char c) {
        space();
        if (at >= s.size() || s[at] != c) {
            fail(std::string("expected '") + c + "'");
        }
        ++at;
    }
    // Moves the cursor only on a full match, so value() can try one word after another from the
    // same place.
    bool word(const char* w) {
        const std::string t(w);
        if (s.compare(at, t.size(), t) == 0) {
            at += t.size();
            return true;
        }
        return false;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            // Tested before escapes are decoded, so a raw line break fails while the two
            // characters \n pass.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("raw control character in a string");
            }
            if (c == '\\') {
                if (at >= s.size()) {
                    fail("cut escape");
                }
                const char e = s[at++];
                if (e == 'u') {
                    if (at + 4 > s.size()) {
                        fail("cut \\u escape");
                    }
                    c = static_cast<char>(std::strtol(s.substr(at, 4).c_str(), nullptr, 16));
                    at += 4;
                } else if (e == 'n') {
                    c = '\n';
                } else if (e == 't') {
                    c = '\t';
                } else if (e == '"' || e == '\\' || e == '/') {
                    c = e;
                } else {
                    fail("unknown escape");
                }
            }
            out += c;
        }
        // The loop stops at a quote or at the end of the text; at the end this throws for the
        // unclosed string.
        expect('"');
        return out;
    }
    Json value() {
        space();
        if (at >= s.size()) {
            fail("missing value");
        }
        Json v;
        const char c = s[at];
        if (c == '{') {
            v.type = Json::Type::Object;
            ++at;
            space();
            if (s[at] == '}') {
                ++at;
                return v;
            }
            // The loop condition also steps over the comma, so a key must follow it: {"a":1,}
            // fails in string(). A repeated key keeps its last value.
            do {
                space();
                const std::string key = string();
                expect(':');
                v.fields[key] = value();
                space();
            } while (at < s.size() && s[at] == ',' && ++at);
            expect('}');
        } else if (c == '[') {
            v.type = Json::Type::Array;
            ++at;
            space();
            if (s[at] == ']') {
                ++at;
                return v;
            }
            do {
                v.items.push_back(value());
                space();
            } while (at < s.size() && s[at] == ',' && ++at);
            expect(']');
        } else if (c == '"') {
            v.type = Json::Type::String;
            v.text = string();
        } else if (word("null")) {
            v.type = Json::Type::Null;
        } else if (word("true") || word("false")) {
            v.type = Json::Type::Bool;
            // The cursor is already past the word: two back from it stands 'u' in true but 's' in
            // false.
            v.boolean = s[at - 1] == 'e' && s[at - 2] == 'u';
        } else {
            const char* begin = s.c_str() + at;
            char* end = nullptr;
            v.number = std::strtod(begin, &end);
            if (end == begin) {
                fail("not a value");
            }
            v.type = Json::Type::Number;
            at += static_cast<size_t>(end - begin);
        }
        return v;
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& s;
    size_t at = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
    auto it = fields.find(key);
    if (type != Type::Object || it == fields.end()) {
        throw std::runtime_error("no field " + key);
    }
    return it->second;
}

const Json& Json::operator[](size_t i) const {
    if (type != Type::Array || i >= items.size()) {
        throw std::runtime_error("no item " + std::to_string(i));
    }
    return items[i];
}

Json parseJson(const std::string& text) {
    return Parser(text).document();
}

}  // namespace quorvex::testing
