#!/usr/bin/env python3
"""Every file that a tool writes, meeting a full disk.

Usage: full_disk.py BUILD_DIR NET

For each row of the table below the tool runs on NET (a net that foldwick
reduces) once as usual, and then with the file of the row as a symbolic link
to a place where writing it fails with ENOSPC:

  tmpfs      a file on a small tmpfs that is full, where an earlier run's
             file stands (only where this process may mount one, as root);
  /dev/full  the device, which takes no byte.

The run must print on standard error exactly the library's report naming
the file and the system's reason, and otherwise end as the usual run did:
the same exit status, the same standard output and the same other files.
The link must stay as it was, the earlier file must keep every byte, and no
partial file may be left beside it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROWS = [
    # tool, arguments, the file that meets the full disk
    ("foldwick", ["net.xml"], "net_reduced.xml"),
    ("foldwick", ["-l", "net.xml"], "net.log"),
    ("matwick", ["net.xml"], "net.txt"),
    ("matwick", ["net.xml"], "net_tr.txt"),
    ("dotwick", ["--event", "net.xml"], "net.dot"),
]

EARLIER = b"what an earlier run wrote\n"
DATE = re.compile(rb"<generatedate>[^<]*</generatedate>")
CLOCK = re.compile(rb"^\d\d:\d\d:\d\d: ", re.MULTILINE)


def run(build, tool, args, work):
    program = os.path.join(build, tool, tool)
    result = subprocess.run([program] + args, cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE,
                            env=dict(os.environ, LC_ALL="C"))
    return result.returncode, result.stdout, CLOCK.sub(b"", result.stderr)


def files_in(work):
    files = {}
    for name in os.listdir(work):
        path = os.path.join(work, name)
        if os.path.islink(path):
            files[name] = b"link to " + os.fsencode(os.readlink(path))
        else:
            with open(path, "rb") as f:
                files[name] = DATE.sub(b"", f.read())
    return files


class FullTmpfs:
    """A 128 KiB tmpfs, filled to its last block."""

    def __init__(self):
        self.mount_point = tempfile.mkdtemp(prefix="full_disk_")
        self.mounted = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs",
             self.mount_point], stderr=subprocess.DEVNULL).returncode == 0

    def fill(self):
        fd = os.open(os.path.join(self.mount_point, "filler"),
                     os.O_WRONLY | os.O_CREAT)
        try:
            while True:
                os.write(fd, b"\0" * 4096)
        except OSError:
            pass
        finally:
            os.close(fd)

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.mount_point], check=True)
        shutil.rmtree(self.mount_point, ignore_errors=True)


def check_row(build, net, tool, args, name, usual, place):
    """Runs the row with `name` linked to a failing place; returns faults."""
    faults = []
    work = tempfile.mkdtemp(prefix="full_disk_work_")
    disk = None
    try:
        shutil.copy(net, os.path.join(work, "net.xml"))
        if place == "tmpfs":
            disk = FullTmpfs()
            if not disk.mounted:
                return None
            target = os.path.join(disk.mount_point, name)
            with open(target, "wb") as f:
                f.write(EARLIER)
            disk.fill()
            before = sorted(os.listdir(disk.mount_point))
        else:
            target = "/dev/full"
        os.symlink(target, os.path.join(work, name))

        status, stdout, stderr = run(build, tool, args, work)
        wanted = ("Error: can't write file '%s' (error 28: No space left on "
                  "device)\n" % name).encode()
        if stderr != wanted:
            faults.append("stderr %r, expected %r" % (stderr, wanted))
        if (status, stdout) != usual[:2]:
            faults.append("status %d and stdout %r, expected %d and %r" %
                          (status, stdout, usual[0], usual[1]))
        others = files_in(work)
        link = others.pop(name, None)
        if link != b"link to " + os.fsencode(target):
            faults.append("the link became %r" % link)
        expected_others = dict(usual[2])
        expected_others.pop(name, None)
        if others != expected_others:
            faults.append("other files differ: %r, expected %r" %
                          (sorted(others), sorted(expected_others)))
        if disk is not None:
            with open(target, "rb") as f:
                if f.read() != EARLIER:
                    faults.append("the earlier file lost its content")
            if sorted(os.listdir(disk.mount_point)) != before:
                faults.append("left on the disk: %r" %
                              sorted(os.listdir(disk.mount_point)))
        return faults
    finally:
        if disk is not None:
            disk.close()
        shutil.rmtree(work, ignore_errors=True)


def usual_run(build, net, tool, args):
    work = tempfile.mkdtemp(prefix="full_disk_usual_")
    try:
        shutil.copy(net, os.path.join(work, "net.xml"))
        status, stdout, stderr = run(build, tool, args, work)
        return status, stdout, files_in(work), stderr
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    build, net = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failed = skipped = 0
    for tool, args, name in ROWS:
        usual = usual_run(build, net, tool, args)
        if usual[3] or name not in usual[2]:
            print("FAIL %s %s: the usual run did not write %s cleanly" %
                  (tool, " ".join(args), name))
            failed += 1
            continue
        for place in ("tmpfs", "/dev/full"):
            title = "%s %s, %s on %s" % (tool, " ".join(args), name, place)
            faults = check_row(build, net, tool, args, name, usual, place)
            if faults is None:
                print("skip %s: cannot mount a tmpfs here" % title)
                skipped += 1
                continue
            print(("FAIL " if faults else "ok   ") + title)
            for fault in faults:
                print("     " + fault)
            failed += bool(faults)
    print("%d failed, %d skipped" % (failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
