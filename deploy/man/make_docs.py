#!/usr/bin/env python3
"""Writes what the package installs beside the programs: the manual page of
domscout-cli and its bash, zsh and fish completions, all read from the
program's own --help, so that a flag added there shows up everywhere; the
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
CHOICES = re.compile(r"^([\w:]+(?:\|[\w:]+)+)\b")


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

    def summary(self):
        """The description up to its default, for a completion menu."""
        text = re.split(r" \(default", self.description)[0].rstrip(" .;")
        # A description that is only the choices says what they choose.
        return f"{self.argument.lower()}: {text}" if CHOICES.match(text) and self.argument else text

    def choices(self):
        found = CHOICES.match(self.description)
        if not found or not self.argument:
            return []
        # custom:CHARS: the user writes the characters after the colon.
        return [c if c == c.lower() else c.split(":")[0] + ":" for c in found.group(1).split("|")]

    def value_kind(self):
        if not self.argument:
            return "none"
        if self.choices():
            return "choice"
        if self.argument.startswith("DIR"):
            return "dir"
        if self.argument.startswith("FILE"):
            return "file"
        return "text"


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


def cli_page(version, date, cli_help, zone_help):
    usage, lead, options, tail = parse_help(cli_help)
    zone_usage, zone_lead, _, _ = parse_help(zone_help)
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
    out += [".SH ZONE INDEXES"]
    for line in zone_usage:
        out += [".nf", roff(line), ".fi"]
    out += [".PP"] + [roff(line) for line in zone_lead]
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
    return "\n".join(out) + "\n", options


def bash_completion(options):
    all_names = " ".join(name + ("=" if option.inline_only else "") for option in options for name in option.names)
    cases = []
    for kind, action in (("choice", None), ("file", "_filedir; "), ("dir", "_filedir -d; "), ("text", "")):
        for option in options:
            if option.value_kind() != kind or option.inline_only:
                continue
            pattern = "|".join(option.names)
            if kind == "choice":
                words = " ".join(option.choices())
                cases.append(f'        {pattern}) COMPREPLY=($(compgen -W "{words}" -- "$cur")); return ;;')
            else:
                cases.append(f"        {pattern}) {action}return ;;")
    case_lines = "\n".join(cases)
    return f"""# bash completion for domscout-cli                         -*- shell-script -*-

_domscout_cli()
{{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
{case_lines}
    esac
    $split && return

    local word in_zone=""
    for word in "${{words[@]:1:cword-1}}"; do
        [[ $word == zone ]] && in_zone=1
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "{all_names}" -- "$cur"))
        [[ ${{COMPREPLY-}} == *= ]] && compopt -o nospace
    elif [[ -n $in_zone && $prev == zone ]]; then
        COMPREPLY=($(compgen -W "import list" -- "$cur"))
    elif [[ -n $in_zone ]]; then
        _filedir
    elif ((cword == 1)); then
        COMPREPLY=($(compgen -W "zone" -- "$cur"))
    fi
}} &&
    complete -F _domscout_cli domscout-cli

# ex: filetype=sh
"""


def zsh_quote(text):
    return text.replace("\\", "\\\\").replace("'", "'\\''").replace("[", "\\[").replace("]", "\\]").replace(":", "\\:")


def zsh_completion(options):
    entries = []
    for option in options:
        exclusive = f"({' '.join(option.names)})" if len(option.names) > 1 else ""
        action = {"choice": f"({' '.join(option.choices())})", "file": "_files",
                  "dir": "_files -/", "text": " ", "none": ""}[option.value_kind()]
        for name in option.names:
            if option.inline_only:
                form = f"{name}=-"
            elif option.argument:
                form = f"{name}+" if not name.startswith("--") else f"{name}="
            else:
                form = name
            entry = f"{exclusive}{form}[{zsh_quote(option.summary())}]"
            if option.argument:
                colons = "::" if option.inline_only else ":"
                entry += f"{colons}{zsh_quote(option.argument.lower())}:{action}"
            entries.append(f"  '{entry}'")
    joined = " \\\n".join(entries)
    return f"""#compdef domscout-cli
# zsh completion for domscout-cli

_domscout_cli_words() {{
  if (( ${{words[(I)zone]}} )); then
    if [[ ${{words[CURRENT-1]}} == zone ]]; then
      _values 'zone command' import list
    else
      _files
    fi
  elif (( CURRENT == 1 )); then
    _values 'subcommand' zone
  fi
}}

_arguments -s -S \\
{joined} \\
  '*::name:_domscout_cli_words'
"""


def fish_quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def fish_completion(options):
    lines = ["# fish completion for domscout-cli", "complete -c domscout-cli -f",
             "complete -c domscout-cli -n __fish_use_subcommand -a zone -d 'Zone indexes: import, list'",
             "complete -c domscout-cli -n '__fish_seen_subcommand_from zone' -a 'import list'",
             "complete -c domscout-cli -n '__fish_seen_subcommand_from import' -F"]
    for option in options:
        flags = []
        for name in option.names:
            flags.append(f"-l {name[2:]}" if name.startswith("--") else f"-s {name[1:]}")
        kind = option.value_kind()
        if option.inline_only or kind == "none":
            value = ""
        elif kind == "choice":
            value = f" -x -a {fish_quote(' '.join(option.choices()))}"
        elif kind == "file":
            value = " -r -F"
        elif kind == "dir":
            value = " -x -a '(__fish_complete_directories)'"
        else:
            value = " -x"
        lines.append(f"complete -c domscout-cli {' '.join(flags)}{value} -d {fish_quote(option.summary())}")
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
    page, options = cli_page(arguments.version, date, read_help(arguments.cli), read_help(arguments.cli, "zone"))
    out = arguments.out
    write(f"{out}/man1/domscout-cli.1.gz", page, compressed=True)
    for source in arguments.pages:
        with open(source, encoding="utf-8") as handle:
            text = handle.read().replace("@VERSION@", arguments.version).replace("@DATE@", date)
        write(f"{out}/man1/{os.path.basename(source)}.gz", text, compressed=True)
    write(f"{out}/completions/bash/domscout-cli", bash_completion(options))
    write(f"{out}/completions/zsh/_domscout-cli", zsh_completion(options))
    write(f"{out}/completions/fish/domscout-cli.fish", fish_completion(options))
    with open(arguments.changelog, "rb") as handle:
        write(f"{out}/changelog.Debian.gz", handle.read(), compressed=True)


main()
