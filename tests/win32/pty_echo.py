#!/usr/bin/env python3
"""The far end of the Windows tests' serial line: opens a pseudo-terminal, points the Wine
prefix's COM port at it (a dosdevices symlink) and echoes every byte back until stopped.

usage: pty_echo.py <wineprefix> <comN>    (prints "ready" once the link is in place)
"""
import os
import select
import signal
import sys
import tty


def main():
    prefix, com = sys.argv[1], sys.argv[2].lower()
    master, slave = os.openpty()
    tty.setraw(slave)  # no echo or line editing by the terminal itself
    link = os.path.join(prefix, "dosdevices", com)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    # The slave stays open here too, so the line survives Wine closing and reopening it.
    running = True

    def stop(*_):
        nonlocal running
        running = False

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("ready", flush=True)
    while running:
        try:
            ready, _, _ = select.select([master], [], [], 0.2)
        except InterruptedError:
            continue
        if not ready:
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            continue
        if data:
            os.write(master, data)
    os.remove(link)


if __name__ == "__main__":
    main()
