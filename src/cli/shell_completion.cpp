// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/shell_completion.h"

#include <ostream>
#include <sstream>
#include <string>

#include "cli/command.h"
#include "cli/command_help.h"

namespace sectorama::cli {

namespace {

// The option words of a help item's name: "--help, -h" -> "--help -h", "--width W" -> "--width".
std::string optionWords(std::string_view itemName) {
    // Reading with >> splits the name on whitespace and never yields an empty word, so back()
    // always has a character. A trailing comma is dropped and placeholders such as "W" are skipped
    // because they lack a leading '-'.
    std::istringstream in{std::string(itemName)};
    std::string words;
    for (std::string word; in >> word;) {
        if (word.back() == ',') word.pop_back();
        if (!word.starts_with('-')) continue;
        words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

// Joins the option words of all items with single blanks. An item whose name gives no option word
// adds nothing, so the result has no doubled or leading blanks.
std::string optionsOf(const std::vector<HelpItem>& items) {
    std::string words;
    for (const HelpItem& item : items) {
        const std::string w = optionWords(item.name);
        if (!w.empty()) words += (words.empty() ? "" : " ") + w;
    }
    return words;
}

// The function skips the word after --machine and every option word. The last entry of the
// commands table that is a prefix of the typed words becomes the command. An option prefix gets
// the global options plus that command's; with no command yet, the next word of each matching
// table entry is offered once; otherwise file names are offered.
constexpr const char* kFunction = R"bash(
_sectorama_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if [[ $prev == --machine ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    local words=() i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --machine) ((i++)) ;;
            -*) ;;
            *) words+=("${COMP_WORDS[i]}") ;;
        esac
    done
    local typed="${words[*]}" command="" c
    for c in "${_sectorama_cli_commands[@]}"; do
        if [[ $typed == "$c" || $typed == "$c "* ]]; then command=$c; fi
    done
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_sectorama_cli_global $(_sectorama_cli_options "$command")" -- "$cur")
        return
    fi
    if [[ -z $command ]]; then
        local next=() parts
        for c in "${_sectorama_cli_commands[@]}"; do
            read -r -a parts <<<"$c"
            if ((${#words[@]} < ${#parts[@]})) && [[ "${parts[*]:0:${#words[@]}}" == "$typed" ]] &&
                [[ " ${next[*]} " != *" ${parts[${#words[@]}]} "* ]]; then
                next+=("${parts[${#words[@]}]}")
            fi
        done
        mapfile -t COMPREPLY < <(compgen -W "${next[*]}" -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -o filenames -F _sectorama_cli sectorama-cli
)bash";

}  // namespace

void writeBashCompletion(std::ostream& out) {
    // The generated data comes first: the global options, the commands array and a case function
    // giving each command's options. The fixed function appended at the end reads all three.
    out << "# bash completion for sectorama-cli, made from the program's own command table.\n"
        << "# shellcheck shell=bash\n\n"
        << "_sectorama_cli_global=\"" << optionsOf(programHelp().options) << "\"\n"
        << "_sectorama_cli_commands=(";
    // Each command's words become one quoted array element, so a multi-word command stays whole
    // for the prefix matching in the bash function.
    for (const Command& command : commands()) out << " \"" << command.words << '"';
    out << " )\n\n_sectorama_cli_options() {\n    case $1 in\n";
    for (const Command& command : commands()) {
        const CommandHelp* help = helpFor(command.words);
        // A command with no help entry or no options gets no case branch, so
        // _sectorama_cli_options prints nothing for it and only the global options are offered.
        if (help == nullptr || help->options.empty()) continue;
        out << "        \"" << command.words << "\") echo \"" << optionsOf(help->options)
            << "\" ;;\n";
    }
    out << "    esac\n}\n" << kFunction;
}

}  // namespace sectorama::cli
