import struct
def rec(b): return struct.pack('<i', len(b)) + b + struct.pack('<i', len(b))
def txt(s, w): return s.encode().ljust(w)[:w]
def i32(*v): return b''.join(struct.pack('<i', x) for x in v)
def f32(*v): return b''.join(struct.pack('<f', x) for x in v)
class Har:
    def __init__(s): s.out = b''
    def add(s, b): s.out += rec(b)
    def strings(s, name, long, items, width=12):
        s.add(txt(name, 4)); s.add(b'    ' + b'1CFULL' + txt(long, 70) + i32(2, len(items), width))
        s.add(b'    ' + i32(1, len(items), len(items)) + b''.join(txt(x, width) for x in items))
    def real(s, name, long, coef, dims, values):
        d = [x[1] for x in dims] + [1] * (7 - len(dims))
        s.add(txt(name, 4)); s.add(b'    ' + b'REFULL' + txt(long, 70) + i32(7, *d))
        a = len(dims)
        known = []
        for k, (sn, sz, el) in enumerate(dims):
            if el and sn not in [dims[j][0] for j in known]: known.append(k)
        r = b'    ' + i32(len(known), -1, a) + txt(coef, 12) + i32(-1)
        r += b''.join(txt(x[0], 12) for x in dims) + b''.join(b'k' if x[2] else b'u' for x in dims)
        r += i32(*[x[1] for x in dims]) + i32(0)
        s.add(r)
        for k in known:
            sn, sz, el = dims[k]
            s.add(b'    ' + i32(1, sz, sz) + b''.join(txt(x, 12) for x in el))
        s.add(b'    ' + i32(3, 7, *d))
        s.add(b'    ' + i32(2, *sum([[1, x] for x in d], [])))
        s.add(b'    ' + i32(1) + f32(*values))

REG = ['NSW', 'VIC', 'QLD', 'SA', 'WA', 'TAS']
COM = ['AGRI', 'MINING', 'MANUF', 'SERV']
GRP = ['EAST', 'SOUTH', 'WEST']
reg = ('REG', 6, REG); com = ('COM', 4, COM)
output = [120, 95, 80, 40, 60, 15,   30, 10, 90, 25, 140, 2,   210, 180, 70, 35, 50, 8,   520, 430, 260, 110, 190, 35]
price = [1.00, 1.10, 0.95, 1.05, 0.90, 1.20,  2.0, 2.2, 1.8, 2.1, 1.7, 2.5,  3.0, 3.1, 2.9, 3.3, 3.2, 3.6,  1.5, 1.4, 1.3, 1.35, 1.45, 1.25]
old = Har()
old.strings('REGS', 'Set REG regions of the model', REG)
old.strings('COMS', 'Set COM commodities', COM)
old.real('OUTP', 'Output by region and commodity ($m)', 'OUTPUT', [reg, com], output)
old.real('PRIC', 'Price index by region and commodity', 'PRICE', [reg, com], price)
old.real('POP', 'Population (thousands)', 'POP', [reg], [8100, 6600, 5300, 1800, 2800, 570])
old.real('CSTE', 'Coastal shipping employment', 'COASTEMP', [('COAST', 3, ['NSW', 'QLD', 'WA'])], [12.5, 8.0, 6.5])
old.strings('NOTE', 'Model notes', ['Base year 2024', 'Units as labelled'], 20)
open('combar-old.har', 'wb').write(old.out)
sup = Har()
sup.strings('GRP', 'Set GRP regional groups', GRP)
sup.strings('MREG', 'Mapping REGMAP from REG(6) to GRP(3)', ['EAST', 'SOUTH', 'EAST', 'SOUTH', 'WEST', 'SOUTH'])
sup.strings('WAGG', 'Weighting instructions', ['PRIC WOUT'])
sup.real('WOUT', 'Output weights for prices', 'WEIGHT', [reg, com], output)
open('combar-sup.har', 'wb').write(sup.out)
