#!/usr/bin/env python3
"""Measures the Japanese korvane-batch --help as a terminal shows it: each line fits an
80-column terminal when wide characters take two columns, and no line begins with a particle
or closing punctuation, or ends with an opening bracket, as a line cut inside a phrase would.
Usage: check_help_width.py PROGRAM"""
import os
import subprocess
import sys
import unicodedata

program = sys.argv[1]
columns = 80
# What cannot begin a Japanese line: particles that close the phrase before them, small kana
# and the long vowel mark, closing punctuation.
cannot_begin = set("をはがにでとのへもやかっゃゅょァィゥェォッャュョー、。，．・：；）」』】)]:;!?")
cannot_end = set("（「『【([")


def width(line):
    # Ambiguous characters count as wide, as Japanese terminals draw them.
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


def help_text(settings, first_word):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update(settings)
    run = subprocess.run([program, "--help"], capture_output=True, env=env, check=False)
    text = run.stdout.decode("utf-8")
    if run.returncode != 0 or not text.startswith(first_word):
        sys.exit(f"{settings}: exit {run.returncode}, help begins {text[:40]!r}, not {first_word!r}"
                 " (is the locale generated? scripts/install-deps test does it)")
    return text.splitlines()


problems = []
for number, line in enumerate(help_text({"LANG": "ja_JP.UTF-8"}, "使い方:"), 1):
    where = f"line {number} {line!r}"
    if width(line) > columns:
        problems.append(f"{where}: {width(line)} columns")
    text = line.strip()
    if text and (text[0] in cannot_begin or text[-1] in cannot_end):
        problems.append(f"{where}: cut inside a phrase")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
