#!/usr/bin/env python3
"""Writing a file is never less safe nor less faithful than a plain write.

Usage: file_safety.py BUILD_DIR NET

Each row of the table below sets up a fresh folder, runs one tool on NET (a
net that foldwick reduces) as root, as an ordinary user (numeric ids, through
setpriv) or as whoever runs this script, and then checks the exit status,
the standard output, the standard error (exactly, less the clock) and every
file in the folder: content, owner, group, mode, link count, whether it is
still the file that stood there before the run, and that nothing else
appeared, no leftover new file in particular.

What a plain truncating write refuses (a link planted in a sticky folder, a
file the kernel guards), the tool refuses; where the plain write would keep
a file's owner, group, other names or place, so does the tool; where nothing
is lost by it, the file is still replaced whole; and a signal or a reader
that goes away leaves no new file behind.

A row that changes a sysctl holds it only for its own run, under a lock on
the sysctl, and always puts back the value it found. Rows that need root are
skipped without it; the script exits with 77 when no row could run.
"""
import collections
import fcntl
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

DATE = re.compile(rb"<generatedate>[^<]*</generatedate>")
CLOCK = re.compile(rb"^\d\d:\d\d:\d\d: ", re.MULTILINE)
NEW_FILE = re.compile(r"\.[A-Za-z0-9]{6}$")
TIMEOUT = 60  # seconds for any one step; a hang is a fault, not a wait


def shown(data):
    """`data` for a message, cut short where it is long."""
    return repr(data) if len(data) <= 200 else repr(data[:200]) + "..."


class Fault(Exception):
    """A row that went wrong before its checks: the message says how."""


# --- Who runs the tool ---------------------------------------------------


class Runner(collections.namedtuple("Runner", "uid gid groups")):
    """Root, or an ordinary user by number, started through setpriv."""

    def command(self):
        groups = (["--groups=" + ",".join(map(str, self.groups))]
                  if self.groups else ["--clear-groups"])
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid
                ] + groups + ["--"]


ROOT = Runner(0, 0, ())
ME = None  # whoever runs this script, root or not


def user(uid, gid=None, groups=()):
    return Runner(uid, uid if gid is None else gid, tuple(groups))


# --- What the rows expect of a file --------------------------------------


class Made(collections.namedtuple("Made", "command name")):
    """The file `name` as `command` writes it over a fresh copy of its net,
    run by whoever runs this script; with name None, what it prints."""


class File(collections.namedtuple(
        "File", "content owner mode links same")):
    """A regular file. `same` is True when it must still be the file that
    stood there before the run (written in place), False when a new file
    must have replaced it, None when there was none."""


def file(content, owner=None, mode=None, links=1, same=None):
    return File(content, owner, mode, links, same)


Link = collections.namedtuple("Link", "target owner")
Link.__new__.__defaults__ = (None,)
FIFO = "a named pipe"
FOLDER = "a folder"

# --- The nets -------------------------------------------------------------


def big_net():
    """1500 places, 1500 transitions, one arc each: a matrix file of about
    4.5 MB, far beyond what a pipe holds."""
    count = 1500
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<petrinet>",
             "<placelist>"]
    lines += ['<place name="p%04d"/>' % i for i in range(count)]
    lines += ["</placelist>", "<transitionlist>"]
    lines += ['<transition name="t%04d"/>' % i for i in range(count)]
    lines += ["</transitionlist>", "<edgelist>"]
    lines += ['<edge from="p%04d" to="t%04d"/>' % (i, i) for i in range(count)]
    lines += ["</edgelist>", "</petrinet>", ""]
    return "\n".join(lines).encode()


NETS = {"net.xml": None, "big.xml": big_net()}  # net.xml: the NET argument

# --- Setting up a folder ---------------------------------------------------


class Case:
    """The fresh folders of one row: `work`, where the tool runs, and
    `aside`, a root-owned (or own) folder next to it for what lies outside."""

    def __init__(self, runner):
        self.runner = runner
        self.base = tempfile.mkdtemp(prefix="file_safety_")
        os.chmod(self.base, 0o755)
        self.work = self.path("work")
        self.aside = self.path("aside")
        for path in (self.work, self.aside):
            os.mkdir(path)
            os.chmod(path, 0o755)  # whatever the umask
        if runner not in (ME, ROOT):
            os.chown(self.work, runner.uid, runner.gid)

    def path(self, name):
        return os.path.join(self.base, name)

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)


def put(case, name, content, owner=None, mode=0o644):
    """Writes the file `name` (relative to the case) with `content`, owner
    (uid, gid) and mode; the mode is set after the owner, which clears the
    set-ID bits."""
    path = case.path(name)
    with open(path, "wb") as f:
        f.write(content)
    if owner is not None:
        os.chown(path, *owner)
    os.chmod(path, mode)


def put_net(case, name="net.xml", owner=None):
    put(case, "work/" + name, NETS[name], owner)


def plant(case, name, target, owner):
    path = case.path(name)
    os.symlink(target, path)
    os.lchown(path, *owner)


def set_folder(case, name, owner, mode):
    path = case.path(name)
    os.chown(path, *owner)
    os.chmod(path, mode)


def plain_write_refused(case, name):
    """Makes sure that the kernel refuses a plain write to `name` here, as
    the row takes for granted; opens without truncating, to change nothing."""
    try:
        os.close(os.open(case.path(name), os.O_WRONLY | os.O_CREAT))
    except PermissionError:
        return
    raise Fault("a plain write to %s is not refused here" % name)


ROOTS_OWN = b"root's own file\n"
EARLIER = b"earlier\n"
OLD_GRAPH = b"digraph old {}\n"


def sticky_with_planted_link(link, target):
    """A sticky folder open to all, as /tmp, where uid 2001 has planted
    `link` pointing at `target` (relative to the case; the link holds its
    absolute path). `aside/secret` is a file of root's."""

    def setup(case):
        set_folder(case, "work", (0, 0), 0o1777)
        put_net(case)
        put(case, "aside/secret", ROOTS_OWN)
        plant(case, "work/" + link, case.path(target), (2001, 2001))
        plain_write_refused(case, "work/" + link)

    return setup


def net_and(*steps):
    """The net, owned by the runner, then each step."""

    def setup(case):
        owner = None if case.runner in (ME, ROOT) else case.runner[:2]
        put_net(case, owner=owner)
        for step in steps:
            step(case)

    return setup


def fifo(name):
    return lambda case: os.mkfifo(case.path("work/" + name))


def with_link(name, target):
    return lambda case: os.symlink(target, case.path("work/" + name))


def with_file(name, content, owner=None, mode=0o644):
    return lambda case: put(case, "work/" + name, content, owner, mode)


def with_hard_link(name, other):
    return lambda case: os.link(case.path("work/" + name),
                                case.path("work/" + other))


def locked_folder(case):
    set_folder(case, "aside", (0, 0), 0o755)
    os.mkdir(case.path("aside/locked"), 0o700)


def shared_folder(case):
    """A team's folder: root:3000, setgid, group-writable."""
    set_folder(case, "work", (0, 3000), 0o2775)
    put_net(case, owner=(0, 0))
    put(case, "work/team.dot", OLD_GRAPH, (2001, 3000), 0o660)


def sticky_folder(case):
    set_folder(case, "work", (0, 0), 0o1777)
    put_net(case, owner=(0, 0))
    put(case, "work/other.dot", OLD_GRAPH, (2001, 2001), 0o666)


def roots_folder(case):
    set_folder(case, "work", (0, 0), 0o755)
    put_net(case, owner=(0, 0))
    put(case, "work/o.dot", OLD_GRAPH, (2001, 2001), 0o644)


def signal_setup(case):
    """foldwick -l waits on a net that never comes, its new log under way
    beside the log of an earlier run."""
    os.mkfifo(case.path("work/net.xml"))
    put(case, "work/net.log", EARLIER)


# --- Driving the run -------------------------------------------------------


def finish(process, case):
    return process.communicate(timeout=TIMEOUT)


def wait_for_new_file(process, case, name):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if any(entry.startswith(name + ".") and NEW_FILE.search(entry)
               for entry in os.listdir(case.work)):
            return
        if process.poll() is not None:
            raise Fault("the tool ended (status %d) before starting %s" %
                        (process.returncode, name))
        time.sleep(0.01)
    raise Fault("no new file for %s appeared" % name)


def interrupt(number):
    """Sends the signal once the new log is under way."""

    def drive(process, case):
        wait_for_new_file(process, case, "net.log")
        process.send_signal(number)
        return process.communicate(timeout=TIMEOUT)

    return drive


def interrupt_ignored(process, case):
    """SIGINT, ignored by whoever started the tool, must not end it; then
    the net comes down the pipe and the run ends as usual. foldwick reads
    its input a second time to copy the items of the reduced net, which a
    pipe cannot give twice: a regular copy of the net takes the pipe's name
    before the net goes down the pipe."""
    wait_for_new_file(process, case, "net.log")
    process.send_signal(signal.SIGINT)
    time.sleep(0.3)
    if process.poll() is not None:
        raise Fault("an ignored SIGINT ended the tool (status %d)" %
                    process.returncode)
    # Open for reading too, this never waits for the tool's end of the pipe.
    fd = os.open(case.path("work/net.xml"), os.O_RDWR)
    try:
        put(case, "aside/net.xml", NETS["net.xml"])
        os.rename(case.path("aside/net.xml"), case.path("work/net.xml"))
        os.write(fd, NETS["net.xml"])
    finally:
        os.close(fd)
    return process.communicate(timeout=TIMEOUT)


def reader_of_ten_bytes(name):
    """A reader that takes ten bytes of the pipe `name` and goes away."""

    def drive(process, case):
        reader = subprocess.Popen(["head", "-c", "10", name], cwd=case.work,
                                  stdout=subprocess.PIPE)
        try:
            outputs = process.communicate(timeout=TIMEOUT)
            read, _ = reader.communicate(timeout=TIMEOUT)
        finally:
            if reader.poll() is None:
                reader.kill()
                reader.wait()
        if len(read) != 10:
            raise Fault("the reader got %s" % shown(read))
        return outputs

    return drive


# --- The table -------------------------------------------------------------

Row = collections.namedtuple(
    "Row", "title runner command setup sysctl drive ignored umask "
    "status stdout stderr files")


def row(title, runner, command, setup, status=1, stdout=None, stderr=b"",
        files=None, sysctl=None, drive=finish, ignored=(), umask=0o022):
    """stdout None: what the same command prints over a fresh copy of the
    net. `files` maps every name under the case's folders, relative to it,
    to what it must be; `{work}` in an argument is the work folder."""
    return Row(title, runner, command, setup, sysctl or {}, drive, ignored,
               umask, status, Made(tuple(command), None)
               if stdout is None else stdout, stderr, files)


def cant(verb, name, error):
    return ("Error: can't %s file '%s' (error %s)\n" %
            (verb, name, error)).encode()


DENIED = "13: Permission denied"
NET = {"work/net.xml": file(Made(None, "net.xml"))}
GRAPH = Made(("dotwick", "net.xml"), "net.dot")
REDUCED = Made(("foldwick", "net.xml"), "net_reduced.xml")
LOG = Made(("foldwick", "-l", "net.xml"), "net.log")
SECRET = {"aside/secret": file(ROOTS_OWN, (0, 0), 0o644, same=True)}
LONG_PATH = "./" * 2100 + "x.dot"  # longer than PATH_MAX
LONG_NAME = "n" * 300  # longer than NAME_MAX
NO_SIGNALS = {"work/net.xml": FIFO,
              "work/net.log": file(EARLIER, same=True)}


def files(*parts):
    """The expected files, merged from dicts; a name without a folder is one
    in work/."""
    merged = {}
    for part in parts:
        merged.update((name if "/" in name else "work/" + name, wanted_file)
                      for name, wanted_file in part.items())
    return merged


ROWS = [
    # A link planted by another user in a sticky folder open to all is not
    # followed by root, whatever it points at. The writer used to resolve
    # such a link itself, and overwrote root's file.
    row("planted link to root's file, root writes the dot file",
        ROOT, ["dotwick", "-o", "x.dot", "net.xml"],
        sticky_with_planted_link("x.dot", "aside/secret"),
        sysctl={"fs.protected_symlinks": "1"},
        stderr=cant("open", "x.dot", DENIED),
        files=files(NET, SECRET, {"work/x.dot": Link("{base}/aside/secret",
                                                     (2001, 2001))})),
    row("planted link to root's file, root writes the log",
        ROOT, ["foldwick", "-l", "net.xml"],
        sticky_with_planted_link("net.log", "aside/secret"),
        sysctl={"fs.protected_symlinks": "1"},
        stderr=cant("open", "net.log", DENIED),
        files=files(NET, SECRET, {
            "work/net.log": Link("{base}/aside/secret", (2001, 2001)),
            "work/net_reduced.xml": file(REDUCED, (0, 0))})),
    row("planted link to a missing file of root's, root writes",
        ROOT, ["dotwick", "-o", "x.dot", "net.xml"],
        sticky_with_planted_link("x.dot", "aside/new.dot"),
        sysctl={"fs.protected_symlinks": "1"},
        stderr=cant("open", "x.dot", DENIED),
        files=files(NET, SECRET, {"work/x.dot": Link("{base}/aside/new.dot",
                                                     (2001, 2001))})),

    # A link that cannot be followed is reported and left alone. Such links
    # used to be taken for dangling ones and replaced by a regular file.
    row("link loop",
        ME, ["dotwick", "-o", "loop.dot", "net.xml"],
        net_and(with_link("loop.dot", "loop.dot")),
        stderr=cant("open", "loop.dot",
                    "40: Too many levels of symbolic links"),
        files=files(NET, {"loop.dot": Link("loop.dot")})),
    row("link into a folder the user may not search",
        user(2001), ["dotwick", "-o", "in.dot", "net.xml"],
        net_and(locked_folder, with_link("in.dot", "../aside/locked/in.dot")),
        stderr=cant("open", "in.dot", DENIED),
        files=files(NET, {"aside/locked": FOLDER,
                          "in.dot": Link("../aside/locked/in.dot")})),
    row("link to a name longer than NAME_MAX",
        ME, ["dotwick", "-o", "long.dot", "net.xml"],
        net_and(with_link("long.dot", LONG_NAME)),
        stderr=cant("open", "long.dot", "36: File name too long"),
        files=files(NET, {"long.dot": Link(LONG_NAME)})),
    row("path longer than PATH_MAX",
        ME, ["dotwick", "-o", LONG_PATH, "net.xml"], net_and(),
        stdout=Made(("dotwick", "net.xml"), None),
        stderr=cant("open", LONG_PATH, "36: File name too long"),
        files=files(NET)),

    # Where the new file cannot have the owner and group of the old one, the
    # old one is written in place, as a plain write would. It used to become
    # the writer's, or, in a sticky folder, not to be written at all
    # ("Operation not permitted").
    row("shared folder, a team mate's file",
        user(2002, groups=[3000]), ["dotwick", "-o", "team.dot", "net.xml"],
        shared_folder,
        files=files(NET, {"team.dot": file(GRAPH, (2001, 3000), 0o660,
                                          same=True)})),
    row("own file of a group the writer has left",
        user(2001), ["dotwick", "-o", "g.dot", "net.xml"],
        net_and(with_file("g.dot", OLD_GRAPH, (2001, 3000), 0o664)),
        files=files(NET, {"g.dot": file(GRAPH, (2001, 3000), 0o664,
                                        same=True)})),
    row("sticky folder, another user's file open to all",
        user(2002), ["dotwick", "-o", "other.dot", "net.xml"], sticky_folder,
        sysctl={"fs.protected_regular": "0"},
        files=files(NET, {"other.dot": file(GRAPH, (2001, 2001), 0o666,
                                           same=True)})),
    row("sticky folder, another user's file guarded by the kernel",
        user(2002), ["dotwick", "-o", "other.dot", "net.xml"], sticky_folder,
        sysctl={"fs.protected_regular": "1"},
        stderr=cant("open", "other.dot", DENIED),
        files=files(NET, {"other.dot": file(OLD_GRAPH, (2001, 2001), 0o666,
                                           same=True)})),

    # A file with a second name is written in place, so that both names
    # keep showing the same file.
    row("file with a second name",
        ME, ["dotwick", "-o", "a.dot", "net.xml"],
        net_and(with_file("a.dot", OLD_GRAPH),
                with_hard_link("a.dot", "b.dot")),
        files=files(NET, {"a.dot": file(GRAPH, links=2, same=True),
                          "b.dot": file(GRAPH, links=2, same=True)})),

    # Where nothing is lost by it, the file is replaced whole, keeping owner,
    # group and mode but for the set-ID bits, which belong to the old content.
    # The set-ID file is root's: the kernel itself clears the bits when
    # anyone else writes a file.
    row("root's set-ID file",
        ROOT, ["dotwick", "-o", "s.dot", "net.xml"],
        net_and(with_file("s.dot", OLD_GRAPH, (0, 0), 0o6755)),
        files=files(NET, {"s.dot": file(GRAPH, (0, 0), 0o755, same=False)})),
    row("own file of mode 0640",
        user(2001), ["dotwick", "-o", "p.dot", "net.xml"],
        net_and(with_file("p.dot", OLD_GRAPH, (2001, 2001), 0o640)),
        files=files(NET, {"p.dot": file(GRAPH, (2001, 2001), 0o640,
                                        same=False)})),
    row("root writes a user's file in root's folder",
        ROOT, ["dotwick", "-o", "o.dot", "net.xml"], roots_folder,
        files=files(NET, {"o.dot": file(GRAPH, (2001, 2001), 0o644,
                                        same=False)})),

    # A signal that ends the tool removes its new files first, and leaves
    # the earlier file as it was. The new files used to be left behind.
    row("SIGINT while the log is under way",
        ME, ["foldwick", "-l", "net.xml"], signal_setup,
        drive=interrupt(signal.SIGINT), status=-signal.SIGINT, stdout=b"",
        files=files(NO_SIGNALS)),
    row("SIGTERM while the log is under way",
        ME, ["foldwick", "-l", "net.xml"], signal_setup,
        drive=interrupt(signal.SIGTERM), status=-signal.SIGTERM, stdout=b"",
        files=files(NO_SIGNALS)),
    row("SIGHUP while the log is under way",
        ME, ["foldwick", "-l", "net.xml"], signal_setup,
        drive=interrupt(signal.SIGHUP), status=-signal.SIGHUP, stdout=b"",
        files=files(NO_SIGNALS)),
    row("SIGINT ignored by whoever started the tool",
        ME, ["foldwick", "-l", "net.xml"], signal_setup,
        drive=interrupt_ignored, ignored=[signal.SIGINT],
        files=files(NET, {"net.log": file(LOG, same=False),
                          "net_reduced.xml": file(REDUCED)})),

    # A reader that goes away makes the write fail like any other. The tool
    # used to die of SIGPIPE (status 141) without a word, and never wrote the
    # transposed matrix.
    row("pipe whose reader goes away",
        ME, ["matwick", "-o", "f", "big.xml"],
        net_and(fifo("f"), lambda case: put_net(case, "big.xml")),
        drive=reader_of_ten_bytes("f"),
        stdout=Made(("matwick", "-o", "f", "big.xml"), None),
        stderr=cant("write", "f", "32: Broken pipe"),
        files=files(NET, {"big.xml": file(Made(None, "big.xml")), "f": FIFO,
                          "f_tr": file(Made(("matwick", "-o", "f", "big.xml"),
                                            "f_tr"))})),

    # A log that would be the output is not written. The reduced net used to
    # be put in place under the log's name, and the log then over it.
    row("log named as the output, relative",
        ME, ["foldwick", "-l", "-o", "./net.log", "net.xml"], net_and(),
        stdout=(b"Log file would overwrite the output file, no log written\n",
                Made(("foldwick", "net.xml"), None)),
        files=files(NET, {"net.log": file(REDUCED)})),
    row("log named as the output, absolute",
        ME, ["foldwick", "-l", "-o", "{work}/net.log", "net.xml"], net_and(),
        stdout=(b"Log file would overwrite the output file, no log written\n",
                Made(("foldwick", "net.xml"), None)),
        files=files(NET, {"net.log": file(REDUCED)})),

    # A link is written through: the file it leads to is replaced, in its
    # own folder, and the link stays.
    row("link to a file in another folder",
        ME, ["dotwick", "-o", "l.dot", "net.xml"],
        net_and(lambda case: put(case, "aside/t.dot", OLD_GRAPH),
                with_link("l.dot", "../aside/t.dot")),
        files=files(NET, {"l.dot": Link("../aside/t.dot"),
                          "aside/t.dot": file(GRAPH, same=False)})),

    # A missing file, or a link whose chain ends in one, is created.
    row("missing file, umask 022",
        ME, ["dotwick", "-o", "new.dot", "net.xml"], net_and(),
        stdout=Made(("dotwick", "net.xml"), None),
        files=files(NET, {"new.dot": file(GRAPH, mode=0o644)})),
    row("missing file, umask 027",
        ME, ["dotwick", "-o", "new.dot", "net.xml"], net_and(), umask=0o027,
        stdout=Made(("dotwick", "net.xml"), None),
        files=files(NET, {"new.dot": file(GRAPH, mode=0o640)})),
    row("dangling link",
        ME, ["dotwick", "-o", "d.dot", "net.xml"],
        net_and(with_link("d.dot", "nowhere/x")),
        files=files(NET, {"d.dot": file(GRAPH, mode=0o644)})),
]

# --- Running a row ----------------------------------------------------------


class Sysctls:
    """Holds each sysctl at a value for the duration, under an exclusive
    lock on it, so that two runs of this script never see each other's value
    as the one to put back."""

    def __init__(self, values):
        self.values = values
        self.held = []  # (path, lock, previous)

    def __enter__(self):
        try:
            for name, value in sorted(self.values.items()):
                path = "/proc/sys/" + name.replace(".", "/")
                lock = open(path, "rb")
                fcntl.flock(lock, fcntl.LOCK_EX)
                with open(path, "rb") as f:
                    previous = f.read()
                self.held.append((path, lock, previous))
                with open(path, "wb") as f:
                    f.write(value.encode())
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *unused):
        while self.held:
            path, lock, previous = self.held.pop()
            try:
                with open(path, "wb") as f:
                    f.write(previous)
            finally:
                lock.close()


class Runs:
    """The programs, copied where any user may run them, and the usual runs
    that rows compare with."""

    def __init__(self, build, net):
        self.programs = tempfile.mkdtemp(prefix="file_safety_programs_")
        os.chmod(self.programs, 0o755)
        for tool in ("foldwick", "matwick", "dotwick"):
            copy = os.path.join(self.programs, tool)
            shutil.copy(os.path.join(build, tool, tool), copy)
            os.chmod(copy, 0o755)
        with open(net, "rb") as f:
            NETS["net.xml"] = f.read()
        self.usual = {}

    def close(self):
        shutil.rmtree(self.programs, ignore_errors=True)

    def start(self, runner, command, work, ignored=(), umask=0o022):
        def child():
            for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(number,
                              signal.SIG_IGN if number in ignored
                              else signal.SIG_DFL)
            os.umask(umask)

        prefix = [] if runner in (ME, ROOT) else runner.command()
        program = os.path.join(self.programs, command[0])
        return subprocess.Popen(prefix + [program] + list(command[1:]),
                                cwd=work, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE,
                                env=dict(os.environ, LC_ALL="C"),
                                preexec_fn=child)

    def made(self, made):
        """The bytes that `made` names, from a usual run."""
        if made.command is None:
            return NETS[made.name]
        if made.command not in self.usual:
            self.usual[made.command] = self.run_usual(made.command)
        stdout, written = self.usual[made.command]
        if made.name is None:
            return stdout
        if made.name not in written:
            raise Fault("the usual run of %s wrote no %s" %
                        (" ".join(made.command), made.name))
        return written[made.name]

    def run_usual(self, command):
        work = tempfile.mkdtemp(prefix="file_safety_usual_")
        try:
            for name in NETS:
                if name in command:
                    with open(os.path.join(work, name), "wb") as f:
                        f.write(NETS[name])
            process = self.start(ME, command, work)
            stdout, stderr = process.communicate(timeout=TIMEOUT)
            if process.returncode != 1 or stderr:
                raise Fault("the usual run of %s ended with %d and %s" %
                            (shown(" ".join(command)), process.returncode,
                             shown(stderr)))
            written = {}
            for name in os.listdir(work):
                with open(os.path.join(work, name), "rb") as f:
                    written[name] = DATE.sub(b"", f.read())
            return stdout, written
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def expected(self, value):
        if isinstance(value, Made):
            return self.made(value)
        if isinstance(value, tuple):
            return b"".join(self.expected(part) for part in value)
        return value


def entries(case):
    """Every name under the case's folders, relative to it, with its lstat."""
    found = {}
    folders = ["work", "aside"]
    while folders:
        name = folders.pop()
        for entry in os.scandir(case.path(name)):
            relative = name + "/" + entry.name
            info = os.lstat(entry.path)
            found[relative] = info
            if stat.S_ISDIR(info.st_mode):
                folders.append(relative)
    return found


def check_entry(runs, case, name, wanted_file, info, before):
    path = case.path(name)
    faults = []
    if wanted_file == FIFO:
        if not stat.S_ISFIFO(info.st_mode):
            faults.append("%s is no longer a named pipe" % name)
        return faults
    if wanted_file == FOLDER:
        if not stat.S_ISDIR(info.st_mode):
            faults.append("%s is no longer a folder" % name)
        return faults
    if isinstance(wanted_file, Link):
        target = wanted_file.target.format(base=case.base)
        if not stat.S_ISLNK(info.st_mode):
            return ["%s is no longer a link" % name]
        if os.readlink(path) != target:
            faults.append("the link %s points at %r" %
                          (name, os.readlink(path)))
        if wanted_file.owner and (info.st_uid, info.st_gid) != wanted_file.owner:
            faults.append("the link %s is owned by %d:%d" %
                          (name, info.st_uid, info.st_gid))
        return faults
    if not stat.S_ISREG(info.st_mode):
        return ["%s is not a regular file" % name]
    with open(path, "rb") as f:
        content = DATE.sub(b"", f.read())
    wanted = runs.expected(wanted_file.content)
    if content != wanted:
        faults.append("%s holds %s, expected %s" %
                      (name, shown(content), shown(wanted)))
    if wanted_file.owner and (info.st_uid, info.st_gid) != wanted_file.owner:
        faults.append("%s is owned by %d:%d, expected %d:%d" %
                      ((name, info.st_uid, info.st_gid) + wanted_file.owner))
    if wanted_file.mode is not None and stat.S_IMODE(info.st_mode) != wanted_file.mode:
        faults.append("%s has mode %04o, expected %04o" %
                      (name, stat.S_IMODE(info.st_mode), wanted_file.mode))
    if info.st_nlink != wanted_file.links:
        faults.append("%s has %d names, expected %d" %
                      (name, info.st_nlink, wanted_file.links))
    if wanted_file.same is not None:
        earlier = before.get(name)
        same = earlier is not None and (
            (earlier.st_dev, earlier.st_ino) == (info.st_dev, info.st_ino))
        if same != wanted_file.same:
            faults.append(name + (" was replaced, not written in place"
                                  if wanted_file.same else
                                  " was written in place, not replaced"))
    return faults


def why_not_here(r):
    """Why the row cannot run here, or None when it can."""
    if (r.runner is not ME or r.sysctl) and os.geteuid() != 0:
        return "needs root"
    for name in r.sysctl:
        if not os.access("/proc/sys/" + name.replace(".", "/"), os.W_OK):
            return "cannot set " + name
    return None


def check_row(runs, r):
    """Runs the row; returns its faults."""
    case = Case(r.runner)
    try:
        with Sysctls(r.sysctl):
            r.setup(case)
            before = entries(case)
            command = [argument.format(work=case.work)
                       for argument in r.command]
            process = runs.start(r.runner, command, case.work, r.ignored,
                                 r.umask)
            try:
                stdout, stderr = r.drive(process, case)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.communicate()
            after = entries(case)
        faults = []
        if process.returncode != r.status:
            faults.append("status %d, expected %d" %
                          (process.returncode, r.status))
        wanted = runs.expected(r.stdout)
        if stdout != wanted:
            faults.append("stdout %s, expected %s" %
                          (shown(stdout), shown(wanted)))
        stderr = CLOCK.sub(b"", stderr)
        if stderr != r.stderr:
            faults.append("stderr %s, expected %s" %
                          (shown(stderr), shown(r.stderr)))
        for name in sorted(set(after) - set(r.files)):
            faults.append("%s appeared" % name)
        for name in sorted(set(r.files) - set(after)):
            faults.append("%s is gone" % name)
        for name in sorted(set(r.files) & set(after)):
            faults += check_entry(runs, case, name, r.files[name], after[name],
                                  before)
        return faults
    except (Fault, OSError, subprocess.TimeoutExpired) as error:
        return ["%s: %s" % (type(error).__name__, error)]
    finally:
        case.close()


def main():
    build, net = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = Runs(build, net)
    failed = skipped = 0
    try:
        for r in ROWS:
            reason = why_not_here(r)
            if reason:
                print("skip %s: %s" % (r.title, reason))
                skipped += 1
                continue
            faults = check_row(runs, r)
            print(("FAIL " if faults else "ok   ") + r.title)
            for fault in faults:
                print("     " + fault)
            failed += bool(faults)
    finally:
        runs.close()
    print("%d failed, %d skipped" % (failed, skipped))
    if skipped == len(ROWS):
        return 77
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
