#!/usr/bin/env python3
"""The web page's sizes and its processor use in headless Chromium.

Builds a web page from a text of about 50 KB and reports the page's size, the
image's and the module's; then opens the page and measures, over a few
seconds each, the processor time the page takes while it waits for a key and
while it scrolls by itself, and the steps the auto-scroll made against the
steps its pace asks for. Processor time is measured twice: the page's own
task time as the browser's DevTools metrics count it, and the user and
system time of all the browser's processes (the browser's own work included).

usage: web_page_bench.py PAGINEX [--chromium PATH] [--seconds S]
"""
import argparse
import base64
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "platform", "web"))
from devtools import TICK_SECONDS, Browser  # noqa: E402


def fifty_kilobyte_text():
    words = "the quick brown fox jumps over the lazy dog while the viewer shows it".split()
    lines = []
    size = 0
    while size < 50 * 1024:
        line = " ".join(words[(len(lines) + k) % len(words)] for k in range(11))
        lines.append(f"{len(lines) + 1:4} {line}")
        size += len(lines[-1]) + 1
    return "\n".join(lines) + "\n"


def element_bytes(page, element_id):
    match = re.search(rf'<script id="{element_id}"[^>]*>([^<]*)</script>', page)
    return len(base64.b64decode(match.group(1)))


def process_seconds(root):
    """User and system time of `root` and every process below it."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    times = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
        times[int(entry)] = (int(fields[11]) + int(fields[12])) / ticks
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += times.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


def task_seconds(browser):
    metrics = browser.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def top_line_number(browser):
    """The number the text's line on row 1 begins with; the status row is
    not updated while the text scrolls by itself."""
    return int(browser.rows()[1][0][:4])


def measure(browser, seconds):
    task, process = task_seconds(browser), process_seconds(browser.process.pid)
    time.sleep(seconds)
    return task_seconds(browser) - task, process_seconds(browser.process.pid) - process


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("paginex")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--seconds", type=float, default=5.0)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="web_page_bench")
    text_path = os.path.join(work, "fifty.txt")
    page_path = os.path.join(work, "fifty.html")
    with open(text_path, "w") as out:
        out.write(fifty_kilobyte_text())
    subprocess.run([options.paginex, "build", text_path, "--html", "-o", page_path], check=True)
    page = open(page_path).read()
    print(f"text                 {os.path.getsize(text_path):8} bytes")
    print(f"document image       {element_bytes(page, 'paginex-image'):8} bytes")
    print(f"module (wasm)        {element_bytes(page, 'paginex-module'):8} bytes")
    print(f"web page (HTML)      {os.path.getsize(page_path):8} bytes")

    browser = Browser(options.chromium, os.path.join(work, "profile"), work)
    try:
        browser.call("Performance.enable")
        # A blank page, for what the browser and the measurement cost alone.
        browser.call("Page.navigate", url="about:blank")
        time.sleep(1)
        task, process = measure(browser, options.seconds)
        print(f"blank page           {task:8.3f} s page task time, {process:.3f} s browser processes,"
              f" in {options.seconds:.0f} s")
        browser.open(f"file://{page_path}")
        task, process = measure(browser, options.seconds)
        print(f"waiting for a key    {task:8.3f} s page task time, {process:.3f} s browser processes,"
              f" in the first {options.seconds:.0f} s (the cursor blinks for 5 s)")
        time.sleep(max(0.0, 5.5 - options.seconds))
        task, process = measure(browser, options.seconds)
        print(f"waiting for a key    {task:8.3f} s page task time, {process:.3f} s browser processes,"
              f" in the next {options.seconds:.0f} s")
        for pace, keys in ((8, "Ctrl+S"), (1, "Ctrl+S Ins Ins Ins")):
            browser.open(f"file://{page_path}?pace={pace}")
            browser.type(keys)
            time.sleep(1)  # Ins speeds the pace up only after a step at the pace before
            start = top_line_number(browser)
            task, process = measure(browser, options.seconds)
            steps = top_line_number(browser) - start
            expected = options.seconds / TICK_SECONDS / pace
            print(f"auto-scroll, pace {pace:<2} {task:8.3f} s page task time, {process:.3f} s browser"
                  f" processes; {steps} steps, {expected:.1f} due")
    finally:
        browser.close()


if __name__ == "__main__":
    main()
