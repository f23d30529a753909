#!/usr/bin/env python3
"""Writes the sample project of the demo: the host's data files (demo/hostdata)
and the project folder (demo/project) with the schedule interface files of
both run modes and the schedule detail file.

The files are in the host's own form: Windows text files with fixed columns.
Run it from any folder to rewrite them after changing the tables below.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, 'demo', 'hostdata')
PROJECT = os.path.join(HERE, 'demo', 'project')
PRIMAVERA_PROJECT_NAME = 'PUMPSTN'


def put(width, fields):
    line = [' '] * width
    for column, text in fields:
        for i, c in enumerate(text):
            line[column + i] = c
    return ''.join(line).rstrip(' ')


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(''.join(line + '\r\n' for line in lines).encode('latin-1'))


# ---------------------------------------------------------------------------
# Activities: identifier, description, user tag, marker (column 70),
# duration (days, one implied decimal), contractor, scheduling area.
#
# Identifiers: characters 0-1 the area (00 orders and site, 01-03 the plant
# areas, 91 the project), character 6 the account digit, characters 7-11 the
# account. Those beginning 0002 take their duration and spending curve from
# ENGACCTS.STD; 0009000107.. is the start-constrained activity.

CIVIL = 'HARBOUR CIVIL WORKS'
STEEL = 'NORTHERN STEEL LTD'
MECH = 'PUMPTEC MECHANICAL'
ELEC = 'VOLTA ELECTRICAL'
OWNER = 'OWNER TEAM'

ACTIVITIES = [
    # Procurement
    ('000200200010', 'ORDER MAIN PUMPS', 'EQP', ' ', '0200', OWNER, 'ORDERS'),
    ('000200300010', 'ORDER PIPING MATERIAL', 'PIP', ' ', '0150', OWNER, 'ORDERS'),
    ('000200400010', 'ORDER REBAR AND CEMENT', 'CIV', ' ', '0100', OWNER, 'ORDERS'),
    ('000200500010', 'ORDER STRUCTURAL STEEL', 'STL', ' ', '0150', OWNER, 'ORDERS'),
    ('000200600010', 'ORDER INSTRUMENTS', 'INS', ' ', '0120', OWNER, 'ORDERS'),
    ('000200700010', 'ORDER CABLES AND SWITCHGEAR', 'ELE', ' ', '0180', OWNER, 'ORDERS'),
    ('000100800010', 'ORDER INSULATION', 'INL', ' ', '0060', OWNER, 'ORDERS'),
    ('000100900010', 'ORDER PAINT', 'PNT', ' ', '0040', OWNER, 'ORDERS'),
    # Site development
    ('000900010710', 'SITE MOBILISATION', 'MOB *B', 'B', '0050', CIVIL, 'SITE'),
    ('000900011010', 'SITE CLEARING AND GRADING', 'SIT', ' ', '0100', CIVIL, 'SITE'),
    ('000900011020', 'TEMPORARY FACILITIES', 'SIT', ' ', '0080', CIVIL, 'SITE'),
    # Area 01: pump house
    ('019999100250', 'AREA 01 ENGINEERING', 'ENG', ' ', '0150', OWNER, 'PUMP HOUSE'),
    ('010000140010', 'EXCAVATION PUMP HOUSE', 'CIV', ' ', '0060', CIVIL, 'PUMP HOUSE'),
    ('010000140020', 'FOUNDATIONS PUMP HOUSE', 'CIV', ' ', '0125', CIVIL, 'PUMP HOUSE'),
    ('010000150010', 'STEEL FRAME PUMP HOUSE', 'STL', ' ', '0100', STEEL, 'PUMP HOUSE'),
    ('010000120010', 'SET MAIN PUMPS', 'EQP *E', ' ', '0050', MECH, 'PUMP HOUSE'),
    ('010000130010', 'PIPING PUMP HOUSE', 'PIP', ' ', '0200', MECH, 'PUMP HOUSE'),
    ('010000160010', 'INSTRUMENTS PUMP HOUSE', 'INS', ' ', '0080', ELEC, 'PUMP HOUSE'),
    ('010000170010', 'ELECTRICAL PUMP HOUSE', 'ELE', ' ', '0150', ELEC, 'PUMP HOUSE'),
    ('010000180010', 'INSULATION PUMP HOUSE', 'INL', ' ', '0040', MECH, 'PUMP HOUSE'),
    ('010000190010', 'PAINTING PUMP HOUSE', 'PNT', ' ', '0030', STEEL, 'PUMP HOUSE'),
    # Area 02: tank farm
    ('020000140010', 'EXCAVATION TANK FARM', 'CIV', ' ', '0080', CIVIL, 'TANK FARM'),
    ('020000140020', 'TANK FOUNDATIONS', 'CIV', ' ', '0150', CIVIL, 'TANK FARM'),
    ('020000120010', 'ERECT TANKS', 'EQP', ' ', '0250', MECH, 'TANK FARM'),
    ('020000150010', 'PIPE RACK STEEL', 'STL', ' ', '0090', STEEL, 'TANK FARM'),
    ('020000130010', 'PIPING TANK FARM', 'PIP', ' ', '0180', MECH, 'TANK FARM'),
    ('020000170010', 'ELECTRICAL TANK FARM', 'ELE', ' ', '0100', ELEC, 'TANK FARM'),
    # Area 03: intake
    ('030000140010', 'INTAKE STRUCTURE', 'CIV', ' ', '0200', CIVIL, 'INTAKE'),
    ('030000130010', 'INTAKE PIPING', 'PIP', ' ', '0120', MECH, 'INTAKE'),
    # Project
    ('910000000007', 'PROJECT MANAGEMENT', 'PM', ' ', '2400', OWNER, 'PROJECT'),
    ('910000000009', 'COMMISSIONING', 'COM', 'B', '0150', OWNER, 'PROJECT'),
    ('910000000010', 'MECHANICAL COMPLETION', 'COM', ' ', '0005', OWNER, 'PROJECT'),
]

# Links: activity, then up to three (linked activity, type letter, lag).
# Type letters: blank, A or B finish-to-start, F finish-to-finish, S
# start-to-start. Lags are days with one implied decimal place.
LINKS = [
    ('000900010710', [('000900011010', ' ', '00000'), ('000900011020', 'S', '00020')]),
    ('000900011010', [('010000140010', ' ', '00000'), ('020000140010', 'A', '00050'),
                      ('030000140010', ' ', '00100')]),
    ('019999100250', [('000200200010', ' ', '00000'), ('000200300010', 'S', '00050'),
                      ('000200500010', 'S', '00030')]),
    ('000200400010', [('010000140020', ' ', '00000'), ('020000140020', ' ', '00000')]),
    ('010000140010', [('010000140020', 'S', '00025')]),
    ('010000140020', [('010000150010', ' ', '00000'), ('010000120010', 'B', '00070')]),
    ('000200500010', [('010000150010', ' ', '00000'), ('020000150010', ' ', '00000')]),
    ('000200200010', [('010000120010', ' ', '00000')]),
    ('010000150010', [('010000130010', 'S', '00040')]),
    ('010000120010', [('010000130010', ' ', '00000')]),
    ('000200300010', [('010000130010', ' ', '00000'), ('020000130010', ' ', '00000'),
                      ('030000130010', ' ', '00000')]),
    ('010000130010', [('010000160010', 'S', '00050'), ('010000180010', 'F', '00020')]),
    ('000200600010', [('010000160010', ' ', '00000')]),
    ('000200700010', [('010000170010', ' ', '00000'), ('020000170010', ' ', '00000')]),
    ('010000170010', [('010000160010', 'F', '00000')]),
    ('000100800010', [('010000180010', ' ', '00000')]),
    ('010000180010', [('010000190010', 'F', '00015')]),
    ('000100900010', [('010000190010', ' ', '00000')]),
    ('020000140010', [('020000140020', 'S', '00030')]),
    ('020000140020', [('020000120010', ' ', '00000'), ('020000150010', ' ', '00010')]),
    ('020000120010', [('020000130010', 'S', '00100')]),
    ('020000150010', [('020000130010', ' ', '00000')]),
    ('020000130010', [('020000170010', 'F', '-0010')]),
    ('030000140010', [('030000130010', ' ', '00000')]),
    ('010000190010', [('910000000010', ' ', '00000')]),
    ('020000170010', [('910000000010', ' ', '00000')]),
    ('030000130010', [('910000000010', ' ', '00000')]),
    ('910000000010', [('910000000009', ' ', '00000')]),
    ('000900010710', [('910000000007', 'S', '00000')]),
    ('910000000009', [('910000000007', 'F', '00000')]),
]

# Resource dictionary: code, description.
RESOURCES = [
    ('CW01', 'CIVIL WORKER'), ('CR01', 'CRANE 50T'), ('EX01', 'EXCAVATOR'),
    ('SW01', 'STEEL WORKER'), ('PF01', 'PIPE FITTER'), ('WE01', 'WELDER'),
    ('EL01', 'ELECTRICIAN'), ('IN01', 'INSTRUMENT FITTER'), ('IS01', 'INSULATOR'),
    ('PA01', 'PAINTER'), ('EN01', 'ENGINEER'), ('PM01', 'PROJECT MANAGER'),
]

# Resource assignments: activity, up to four (resource, quantity with one
# implied decimal place).
ASSIGNMENTS = [
    ('000900011010', [('EX01', '0020'), ('CW01', '0040')]),
    ('000900011020', [('CW01', '0030')]),
    ('019999100250', [('EN01', '0030')]),
    ('010000140010', [('EX01', '0020'), ('CW01', '0060')]),
    ('010000140020', [('CW01', '0120'), ('CR01', '0010')]),
    ('010000150010', [('SW01', '0080'), ('CR01', '0010'), ('WE01', '0020')]),
    ('010000120010', [('PF01', '0040'), ('CR01', '0010')]),
    ('010000130010', [('PF01', '0100'), ('WE01', '0060')]),
    ('010000160010', [('IN01', '0040')]),
    ('010000170010', [('EL01', '0080')]),
    ('010000180010', [('IS01', '0030')]),
    ('010000190010', [('PA01', '0025')]),
    ('020000140010', [('EX01', '0030'), ('CW01', '0080')]),
    ('020000140020', [('CW01', '0150'), ('CR01', '0010')]),
    ('020000120010', [('WE01', '0080'), ('CR01', '0020'), ('PF01', '0040'), ('SW01', '0040')]),
    ('020000150010', [('SW01', '0060')]),
    ('020000130010', [('PF01', '0120'), ('WE01', '0080')]),
    ('020000170010', [('EL01', '0060')]),
    ('030000140010', [('CW01', '0100'), ('CR01', '0005')]),
    ('030000130010', [('PF01', '0060')]),
    ('910000000007', [('PM01', '0010'), ('EN01', '0005')]),
    ('910000000009', [('EN01', '0040'), ('PF01', '0020'), ('EL01', '0020')]),
]

# Costs: activity, first cost type and amount, labour cost type and amount.
COSTS = [
    ('000200200010', 'M', '  850000', 'L', '   12000'),
    ('000200300010', 'M', '  420000', ' ', ''),
    ('000200400010', 'M', '  180000', ' ', ''),
    ('000200500010', 'M', '  360000', 'L', '    8000'),
    ('000200600010', 'M', '  240000', ' ', ''),
    ('000200700010', 'M', '  310000', 'L', '    6000'),
    ('000100800010', 'M', '   90000', ' ', ''),
    ('000100900010', 'M', '   40000', ' ', ''),
    ('010000140010', 'M', '       0', 'L', '   64000'),
    ('010000140020', 'M', '  120000', 'L', '  210000'),
    ('010000150010', 'M', '   30000', 'L', '  180000'),
    ('010000120010', 'M', '       0', 'L', '   95000'),
    ('010000130010', 'M', '   60000', 'L', '  420000'),
    ('010000170010', 'M', '   45000', 'L', '  260000'),
    ('020000140020', 'M', '  150000', 'L', '  240000'),
    ('020000120010', 'M', '   80000', 'L', '  520000'),
    ('020000130010', 'M', '   70000', 'L', '  380000'),
    ('030000140010', 'M', '  200000', 'L', '  310000'),
    ('910000000007', 'M', '       0', 'L', ' 1450000'),
]

# Account lines of ENGACCTS.STD for the activities beginning 0002: key,
# description, spending curve code, duration.
ENGINEERING_ACCOUNTS = [
    ('0002002000', 'MAIN PUMPS', 'B', '0240'),
    ('0002003000', 'PIPING MATERIAL', 'S', '0160'),
    ('0002004000', 'REBAR AND CEMENT', 'F', '0080'),
    ('0002005000', 'STRUCTURAL STEEL', 'S', '0150'),
    ('0002006000', 'INSTRUMENTS', 'B', '0140'),
    ('0002007000', 'CABLES AND SWITCHGEAR', 'S', '0200'),
    ('0002008000', 'INSULATION', 'C', '0060'),
]


def g_record(identifier, description, tag, marker, duration, contractor, area):
    return put(160, [(0, 'G'), (6, identifier), (19, description), (52, tag), (70, marker),
                     (72, duration), (120, contractor), (140, area)])


def h_record(identifier, links):
    fields = [(0, 'H'), (6, identifier)]
    for k, (linked, letter, lag) in enumerate(links):
        fields += [(19 + 20 * k, linked), (32 + 20 * k, letter), (33 + 20 * k, lag)]
    return put(80, fields)


def k_record(identifier, items):
    fields = [(0, 'K'), (6, identifier)]
    for i, (code, quantity) in enumerate(items):
        fields += [(20 + 10 * i, code), (25 + 10 * i, quantity)]
    return put(80, fields)


def d_records():
    records = []
    for start in range(0, len(RESOURCES), 3):
        fields = [(0, 'D')]
        for i, (code, description) in enumerate(RESOURCES[start:start + 3]):
            fields += [(2 + 26 * i, code), (7 + 26 * i, description)]
        records.append(put(80, fields))
    return records


def n_record(identifier, first_type, first, labour_type, labour):
    return put(46, [(0, 'N'), (6, identifier), (20, first_type), (24, first), (34, labour_type),
                    (38, labour)])


def interface_file(first_date, second_date, title):
    lines = ['B    *', put(67, [(0, 'B'), (7, first_date), (15, second_date), (23, title)])]
    lines += ['D    *'] + d_records()
    lines += ['G    *'] + [g_record(*a) for a in ACTIVITIES]
    lines += ['H    *'] + [h_record(a, links) for a, links in LINKS]
    lines += ['K    *'] + [k_record(a, items) for a, items in ASSIGNMENTS]
    lines += ['N    *'] + [n_record(*c) for c in COSTS]
    return lines


def host_data():
    def cdef(digit, title):
        return put(40, [(0, 'CDEF CODE'), (11, digit), (21, title)])

    def cotl(digit, code, description=''):
        return put(64, [(0, 'COTL'), (7, digit), (27, code), (32, description)])

    codes = ['ZOCODES   CODE DICTIONARY OF THE ESTIMATE', '']
    codes += [cdef('1', 'CATEGORY')] + [cotl('1', c, d) for c, d in [
        ('APRC', 'PROCUREMENT'), ('UPRJ', 'PROJECT'), ('CSDV', 'SITE DEVELOPMENT'),
        ('ISET', 'EQUIPMENT SETTING'), ('KPIP', 'PIPING'), ('ECIV', 'CIVIL'),
        ('GSTL', 'STEELWORK'), ('MINS', 'INSTRUMENTATION'), ('OELC', 'ELECTRICAL'),
        ('QINL', 'INSULATION'), ('SPNT', 'PAINTING')]]
    codes += [cdef('2', 'AREA')] + [cotl('2', c, d) for c, d in [
        ('ORDR', 'ORDERS'), ('SDEV', 'SITE DEVELOPMENT'), ('AR01', 'PUMP HOUSE'),
        ('AR02', 'TANK FARM'), ('AR03', 'INTAKE'), ('PROJ', 'PROJECT')]]
    # Work packages: the three-character codes come from the activities'
    # user tags and match only codes of exactly three characters, so their
    # lines end after the code.
    codes += [cdef('3', 'WORK PACKAGE')] + [cotl('3', c, d) for c, d in [
        ('PROC', 'PROCUREMENT'), ('SDV ', 'SITE DEVELOPMENT'), ('AREA', 'AREA ENGINEERING'),
        ('PROJ', 'PROJECT')]]
    codes += [cotl('3', c) for c in ['CIV', 'STL', 'EQP', 'PIP', 'INS', 'ELE', 'INL', 'PNT']]
    codes += [cdef('4', 'ACCOUNT')] + [cotl('4', c, d) for c, d in [
        (' 007', 'PROJECT MANAGEMENT'), (' 009', 'COMMISSIONING'),
        (' 010', 'MECHANICAL COMPLETION'), (' 052', 'EQUIPMENT ORDERS'),
        (' 053', 'PIPING ORDERS'), (' 054', 'CIVIL ORDERS'), (' 055', 'STEEL ORDERS'),
        (' 056', 'INSTRUMENT ORDERS'), (' 057', 'ELECTRICAL ORDERS'),
        (' 058', 'INSULATION ORDERS'), (' 059', 'PAINT ORDERS'), (' 250', 'AREA ENGINEERING')]]
    write(os.path.join(DATA, 'ZOCODES.STD'), codes)

    write(os.path.join(DATA, 'ZOCODES2.STD'), [
        'ZOCODES2  SPENDING CURVES AND COST CODES',
        '',
        'CURV C  LINEAR           10 10 10 10 10 10 10 10 10 10',
        'CURV S  S-CURVE           2  5  9 14 20 20 14  9  5  2',
        'CURV F  FRONT LOADED     20 18 15 12 10  8  7  5  3  2',
        'CURV B  BACK LOADED       2  3  5  7  8 10 12 15 18 20',
        'COST M  MATERIAL',
        'COST L  LABOUR',
    ])

    accounts = ['ENGACCTS  ENGINEERING ACCOUNTS', '']
    for key, description, curve, duration in ENGINEERING_ACCOUNTS:
        accounts.append(put(74, [(3, key), (15, description), (60, curve), (70, duration)]))
    write(os.path.join(DATA, 'ENGACCTS.STD'), accounts)


def project():
    # RUK: the dates come from the schedule detail file; the header record
    # gives the title.
    write(os.path.join(PROJECT, PRIMAVERA_PROJECT_NAME + '.NET'),
          interface_file('02SEP24', '16SEP24', 'PUMP STATION EXPANSION'))
    write(os.path.join(PROJECT, 'sch0000.tmp'),
          ['PUMPSTN\tBASE\t1\tMONDAY\t5\t16\tSEP\t24\t02\tSEP\t24'])
    # Quorl: the project date and the constraint date of the header record.
    write(os.path.join(PROJECT, 'SPANNET'),
          interface_file('02SEP24', '16SEP24', 'PUMP STATION EXPANSION'))


if __name__ == '__main__':
    host_data()
    project()
