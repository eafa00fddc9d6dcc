#!/usr/bin/env python3
# Lists file-local names (anonymous namespaces, static functions) that two sources of one target
# share. Targets compile their sources in batches (unity builds), so two such names in one batch are
# a redefinition, or worse an overload; a new file moves the batch boundaries after it.
# Usage: tools/unity_clashes.py [project root]
import os,re,sys,collections
root=sys.argv[1] if len(sys.argv)>1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),'..')
groups=collections.defaultdict(list)
for d,_,fs in os.walk(root):
    if '/build' in d or '/.git' in d: continue
    for f in fs:
        if not f.endswith('.cpp'): continue
        p=os.path.join(d,f); rel=os.path.relpath(p,root)
        parts=rel.split('/')
        if parts[0]=='tests': key='/'.join(parts[:2])
        elif parts[0] in ('bench','fuzz','app','samples','tools','build'): continue
        else: key=parts[0] if parts[0]!='script' or len(parts)==2 else 'script/'+parts[1]
        groups[key].append(p)
idre=re.compile(r'(?<![:\w])([A-Za-z_]\w*)\s*(\(|=|\[|;|\{)')
def strip(line):
    line=re.sub(r'"(\\.|[^"\\])*"','""',line)
    line=re.sub(r"'(\\.|[^'\\])*'","''",line)
    return line.split('//')[0]
for key,files in sorted(groups.items()):
    names=collections.defaultdict(set)
    usings=collections.defaultdict(set)
    for p in files:
        depth=0; anon=[]; inraw=False
        for raw in open(p,errors='replace'):
            if inraw:
                if ')xml"' in raw or ')"' in raw: inraw=False
                continue
            if 'R"xml(' in raw or 'R"(' in raw:
                if not (')xml"' in raw.split('R"',1)[1] or ')"' in raw.split('R"',1)[1]): inraw=True
                continue
            s=raw.rstrip('\n')
            code=strip(s)
            atns = depth==0 or (anon and depth==anon[-1])
            inanon = bool(anon) and depth==anon[-1]
            if re.match(r'\s*namespace\s*\{',code):
                depth+=1; anon.append(depth); continue
            if atns and s and s[0] not in ' \t/#}' and (inanon or s.startswith('static ')):
                mu=re.match(r'using\s+(?!namespace)[\w:]*::(\w+)\s*;',s)
                if mu:
                    # A using-declaration clashes with a definition of the name elsewhere, not
                    # with the same declaration.
                    usings[mu.group(1)].add(os.path.relpath(p,root))
                elif not s.startswith(('TEST','namespace','using ')) or re.match(r'using\s+\w+\s*=',s):
                    m=re.match(r'(?:template\s*<[^>]*>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)',s)
                    n=None
                    if m: n=m.group(1)
                    else:
                        m=re.match(r'using\s+(\w+)\s*=',s)
                        if m: n=m.group(1)
                        else:
                            m=idre.search(code)
                            if m and m.group(1) not in ('operator','const','static','constexpr','inline'): n=m.group(1)
                    if n: names[n].add(os.path.relpath(p,root))
            for ch in code:
                if ch=='{': depth+=1
                elif ch=='}':
                    if anon and depth==anon[-1]: anon.pop()
                    depth-=1
    for n,ps in sorted(names.items()):
        if len(ps)>1 or usings.get(n,set())-ps: print(f'{key}: {n}: '+' '.join(sorted(ps|usings.get(n,set()))))
