#!/usr/bin/env python3
"""Lays out the golden fixtures of the conversion tests and their expected
network files, column by column.

Every expected value below (durations in hours, code positions, lags, dates,
resources) was worked out by hand from the record and line layouts; this
script only puts the values into their columns. Run it from any folder:
it rewrites the folders ruk/ and quorl/ beside it.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(width, fields):
    """A line of `width` blanks with each (column, text) laid over it."""
    line = [' '] * width
    for column, text in fields:
        for i, c in enumerate(text):
            line[column + i] = c
    return ''.join(line)


def write(path, lines, crlf=True, final=True):
    end = '\r\n' if crlf else '\n'
    text = end.join(lines) + (end if final else '')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(text.encode('latin-1'))


def trimmed(text):
    return text.rstrip(' ')


# ---------------------------------------------------------------------------
# Interface records

def b_record(first, second, title):
    return trimmed(put(67, [(0, 'B'), (7, first), (15, second), (23, title)]))


def d_record(items):
    fields = [(0, 'D')]
    for i, (code, description) in enumerate(items):
        fields += [(2 + 26 * i, code), (7 + 26 * i, description)]
    return trimmed(put(80, fields))


def g_record(identifier, head, tag, marker, duration, contractor='', area=''):
    line = put(160, [(0, 'G'), (6, identifier), (19, head), (52, tag), (70, marker),
                     (72, duration), (120, contractor), (140, area)])
    return trimmed(line)


def h_record(identifier, links):
    fields = [(0, 'H'), (6, identifier)]
    for k, (linked, letter, lag) in enumerate(links):
        fields += [(19 + 20 * k, linked), (32 + 20 * k, letter), (33 + 20 * k, lag)]
    return trimmed(put(80, fields))


def k_record(identifier, items):
    fields = [(0, 'K'), (6, identifier)]
    for i, (code, quantity) in enumerate(items):
        fields += [(20 + 10 * i, code), (25 + 10 * i, quantity)]
    return trimmed(put(80, fields))


def n_record(identifier, first_type, first, labour_type, labour):
    return trimmed(put(46, [(0, 'N'), (6, identifier), (20, first_type), (24, first),
                            (34, labour_type), (38, labour)]))


# ---------------------------------------------------------------------------
# Network file lines

def activity(identifier, duration, description, start, codes):
    main = put(108, [(0, identifier), (12, '|'), (13, '3'), (15, '|'), (16, duration),
                     (24, '|'), (25, duration), (33, '|'), (34, '999'), (37, '|'),
                     (38, description), (87, '|'), (88, start), (107, '|')])
    return main + codes


def ruk_codes(p1, p2, p3, p4):
    return put(12, [(0, p1), (2, '|'), (3, p2), (5, '|'), (6, p3), (8, '|'), (9, p4)])


def quorl_codes(phase, contractor, account, area, tag):
    return put(14, [(0, phase), (1, '|'), (2, contractor), (4, '|'), (5, account), (6, '|'),
                    (7, area), (9, '|'), (10, tag)])


def relationship(identifier, linked, code, lag4):
    return put(33, [(0, identifier), (12, '|'), (13, linked), (25, '|'), (26, code),
                    (28, '|'), (29, lag4)])


def resource(identifier, code, quantity):
    return put(30, [(0, identifier), (12, '|'), (13, code), (20, '|'), (22, quantity),
                    (29, '|')])


def retl(code, unit, description):
    return put(73, [(0, '|'), (1, code), (9, '|'), (10, unit), (14, '|'), (15, description)])


def cost(identifier, resource_code, cost_type, amount, curve):
    return put(34, [(0, identifier), (12, '|'), (13, resource_code), (21, '|'), (22, cost_type),
                    (23, '|'), (24, amount), (32, '|'), (33, curve)])


def code_title(digit, title):
    return put(31, [(0, 'T'), (1, '|'), (2, digit), (3, '|'), (4, title)])


def ruk_code_value(code, description):
    return put(40, [(0, 'C'), (1, '|'), (2, code), (7, '|'), (8, description)])


def quorl_code_value(number, description):
    return put(28, [(0, 'C'), (1, '|'), (2, number), (7, '|'), (8, description[:20])])


def misc(fields):
    return ''.join(f + '| ' for f in fields)


PROCUREMENT = [
    retl('PRCEQUIP', ' CST', 'PROCURE EQUIPMENT'),
    retl('PRCPIPE', ' CST', 'PROCURE PIPING'),
    retl('PRCCIVIL', ' CST', 'PROCURE CIVIL & SD'),
    retl('PRCSTEEL', ' CST', 'PROCURE STEEL'),
    retl('PRCINST', ' CST', 'PROCURE INSTRUMENTATION'),
    retl('PRCELEC', ' CST', 'PROCURE ELECTRICAL'),
    retl('PRCINSL', ' CST', 'PROCURE INSULATION'),
    retl('PRCPAINT', ' CST', 'PROCURE PAINT'),
]

# ---------------------------------------------------------------------------
# RUK: host data files, schedule detail file and interface file DEMO.NET

A1 = '000200500010'  # account from ENGACCTS.STD: duration 0040, curve S
A2 = '010000150250'
A3 = '019999100250'
A4 = '910000300007'
A5 = '000900010710'  # the start-constrained activity
A6 = '000200600010'  # begins 0002 but has no account line


def ruk_fixture():
    base = os.path.join(HERE, 'ruk')

    def cdef(digit, title):
        return put(37, [(0, 'CDEF CODE'), (11, digit), (21, title)]).rstrip()

    def cotl(digit, code, description):
        return put(64, [(0, 'COTL'), (7, digit), (27, code), (32, description)]).rstrip()

    write(os.path.join(base, 'data', 'ZOCODES.STD'), [
        'CODE DICTIONARY OF THE ESTIMATE',
        cdef('1', 'CATEGORY'),
        cotl('1', 'APRC', 'PROCUREMENT'),
        cotl('1', 'UPRJ', 'PROJECT'),
        cotl('1', 'CSDV', 'SITE DEVELOPMENT'),
        cotl('1', 'GSTL', 'STEELWORK'),
        cdef('2', 'AREA'),
        cotl('2', 'ORDR', 'ORDERS'),
        cotl('2', 'SDEV', 'SITE DEVELOPMENT'),
        cotl('2', 'AR01', 'AREA 01'),
        cotl('2', 'PROJ', 'PROJECT'),
        cdef('3', 'THIRD'),
        cotl('3', 'PROC', 'PROCUREMENT'),
        cotl('3', 'SDV ', 'SITE DEVELOPMENT'),
        cotl('3', 'AREA', 'AREA WORK'),
        cotl('3', 'PROJ', 'PROJECT'),
        'COTL   3                   STL',  # a three-character code, no description
        cdef('4', 'ACCOUNT'),
        cotl('4', ' 007', 'PROJECT MANAGEMENT'),
        cotl('4', ' 055', 'STEEL ORDERS'),
        cotl('4', ' 250', 'AREA ENGINEERING'),
    ])
    write(os.path.join(base, 'data', 'ZOCODES2.STD'), [
        'SPENDING CURVES',
        'CURV C  LINEAR',
        'COTL 9  NOT A CURVE',
        'CURV S  S-CURVE',
        'CURV F  FRONT LOADED',
    ])
    write(os.path.join(base, 'data', 'ENGACCTS.STD'), [
        'ENGINEERING ACCOUNTS',
        put(74, [(3, '0002001000'), (15, 'DESIGN'), (60, 'C'), (70, '0200')]),
        put(74, [(3, '0002005000'), (15, 'STEEL ORDERS'), (60, 'S'), (70, '0040')]),
    ])
    # Only the constraint date: the project date is three months earlier
    # with costs (15 MAR 24) and the same without (15 JUN 24).
    write(os.path.join(base, 'project', 'sch0000.tmp'),
          ['ESTIMATE\tPUMP STATION\t1\tsunday\t6\t15\tJUN\t24'])
    write(os.path.join(base, 'project', 'DEMO.NET'), [
        'B    *',
        b_record('01MAR24', '15JUN24', 'PUMP STATION ESTIMATE'),
        'D    *',
        d_record([('CR01', 'CRANE 50T'), ('CW01', 'CIVIL WORKER'), ('EL01', 'ELECTRICIAN')]),
        d_record([('PF01', 'PIPE FITTER')]),
        'G    *',
        g_record(A1, 'ORDER STRUCTURAL STEEL', 'STL-01', ' ', '0125'),
        g_record(A2, 'ERECT STEEL FRAME', 'STL-02 *E', ' ', '0125'),
        g_record(A3, 'SITE ENGINEERING AREA 01', 'ENG', ' ', '0005'),
        g_record(A4, 'PROJECT MANAGEMENT', 'PM', ' ', '0000'),
        g_record(A5, 'SITE MOBILISATION', 'MOB *B', 'B', '0010'),
        g_record(A6, 'ORDER INSTRUMENTS', 'INS', ' ', '0014'),
        'g     lower case letter, ignored',
        '',
        'H    *',
        h_record(A1, [(A2, ' ', '00000'), (A6, 'S', '00020')]),
        h_record(A5, [(A3, 'F', '00015'), ('', ' ', ''), (A4, 'B', '-0010')]),
        h_record(A2, [(A4, 'X', '00125')]),
        'K    *',
        k_record(A1, [('CR01', '0125'), ('CW01', '0040')]),
        k_record(A3, [('EL01', '0010'), ('PF01', '0020'), ('CW01', '0100'), ('CR01', '005')]),
        k_record(A4, [('PF01', '12')]),
        'N    *',
        n_record(A1, 'M', '  150000', 'L', '   20000'),
        n_record(A2, 'M', '       0', 'L', '  450000'),
        n_record(A6, 'M', '   75000', 'L', '21500000'),
        n_record(A4, 'M', '   12000', ' ', ''),
    ])

    expected = os.path.join(base, 'expected')
    write(os.path.join(expected, 'Activity.Tmp'), [
        activity(A1, '  32', 'ORDER STRUCTURAL STEEL - STL-01      ', '',
                 ruk_codes('0', '0', '0', '1')),
        activity(A2, ' 104', 'ERECT STEEL FRAME - STL-02      ', '',
                 ruk_codes('3', '2', '4', '')),
        activity(A3, '   8', 'SITE ENGINEERING AREA 01 - ENG         ', '',
                 ruk_codes('1', '2', '2', '2')),
        activity(A4, '   0', 'PROJECT MANAGEMENT - PM          ', '',
                 ruk_codes('1', '3', '3', '0')),
        activity(A5, '   8', 'SITE MOBILISATION - MOB         ', '15-05-124',
                 ruk_codes('2', '1', '1', '')),
        activity(A6, '  16', 'ORDER INSTRUMENTS - INS         ', '',
                 ruk_codes('0', '0', '0', '')),
    ])
    write(os.path.join(expected, 'Relationship.Tmp'), [
        relationship(A1, A2, 'FS', '   0'),
        relationship(A1, A6, 'SS', '  16'),
        relationship(A5, A3, 'FF', '  16'),
        relationship(A5, A4, 'FS', ''),
        relationship(A2, A4, '', ' 104'),
    ])
    write(os.path.join(expected, 'Resource.Tmp'), [
        resource(A1, 'CR01', '012.5'),
        resource(A1, 'CW01', '004.0'),
        resource(A3, 'EL01', '001.0'),
        resource(A3, 'PF01', '002.0'),
        resource(A3, 'CW01', '010.0'),
        resource(A3, 'CR01', '005.'),
        resource(A4, 'PF01', '12'),
    ])
    write(os.path.join(expected, 'Retl.Tmp'), PROCUREMENT + [
        retl('CR01', 'MD', 'CRANE 50T'),
        retl('CW01', 'MD', 'CIVIL WORKER'),
        retl('EL01', 'MD', 'ELECTRICIAN'),
        retl('PF01', 'MD', 'PIPE FITTER'),
    ])
    write(os.path.join(expected, 'Code.Tmp'), [
        code_title('1', 'CATEGORY'),
        ruk_code_value('APRC', 'PROCUREMENT'),
        ruk_code_value('UPRJ', 'PROJECT'),
        ruk_code_value('CSDV', 'SITE DEVELOPMENT'),
        ruk_code_value('GSTL', 'STEELWORK'),
        code_title('2', 'AREA'),
        ruk_code_value('ORDR', 'ORDERS'),
        ruk_code_value('SDEV', 'SITE DEVELOPMENT'),
        ruk_code_value('AR01', 'AREA 01'),
        ruk_code_value('PROJ', 'PROJECT'),
        code_title('3', 'THIRD'),
        ruk_code_value('PROC', 'PROCUREMENT'),
        ruk_code_value('SDV ', 'SITE DEVELOPMENT'),
        ruk_code_value('AREA', 'AREA WORK'),
        ruk_code_value('PROJ', 'PROJECT'),
        ruk_code_value('STL', ''),
        code_title('4', 'ACCOUNT'),
        ruk_code_value(' 007', 'PROJECT MANAGEMENT'),
        ruk_code_value(' 055', 'STEEL ORDERS'),
        ruk_code_value(' 250', 'AREA ENGINEERING'),
    ])
    write(os.path.join(expected, 'Misc.Tmp'), [misc([
        'DEMO1', 'PUMP STATION ESTIMATE', 'DEMO', 'DEMO', 'DEMO', 'admin', 'pw', '1',
        '124', '02', '15', 'SUNDAY', '6', 'RUK'])])
    write(os.path.join(expected, 'Misc-nocosts.Tmp'), [misc([
        'DEMO1', 'PUMP STATION ESTIMATE', 'DEMO', 'DEMO', 'DEMO', 'admin', 'pw', '1',
        '124', '05', '15', 'SUNDAY', '6', 'RUK'])])
    write(os.path.join(expected, 'Cost.Tmp'), [
        cost(A1, 'PRCSTEEL', 'M', '  150000', 'S'),
        cost(A1, 'PRCSTEEL', 'L', '   20000', 'S'),
        cost(A2, 'PRCSTEEL', 'L', '  450000', ' '),
        cost(A6, 'PRCINST', 'M', '   75000', 'C'),
        cost(A6, 'PRCINST', 'L', '21500000', 'C'),
        cost(A4, 'PRCPIPE', 'M', '   12000', 'C'),
    ])
    # Each copied line keeps its own newline and gets one more.
    write(os.path.join(expected, 'Curve.Tmp'), [
        'CURV C  LINEAR', '', 'CURV S  S-CURVE', '', 'CURV F  FRONT LOADED', ''])


# ---------------------------------------------------------------------------
# Quorl: interface file SPANNET

Q1 = '000100100010'
Q2 = '000100400020'
Q3 = '000300300030'
Q4 = '000900010700'  # the start-constrained activity (high-numbered)
Q5 = '000900020500'  # high-numbered, marked B, record ends before column 120
Q6 = '010100200060'  # high-numbered


def quorl_fixture():
    base = os.path.join(HERE, 'quorl')
    write(os.path.join(base, 'project', 'SPANNET'), [
        'B    *',
        b_record('15JAN05', '01MAR05', 'SPAN BRIDGE ESTIMATE'),
        'D    *',
        d_record([('CW01', 'CIVIL WORKER')]),
        'G    *',
        g_record(Q1, 'PILING', 'CIV-01', ' ', '0125', 'ACME CIVIL', 'NORTH'),
        g_record(Q2, 'STEEL DECK', 'STL-01', ' ', '0040', 'STEEL WORKS LTD', 'SOUTH'),
        g_record(Q3, 'PIPE SUPPORTS', 'CIV-01', ' ', '0005', 'ACME CIVIL', 'NORTH'),
        g_record(Q4, 'MOBILISATION', 'MOB', 'B', '0010', 'ACME CIVIL', 'NORTH'),
        g_record(Q5, 'SITE SURVEY', '', 'B', '0010'),
        g_record(Q6, 'DECK STEEL ERECTION', 'STL-01', 'E', '0125', 'STEEL WORKS LTD', 'EAST'),
        'H    *',
        h_record(Q1, [(Q2, ' ', '00015'), (Q3, 'S', '00005')]),
        h_record(Q4, [(Q5, 'F', '-0020')]),
        'K    *',
        k_record(Q1, [('CW01', '0080')]),
        'N    *',
        n_record(Q1, 'M', '  150000', 'L', '   20000'),
    ])
    expected = os.path.join(base, 'expected')
    write(os.path.join(expected, 'Activity.Tmp'), [
        activity(Q1, '100.00', 'PILING - CIV-01      ', '', quorl_codes('2', '1', '1', '0', '0')),
        activity(Q2, ' 32.00', 'STEEL DECK - STL-01      ', '',
                 quorl_codes('2', '2', '4', '1', '1')),
        activity(Q3, '  4.00', 'PIPE SUPPORTS - CIV-01      ', '',
                 quorl_codes('4', '1', '3', '0', '0')),
        activity(Q4, '  8.00', 'MOBILISATION - MOB         ', '01-02-105',
                 quorl_codes('4', '1', '1', '0', '2')),
        activity(Q5, '  8.00', 'SITE SURVEY - ' + ' ' * 12, '15-00-105',
                 quorl_codes('5', '', '2', '', '3')),
        activity(Q6, '100.00', 'DECK STEEL ERECTION - STL-01      ', '',
                 quorl_codes('5', '2', '0', '2', '1')),
    ])
    write(os.path.join(expected, 'Relationship.Tmp'), [
        relationship(Q1, Q2, 'FS', '  12'),
        relationship(Q1, Q3, 'SS', '   4'),
        relationship(Q4, Q5, 'FF', ' -15'),
    ])
    write(os.path.join(expected, 'Resource.Tmp'), [resource(Q1, 'CW01', '008.0')])
    write(os.path.join(expected, 'Retl.Tmp'), [retl('CW01', 'MD', 'CIVIL WORKER')])
    write(os.path.join(expected, 'Code.Tmp'), [
        code_title('2', 'Activity phase'),
        quorl_code_value('1', 'Basic Engineering'),
        quorl_code_value('2', 'Detail Engineering'),
        quorl_code_value('3', 'Procurement'),
        quorl_code_value('4', 'Site Development'),
        quorl_code_value('5', 'Construction'),
        code_title('2', 'Project Contractor'),
        quorl_code_value('1', 'ACME CIVIL'),
        quorl_code_value('2', 'STEEL WORKS LTD'),
        code_title('2', 'Project Account'),
        quorl_code_value('0', 'General/Project'),
        quorl_code_value('1', 'Site Development'),
        quorl_code_value('2', 'Process Equipment'),
        quorl_code_value('3', 'Piping'),
        quorl_code_value('4', 'Civil'),
        quorl_code_value('5', 'Steelwork'),
        quorl_code_value('6', 'Instrumentation'),
        quorl_code_value('7', 'Electrical'),
        quorl_code_value('8', 'Insulation'),
        quorl_code_value('9', 'Painting'),
        code_title('2', 'Scheduling Area'),
        quorl_code_value('0', 'NORTH'),
        quorl_code_value('1', 'SOUTH'),
        quorl_code_value('2', 'EAST'),
        code_title('4', 'User tag'),
        quorl_code_value('0', 'CIV-01'),
        quorl_code_value('1', 'STL-01'),
        quorl_code_value('2', 'MOB'),
        quorl_code_value('3', 'BLANK USER TAG'),
    ])
    write(os.path.join(expected, 'Misc.Tmp'), [misc([
        'SPAN PROJECT1', 'SPAN PROJECT', 'EPS-01', 'MAIN EPS', 'PLANNING', 'planner', 'pw',
        '1', '105', '00', '15', 'MONDAY', '5', 'Quorl'])])


if __name__ == '__main__':
    ruk_fixture()
    quorl_fixture()
