#include "app/command_line.h"

namespace ulmora {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool SwitchIs(TextView argument, TextView name) {
    if (argument.size() != name.size() + 1) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (AsciiLower(argument[i + 1]) != name[i]) return false;
    return true;
}

}  // namespace

std::vector<Text> SplitCommandLine(TextView line) {
    std::vector<Text> arguments;
    std::size_t at = 0;

    // The program: no escapes in its name.
    Text program;
    if (at < line.size() && line[at] == u'"') {
        const std::size_t close = line.find(u'"', at + 1);
        const std::size_t end = close == TextView::npos ? line.size() : close;
        program = Text(line.substr(at + 1, end - at - 1));
        at = close == TextView::npos ? line.size() : close + 1;
    }
    while (at < line.size() && !IsBlank(line[at])) program += line[at++];
    arguments.push_back(std::move(program));

    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at >= line.size()) break;
        Text argument;
        bool quoted = false;
        while (at < line.size() && (quoted || !IsBlank(line[at]))) {
            if (line[at] == u'\\') {
                std::size_t backslashes = 0;
                while (at < line.size() && line[at] == u'\\') ++backslashes, ++at;
                if (at < line.size() && line[at] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument += u'"';
                        ++at;
                    }  // else the quote groups; the next turn of the loop takes it
                } else {
                    argument.append(backslashes, u'\\');
                }
            } else if (line[at] == u'"') {
                if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    argument += u'"';
                    at += 2;
                } else {
                    quoted = !quoted;
                    ++at;
                }
            } else {
                argument += line[at++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

Text QuoteArgument(TextView argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\"") == TextView::npos) return Text(argument);
    Text quoted = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote gets one of its own.
        quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote they are doubled too.
    quoted.append(2 * backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

StartRequest ParseStartRequest(TextView commandLine) {
    StartRequest request;
    const std::vector<Text> arguments = SplitCommandLine(commandLine);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const Text& argument = arguments[i];
        if (argument.empty()) continue;
        if (argument[0] == u'/') {
            if (SwitchIs(argument, u"start")) request.start = true;
            if (SwitchIs(argument, u"tray")) request.tray = true;
            continue;
        }
        request.paths.push_back(argument);
    }
    return request;
}

}  // namespace ulmora
