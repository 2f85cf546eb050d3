#!/usr/bin/env python3
"""Runs a program on every case folder under a directory and compares results.

A case folder holds:
  args             one command-line argument per line ("" lines are empty
                   arguments); absent means no argument at all
  in/              files copied into a fresh working directory first
  setup            optional shell script run in the working directory after
                   in/ is copied (to make inputs too large to keep or that
                   git cannot hold: directories, links, special files)
  expected/status  the exit status as the shell sees it (-1 is 255)
  expected/stdout  standard output, byte for byte
  expected/stderr  optional; standard error, byte for byte, wall-clock times
                   of library messages ("21:26:56: ") written as "HH:MM:SS: "
  expected/files/  files the run must leave different from in/ or new

After the run the working directory must hold exactly the files of in/ and
those the setup made, unchanged, overlaid with those of expected/files/. A
symbolic link is compared by the path it holds, never followed. A generation
date in any file, before the run as after it, is compared as
"<generatedate>DATE</generatedate>", so an input that holds one counts as
written only when the run changes it.

Usage: run_cases.py PROGRAM CASES_DIR [CASE ...] [--update]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DATE = re.compile(rb"<generatedate>\d\d/\d\d/\d\d \d\d:\d\d:\d\d</generatedate>")
CLOCK = re.compile(rb"^\d\d:\d\d:\d\d: ", re.MULTILINE)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def undated(files):
    """`files` with every generation date masked."""
    return {name: DATE.sub(b"<generatedate>DATE</generatedate>", data)
            for name, data in files.items()}


def tree(root):
    files = {}
    for base, _, names in os.walk(root):
        for name in names:
            path = os.path.join(base, name)
            if os.path.islink(path):  # it may dangle
                data = b"symbolic link to " + os.fsencode(os.readlink(path))
            else:
                data = read(path)
            files[os.path.relpath(path, root)] = data
    return files


def arguments(case):
    path = os.path.join(case, "args")
    if not os.path.exists(path):
        return []
    text = read(path)
    if text.endswith(b"\n"):
        text = text[:-1]
    return text.split(b"\n")


def run_case(program, case, update):
    work = tempfile.mkdtemp(prefix="e2e_")
    try:
        inputs = os.path.join(case, "in")
        if os.path.isdir(inputs):
            shutil.copytree(inputs, work, dirs_exist_ok=True, symlinks=True)
        setup = os.path.join(case, "setup")
        if os.path.exists(setup):
            subprocess.run(["sh", os.path.abspath(setup)], cwd=work, check=True)
        before = undated(tree(work))
        result = subprocess.run([program.encode()] + arguments(case), cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, LC_ALL="C"))
        subprocess.run(["chmod", "-R", "u+rwx", work])
        after = undated(tree(work))
        stderr = CLOCK.sub(b"HH:MM:SS: ", result.stderr)
        expected = os.path.join(case, "expected")
        if update:
            return write_expected(expected, result, stderr, before, after)
        return compare(expected, result, stderr, before, after)
    finally:
        subprocess.run(["chmod", "-R", "u+rwx", work])
        shutil.rmtree(work, ignore_errors=True)


def write_expected(expected, result, stderr, before, after):
    os.makedirs(expected, exist_ok=True)
    with open(os.path.join(expected, "status"), "w") as f:
        f.write("%d\n" % result.returncode)
    with open(os.path.join(expected, "stdout"), "wb") as f:
        f.write(result.stdout)
    if os.path.exists(os.path.join(expected, "stderr")):
        with open(os.path.join(expected, "stderr"), "wb") as f:
            f.write(stderr)
    files = os.path.join(expected, "files")
    shutil.rmtree(files, ignore_errors=True)
    for name, data in after.items():
        if before.get(name) != data:
            os.makedirs(os.path.dirname(os.path.join(files, name)), exist_ok=True)
            with open(os.path.join(files, name), "wb") as f:
                f.write(data)
    return []


def compare(expected, result, stderr, before, after):
    faults = []
    status = int(read(os.path.join(expected, "status")).strip())
    if result.returncode != status:
        faults.append("status %d, expected %d" % (result.returncode, status))
    if result.stdout != read(os.path.join(expected, "stdout")):
        faults.append("stdout differs:\n  got      %r\n  expected %r" %
                      (result.stdout, read(os.path.join(expected, "stdout"))))
    if os.path.exists(os.path.join(expected, "stderr")):
        if stderr != read(os.path.join(expected, "stderr")):
            faults.append("stderr differs:\n  got      %r\n  expected %r" %
                          (stderr, read(os.path.join(expected, "stderr"))))
    files = os.path.join(expected, "files")
    wanted = dict(before)
    if os.path.isdir(files):
        wanted.update(tree(files))
    for name in sorted(set(wanted) | set(after)):
        if name not in after:
            faults.append("missing file %s" % name)
        elif name not in wanted:
            faults.append("unexpected file %s" % name)
        elif after[name] != wanted[name]:
            faults.append("file %s differs:\n%s" % (name, first_difference(
                after[name], wanted[name])))
    return faults


def first_difference(got, want):
    got_lines, want_lines = got.split(b"\n"), want.split(b"\n")
    for number, (g, w) in enumerate(zip(got_lines, want_lines), 1):
        if g != w:
            return "  line %d: got %r, expected %r" % (number, g, w)
    return "  got %d lines, expected %d" % (len(got_lines), len(want_lines))


def main():
    update = "--update" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--update"]
    program, cases_dir, chosen = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2:]
    names = chosen or sorted(n for n in os.listdir(cases_dir)
                             if os.path.isdir(os.path.join(cases_dir, n)))
    failed = 0
    for name in names:
        faults = run_case(program, os.path.join(cases_dir, name), update)
        print(("FAIL " if faults else "ok   ") + name)
        for fault in faults:
            print("     " + fault)
        failed += bool(faults)
    print("%d of %d cases failed" % (failed, len(names)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
