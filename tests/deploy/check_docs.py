#!/usr/bin/env python3
"""Checks the manual pages and shell completions the build made: every flag
that domscout-cli --help lists is in its manual page and in the bash, zsh and
fish completions, and the subcommands 'zone' and 'pinyin' with their flags
too; --ext completes every extension the program knows; the pages render
without a warning where man is installed, the completions parse where their
shells are.

    check_docs.py DOMSCOUT_CLI DOCS_DIR"""
import gzip
import os
import re
import shutil
import subprocess
import sys

cli, docs = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


helped = subprocess.run([cli, "--help"], capture_output=True, text=True)
check(helped.returncode == 0, "domscout-cli --help runs")
# The option lines of --help: indented, starting with a dash.
flags = []
for line in helped.stdout.splitlines():
    if re.match(r"^ {2,6}-", line):
        flag_column = re.split(r" {2,}", line.strip())[0]
        flags += re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", flag_column)
check(len(flags) >= 20, f"--help lists the flags ({len(flags)} found)")
# The flags of the subcommands, and the extensions, from the program's table.
table = subprocess.run([cli, "--flag-table"], capture_output=True, text=True)
check(table.returncode == 0, "domscout-cli --flag-table runs")
rows = [line.split("\t") for line in table.stdout.splitlines()]
sub_flags = sorted({name for row in rows if row[0] for name in row[1:3] if name})
check("--separator" in sub_flags and "--initials" in sub_flags, f"the table holds pinyin's flags ({sub_flags})")
extensions = next((row[6].split() for row in rows if row[0] == "" and row[1] == "--ext"), [])
check(len(extensions) >= 30 and "com" in extensions and "cn" in extensions,
      f"the table lists the extensions ({extensions})")

pages = {name: f"{docs}/man1/{name}.1.gz" for name in ("domscout-cli", "domscout", "whoisdesk")}
for path in pages.values():
    check(os.path.isfile(path), f"{path} made")
# The page's source without its font changes and escaped dashes.
cli_page = re.sub(r"\\f[BIRP]|\\&", "", gzip.open(pages["domscout-cli"], "rt", encoding="utf-8").read()).replace(
    "\\-", "-") if os.path.isfile(pages["domscout-cli"]) else ""
completions = {shell: f"{docs}/completions/{path}" for shell, path in
               (("bash", "bash/domscout-cli"), ("zsh", "zsh/_domscout-cli"), ("fish", "fish/domscout-cli.fish"))}
texts = {shell: open(path, encoding="utf-8").read() if os.path.isfile(path) else "" for shell, path in completions.items()}


def fish_form(flag):
    return f"-l {flag[2:]}" if flag.startswith("--") else f"-s {flag[1:]}"


for flag in flags + sub_flags:
    word = re.compile(rf"(?<![\w-]){re.escape(flag)}(?![\w-])")
    check(word.search(cli_page), f"the manual page describes {flag}")
    check(word.search(texts["bash"]), f"bash completes {flag}")
    check(word.search(texts["zsh"]), f"zsh completes {flag}")
    check(re.search(rf"{re.escape(fish_form(flag))}(?![\w-])", texts["fish"]), f"fish completes {flag}")
# bash's completion as bash-completion runs it: what a Tab offers.
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
if os.path.isfile(BASH_COMPLETION):
    def offered(*words):
        driver = (f'source {BASH_COMPLETION}; source "$1"; shift; COMP_WORDS=("$@"); '
                  'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}; '
                  '_domscout_cli domscout-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"; printf "%s\\n" "${COMPREPLY[@]}"')
        done = subprocess.run(["bash", "-c", driver, "bash", completions["bash"], "domscout-cli", *words],
                              capture_output=True, text=True)
        return [word for word in done.stdout.splitlines() if word]

    every = [word.rstrip("=") for word in offered("-")]
    for flag in flags:
        check(flag in every, f"bash offers {flag} after a dash")
    check(offered("--ext", "") == extensions, f"bash offers every extension after --ext, not {offered('--ext', '')}")
    for words, expected in ((("--st",), ["--state", "--stats"]),
                            (("--mode", ""), ["single", "random", "sequential", "dict", "words"]),
                            (("--format=j",), ["jsonl"]),
                            (("--ext", "com,n"), ["com," + ext for ext in extensions if ext.startswith("n")]),
                            (("zone", "--ext", "c"), [ext for ext in extensions if ext.startswith("c")]),
                            (("zone", ""), ["import", "list"]),
                            (("pinyin", "--"), ["--separator", "--initials", "--help"]),
                            (("",), ["zone", "pinyin"])):
        got = offered(*words)
        check(got == expected, f"bash offers {expected} for {' '.join(words)!r}, not {got}")
else:
    print("bash-completion is not installed: bash's completion is not run")

for shell, text in texts.items():
    check(re.search(r"\bzone\b", text) and "import" in text and "list" in text, f"{shell} completes 'zone import|list'")
    check(re.search(r"\bpinyin\b", text), f"{shell} completes 'pinyin'")
    for flag in sub_flags:
        form = fish_form(flag) if shell == "fish" else flag
        check(re.search(rf"{re.escape(form)}(?![\w-])", text), f"{shell} completes {flag}")
    check(" ".join(extensions) in text, f"{shell} completes every extension after --ext")
for heading in ("ZONE INDEXES", "PINYIN"):
    check(re.search(rf"^\.SH {heading}$", cli_page, re.M), f"the manual page has a section {heading}")
for field in ("unicode", "reason_code"):
    check(re.search(rf"\b{field}\b", cli_page), f"the manual page names the record field {field}")
check(re.search(r"^\.SH EXIT STATUS", cli_page, re.M), "the manual page gives the exit codes")

# The pages as man shows them: groff's warnings (as lintian reports them) fail.
if shutil.which("man"):
    for name, path in pages.items():
        shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", path], capture_output=True, text=True,
                               env={**os.environ, "MANWIDTH": "80", "LC_ALL": "C.UTF-8", "MAN_KEEP_FORMATTING": "0"})
        check(shown.returncode == 0 and not shown.stderr.strip(), f"man renders {name}(1): {shown.stderr.strip()}")
        check(name.upper() + "(1)" in shown.stdout, f"man shows the page of {name}")
else:
    print("man is not installed: the pages are not rendered")

for shell, command in (("bash", ["bash", "-n"]), ("zsh", ["zsh", "-n"]), ("fish", ["fish", "--no-execute"])):
    if shutil.which(command[0]):
        parsed = subprocess.run(command + [completions[shell]], capture_output=True, text=True)
        check(parsed.returncode == 0, f"{shell} parses its completion: {parsed.stderr.strip()}")

for failure in failures:
    print("manual pages and completions:", failure)
sys.exit(1 if failures else 0)
