#!/usr/bin/env python3
"""Writes what the package installs beside the programs: the manual page of
domscout-cli, read from the program's own --help, and its bash, zsh and fish
completions, read from its table of flags (domscout-cli --flag-table), so
that a flag or an extension added there shows up everywhere; the
hand-written pages of the two windows; the package's changelog. Every file
that the package keeps compressed is gzipped without a time stamp.

    make_docs.py --cli PATH --changelog FILE --out DIR PAGE.1...
"""
import argparse
import gzip
import os
import re
import subprocess
import sys

# An option line of --help: two to six spaces, the flags, two spaces or more,
# the description; lines indented further continue the description.
OPTION_LINE = re.compile(r"^ {2,6}(-[^ ].*?)(?: {2,}(\S.*))?$")
CONTINUATION = re.compile(r"^ {8,}(\S.*)$")


class Option:
    def __init__(self, forms, description):
        self.names = []        # "-j", "--workers"
        self.argument = ""     # "N", "FILE|-"; empty: a switch
        self.inline_only = False  # the value only as --flag=VALUE
        self.description = description
        for word in forms.replace(",", " ").split():
            if word.startswith("-"):
                optional = re.match(r"^(--?[\w-]+)\[=(\S+)\]$", word)
                if optional:
                    self.names.append(optional.group(1))
                    self.argument = optional.group(2)
                    self.inline_only = True
                else:
                    self.names.append(word)
            else:
                self.argument = word


def read_help(cli, *arguments):
    # The pages are English whatever the builder's locale: the program speaks
    # English when the first of LC_ALL, LC_MESSAGES and LANG begins with "en".
    done = subprocess.run([cli, *arguments, "--help"], capture_output=True, text=True,
                          env={**os.environ, "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "en_US.UTF-8"})
    if done.returncode != 0:
        sys.exit(f"{cli} --help failed: {done.stderr}")
    return done.stdout


def parse_help(text):
    """Splits --help into its usage lines, its lead, its options and the
    paragraphs after them (title, lines)."""
    lines = text.splitlines()
    usage, lead, options, tail = [], [], [], []
    index = 0
    while index < len(lines) and (lines[index].startswith("usage:") or lines[index].startswith("       ")):
        usage.append(lines[index].replace("usage:", "", 1).strip())
        index += 1
    while index < len(lines) and lines[index].strip():
        lead.append(lines[index].strip())
        index += 1
    while index < len(lines) and not lines[index].strip():
        index += 1
    while index < len(lines) and lines[index].strip():
        line = lines[index]
        option = OPTION_LINE.match(line)
        continued = CONTINUATION.match(line)
        if continued and options and not line.strip().startswith("-"):
            options[-1].description += " " + continued.group(1)
        elif option:
            options.append(Option(option.group(1), option.group(2) or ""))
        else:
            sys.exit(f"unexpected line among the options of --help: {line!r}")
        index += 1
    paragraph = []
    for line in lines[index:] + [""]:
        if line.strip():
            paragraph.append(line)
        elif paragraph:
            tail.append(paragraph)
            paragraph = []
    return usage, lead, options, tail


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def option_heading(option):
    names = ", ".join(f"\\fB{roff(name)}\\fR" for name in option.names)
    if not option.argument:
        return names
    if option.inline_only:
        return f"{names}[=\\fI{roff(option.argument)}\\fR]"
    return f"{names} \\fI{roff(option.argument)}\\fR"


def cli_page(version, date, cli_help, zone_help, pinyin_help):
    usage, lead, options, tail = parse_help(cli_help)
    zone_usage, zone_lead, zone_options, _ = parse_help(zone_help)
    pinyin_usage, pinyin_lead, pinyin_options, _ = parse_help(pinyin_help)
    out = [f'.TH DOMSCOUT-CLI 1 "{date}" "domscout {version}" "User Commands"',
           ".SH NAME", "domscout-cli \\- check which domain names are still free, on the command line",
           ".SH SYNOPSIS"]
    for line in usage:
        out += [".nf", roff(line), ".fi"]
    out += [".SH DESCRIPTION"] + [roff(line) for line in lead]
    out += [".PP", "Records go to standard output, progress and messages to standard error.",
            "The data folder holds whois.ini (the whois table) and domscout.ini (the settings);",
            "without them the built-in table and settings are used.", ".SH OPTIONS"]
    for option in options:
        # --help describes itself as "this text", which a page is not.
        description = "print the usage text and exit" if option.description == "this text" else option.description
        out += [".TP", option_heading(option), roff(description)]
    exit_codes = []
    for paragraph in tail:
        if paragraph[0].strip().rstrip(":") == "Exit codes":
            exit_codes = paragraph[1:]
        else:
            out += [".PP"] + [roff(line.strip()) for line in paragraph]
    for title, sub_usage, sub_lead, sub_options in (("ZONE INDEXES", zone_usage, zone_lead, zone_options),
                                                    ("PINYIN", pinyin_usage, pinyin_lead, pinyin_options)):
        out += [f".SH {title}"]
        for line in sub_usage:
            out += [".nf", roff(line), ".fi"]
        out += [".PP"] + [roff(line) for line in sub_lead]
        for option in sub_options:
            if option.description != "this text":
                out += [".TP", option_heading(option), roff(option.description)]
    if exit_codes:
        out += [".SH EXIT STATUS"]
        for line in exit_codes:
            code, _, meaning = line.strip().partition(" ")
            out += [".TP", f"\\fB{roff(code)}\\fR", roff(meaning.strip())]
    out += [".SH ENVIRONMENT", ".TP", "\\fBDOMSCOUT_HOME\\fR",
            "The data folder, unless \\fB\\-\\-data\\-dir\\fR names one.",
            ".TP", "\\fBXDG_CONFIG_HOME\\fR",
            "Without either, an installed copy keeps its data in \\fI$XDG_CONFIG_HOME/domscout\\fR",
            "(\\fI~/.config/domscout\\fR).",
            ".SH SEE ALSO", "\\fBdomscout\\fR(1), \\fBwhoisdesk\\fR(1)"]
    return "\n".join(out) + "\n"


class Flag:
    """One line of domscout-cli --flag-table."""

    def __init__(self, line):
        (self.command, self.long, self.short, self.argument, self.form, self.kind, words,
         self.help) = line.split("\t")
        self.words = words.split()
        self.names = [name for name in (self.short, self.long) if name]
        self.inline_only = self.form == "inline"


def read_flags(cli):
    done = subprocess.run([cli, "--flag-table"], capture_output=True, text=True,
                          env={**os.environ, "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "en_US.UTF-8"})
    if done.returncode != 0:
        sys.exit(f"{cli} --flag-table failed: {done.stderr}")
    return [Flag(line) for line in done.stdout.splitlines() if line]


SUBCOMMANDS = ("zone", "pinyin")


def bash_value_cases(flags):
    cases, seen = [], set()
    for flag in flags:
        pattern = "|".join(flag.names)
        if flag.form != "next" or pattern in seen:
            continue
        seen.add(pattern)
        if flag.kind == "words":
            action = f'COMPREPLY=($(compgen -W "{" ".join(flag.words)}" -- "$cur")); '
        elif flag.kind == "extensions":
            # A comma-separated list: the last item is completed.
            action = (f'local done="${{cur%"${{cur##*,}}"}}"; '
                      f'COMPREPLY=($(compgen -P "$done" -W "{" ".join(flag.words)}" -- "${{cur##*,}}")); '
                      "compopt -o nospace; ")
        elif flag.kind == "file":
            action = "_filedir; "
        elif flag.kind == "folder":
            action = "_filedir -d; "
        else:
            action = ""
        cases.append(f"        {pattern}) {action}return ;;")
    return "\n".join(cases)


def bash_names(flags, command):
    return " ".join(name + ("=" if flag.inline_only else "") for flag in flags if flag.command == command
                    for name in flag.names)


def bash_completion(flags):
    return f"""# bash completion for domscout-cli                         -*- shell-script -*-

_domscout_cli()
{{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
{bash_value_cases(flags)}
    esac
    $split && return

    local word subcommand=""
    for word in "${{words[@]:1:cword-1}}"; do
        [[ $word == @({"|".join(SUBCOMMANDS)}) ]] && subcommand=$word
    done
    if [[ $cur == -* ]]; then
        case $subcommand in
            zone) COMPREPLY=($(compgen -W "{bash_names(flags, "zone")}" -- "$cur")) ;;
            pinyin) COMPREPLY=($(compgen -W "{bash_names(flags, "pinyin")}" -- "$cur")) ;;
            *) COMPREPLY=($(compgen -W "{bash_names(flags, "")}" -- "$cur")) ;;
        esac
        [[ ${{COMPREPLY-}} == *= ]] && compopt -o nospace
    elif [[ $subcommand == zone && $prev == zone ]]; then
        COMPREPLY=($(compgen -W "import list" -- "$cur"))
    elif [[ $subcommand == zone ]]; then
        _filedir
    elif [[ -z $subcommand ]] && ((cword == 1)); then
        COMPREPLY=($(compgen -W "{" ".join(SUBCOMMANDS)}" -- "$cur"))
    fi
}} &&
    complete -F _domscout_cli domscout-cli

# ex: filetype=sh
"""


def zsh_quote(text):
    return text.replace("\\", "\\\\").replace("'", "'\\''").replace("[", "\\[").replace("]", "\\]").replace(":", "\\:")


def zsh_specs(flags, command):
    entries = []
    for flag in flags:
        if flag.command != command:
            continue
        exclusive = f"({' '.join(flag.names)})" if len(flag.names) > 1 else ""
        action = {"words": f"({' '.join(flag.words)})", "extensions": f"_sequence compadd - {' '.join(flag.words)}",
                  "file": "_files", "folder": "_files -/", "text": " ", "none": ""}[flag.kind]
        for name in flag.names:
            if flag.inline_only:
                form = f"{name}=-"
            elif flag.argument:
                form = f"{name}+" if not name.startswith("--") else f"{name}="
            else:
                form = name
            entry = f"{exclusive}{form}[{zsh_quote(flag.help)}]"
            if flag.argument:
                colons = "::" if flag.inline_only else ":"
                entry += f"{colons}{zsh_quote(flag.argument.lower())}:{action}"
            entries.append(f"'{entry}'")
    return entries


def zsh_completion(flags):
    joined = " \\\n  ".join(zsh_specs(flags, ""))
    pinyin = " \\\n      ".join(zsh_specs(flags, "pinyin"))
    zone = " \\\n      ".join(zsh_specs(flags, "zone"))
    return f"""#compdef domscout-cli
# zsh completion for domscout-cli

_domscout_cli_words() {{
  if (( ${{words[(I)zone]}} )); then
    if [[ ${{words[CURRENT-1]}} == zone ]]; then
      _values 'zone command' import list
    else
      _arguments -s -S \\
      {zone} \\
      '*:zone file:_files'
    fi
  elif (( ${{words[(I)pinyin]}} )); then
    _arguments -s -S \\
      {pinyin} \\
      '*:text: '
  elif (( CURRENT == 1 )); then
    _values 'subcommand' {" ".join(SUBCOMMANDS)}
  fi
}}

_arguments -s -S \\
  {joined} \\
  '*::name:_domscout_cli_words'
"""


def fish_quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def fish_completion(flags):
    lines = ["# fish completion for domscout-cli", "complete -c domscout-cli -f",
             "complete -c domscout-cli -n __fish_use_subcommand -a zone -d 'Zone indexes: import, list'",
             "complete -c domscout-cli -n __fish_use_subcommand -a pinyin -d 'The pinyin of Chinese text'",
             "complete -c domscout-cli -n '__fish_seen_subcommand_from zone' -a 'import list'",
             "complete -c domscout-cli -n '__fish_seen_subcommand_from import' -F"]
    conditions = {"": "", "zone": " -n '__fish_seen_subcommand_from zone'",
                  "pinyin": " -n '__fish_seen_subcommand_from pinyin'"}
    for flag in flags:
        names = [f"-l {name[2:]}" if name.startswith("--") else f"-s {name[1:]}" for name in flag.names]
        if flag.inline_only or flag.kind == "none":
            value = ""
        elif flag.kind in ("words", "extensions"):
            value = f" -x -a {fish_quote(' '.join(flag.words))}"
        elif flag.kind == "file":
            value = " -r -F"
        elif flag.kind == "folder":
            value = " -x -a '(__fish_complete_directories)'"
        else:
            value = " -x"
        lines.append(f"complete -c domscout-cli{conditions[flag.command]} {' '.join(names)}{value}"
                     f" -d {fish_quote(flag.help)}")
    return "\n".join(lines) + "\n"


def changelog_date(changelog):
    """The date of the newest changelog entry, as the pages' date."""
    with open(changelog, encoding="utf-8") as handle:
        for line in handle:
            found = re.match(r"^ -- .*?,\s+(\d+) (\w{3}) (\d{4})", line)
            if found:
                months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
                day, month, year = found.groups()
                return f"{year}-{months.index(month) + 1:02d}-{int(day):02d}"
    sys.exit(f"{changelog}: no dated entry")


def write(path, data, compressed=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = data.encode("utf-8") if isinstance(data, str) else data
    if compressed:
        # mtime 0 and no file name: the same input makes the same bytes.
        with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                                      compresslevel=9, mtime=0) as handle:
            handle.write(data)
    else:
        with open(path, "wb") as handle:
            handle.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--changelog", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("pages", nargs="*")
    arguments = parser.parse_args()

    date = changelog_date(arguments.changelog)
    page = cli_page(arguments.version, date, read_help(arguments.cli), read_help(arguments.cli, "zone"),
                    read_help(arguments.cli, "pinyin"))
    flags = read_flags(arguments.cli)
    out = arguments.out
    write(f"{out}/man1/domscout-cli.1.gz", page, compressed=True)
    for source in arguments.pages:
        with open(source, encoding="utf-8") as handle:
            text = handle.read().replace("@VERSION@", arguments.version).replace("@DATE@", date)
        write(f"{out}/man1/{os.path.basename(source)}.gz", text, compressed=True)
    write(f"{out}/completions/bash/domscout-cli", bash_completion(flags))
    write(f"{out}/completions/zsh/_domscout-cli", zsh_completion(flags))
    write(f"{out}/completions/fish/domscout-cli.fish", fish_completion(flags))
    with open(arguments.changelog, "rb") as handle:
        write(f"{out}/changelog.Debian.gz", handle.read(), compressed=True)


main()
