#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "build_info.h"

namespace quorvex::cli {

struct CommandLine::Parser {
    explicit Parser(Wording wording) : wording(wording) {
        // Help is answered before parsing (asksForHelp), in each program's
        // own words; CLI11's generated help is not used.
        app.set_help_flag();
        // Unknown options are collected and refused (or handed on) after
        // the line is read, so that the refusal is in our words.
        app.allow_extras();
    }

    std::string refusal(const std::string& name, const std::string& text) const {
        const std::string& wants = valueWants.at(name);
        return wording == Wording::Needs ? name + " needs " + wants
                                         : name + " takes " + wants + ", not '" + text + "'";
    }

    std::string missing(const std::string& name) const {
        return wording == Wording::Needs ? name + " needs " + valueWants.at(name)
                                         : name + " needs a value";
    }

    CLI::App app;
    Wording wording;
    // Each value option's name and what it takes.
    std::map<std::string, std::string> valueWants;
    // Every name of every flag ("--help", "-h").
    std::set<std::string> flagNames;
    // Where unknown options go (passOthers); without it they are refused.
    std::vector<std::string>* others = nullptr;
};

CommandLine::CommandLine(Wording wording) : parser(std::make_unique<Parser>(wording)) {}

CommandLine::~CommandLine() = default;

void CommandLine::flag(const std::string& names, std::function<void()> given) {
    std::istringstream each(names);
    for (std::string name; std::getline(each, name, ',');) {
        parser->flagNames.insert(name);
    }
    parser->app.add_flag_callback(names, std::move(given))
        ->trigger_on_parse()
        ->disable_flag_override();
}

void CommandLine::flag(const std::string& names, bool& given) {
    flag(names, [&given] { given = true; });
}

void CommandLine::value(const std::string& name, const std::string& wants,
                        std::function<bool(const std::string&)> read) {
    parser->valueWants[name] = wants;
    Parser* owner = parser.get();
    parser->app
        .add_option_function<std::string>(name,
                                          [owner, name, read](const std::string& text) {
                                              if (!read(text)) {
                                                  throw UsageError(owner->refusal(name, text));
                                              }
                                          })
        ->trigger_on_parse();
}

void CommandLine::text(const std::string& name, std::string& target) {
    value(name, "a text", [&target](const std::string& text) {
        target = text;
        return true;
    });
}

void CommandLine::inputs(std::vector<std::string>& words) {
    parser->app.add_option("INPUT", words);
}

void CommandLine::passOthers(std::vector<std::string>& others) {
    parser->others = &others;
}

void CommandLine::parse(const std::vector<std::string>& args) {
    CLI::App& app = parser->app;
    // "--name=" with nothing after the '=' would take the next word as its
    // value ("--config= a.png" would read a.png as the marker file): refused
    // as a missing value, naming the option.
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        const size_t equals = arg.find('=');
        if (equals != std::string::npos && equals + 1 == arg.size() &&
            parser->valueWants.count(arg.substr(0, equals)) != 0) {
            throw UsageError(parser->missing(arg.substr(0, equals)));
        }
    }
    try {
        // CLI11 takes the words last first.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // A flag given a value ("--each=no") ...
        for (const std::string& arg : args) {
            const std::string name = arg.substr(0, arg.find('='));
            if (name.size() < arg.size() && parser->flagNames.count(name) != 0) {
                throw UsageError(name + " takes no value");
            }
        }
        // ... or a value missing: a value option takes the next word
        // whatever it is, so that happens only when its option ends the line.
        const std::string last = args.empty() ? std::string() : args.back();
        const std::string name = last.substr(0, last.find('='));
        if (parser->valueWants.count(name) != 0) {
            throw UsageError(parser->missing(name));
        }
        throw UsageError(mismatch.what());
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    std::vector<std::string> unknown = app.remaining();
    // The "--" that ends the options is kept among them by CLI11.
    const auto mark = std::find(unknown.begin(), unknown.end(), "--");
    if (mark != unknown.end()) {
        unknown.erase(mark);
    }
    if (parser->others != nullptr) {
        parser->others->insert(parser->others->end(), unknown.begin(), unknown.end());
    } else if (!unknown.empty()) {
        const std::string& first = unknown.front();
        throw UsageError(first.size() > 1 && first[0] == '-'
                             ? "unknown option " + first
                             : "unexpected argument '" + first + "'");
    }
}

bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

std::function<bool(const std::string&)> someText(std::string& target) {
    return [&target](const std::string& text) {
        target = text;
        return !text.empty();
    };
}

void markerListOption(CommandLine& line, std::string& path) {
    for (const char* name : {"--markers", "--config"}) {
        line.value(name, "a file", someText(path));
    }
}

bool readCount(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool readDecimal(const std::string& text, double low, double high, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The negated comparisons also turn away NaN; an overflow is infinite
    // and out of every range.
    if (*end != '\0' || !(parsed >= low) || !(parsed <= high)) {
        return false;
    }
    value = parsed;
    return true;
}

bool readDecimal(const std::string& text, double low, double high, float& value) {
    double parsed = 0.0;
    if (!readDecimal(text, low, high, parsed)) {
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

int showHelp(const ProgramText& text) {
    std::cout << text.usage;
    if (*text.help != '\0') {
        std::cout << "\n" << text.help;
    }
    return 0;
}

int showVersion(const ProgramText& text) {
    std::cout << text.name << " " << kVersion << "\n";
    return 0;
}

int refuse(const ProgramText& text, const std::string& problem) {
    constexpr int kStatusBadArguments = 2;
    std::cerr << text.name << ": " << problem << "\n" << text.usage;
    if (*text.help != '\0') {
        std::cerr << "Try '" << text.name << " --help' for more.\n";
    }
    return kStatusBadArguments;
}

std::optional<int> settle(CommandLine& line, const ProgramText& text, int argc, char** argv,
                          const std::function<void()>& check) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (asksForHelp(args)) {
        return showHelp(text);
    }
    bool version = false;
    line.flag("--version", version);
    try {
        line.parse(args);
        if (version) {
            return showVersion(text);
        }
        if (check) {
            check();
        }
    } catch (const UsageError& error) {
        return refuse(text, error.what());
    }
    return std::nullopt;
}

}  // namespace quorvex::cli
