"""The chat-shaped page of the start-up and all-day benchmarks: a 3.5 MB script (a module-shaped
bundle of functions, most never called, as in a real client's bundle, and 1,500 messages with
avatars and image attachments), a style sheet, and an index page that loads them. The static files
have a version in their names and are served as cacheable for a year. The page reports its load
event, by its own clock, once a frame has followed it (POST /loaded), and its first frame (POST
/frame), as bench/start_phases.py reads them.
"""
import random
import struct
import zlib

import start_phases

MESSAGES = 1500
AVATARS = 60
ATTACHMENTS = 24
VERSION = "3f9a"  # in the static files' names: they are cached for a year

def png(width, height, seed):
    """A PNG of a coloured disc over a noisy background: not trivially compressible."""
    rng = random.Random(seed)
    base = (rng.randrange(256), rng.randrange(256), rng.randrange(256))
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            inside = (x - width / 2) ** 2 + (y - height / 2) ** 2 < (min(width, height) / 2.4) ** 2
            noise = rng.randrange(24)
            c = base if inside else (230, 230, 225)
            row += bytes(min(255, v + noise) for v in c)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


WORDS = ("the a we it to of and in on for at by deploy build review ship merge branch release lunch "
         "meeting tomorrow today later thanks sure works broken fixed test green red staging prod "
         "coffee call notes doc draft plan issue ticket sprint standup design api client server "
         "cache queue retry timeout log metric alert patch").split()


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n)).capitalize() + "."


def make_script():
    """About 4 MB of script: a module-shaped bundle of functions (most never called, as in a real
    client's bundle), the conversation's data, and the code that renders it."""
    rng = random.Random(7)
    parts = ["(function(){'use strict';var M={};"]
    for i in range(7400):
        body = ";".join(f"v{j}=(v{j - 1}*{rng.randrange(1, 999)}+{rng.randrange(9999)})%{rng.randrange(2, 97)}"
                        for j in range(1, 14))
        parts.append(f"M.f{i}=function(a,b){{var v0=a|0,{','.join(f'v{j}' for j in range(1, 14))};{body};"
                     f"if(b)return '{sentence(rng, 12)}'+v13;return v13;}};")
    people = [f"{rng.choice(['Ana', 'Ben', 'Chloé', 'Dev', 'Emil', 'Fatima', 'Goran', 'Hana', 'Ivo', 'Jun'])} "
              f"{rng.choice(['Ross', 'Okafor', 'Lind', 'Sato', 'Berg', 'Costa', 'Novak', 'Meyer'])}" for _ in range(AVATARS)]
    messages = []
    for i in range(MESSAGES):
        who = rng.randrange(AVATARS)
        text = " ".join(sentence(rng, rng.randrange(4, 30)) for _ in range(rng.randrange(1, 4)))
        attachment = i % (MESSAGES // ATTACHMENTS) == 7
        messages.append(f"[{who},{repr(text)},{(i % ATTACHMENTS) if attachment else -1}]")
    parts.append("var PEOPLE=" + repr(people).replace("'", '"') + ";")
    parts.append("var DATA=[" + ",".join(messages) + "];")
    parts.append(r"""
var V='""" + VERSION + r"""',seq=0,rng=1;
function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text)e.textContent=text;return e;}
function stamp(i){var m=(i*7)%1440;return ('0'+((m/60)|0)).slice(-2)+':'+('0'+m%60).slice(-2);}
function message(d,i){
  var row=el('article','msg');var img=el('img','avatar');img.width=40;img.height=40;img.alt='';
  img.src='/static/avatar-'+d[0]+'.'+V+'.png';row.appendChild(img);
  var body=el('div','body');var head=el('div','head');head.appendChild(el('b','',PEOPLE[d[0]]));
  head.appendChild(el('time','',stamp(i)));body.appendChild(head);body.appendChild(el('p','',d[1]));
  if(d[2]>=0){var a=el('img','attachment');a.width=320;a.height=200;a.alt='';a.src='/static/photo-'+d[2]+'.'+V+'.png';body.appendChild(a);}
  row.appendChild(body);return row;}
var list=document.getElementById('messages');
var f=document.createDocumentFragment();
for(var i=0;i<DATA.length;i++)f.appendChild(message(DATA[i],i));
list.appendChild(f);seq=DATA.length;
var scroller=document.getElementById('scroller');scroller.scrollTop=scroller.scrollHeight;
var side=document.getElementById('channels');
for(var c=0;c<40;c++){var li=el('li','', '# '+['general','random','dev','ops','design','support','sales','releases'][c%8]+(c>7?'-'+c:''));side.appendChild(li);}
document.addEventListener('visibilitychange',function(){fetch('/visibility?'+document.visibilityState,{method:'POST'});});
addEventListener('load',function(){var t=performance.timeOrigin+performance.now();requestAnimationFrame(function(){setTimeout(function(){fetch('/loaded',{method:'POST',body:String(t)});},0);});});
if(window.TRAFFIC){setInterval(function(){
  rng=(rng*1103515245+12345)%2147483648;var d=DATA[rng%DATA.length];
  list.appendChild(message([d[0],d[1]+' #'+seq,d[2]],seq));seq++;
  list.removeChild(list.firstElementChild);scroller.scrollTop=scroller.scrollHeight;},1000);}
M.f1(3,1);
})();
""")
    return "".join(parts).encode()


STYLE = b"""
html,body{margin:0;height:100%;font:14px/1.4 sans-serif;background:#1e2622;color:#e8e2d6}
header[role=banner]{height:36px;display:flex;align-items:center;justify-content:space-between;
 padding:0 10px;background:#16201b;border-bottom:1px solid #2c3a33}
.app{display:flex;height:calc(100% - 37px)}
#channels{width:220px;margin:0;padding:8px;list-style:none;overflow:auto;background:#19231e}
#channels li{padding:3px 8px;border-radius:4px;color:#b9b2a4}
#scroller{flex:1;overflow:auto}
.msg{display:flex;gap:10px;padding:6px 16px}
.avatar{border-radius:50%;flex:none}
.head b{margin-right:8px}.head time{color:#8d877b;font-size:12px}
.body p{margin:2px 0}.attachment{display:block;margin-top:4px;border-radius:6px}
"""


def index_page(traffic=False):
    """The chat's page; with traffic, it adds a message a second and drops the oldest."""
    traffic = "<script>window.TRAFFIC=1</script>" if traffic else ""
    return (f"<!doctype html><html><head><meta charset=utf-8><title>Velmoran Chat</title>"
            f"<link rel=stylesheet href=/static/app.{VERSION}.css>{traffic}{start_phases.FIRST_FRAME_SCRIPT.decode()}"
            f"</head><body>"
            f"<header role=banner><span>Velmoran Chat</span><div><input placeholder=Search></div></header>"
            f"<div class=app><ul id=channels></ul><div id=scroller><section id=messages></section></div></div>"
            f"<script src=/static/app.{VERSION}.js></script></body></html>").encode()


def static_files():
    """{path: (content type, body)} of the page's static files."""
    files = {f"/static/app.{VERSION}.js": ("text/javascript", make_script()),
             f"/static/app.{VERSION}.css": ("text/css", STYLE)}
    for i in range(AVATARS):
        files[f"/static/avatar-{i}.{VERSION}.png"] = ("image/png", png(40, 40, i))
    for i in range(ATTACHMENTS):
        files[f"/static/photo-{i}.{VERSION}.png"] = ("image/png", png(320, 200, 1000 + i))
    return files
