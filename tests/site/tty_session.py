#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal as a person would type at it.

usage: tty_session.py PROMPT ANSWER [PROMPT ANSWER ...] -- COMMAND [ARGS...]

Waits for each PROMPT to show on the terminal, then types its ANSWER and a line end. Prints
everything the terminal showed (what the command wrote and what the terminal echoed) and
exits with the command's exit status; 124 when it did not end within 30 seconds.
"""
import os
import pty
import select
import sys
import time


def main():
    sep = sys.argv.index("--")
    pairs = sys.argv[1:sep]
    command = sys.argv[sep + 1:]
    steps = list(zip(pairs[0::2], pairs[1::2]))
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(command[0], command)
    transcript = b""
    seen = 0
    deadline = time.time() + 30
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            transcript += chunk
        if steps and steps[0][0].encode() in transcript[seen:]:
            seen = len(transcript)
            os.write(fd, steps.pop(0)[1].encode() + b"\n")
    else:
        os.kill(pid, 9)
        sys.stdout.buffer.write(transcript)
        return 124
    _, status = os.waitpid(pid, 0)
    sys.stdout.buffer.write(transcript)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
