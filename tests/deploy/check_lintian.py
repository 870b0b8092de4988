#!/usr/bin/env python3
"""Builds the Debian package from a build folder and runs lintian on it: any
error (E:) or warning (W:) fails. Exits 77 (skipped) without lintian.

    check_lintian.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

if not shutil.which("lintian"):
    print("skipped: lintian is not installed")
    sys.exit(77)
build = sys.argv[1]
with tempfile.TemporaryDirectory(prefix="lintian-check-") as work:
    made = subprocess.run(["cpack", "-G", "DEB", "-B", work, "--config", f"{build}/CPackConfig.cmake"],
                          cwd=build, capture_output=True, text=True)
    packages = [name for name in os.listdir(work) if name.endswith(".deb")]
    if made.returncode != 0 or len(packages) != 1:
        sys.exit(f"cpack failed:\n{made.stdout}\n{made.stderr}")
    # --fail-on none: the tags are judged here, not by lintian's exit code.
    linted = subprocess.run(["lintian", "--fail-on", "none", "--no-tag-display-limit", f"{work}/{packages[0]}"],
                            capture_output=True, text=True)
    print(linted.stdout, end="")
    if linted.returncode != 0:
        sys.exit(f"lintian failed to run: {linted.stderr}")
    findings = [line for line in linted.stdout.splitlines() if line.startswith(("E:", "W:"))]
    if findings:
        print(f"lintian: {len(findings)} errors or warnings on {packages[0]}")
        sys.exit(1)
    print(f"lintian: no errors or warnings on {packages[0]}")
