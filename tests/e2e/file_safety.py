#!/usr/bin/env python3
"""Writing a file is never less safe nor less faithful than a plain write.

Usage: file_safety.py BUILD_DIR NET

Each row of the table below sets up a fresh folder, runs one tool on NET (a
net that foldwick reduces) as root, as an ordinary user (numeric ids, through
setpriv) or as whoever runs this script, and then checks the exit status,
the standard output, the standard error (exactly, less the clock) and every
file in the folder: content, owner, group, mode, link count, extended
attributes, inode flags, whether it is still the file that stood there
before the run, and that nothing else appeared, no leftover new file in
particular.

What a plain truncating write refuses (a link planted in a sticky folder, a
file the kernel guards), the tool refuses; what it allows (a file mounted
over the name, a folder that only takes new names), the tool does; where the
plain write would keep a file's owner, group, other names, flags or place,
so does the tool; a new file gets the mode a plain create gets; where
nothing is lost by it, the file is still replaced whole; and a signal, a
file size limit or a reader that goes away leaves no new file behind.

A row that changes a sysctl holds it only for its own run, under a lock on
the sysctl, and always puts back the value it found; what a row does to the
system (a mount, a folder's flag) is undone before its folder is removed,
however the row ended. Rows that need root are skipped without it, and so
are rows whose setup the system refuses (no ACLs, no inode flags); the
script exits with 77 when no row could run.
"""
import collections
import fcntl
import errno
import os
import re
import resource
import shlex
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


class Skip(Exception):
    """A row whose setup this system cannot make: the message says why."""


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
        "File", "content owner mode links same xattrs flags project "
        "untouched")):
    """A regular file; its content None when it is not looked at. `same` is
    True when it must still be the file that stood there before the run
    (written in place), False when a new file must have replaced it, None
    when there was none. `xattrs` are the names of all its extended
    attributes but the security labels that the system gives every file
    where it has them, which count only where they are named here; `flags`
    the inode flags it must carry, as lsattr shows them; `project` the
    project ID it must have, None for any. `untouched` when the run must
    have changed neither its time of modification nor the room it holds
    (in 512-byte blocks, 4 KB at most to map them)."""


def file(content, owner=None, mode=None, links=1, same=None, xattrs=(),
         flags="", project=None, untouched=False):
    return File(content, owner, mode, links, same, xattrs, flags, project,
                untouched)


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
        self.undo = []  # what the setup did to the system, to be undone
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

    def later(self, step):
        """Has `step` run when the case closes, before the folders go: a
        mount or a folder flag would keep them, or outlive them."""
        self.undo.append(step)

    def close(self):
        """Undoes what the setup did and removes the folders; returns what
        could not be undone or removed, as faults."""
        faults = []
        while self.undo:
            try:
                self.undo.pop()()
            except (Fault, Skip, OSError, subprocess.SubprocessError) as error:
                faults.append("cleaning up: %s" % error)
        shutil.rmtree(self.base, ignore_errors=True)
        if os.path.lexists(self.base):
            faults.append("cleaning up: %s is left" % self.base)
        return faults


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


def plain_create_gives(mode):
    """Makes sure that a plain create of mode 0666 in the work folder, under
    the rows' umask, gets `mode` here, as the row takes for granted."""

    def check(case):
        path = case.path("work/plain_create")
        mask = os.umask(0o022)
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL,
                             0o666))
        finally:
            os.umask(mask)
        got = stat.S_IMODE(os.stat(path).st_mode)
        os.unlink(path)
        if got != mode:
            raise Fault("a plain create gets mode %04o here, not %04o" %
                        (got, mode))

    return check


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
USERS_LOG = b"uid 2001's own log\n"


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


def big_net_too(case):
    put_net(case, "big.xml")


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


def log_waiting_on_net(case):
    """foldwick -l waits on a net that has not come, its new log under way
    beside the log of an earlier run."""
    os.mkfifo(case.path("work/net.xml"))
    put(case, "work/net.log", EARLIER)


def sticky_waiting_on_net(case):
    """A sticky folder open to all, as /tmp, where foldwick -l waits on its
    net; no log stands there yet."""
    set_folder(case, "work", (0, 0), 0o1777)
    os.mkfifo(case.path("work/net.xml"))


# Setups that need commands of the system's. A missing command, or a refusal
# of the file system (no ACLs, no inode flags) or of the kernel (no mounts
# here), skips the row; any other failure is a fault of the row.
REFUSED = re.compile(r"not supported|inappropriate ioctl|not permitted|"
                     r"permission denied", re.IGNORECASE)


def system(*command):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT,
                              env=dict(os.environ, LC_ALL="C"))
    except FileNotFoundError:
        raise Skip("no %s here" % command[0])
    if done.returncode != 0:
        message = done.stderr.decode(errors="replace").strip()
        if REFUSED.search(message):
            raise Skip(message)
        raise Fault("%s: %s" % (" ".join(command), message))


def acl(name, entries, default=False):
    """Gives `name`, relative to the case, the ACL `entries` as setfacl -m
    takes them; with `default`, a folder's default ACL, which every file
    created in it starts with."""
    return lambda case: system("setfacl", *(["-d"] if default else []), "-m",
                               entries, case.path(name))


def flagged(name, flag):
    """Sets the inode flag `flag` (chattr's letter) on `name`, relative to
    the case; an append-only or immutable folder could not be removed."""

    def step(case):
        path = case.path(name)
        system("chattr", "+" + flag, path)
        case.later(lambda: system("chattr", "-" + flag, path))

    return step


def mounted_over(name, source):
    """Mounts the file `source` over the file `name`, both relative to the
    case."""

    def step(case):
        target = case.path(name)
        system("mount", "--bind", case.path(source), target)
        case.later(lambda: unmount(target))

    return step


def labelled(name, label):
    """Sets the security label of `name`, relative to the case, by hand, as
    chcon does; where no security module runs, the file system keeps it as
    it keeps any attribute."""

    def step(case):
        try:
            os.setxattr(case.path(name), "security.selinux", label.encode())
        except OSError as error:
            if error.errno in (errno.EOPNOTSUPP, errno.EPERM, errno.EACCES):
                raise Skip("no security labels here: %s" % error)
            raise

    return step


def loop_mounted(case, image, path, *mkfs):
    """Makes a file system with the command `mkfs` in the file `image` and
    mounts it at `path`, both relative to the case. Skips the row where the
    system has no loop devices to mount it with."""
    system(*mkfs, case.path(image))
    os.mkdir(case.path(path))
    try:
        system("mount", "-o", "loop", case.path(image), case.path(path))
    except Fault as error:
        if "loop" in str(error):
            raise Skip("no loop devices here: %s" % error)
        raise
    case.later(lambda: unmount(case.path(path)))


def sparse_image(case, name, size):
    with open(case.path(name), "wb") as f:
        f.truncate(size)


# A file of 60 kB, half of big.xml's graph, which a disk with room for one
# copy of the graph but not two holds with the new file beside it.
OLD_BIG = b"an earlier graph\n" * 3529


def small_disk(kind, free):
    """A small file system of `kind` mounted at work/fs, holding src.dot
    (OLD_BIG), which is mounted over fs/out.dot, as a container maps one
    file, and a file that fills it until `free` bytes are free. tmpfs
    reserves room for a file and gives back what it took when it has not
    enough; ext4 keeps what it took; ext2 cannot reserve, and tells only
    how much is free."""

    def step(case):
        if kind == "tmpfs":
            os.mkdir(case.path("work/fs"))
            system("mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs",
                   case.path("work/fs"))
            case.later(lambda: unmount(case.path("work/fs")))
        else:
            sparse_image(case, kind + ".img", 2 << 20)
            loop_mounted(case, kind + ".img", "work/fs", "mkfs." + kind, "-q",
                         "-F", "-m", "0", "-b", "1024")
        put(case, "work/fs/src.dot", OLD_BIG)
        put(case, "work/fs/out.dot", b"")
        space = os.statvfs(case.path("work/fs"))
        put(case, "work/fs/fill",
            bytes(space.f_bavail * space.f_frsize - free))
        mounted_over("work/fs/out.dot", "work/fs/src.dot")(case)

    return step


FS_IOC_FSGETXATTR = 0x801C581F
FS_IOC_FSSETXATTR = 0x401C5820


def project_of(path):
    """The project ID of the file at `path` (struct fsxattr's fsx_projid)."""
    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
    try:
        attributes = bytearray(28)
        fcntl.ioctl(fd, FS_IOC_FSGETXATTR, attributes)
    finally:
        os.close(fd)
    return int.from_bytes(attributes[12:16], sys.byteorder)


def xfs_with_file(name, project):
    """An XFS file system mounted at work/xfs, holding `name` (OLD_GRAPH) of
    the project `project`, as xfs_io's chproj sets it."""

    def step(case):
        # 300 MB is the least mkfs.xfs makes; the image stays sparse.
        sparse_image(case, "xfs.img", 300 << 20)
        loop_mounted(case, "xfs.img", "work/xfs", "mkfs.xfs", "-q")
        put(case, "work/xfs/" + name, OLD_GRAPH)
        fd = os.open(case.path("work/xfs/" + name), os.O_RDONLY)
        try:
            attributes = bytearray(28)
            fcntl.ioctl(fd, FS_IOC_FSGETXATTR, attributes)
            attributes[12:16] = project.to_bytes(4, sys.byteorder)
            fcntl.ioctl(fd, FS_IOC_FSSETXATTR, attributes)
        finally:
            os.close(fd)

    return step


def unmount(path):
    """Unmounts `path`, lazily where something still holds the mount."""
    if subprocess.run(["umount", path], capture_output=True,
                      timeout=TIMEOUT).returncode != 0:
        system("umount", "-l", path)


def user_takes_log_name(case):
    """uid 2001 creates net.log, as a shell does with noclobber set."""
    done = subprocess.run(
        user(2001).command() +
        ["sh", "-c", "umask 022; set -C; cat > net.log"], cwd=case.work,
        input=USERS_LOG, capture_output=True, timeout=TIMEOUT)
    if done.returncode != 0:
        raise Fault("uid 2001 could not create net.log: %s" %
                    shown(done.stderr))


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


def feed_net(case):
    """Gives the tool that waits on the pipe work/net.xml its net. foldwick
    reads its input a second time to copy the items of the reduced net,
    which a pipe cannot give twice: a regular copy of the net takes the
    pipe's name before the net goes down the pipe."""
    # Open for reading too, this never waits for the tool's end of the pipe.
    fd = os.open(case.path("work/net.xml"), os.O_RDWR)
    try:
        put(case, "aside/net.xml", NETS["net.xml"])
        os.rename(case.path("aside/net.xml"), case.path("work/net.xml"))
        os.write(fd, NETS["net.xml"])
    finally:
        os.close(fd)


def interrupt_ignored(process, case):
    """SIGINT, ignored by whoever started the tool, must not end it; then
    the net comes and the run ends as usual."""
    wait_for_new_file(process, case, "net.log")
    process.send_signal(signal.SIGINT)
    time.sleep(0.3)
    if process.poll() is not None:
        raise Fault("an ignored SIGINT ended the tool (status %d)" %
                    process.returncode)
    feed_net(case)
    return process.communicate(timeout=TIMEOUT)


def while_log_under_way(change):
    """Makes `change` to the folder once the new log is under way, then
    gives the net, and the run ends as usual."""

    def drive(process, case):
        wait_for_new_file(process, case, "net.log")
        change(case)
        feed_net(case)
        return process.communicate(timeout=TIMEOUT)

    return drive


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
    "Row", "title runner command setup sysctl drive ignored umask closed "
    "limits shell status stdout stderr files")


def row(title, runner, command, setup, status=1, stdout=None, stderr=b"",
        files=None, sysctl=None, drive=finish, ignored=(), umask=0o022,
        closed=(), limits=None, shell=None):
    """stdout None: what the same command prints over a fresh copy of the
    net. `files` maps every name under the case's folders, relative to it,
    to what it must be; `{work}` in an argument is the work folder. The tool
    starts with the descriptors `closed` closed and with the resource
    `limits` ({resource: bytes}) set; with `shell`, it runs as `{tool}` in
    that shell script, which ends with its status."""
    return Row(title, runner, command, setup, sysctl or {}, drive, ignored,
               umask, closed, limits or {}, shell, status,
               Made(tuple(command), None) if stdout is None else stdout,
               stderr, files)


def cant(verb, name, error):
    return ("Error: can't %s file '%s' (error %s)\n" %
            (verb, name, error)).encode()


DENIED = "13: Permission denied"
NET = {"work/net.xml": file(Made(None, "net.xml"))}
GRAPH = Made(("dotwick", "net.xml"), "net.dot")
BIG_GRAPH = Made(("dotwick", "big.xml"), "big.dot")
REDUCED = Made(("foldwick", "net.xml"), "net_reduced.xml")
LOG = Made(("foldwick", "-l", "net.xml"), "net.log")
SECRET = {"aside/secret": file(ROOTS_OWN, (0, 0), 0o644, same=True)}
LONG_PATH = "./" * 2100 + "x.dot"  # longer than PATH_MAX
LONG_NAME = "n" * 300  # longer than NAME_MAX
NO_SIGNALS = {"work/net.xml": FIFO,
              "work/net.log": file(EARLIER, same=True)}
# The signals that end a tool by default and that a user, a terminal, a
# timer, a limit or a power failure sends to end it, and those that mean
# nothing of themselves (SIGKILL cannot be caught).
ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                  signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
                  signal.SIGPWR, signal.SIGIO, signal.SIGSTKFLT) + tuple(
                      range(signal.SIGRTMIN, signal.SIGRTMAX + 1))


def signal_name(number):
    if signal.SIGRTMIN < number < signal.SIGRTMAX:
        return "SIGRTMIN+%d" % (number - signal.SIGRTMIN)
    return signal.Signals(number).name
PRIVATE_ACL = "u::rw,g::---,o::---"  # new files: 0600 whatever the umask
BIG = {"work/big.xml": file(Made(None, "big.xml"))}
# ulimit -f 64: big.xml's graph is about 120 KB, each matrix about 4.5 MB.
FILE_SIZE_LIMIT = {resource.RLIMIT_FSIZE: 64 * 1024}
TOO_LARGE = "27: File too large"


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

    # So is a file with what a new file would not have: an access ACL, an
    # inode flag (chattr). A file with a flag used to be replaced, and one
    # kept out of backups (nodump) went into them again.
    row("file with an access ACL",
        ME, ["dotwick", "-o", "x.dot", "net.xml"],
        net_and(with_file("x.dot", OLD_GRAPH, mode=0o640),
                acl("work/x.dot", "u:65534:r")),
        files=files(NET, {"x.dot": file(
            GRAPH, mode=0o640, same=True,
            xattrs=["system.posix_acl_access"])})),
    row("file kept out of backups (nodump flag)",
        ME, ["dotwick", "-o", "x.dot", "net.xml"],
        net_and(with_file("x.dot", OLD_GRAPH), flagged("work/x.dot", "d")),
        files=files(NET, {"x.dot": file(GRAPH, same=True, flags="d")})),

    # And a file with a security label set by hand (chcon), which a new file
    # would not have: the writer used to pass over labels, and the label was
    # lost. So is a file of an XFS project (the key of project quotas),
    # which used to become a file of no project; one of no project is still
    # replaced.
    row("file with a security label set by hand",
        ROOT, ["dotwick", "-o", "x.dot", "net.xml"],
        net_and(with_file("x.dot", OLD_GRAPH),
                labelled("work/x.dot", "user_u:object_r:by_hand_t:s0")),
        files=files(NET, {"x.dot": file(GRAPH, same=True,
                                        xattrs=["security.selinux"])})),
    *[row("file of XFS project %d" % project,
          ROOT, ["dotwick", "-o", "xfs/p.dot", "net.xml"],
          net_and(xfs_with_file("p.dot", project)),
          stdout=Made(("dotwick", "net.xml"), None),
          files=files(NET, {"work/xfs": FOLDER, "work/xfs/p.dot": file(
              GRAPH, same=in_place, project=project)}))
      for project, in_place in ((42, True), (0, False))],

    # A file mounted over the name is written through, as a plain write
    # writes it. The writer used to rename a new file over the mount point,
    # which the kernel refuses ("Device or resource busy"), and wrote
    # nothing.
    row("file mounted over the name",
        ROOT, ["dotwick", "-o", "tgt.dot", "net.xml"],
        net_and(with_file("tgt.dot", EARLIER),
                lambda case: put(case, "aside/src.dot", OLD_GRAPH),
                mounted_over("work/tgt.dot", "aside/src.dot")),
        files=files(NET, {"tgt.dot": file(GRAPH, same=True),
                          "aside/src.dot": file(GRAPH, same=True)})),

    # Where there is no room for the graph in the file mounted over the
    # name, it keeps every byte, its time of modification and the room it
    # held, whether the file system reserves room (tmpfs, ext4) or only
    # tells what is free (ext2). The writer used to cut the file short
    # first, while the new file still took up its room, and left it holding
    # the start of the graph.
    *[row("file mounted over the name, %s with %s" % (kind, room),
          ROOT, ["dotwick", "-o", "fs/out.dot", "big.xml"],
          net_and(big_net_too, small_disk(kind, free)),
          stdout=Made(("dotwick", "big.xml"), None),
          stderr=b"" if fits else cant("write", "fs/out.dot",
                                        "28: No space left on device"),
          files=files(NET, BIG, {
              "work/fs": FOLDER,
              "work/fs/fill": file(None, same=True),
              "work/fs/src.dot": file(content, same=True, untouched=not fits),
              "work/fs/out.dot": file(content, same=True,
                                      untouched=not fits)},
              {"work/fs/lost+found": FOLDER} if kind != "tmpfs" else {}))
      for kind in ("tmpfs", "ext4", "ext2")
      for room, free, fits, content in (
          ("room for the graph", 400 << 10, True, BIG_GRAPH),
          ("room for half the graph", 150 << 10, False, OLD_BIG))],

    # A folder that takes new names but gives none up (append-only), or
    # takes none (immutable), still lets a plain write write the files in
    # it, and an append-only one lets it create one. The writer used to
    # start a new file beside the target there, which could then neither
    # take the target's name nor be removed: the write failed ("Operation
    # not permitted") and the new file stayed for good.
    row("append-only folder, a file there",
        ROOT, ["dotwick", "-o", "old.dot", "net.xml"],
        net_and(with_file("old.dot", OLD_GRAPH), flagged("work", "a")),
        files=files(NET, {"old.dot": file(GRAPH, same=True)})),
    row("append-only folder, a new file",
        ROOT, ["dotwick", "-o", "new.dot", "net.xml"],
        net_and(flagged("work", "a")),
        files=files(NET, {"new.dot": file(GRAPH, mode=0o644)})),
    row("immutable folder, a file there",
        ROOT, ["dotwick", "-o", "old.dot", "net.xml"],
        net_and(with_file("old.dot", OLD_GRAPH), flagged("work", "i")),
        files=files(NET, {"old.dot": file(GRAPH, same=True)})),
    row("immutable folder, a new file",
        ROOT, ["dotwick", "-o", "new.dot", "net.xml"],
        net_and(flagged("work", "i")),
        stderr=cant("open", "new.dot", "1: Operation not permitted"),
        files=files(NET)),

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

    # The new file gets nothing the old one did not have: not the folder's
    # default ACL, which a plain write never gives an existing file. The new
    # file used to take it, and a 0640 file let a user outside its group
    # (nobody) read it.
    row("replaced file in a folder with a default ACL",
        ME, ["dotwick", "-o", "x.dot", "net.xml"],
        net_and(with_file("x.dot", OLD_GRAPH, mode=0o640),
                acl("work", "u:65534:rwx", default=True)),
        files=files(NET, {"x.dot": file(GRAPH, mode=0o640, same=False)})),

    # The mode, owner and group the new file gets are those of the old one
    # as it stands at the end of the run. They used to be taken at its
    # start, and a log made private meanwhile (chmod 600) was open to all to
    # read again.
    *[row("log's %s changed during the run" % what,
          runner, ["foldwick", "-l", "net.xml"], log_waiting_on_net,
          drive=while_log_under_way(change),
          files=files(NET, {"net.log": file(LOG, owner, mode, same=False),
                            "net_reduced.xml": file(REDUCED)}))
      for what, runner, change, owner, mode in (
          ("mode", ME,
           lambda case: os.chmod(case.path("work/net.log"), 0o600),
           None, 0o600),
          ("owner and group", ROOT,
           lambda case: os.chown(case.path("work/net.log"), 2001, 3000),
           (2001, 3000), 0o644))],

    # A signal that ends the tool removes its new files first, and leaves
    # the earlier file as it was. The new files used to be left behind, and
    # then still were for all but SIGINT, SIGTERM and SIGHUP. SIGQUIT and
    # SIGXCPU would dump core: the tool runs without core files.
    *[row("%s while the log is under way" % signal_name(number),
          ME, ["foldwick", "-l", "net.xml"], log_waiting_on_net,
          drive=interrupt(number), status=-number, stdout=b"",
          files=files(NO_SIGNALS))
      for number in ENDING_SIGNALS],
    row("SIGINT ignored by whoever started the tool",
        ME, ["foldwick", "-l", "net.xml"], log_waiting_on_net,
        drive=interrupt_ignored, ignored=[signal.SIGINT],
        files=files(NET, {"net.log": file(LOG, same=False),
                          "net_reduced.xml": file(REDUCED)})),

    # A reader that goes away makes the write fail like any other. The tool
    # used to die of SIGPIPE (status 141) without a word, and never wrote the
    # transposed matrix.
    row("pipe whose reader goes away",
        ME, ["matwick", "-o", "f", "big.xml"], net_and(fifo("f"), big_net_too),
        drive=reader_of_ten_bytes("f"),
        stdout=Made(("matwick", "-o", "f", "big.xml"), None),
        stderr=cant("write", "f", "32: Broken pipe"),
        files=files(NET, BIG, {
            "f": FIFO,
            "f_tr": file(Made(("matwick", "-o", "f", "big.xml"), "f_tr"))})),

    # A path that names one of the tool's own descriptors is that stream:
    # what a script writes to it before and after the tool stays, in order,
    # in the one file behind it. The tool used to put a new file in place of
    # that file, which lost what came before, and what came after went into
    # the old file, left without a name. A pipe is written as it was.
    *[row("%s, a stream of the shell's" % title,
          runner, ["dotwick", "-o", named, "net.xml"],
          net_and(with_file(name, EARLIER, owner)), shell=script, stdout=b"",
          files=files(NET, {name: file(content, owner, same=True)}))
      for title, runner, owner, named, script, name, content in (
          ("/dev/stdout appended to", ME, None, "/dev/stdout",
           "exec >>run.log; echo header; {tool}; echo footer", "run.log",
           (EARLIER, b"header\n", GRAPH, b"footer\n")),
          ("/dev/stderr redirected", ME, None, "/dev/stderr",
           "exec 2>run.log; echo header >&2; {tool}; echo footer >&2",
           "run.log", (b"header\n", GRAPH, b"footer\n")),
          ("/dev/fd/3, uid 2001", user(2001), (2001, 2001), "/dev/fd/3",
           "exec 3>>f; echo first >&3; {tool}; echo more >&3", "f",
           (EARLIER, b"first\n", GRAPH, b"more\n")))],
    row("/dev/stdout a pipe",
        ME, ["dotwick", "-o", "/dev/stdout", "net.xml"], net_and(),
        stdout=GRAPH, files=files(NET)),

    # So does a file size limit (ulimit -f): the previous file stays, and
    # the tool goes on to its next file. The tool used to die of SIGXFSZ and
    # left its new file behind.
    row("file size limit, the dot file",
        ME, ["dotwick", "big.xml"],
        net_and(big_net_too, with_file("big.dot", OLD_GRAPH)),
        limits=FILE_SIZE_LIMIT, stderr=cant("write", "big.dot", TOO_LARGE),
        files=files(NET, BIG, {"big.dot": file(OLD_GRAPH, same=True)})),
    row("file size limit, both matrix files",
        ME, ["matwick", "-o", "m.txt", "big.xml"],
        net_and(big_net_too, with_file("m.txt", EARLIER)),
        limits=FILE_SIZE_LIMIT,
        stderr=(cant("write", "m.txt", TOO_LARGE) +
                cant("write", "m_tr.txt", TOO_LARGE)),
        files=files(NET, BIG, {"m.txt": file(EARLIER, same=True)})),

    # The standard descriptors the tool was started without are taken by
    # /dev/null before it opens a file. A file used to take descriptor 2,
    # and the tool's own error message went into its log. As open() gives
    # the lowest free descriptor, with stdin closed too a reopening that
    # does not put each one in its place fills 0 and still leaves 2 free.
    *[row("started with %s closed" % streams,
          ME, ["foldwick", "-l", "-o", "nodir/x", "net.xml"], net_and(),
          closed=closed, stdout=stdout,
          files=files(NET, {"net.log": file(LOG)}))
      for streams, closed, stdout in (
          ("stdout and stderr", (1, 2), b""),
          ("stdin and stderr", (0, 2), Made(("foldwick", "-l", "net.xml"),
                                             None)))],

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

    # A new file has the mode a plain create gives it: from the folder's
    # default ACL where there is one, not from the umask. The writer used to
    # set the mode from the umask itself, and files the folder keeps private
    # (0600) were open to all to read (0644).
    *[row("new %s in a folder with a default ACL%s" % (" and ".join(names),
                                                       whose),
          runner, command, net_and(acl("work", PRIVATE_ACL, default=True),
                                   plain_create_gives(0o600)),
          files=files(NET, {name: file(Made(tuple(command), name), owner,
                                       0o600) for name in names}))
      for runner, whose, owner, command, names in (
          (ME, "", None, ["dotwick", "-o", "tool.dot", "net.xml"],
           ["tool.dot"]),
          (ME, "", None, ["matwick", "-o", "tool.txt", "net.xml"],
           ["tool.txt", "tool_tr.txt"]),
          (ME, "", None, ["foldwick", "-l", "-o", "tool.xml", "net.xml"],
           ["tool.xml", "net.log"]),
          (user(2001), ", uid 2001 in their own folder", (2001, 2001),
           ["dotwick", "-o", "tool.dot", "net.xml"], ["tool.dot"]))],

    # A name that was free when the run began is taken only if it still is
    # at the end: a file that someone else created there meanwhile stays
    # theirs. Root's new log used to be renamed over it. The kernel's guard
    # of other users' files in sticky folders is off, so that nothing but
    # the tool keeps the user's file.
    row("a user takes the log's name during root's run",
        ROOT, ["foldwick", "-l", "net.xml"], sticky_waiting_on_net,
        sysctl={"fs.protected_regular": "0"},
        drive=while_log_under_way(user_takes_log_name),
        stderr=cant("write", "net.log", "17: File exists"),
        files=files(NET, {"net.log": file(USERS_LOG, (2001, 2001), 0o644),
                          "net_reduced.xml": file(REDUCED, (0, 0))})),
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

    def start(self, runner, command, work, ignored=(), umask=0o022,
              closed=(), limits=None, shell=None):
        def child():
            for number in ENDING_SIGNALS + (signal.SIGXFSZ,):
                signal.signal(number,
                              signal.SIG_IGN if number in ignored
                              else signal.SIG_DFL)
            os.umask(umask)
            # A signal that dumps core would leave a core file in the folder.
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for limit, value in (limits or {}).items():
                resource.setrlimit(limit, (value, value))
            for fd in closed:
                os.close(fd)

        prefix = [] if runner in (ME, ROOT) else runner.command()
        tool = [os.path.join(self.programs, command[0])] + list(command[1:])
        if shell is not None:
            # The script ends with the tool's status.
            tool = ["sh", "-c", shell.replace(
                "{tool}", " ".join(map(shlex.quote, tool)) + "; status=$?") +
                "; exit $status"]
        return subprocess.Popen(prefix + tool,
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
    if wanted_file.content is not None:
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
    xattrs = sorted(attribute for attribute in
                    os.listxattr(path, follow_symlinks=False)
                    if not attribute.startswith("security.") or
                    attribute in wanted_file.xattrs)
    if xattrs != sorted(wanted_file.xattrs):
        faults.append("%s has the extended attributes %s, expected %s" %
                      (name, xattrs or "none",
                       sorted(wanted_file.xattrs) or "none"))
    if wanted_file.flags:
        flags = inode_flags(path)
        for letter in wanted_file.flags:
            if not flags & INODE_FLAGS[letter]:
                faults.append("%s has lost the inode flag %s" % (name, letter))
    if wanted_file.untouched:
        earlier = before[name]
        if earlier.st_mtime_ns != info.st_mtime_ns:
            faults.append("%s was given a new time of modification" % name)
        # A block or two may map those it holds in another way now.
        if info.st_blocks > earlier.st_blocks + 8:
            faults.append("%s holds %d blocks, before the run %d" %
                          (name, info.st_blocks, earlier.st_blocks))
    if wanted_file.project is not None:
        project = project_of(path)
        if project != wanted_file.project:
            faults.append("%s is of the project %d, expected %d" %
                          (name, project, wanted_file.project))
    if wanted_file.same is not None:
        earlier = before.get(name)
        same = earlier is not None and (
            (earlier.st_dev, earlier.st_ino) == (info.st_dev, info.st_ino))
        if same != wanted_file.same:
            faults.append(name + (" was replaced, not written in place"
                                  if wanted_file.same else
                                  " was written in place, not replaced"))
    return faults


FS_IOC_GETFLAGS = 0x80086601
INODE_FLAGS = {"i": 0x10, "a": 0x20, "d": 0x40}  # by chattr's letters


def inode_flags(path):
    """The inode flags of the file at `path`, as lsattr reads them."""
    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    try:
        flags = bytearray(8)
        fcntl.ioctl(fd, FS_IOC_GETFLAGS, flags)
    finally:
        os.close(fd)
    return int.from_bytes(flags[:4], sys.byteorder)


def why_not_here(r):
    """Why the row cannot run here, or None when it can."""
    if (r.runner is not ME or r.sysctl) and os.geteuid() != 0:
        return "needs root"
    for name in r.sysctl:
        if not os.access("/proc/sys/" + name.replace(".", "/"), os.W_OK):
            return "cannot set " + name
    return None


def check_row(runs, r):
    """Runs the row; returns its faults. Raises Skip when the system cannot
    make its setup."""
    case = Case(r.runner)
    faults = []
    try:
        faults = run_row(runs, r, case)
    except (Fault, OSError, subprocess.TimeoutExpired) as error:
        faults = ["%s: %s" % (type(error).__name__, error)]
    finally:
        faults += case.close()
    return faults


def run_row(runs, r, case):
    """Sets the row up in `case`, runs it and returns its faults."""
    with Sysctls(r.sysctl):
        r.setup(case)
        before = entries(case)
        command = [argument.format(work=case.work) for argument in r.command]
        process = runs.start(r.runner, command, case.work, r.ignored,
                             r.umask, r.closed, r.limits, r.shell)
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


def main():
    build, net = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = Runs(build, net)
    failed = skipped = 0
    try:
        for r in ROWS:
            reason = why_not_here(r)
            try:
                if reason:
                    raise Skip(reason)
                faults = check_row(runs, r)
            except Skip as skip:
                print("skip %s: %s" % (r.title, skip))
                skipped += 1
                continue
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
