// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_text.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "cli/command_help.h"

namespace sectorama::cli {

namespace {

// No line of help is meant to pass 79 characters, leaving the last column of an 80-column terminal
// free.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kItemColumn = 22;  // where an item's text starts after its name

// Fills the words of `text` into lines of at most kWidth characters, each starting with
// `indent` blanks; a blank line in `text` separates paragraphs.
void printWrapped(std::ostream& out, std::string_view text, std::size_t indent,
                  std::size_t firstLineUsed = 0) {
    // column counts the characters already on the current line; firstLineUsed lets the text carry
    // on after an item name printItems has already written.
    std::size_t column = firstLineUsed;
    bool lineEmpty = true;
    // Pads up to the indent; lineEmpty stays true so the first word gets no extra blank before it.
    if (column < indent) {
        out << std::string(indent - column, ' ');
        column = indent;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        // A blank line ends the paragraph with an empty line and re-indents; a single newline
        // falls through below and is treated like a blank.
        if (text.substr(at).starts_with("\n\n")) {
            out << "\n\n" << std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
            at += 2;
            continue;
        }
        if (text[at] == ' ' || text[at] == '\n') {
            ++at;
            continue;
        }
        // A word runs to the next blank or newline, or to the end of the text, where
        // find_first_of's npos is clipped by min.
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // Example: at column 70 a 10-character word needs 70 + 1 + 10 = 81 > 79, so it goes to a
        // new line. A word wider than a whole line is never split and can pass kWidth.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out << '\n' << std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        lineEmpty = false;
        at = end;
    }
    // Ends with a newline even for empty text, which then prints just the indent.
    out << '\n';
}

// An empty list prints nothing, not even its heading.
void printItems(std::ostream& out, const char* heading, const std::vector<HelpItem>& items) {
    if (items.empty()) return;
    out << '\n' << heading << ":\n";
    for (const HelpItem& item : items) {
        const std::string name = "  " + std::string(item.name);
        out << name;
        // Example: "  --machine DIR" is 15 characters and 15 + 2 = 17 <= 22, so its text starts at
        // column 22 on the same line; a padded name of 21 or more characters gets its text on the
        // next line instead.
        if (name.size() + 2 > kItemColumn) {
            out << '\n';
            printWrapped(out, item.text, kItemColumn);
        } else {
            printWrapped(out, item.text, kItemColumn, name.size());
        }
    }
}

// An empty group takes every command; otherwise the trailing blank means "image" matches "image
// create" but neither a one-word command "image" nor one starting "imagex".
bool inGroup(const Command& command, std::string_view group) {
    return group.empty() || std::string_view(command.words).starts_with(std::string(group) + ' ');
}

// The commands of a group (all when `group` is empty), each with its summary.
std::vector<HelpItem> commandItems(std::string_view group) {
    std::vector<HelpItem> items;
    for (const Command& command : cli::commands()) {
        if (!inGroup(command, group)) continue;
        // A command with no help entry is still listed, with an empty summary.
        const CommandHelp* help = helpFor(command.words);
        items.push_back({command.words, help != nullptr ? help->summary : ""});
    }
    return items;
}

void printCommandHelpHint(std::ostream& out) {
    out << '\n';
    printWrapped(out,
                 "Run \"" + std::string(programHelp().name) +
                     " COMMAND --help\" for what a command takes, what it writes and its exit "
                     "statuses.",
                 0);
}

}  // namespace

// Joins the three SECTORAMA_VERSION_ macros with dots.
std::string versionText() {
    std::ostringstream text;
    text << SECTORAMA_VERSION_MAJOR << '.' << SECTORAMA_VERSION_MINOR << '.'
         << SECTORAMA_VERSION_PATCH;
    return text.str();
}

// The usage is appended after a blank only when non-empty, so "disks" ends without a trailing
// blank.
std::string commandSynopsis(const Command& command) {
    std::string synopsis =
        std::string(programHelp().name) + " [--machine DIR] [--json] " + command.words;
    if (*command.usage != '\0') synopsis += std::string(" ") + command.usage;
    return synopsis;
}

void printOverview(std::ostream& out) {
    const ProgramHelp& program = programHelp();
    out << program.name << " - " << program.summary << "\n\n"
        << "usage: " << program.name << " [--machine DIR] [--json] COMMAND [ARGUMENTS]\n"
        << "       " << program.name << " COMMAND --help\n"
        << "       " << program.name << " --help | --version\n";
    printItems(out, "Commands", commandItems({}));
    printItems(out, "Options", program.options);
    printCommandHelpHint(out);
}

// The first synopsis is led by "usage: " and the rest by seven blanks, so they line up beneath it;
// a group matching no command prints only the hint.
void printGroupHelp(std::ostream& out, std::string_view group) {
    const char* lead = "usage: ";
    for (const Command& command : cli::commands()) {
        if (!inGroup(command, group)) continue;
        out << lead << commandSynopsis(command) << '\n';
        lead = "       ";
    }
    printItems(out, "Commands", commandItems(group));
    printCommandHelpHint(out);
}

// Without a help entry only the usage line is printed, with no hint.
void printCommandHelp(std::ostream& out, const Command& command) {
    out << "usage: " << commandSynopsis(command) << '\n';
    const CommandHelp* help = helpFor(command.words);
    if (help == nullptr) return;
    // The summary is stored without its final stop, so it is added here.
    out << '\n' << help->summary << ".\n\n";
    printWrapped(out, help->description, 0);
    printItems(out, "Arguments", help->arguments);
    printItems(out, "Options", help->options);
    out << "\nWrites:\n";
    // Indented two blanks under its heading, not at the item column the lists use.
    printWrapped(out, help->writes, 2);
    printItems(out, "Exit status", help->exitStatuses);
}

void printVersion(std::ostream& out) {
    out << programHelp().name << ' ' << versionText() << '\n';
}

}  // namespace sectorama::cli
