#!/usr/bin/env python3
"""Builds the Debian package from a build folder and checks it: its
dependencies, its files in the usual places, the menu entries and the
AppStream metadata pass their validators, every entry starts a program the
package holds and names an icon it holds, and the programs run from it.
Also installs the build into a DESTDIR under another prefix.

    check_package.py BUILD_DIR"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


work = tempfile.mkdtemp(prefix="package-check-")
made = run("cpack", "-G", "DEB", "-B", work, "--config", f"{build}/CPackConfig.cmake", cwd=build)
packages = [name for name in os.listdir(work) if name.endswith(".deb")]
if made.returncode != 0 or len(packages) != 1:
    sys.exit(f"cpack failed:\n{made.stdout}\n{made.stderr}")
package = f"{work}/{packages[0]}"
check(packages[0].startswith("domscout_") and packages[0].count("_") == 2, "file named domscout_VERSION_ARCH.deb")

depends = run("dpkg-deb", "-f", package, "Depends").stdout
for needed in ("libqt6widgets6", "libqt6core6", "libidn2-0", "libcurl4", "libsodium23", "qt6-qpa-plugins"):
    check(needed in depends, f"Depends names {needed}")

root = f"{work}/root"
check(run("dpkg-deb", "-x", package, root).returncode == 0, "the package unpacks")
share = f"{root}/usr/share"
expected = [
    "usr/bin/domscout", "usr/bin/domscout-cli", "usr/bin/whoisdesk",
    "usr/share/metainfo/org.domscout.domscout.metainfo.xml",
    "usr/share/doc/domscout/copyright", "usr/share/doc/domscout/changelog.Debian.gz",
    "usr/share/man/man1/domscout.1.gz", "usr/share/man/man1/domscout-cli.1.gz", "usr/share/man/man1/whoisdesk.1.gz",
    "usr/share/bash-completion/completions/domscout-cli", "usr/share/zsh/vendor-completions/_domscout-cli",
    "usr/share/fish/vendor_completions.d/domscout-cli.fish",
] + [f"usr/share/icons/hicolor/{size}x{size}/apps/org.domscout.{app}.png"
     for size in (16, 32, 48, 64, 128, 256) for app in ("domscout", "whoisdesk")] + [
    f"usr/share/icons/hicolor/scalable/apps/org.domscout.{app}.svg" for app in ("domscout", "whoisdesk")]
for path in expected:
    check(os.path.isfile(f"{root}/{path}"), f"holds /{path}")

for app in ("domscout", "whoisdesk"):
    entry_path = f"{share}/applications/org.domscout.{app}.desktop"
    if not os.path.isfile(entry_path):
        check(False, f"menu entry of {app}")
        continue
    validated = run("desktop-file-validate", entry_path)
    check(validated.returncode == 0, f"desktop-file-validate {app}: {validated.stdout}")
    entry = configparser.ConfigParser(interpolation=None, strict=False)
    entry.optionxform = str
    entry.read(entry_path, encoding="utf-8")
    fields = entry["Desktop Entry"]
    program = fields.get("Exec", "").split()[0] if fields.get("Exec") else ""
    check(os.path.isfile(f"{root}/usr/bin/{os.path.basename(program)}"), f"{app} entry starts a packaged program")
    check(fields.get("Icon") == f"org.domscout.{app}", f"{app} entry names its icon")
    check(set(fields.get("Categories", "").strip(";").split(";")) == {"Network", "Utility"}, f"{app} categories")
    check("Name[zh_CN]" in fields and "Comment[zh_CN]" in fields, f"{app} entry in Chinese too")

validated = run("appstreamcli", "validate", "--no-net", f"{share}/metainfo/org.domscout.domscout.metainfo.xml")
check(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}")

helped = run(f"{root}/usr/bin/domscout-cli", "--help")
check(helped.returncode == 0 and "--shard" in helped.stdout, "the packaged domscout-cli runs")

destdir = f"{work}/destdir"
installed = run("cmake", "--install", build, "--prefix", "/opt/domscout", env={**os.environ, "DESTDIR": destdir})
check(installed.returncode == 0, f"cmake --install with DESTDIR: {installed.stderr}")
for path in ("bin/domscout", "share/applications/org.domscout.domscout.desktop",
             "share/icons/hicolor/scalable/apps/org.domscout.domscout.svg"):
    check(os.path.isfile(f"{destdir}/opt/domscout/{path}"), f"DESTDIR install holds {path}")

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("package check failed:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("package checked:", packages[0])
