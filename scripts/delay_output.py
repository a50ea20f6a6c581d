#!/usr/bin/env python3
"""Runs a command with every line of its standard output held back a fixed
time, as a GUI across a slow link would see an engine: each line leaves
DELAY_MS after the engine wrote it, in order.  Standard input and error go
straight through.

Usage: scripts/delay_output.py DELAY_MS COMMAND [ARGS...]
The exit status is the command's.
"""
import queue
import subprocess
import sys
import threading
import time


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.stderr.write(__doc__)
        return 2
    delay = int(sys.argv[1]) / 1000.0
    child = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE)
    lines = queue.Queue()

    def read():
        for line in iter(child.stdout.readline, b""):
            lines.put((time.monotonic() + delay, line))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    out = sys.stdout.buffer
    while True:
        item = lines.get()
        if item is None:
            break
        due, line = item
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        out.write(line)
        out.flush()
    return child.wait()


if __name__ == "__main__":
    sys.exit(main())
