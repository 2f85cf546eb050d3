#!/usr/bin/env python3
"""Checks that Graphviz reads every dot file that dotwick writes, names intact.

Usage: check_with_graphviz.py DOTWICK E2E_CASES_DIR FIXTURES_DIR

1. Every complete dot file among the expected files of the end-to-end cases
   (those that end with the closing line) must pass `dot -Tcanon` with
   nothing on standard error.
2. dotwick runs on every *.xml in FIXTURES_DIR, once without a label switch
   and once with all four. `dot -Tsvg` must accept each result, and the graph
   that `gvpr` reads from it must hold exactly the fixture's nodes, one edge
   per arc unit between the right ends (an arrow labelled with a number
   stands for that many units), and the labels that the fixture's info
   elements call for. Graphviz keeps the escapes \\, \n and \r in the
   name of a node and undoes them only where it shows a label, so node names
   are compared with the fixture's once they are undone in the same way.
3. In both kinds of file, every ID that begins a node line or stands at an
   end of an arc line must be the one that Graphviz writes for that node
   itself (gvpr's canon): bare where Graphviz leaves the name bare, quoted
   in the same way otherwise.

Exits 77, which CTest counts as skipped, when Graphviz is not installed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from collections import Counter

ALL_SWITCHES = ["--aggregation", "--place_aggregation", "--event", "--file"]

# One field a line: dotwick writes no raw line break into a name or label.
GVPR_PROGRAM = r'''
N { print("N"); print($.name); print(aget($, "label")); }
E { print("E"); print($.tail.name); print($.head.name); print(aget($, "label")); }
'''

# A node's name as Graphviz holds it, and the ID it writes for that name.
CANON_PROGRAM = 'N { print($.name); print(canon($.name)); }'

# An ID at the start of a line as dotwick writes it: quoted, or up to the
# attribute list or the blank before an arrow.
WRITTEN_ID = re.compile(rb'"(?:[^"\\]|\\.)*"|[^"\[ ]+')


def graphviz_complaint(command, path):
    """Runs `command` on `path`; returns what went wrong, or None."""
    result = subprocess.run(command + [path], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    if result.returncode != 0 or result.stderr:
        return "%s: exit %d, %r" % (" ".join(command), result.returncode,
                                    result.stderr.decode("utf-8", "replace"))
    return None


def written_ids(dot_text):
    """The IDs of the node and arc lines of a complete dot file."""
    for line in dot_text.split(b"\n")[2:-2]:
        first = WRITTEN_ID.match(line)
        yield first.group()
        if line[first.end():].startswith(b" -> "):
            yield WRITTEN_ID.match(line, first.end() + 4).group()


def name_in_graphviz(written):
    """The name Graphviz reads from an ID: inside quotes only \\" is undone."""
    if not written.startswith(b'"'):
        return written
    return re.sub(rb'\\(.)', lambda m: m.group(1) if m.group(1) == b'"'
                  else m.group(0), written[1:-1])


def id_faults(dot_path):
    result = subprocess.run(["gvpr", CANON_PROGRAM, dot_path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            check=True)
    fields = result.stdout.split(b"\n")
    canon = dict(zip(fields[0::2], fields[1::2]))
    with open(dot_path, "rb") as f:
        ids = sorted(set(written_ids(f.read())))
    faults = []
    for written in ids:
        wanted = canon.get(name_in_graphviz(written))
        if wanted != written:
            faults.append("ID %r, Graphviz writes %r" % (written, wanted))
    return faults


def check_e2e_files(cases_dir):
    faults, checked = [], 0
    for case in sorted(os.listdir(cases_dir)):
        files = os.path.join(cases_dir, case, "expected", "files")
        for base, _, names in os.walk(files):
            for name in names:
                path = os.path.join(base, name)
                with open(path, "rb") as f:
                    data = f.read()
                if not data.startswith(b"digraph ") or not data.endswith(b"}\n"):
                    continue  # a partial file, cut short by design
                checked += 1
                complaint = graphviz_complaint(["dot", "-Tcanon"], path)
                if complaint:
                    faults.append("%s/%s: %s" % (case, name, complaint))
                    continue
                faults += ["%s/%s: %s" % (case, name, fault)
                           for fault in id_faults(path)]
    if checked == 0:
        faults.append("no complete dot file among the end-to-end cases")
    return faults


def rendered(raw):
    """The text that dot shows for a string as it holds it after parsing."""
    out, i = [], 0
    while i < len(raw):
        if raw[i] == "\\" and i + 1 < len(raw):
            out.append({"n": "\n", "r": "\r"}.get(raw[i + 1], raw[i + 1]))
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return "".join(out)


class Item:
    def __init__(self, element):
        self.name = element.get("name")
        children = list(element)
        info = children[0] if children and children[0].tag == "info" else None
        self.texts = {}
        self.aggregated = None
        if info is None:
            return
        for tag in ("event", "mscdocument", "filename"):
            child = info.find(tag)
            if child is not None:
                self.texts[tag] = child.text or ""
        aggregates = next((c for c in children[1:] if c.tag == "aggregates"),
                          None)
        if aggregates is not None:
            self.aggregated = [(i.find("name").text or "")
                               for i in aggregates
                               if i.tag == "info" and i.find("name") is not None]

    def aggregation_part(self):
        if self.aggregated is None:
            return ""
        return "\n(" + "".join(name + " " for name in self.aggregated) + ")"

    def transition_label(self):
        label, texts = self.name, self.texts
        if "event" in texts:
            label += "\n" + texts["event"]
            if "mscdocument" in texts:
                label += "\n" + texts["mscdocument"]
        if "filename" in texts:
            label += "\n" + texts["filename"]
            if "mscdocument" in texts:
                label += "::" + texts["mscdocument"]
        return label + self.aggregation_part()


def read_fixture(path):
    root = ET.parse(path).getroot()
    places = [Item(e) for e in root.find("placelist")]
    transitions = [Item(e) for e in root.find("transitionlist")]
    arcs = Counter()
    for edge in root.find("edgelist"):
        units = int(edge.get("multiplicity", "1"))
        if units > 0:
            arcs[(edge.get("from"), edge.get("to"))] += units
    return places, transitions, arcs


def read_graph(dot_path):
    result = subprocess.run(["gvpr", GVPR_PROGRAM, dot_path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            check=True)
    fields = result.stdout.decode("utf-8").split("\n")
    labels, edges, i = {}, Counter(), 0
    while i + 3 < len(fields):
        kind, first, second, label = fields[i:i + 4]
        if kind == "N":
            labels[rendered(first)] = second
            i += 3
            continue
        edges[(rendered(first), rendered(second))] += int(label or "1")
        i += 4
    return labels, edges


def check_fixture(program, fixture, switches):
    work = tempfile.mkdtemp(prefix="graphviz_")
    try:
        shutil.copy(fixture, os.path.join(work, "net.xml"))
        run = subprocess.run([program] + switches + ["net.xml"], cwd=work,
                             stdout=subprocess.PIPE,
                             env=dict(os.environ, LC_ALL="C"))
        if run.stdout:
            return ["dotwick said %r" % run.stdout]
        dot_path = os.path.join(work, "net.dot")
        complaint = graphviz_complaint(["dot", "-Tsvg"], dot_path)
        if complaint:
            return [complaint]

        places, transitions, arcs = read_fixture(fixture)
        labels, edges = read_graph(dot_path)
        faults = id_faults(dot_path)
        wanted = {i.name for i in places + transitions}
        wanted |= {end for arc in arcs for end in arc}
        if set(labels) != wanted:
            faults.append("nodes differ: missing %r, unexpected %r" %
                          (sorted(wanted - set(labels)),
                           sorted(set(labels) - wanted)))
        if edges != arcs:
            faults.append("arc units differ: got %r, expected %r" %
                          (sorted(edges.items()), sorted(arcs.items())))
        expected_labels = {}
        for t in transitions:
            expected_labels[t.name] = (t.transition_label() if switches
                                       else t.name)
        if switches:
            for p in places:
                expected_labels[p.name] = p.name + p.aggregation_part()
        for name, label in expected_labels.items():
            got = rendered(labels.get(name, ""))
            if got != label:
                faults.append("label of %r reads %r, expected %r" %
                              (name, got, label))
        return faults
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(title, faults):
    print(("FAIL " if faults else "ok   ") + title)
    for fault in faults:
        print("     " + fault)
    return not faults


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    program, cases_dir, fixtures_dir = sys.argv[1:]
    if not shutil.which("dot") or not shutil.which("gvpr"):
        print("Graphviz (dot, gvpr) is not installed; skipped")
        return 77

    outcomes = [report("end-to-end dot files", check_e2e_files(cases_dir))]
    for name in sorted(os.listdir(fixtures_dir)):
        if not name.endswith(".xml"):
            continue
        for switches in ([], ALL_SWITCHES):
            faults = check_fixture(os.path.abspath(program),
                                   os.path.join(fixtures_dir, name), switches)
            title = "%s %s" % (name, " ".join(switches) or "(no switch)")
            outcomes.append(report(title, faults))
    failed = outcomes.count(False)
    print("%d passed, %d failed" % (len(outcomes) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
