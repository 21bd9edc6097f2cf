// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/man_page.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/command_help.h"
#include "cli/help_text.h"

namespace sectorama::cli {

namespace {

// Text as roff shows it literally: backslashes escaped, a line never starting with a control
// character, every paragraph break a .PP.
std::string roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\n.PP\n";
            ++i;
            lineStart = true;
            continue;
        }
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
        lineStart = c == '\n';
    }
    return out;
}

// An option or argument name: dashes as minus signs, so that they can be searched and copied.
std::string name(std::string_view text) {
    std::string out;
    for (char c : roff(text)) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

void items(std::ostream& out, const char* heading, const std::vector<HelpItem>& list) {
    if (list.empty()) return;
    if (heading != nullptr) out << ".PP\n" << heading << ":\n";
    for (const HelpItem& item : list)
        out << ".TP\n.B " << name(item.name) << '\n' << roff(item.text) << '\n';
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void writeManPage(std::ostream& out) {
    const ProgramHelp& program = programHelp();
    out << ".\\\" Made from the program's own help tables; do not edit.\n"
        << ".TH " << upper(program.name) << " 1 \"\" \"Sectorama " << versionText()
        << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << program.name << " \\- " << roff(program.summary) << '\n'
        << ".SH SYNOPSIS\n"
        << ".B " << program.name << "\n[\\fB\\-\\-machine\\fR \\fIDIR\\fR] [\\fB\\-\\-json\\fR] "
        << "\\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n.br\n"
        << ".B " << program.name << "\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n.br\n"
        << ".B " << program.name << "\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
        << ".SH DESCRIPTION\n"
        << roff(program.description) << '\n'
        << ".SH OPTIONS\n";
    items(out, nullptr, program.options);
    out << ".SH COMMANDS\n";
    for (const Command& command : commands()) {
        const CommandHelp* help = helpFor(command.words);
        out << ".SS \"" << roff(command.words) << ' ' << name(command.usage) << "\"\n";
        if (help == nullptr) continue;
        out << roff(help->summary) << ".\n.PP\n" << roff(help->description) << '\n';
        items(out, "Arguments", help->arguments);
        items(out, "Options", help->options);
        out << ".PP\nWrites: " << roff(help->writes) << '\n';
        items(out, "Exit status", help->exitStatuses);
    }
    out << ".SH EXIT STATUS\n";
    items(out, nullptr, program.exitStatuses);
    out << ".SH ENVIRONMENT\n";
    items(out, nullptr, program.environment);
    out << ".SH FILES\n";
    items(out, nullptr, program.files);
    out << ".SH SEE ALSO\n"
        << ".BR sectorama (1),\n.BR fsck.fat (8),\n.BR ntfsfix (8),\n.BR smartctl (8)\n";
}

}  // namespace sectorama::cli
