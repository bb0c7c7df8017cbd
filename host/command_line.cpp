// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "messages.h"

// Turns an argument list into option pairs and operands, then answers lookups on them.
// parseCommandLine walks the arguments once, matches each option against the caller's table and
// appends to out without clearing it first. Pairs are stored under the table's long name, so has
// and value must be asked for "name" without dashes, even when the short form was typed. An early
// false return leaves in out whatever was read before the bad argument.
bool CommandLine::has(const std::string& name) const
{
    for (const auto& o : options) {
        if (o.first == name)
            return true;
    }
    return false;
}

std::string CommandLine::value(const std::string& name) const
{
    std::string v;
    // No early exit: a later pair overwrites an earlier one, so a repeated option ends with its
    // last value.
    for (const auto& o : options) {
        if (o.first == name)
            v = o.second;
    }
    return v;
}

bool parseCommandLine(const std::vector<std::string>& args, const OptionSpec* options,
                      std::size_t optionCount, const char* context, bool stopAtOperand,
                      CommandLine& out, std::vector<std::string>* rest, std::string& error)
{
    auto findLong = [&](const std::string& name) -> const OptionSpec* {
        for (std::size_t i = 0; i < optionCount; ++i) {
            if (name == options[i].name)
                return &options[i];
        }
        return nullptr;
    };
    auto findShort = [&](char c) -> const OptionSpec* {
        for (std::size_t i = 0; i < optionCount; ++i) {
            if (options[i].shortName != 0 && options[i].shortName == c)
                return &options[i];
        }
        return nullptr;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The size test makes both an empty argument and a lone "-" operands, and it guarantees
        // that a[1] exists below.
        const bool isOption = !optionsEnded && a.size() > 1 && a[0] == '-';
        if (!isOption) {
            if (stopAtOperand) {
                if (rest)
                    rest->assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
                return true;
            }
            out.operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            if (stopAtOperand) {
                if (rest)
                    rest->assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
                return true;
            }
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string shown;
        std::string inlineValue;
        bool hasInline = false;
        if (a[1] == '-') {
            const std::size_t eq = a.find('=');
            // The first '=' splits: "--name=a=b" has eq 6, so the name is the 4 characters from
            // index 2 and the value is "a=b".
            const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            shown = "--" + name;
            if (eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                hasInline = true;
            }
            spec = findLong(name);
        } else {
            shown = a.substr(0, 2);
            // Whatever follows the letter is its value: "-ofile" gives "file", and "-o=file" gives
            // "=file" with the sign kept.
            if (a.size() > 2) {
                inlineValue = a.substr(2);
                hasInline = true;
            }
            spec = findShort(a[1]);
        }
        if (!spec) {
            // An unknown short option is shown whole when text follows its letter; a long one is
            // shown without its value.
            error = text(Msg::UnknownOption, {hasInline && a[1] != '-' ? a : shown, context});
            return false;
        }
        std::string value;
        if (spec->valueName) {
            if (hasInline) {
                value = inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken as it stands, even "--" or one with a leading dash,
                // and ++i keeps the loop from reading it again.
                value = args[++i];
            } else {
                error = text(Msg::OptionNeedsValue, {shown, context});
                return false;
            }
        } else if (hasInline) {
            // Short flags can't be bundled: "-ab" with a valueless "a" is reported whole as an
            // unknown option.
            error = a[1] == '-' ? text(Msg::OptionTakesNoValue, {shown, context})
                                : text(Msg::UnknownOption, {a, context});
            return false;
        }
        out.options.emplace_back(spec->name, value);
    }
    // Reached only when no operand or "--" stopped the walk early, so nothing is left over for
    // rest.
    if (rest)
        rest->clear();
    return true;
}
