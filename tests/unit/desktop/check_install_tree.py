#!/usr/bin/env python3
"""Installs the build tree into an empty folder and checks what a desktop needs is there: the
launcher, the AppStream file, the icon under the application's id and the manual, whose pages may
link only to anchors and files that exist and load nothing from outside."""

import argparse
import html.parser
import os
import subprocess
import sys
import tempfile
import urllib.parse

APP_ID = "com.quorvane.Folionix"
EXPECTED = [
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    "share/folionix/help/index.html",
]


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []     # (attribute, value, line)
        self.scripts = []   # lines of <script> elements

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and "name" in a:
            self.ids.add(a["name"])
        if tag == "script":
            self.scripts.append(self.getpos()[0])
        for name in ("href", "src"):
            if a.get(name) is not None:
                self.links.append((f"<{tag} {name}>", a[name], self.getpos()[0]))

    handle_startendtag = handle_starttag


def parse(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    page.close()
    return page


def check_manual(help_dir):
    """The faults of every .html page under help_dir, as text lines."""
    faults = []
    pages = {}
    for root, _dirs, files in os.walk(help_dir):
        for name in files:
            if name.endswith(".html"):
                path = os.path.join(root, name)
                pages[os.path.normpath(path)] = parse(path)
    if not pages:
        faults.append(f"{help_dir}: no pages")
    for path, page in sorted(pages.items()):
        rel = os.path.relpath(path, help_dir)
        for line in page.scripts:
            faults.append(f"{rel}:{line}: a script element")
        for what, value, line in page.links:
            url = urllib.parse.urlsplit(value)
            if url.scheme in ("http", "https", "mailto"):
                # Plain links out are fine; anything the page would load from outside is not.
                if what != "<a href>":
                    faults.append(f"{rel}:{line}: {what} loads {value} from outside")
                continue
            if url.scheme or url.netloc:
                faults.append(f"{rel}:{line}: {what} {value}: not a relative link")
                continue
            target = path
            if url.path:
                target = os.path.normpath(os.path.join(os.path.dirname(path),
                                                       urllib.parse.unquote(url.path)))
                if not os.path.isfile(target):
                    faults.append(f"{rel}:{line}: {what} {value}: no such file")
                    continue
            if url.fragment:
                anchors = pages.get(target)
                if anchors is None:
                    faults.append(f"{rel}:{line}: {what} {value}: anchor into a file that is not a page")
                elif urllib.parse.unquote(url.fragment) not in anchors.ids:
                    faults.append(f"{rel}:{line}: {what} {value}: no element with that id")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--build-dir", help="install this build tree, then check the result")
    parser.add_argument("--manual-only", metavar="HELP_DIR",
                        help="only check the links of the manual in HELP_DIR")
    args = parser.parse_args()

    if args.manual_only:
        faults = check_manual(args.manual_only)
        for fault in faults:
            print(fault)
        return 1 if faults else 0

    with tempfile.TemporaryDirectory(prefix="folionix-install-") as prefix:
        run = subprocess.run([args.cmake, "--install", args.build_dir, "--prefix", prefix],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout)
            print(f"cmake --install failed with status {run.returncode}")
            return 1
        faults = [f"missing: {p}" for p in EXPECTED if not os.path.isfile(os.path.join(prefix, p))]
        help_dir = os.path.join(prefix, "share/folionix/help")
        if os.path.isdir(help_dir):
            faults += check_manual(help_dir)
        for fault in faults:
            print(fault)
        if not faults:
            print(f"installed tree complete; manual links resolve ({help_dir})")
        return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
