#!/usr/bin/env python3
"""Writes the manual page norvix-studio(1), gzipped as Debian installs it, from the program's
own help text (`norvix-studio help`), so the page and the program cannot say different things.

usage: manpage.py NORVIX_STUDIO VERSION OUT.1.gz
"""
import gzip
import os
import re
import subprocess
import sys


def roff(text):
    """Text as roff reads it literally: backslashes and hyphens escaped, no line taken for a
    request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def entries(lines):
    """The help's command lines, "  SYNOPSIS   what it does", as (synopsis, description)."""
    out = []
    for line in lines:
        if not line.strip():
            continue
        parts = re.split(r"\s{3,}", line.strip(), maxsplit=1)
        if line.startswith("    ") and out:
            out[-1] = (out[-1][0], (out[-1][1] + " " + line.strip()).strip())
        else:
            out.append((parts[0], parts[1] if len(parts) > 1 else ""))
    return out


def main():
    exe, version, target = sys.argv[1:4]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    help_text = subprocess.run([exe, "help"], check=True, capture_output=True, text=True, env=env).stdout
    lines = help_text.splitlines()
    if not lines or not lines[0].startswith("usage: norvix-studio"):
        sys.exit("manpage.py: unexpected help text from %s" % exe)
    synopsis = lines[0][len("usage: norvix-studio"):].strip()

    page = [
        '.TH NORVIX\\-STUDIO 1 "" "norvix\\-studio %s" "User Commands"' % roff(version),
        ".SH NAME",
        "norvix\\-studio \\- administrator's console of the NORVIX hospital information system",
        ".SH SYNOPSIS",
        ".B norvix\\-studio",
        roff(synopsis),
        ".SH DESCRIPTION",
        "Without a command, the console: the launcher of the system's module programs, the",
        "database and program updates, the administrator's tools and the billing processors.",
        "Each command below runs one of its jobs without a window, prints what the window",
        "would log and exits non\\-zero when the job failed, so that a scheduler can run it.",
        ".PP",
        ".B \\-\\-app\\-dir",
        ".I DIR",
        "makes DIR the program folder (DBServer.txt, InstalledUpdates.txt, update\\-key.pub",
        "and the other site files); by default it is the executable's folder.",
        ".SH COMMANDS",
    ]
    for synopsis_text, description in entries(lines[1:]):
        # On a line of its own after .B, quotes in the synopsis stay text, not macro arguments.
        page += [".TP", ".B", roff(synopsis_text), roff(description) if description else ".br"]
    page += [
        ".SH SEE ALSO",
        "/usr/share/doc/norvix\\-studio/README.md.gz",
        "",
    ]
    with open(target, "wb") as raw:
        # No name and no time in the header: the same help gives the same bytes.
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as gz:
            gz.write("\n".join(page).encode("utf-8"))


if __name__ == "__main__":
    main()
