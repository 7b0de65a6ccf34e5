#!/usr/bin/env python3
"""File-local names (anonymous namespaces, static functions and constants at
file scope) that two source files of one target both define: such files
cannot share a unity batch.

  clashes.py DIR [DIR ...]          lists the clashing names, the DIRs' .cpp
                                    files taken as one target, and file-local
                                    names that a header defines too (run from
                                    the source tree's top)
  clashes.py --groups N LISTFILE    sorts the sources named in LISTFILE into
                                    batches of at most N files without a clash
                                    (the build calls this when it configures)

The scan reads declarations line by line, as this code base writes them; it
does not parse C++."""
import os, re, sys
from collections import defaultdict

DECL = [
    re.compile(r'^(?:static\s+)?(?:inline\s+)?constexpr\s+[\w:<>,\s\*&]+?\s+(\w+)\s*(?:\[[^\]]*\])*\s*[=\{]'),
    re.compile(r'^(?:static\s+)?(?:const\s+)?[\w:<>,\*&]+(?:\s+[\w:<>,\*&]+)*\s+[\*&]?(\w+)\s*\((?!\s*\*)(?:[^;]*$|.*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>]+\s*)?\{)'),
    re.compile(r'^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\b[^;]*$'),
    re.compile(r'^(?:static\s+)?(?:const\s+)?[\w:<>,\*&]+(?:\s+[\w:<>,\*&]+)*\s+[\*&]?(\w+)\s*(?:\[[^\]]*\])*\s*(?:=|\(|\{).*;\s*$'),
    re.compile(r'^(?:static\s+)?[\w:<>,\*&]+(?:\s+[\w:<>,\*&]+)*\s+(g_\w+|s_\w+)\b'),
]
SKIP = {'if', 'for', 'while', 'switch', 'return', 'namespace', 'operator', 'main'}

def local_names(path):
    names = set()
    depth = 0
    anon = []          # brace depths at which an anonymous namespace opened
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\])*'", "''", text)
    ns_depths = []     # depths at which named namespaces opened
    for line in text.split('\n'):
        s = line.strip()
        at_file_scope = depth == len(ns_depths) + len(anon)
        if at_file_scope and s and not s.startswith('#'):
            in_anon = bool(anon)
            is_static = s.startswith('static ')
            m = re.match(r'^using\s+[\w:]+::(\w+)\s*;', s)
            if m:
                # a using-declaration brings a name into the file's scope
                names.add(m.group(1))
            if in_anon or is_static:
                for rx in DECL:
                    m = rx.match(s)
                    if m and m.group(1) not in SKIP:
                        names.add(m.group(1))
                        break
            if in_anon:
                # several constants on one line: constexpr int a = 1, b = 2;
                if s.startswith('constexpr') and ',' in s and '(' not in s and '{' not in s:
                    for extra in re.findall(r',\s*(\w+)\s*=', s):
                        names.add(extra)
        opened = False
        for ch in s:
            if ch == '{':
                depth += 1
                if not opened:
                    if re.match(r'^namespace\s*\{', s):
                        anon.append(depth)
                    elif re.match(r'^namespace\s+[\w:]+\s*\{', s):
                        ns_depths.append(depth)
                opened = True
            elif ch == '}':
                if anon and anon[-1] == depth:
                    anon.pop()
                elif ns_depths and ns_depths[-1] == depth:
                    ns_depths.pop()
                depth -= 1
    return names

def header_names(path):
    """Names a header defines at namespace scope (inline constants)."""
    names = set()
    inner = 0   # namespaces nested in the project's own, whose names stay apart
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            if re.match(r'^namespace\s+(?!velmora\b|datagen\b)\w+\s*\{', line):
                inner += 1
            elif inner and re.match(r'^\}\s*//\s*namespace\s+(?!velmora\b|datagen\b)\w+', line):
                inner -= 1
            if inner:
                continue
            m = re.match(r'^(?:inline\s+)?constexpr\s+[\w:<>,\s\*&]+?\s+(\w+)\s*(?:\[[^\]]*\])*\s*[=\{]', line)
            if m:
                names.add(m.group(1))
    return names

def has_using_directive(path):
    """A using-directive at file scope for a namespace other than the game's
    own (velmora, velmora::test), whose names every file sees anyway."""
    with open(path, encoding='utf-8', errors='replace') as f:
        return any(re.match(r'^using\s+namespace\s+(?!(?:::)?velmora(?:::test)?\s*;)', line) for line in f)

def groups(files, size):
    """Batches of at most `size` files, in path order, no two of which share
    a file-local name."""
    batches = []
    for f in sorted(files):
        names = local_names(f)
        if has_using_directive(f):
            # Its using-directive would reach every file after it in the
            # batch, so it is compiled on its own.
            batches.append({'files': [f], 'names': None})
            continue
        for b in batches:
            if b['names'] is not None and len(b['files']) < size and not (b['names'] & names):
                b['files'].append(f)
                b['names'] |= names
                break
        else:
            batches.append({'files': [f], 'names': set(names)})
    return [b['files'] for b in batches]

def main():
    args = sys.argv[1:]
    if args and args[0] == '--groups':
        # --groups SIZE LISTFILE: LISTFILE names one source per line; prints
        # "<batch>|<file>" lines for CMake.
        size = int(args[1])
        with open(args[2]) as f:
            files = [l.strip() for l in f if l.strip().endswith(('.cpp', '.cxx', '.cc'))]
        for i, b in enumerate(groups(files, size)):
            for f in b:
                print(f'{i}|{f}')
        return 0
    status = 0
    for d in args:
        files = []
        for root, _, fs in os.walk(d):
            files += [os.path.join(root, f) for f in fs if f.endswith('.cpp')]
        owners = defaultdict(list)
        for f in sorted(files):
            for n in local_names(f):
                owners[n].append(f)
        for n, fs in sorted(owners.items()):
            if len(fs) > 1:
                status = 1
                print(f'{n}: ' + ' '.join(fs))
    # A file-local name that a header also defines is ambiguous in any batch
    # where the header comes after the file: rename it or use the header's.
    shared = defaultdict(list)
    for root in ('src', 'tests', 'tools'):
        for r, _, fs in os.walk(root):
            for f in fs:
                if f.endswith('.h'):
                    for n in header_names(os.path.join(r, f)):
                        shared[n].append(os.path.join(r, f))
    for d in args:
        for r, _, fs in os.walk(d):
            for f in sorted(fs):
                if f.endswith('.cpp'):
                    for n in sorted(local_names(os.path.join(r, f)) & set(shared)):
                        status = 1
                        print(f'{n}: {os.path.join(r, f)} and header ' + ' '.join(shared[n]))
    return status

if __name__ == '__main__':
    sys.exit(main())
