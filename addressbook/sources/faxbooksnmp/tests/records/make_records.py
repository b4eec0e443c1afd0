#!/usr/bin/python3
"""Writes the simulated devices of the faxbooksnmp tests (one folder each,
public.snmprec sorted by OID). Run it after changing the book below."""
import os

P = "1.3.6.1.4.1.99473.2.3.50.1.3.22"
IDENTITY = "1.3.6.1.4.1.99473.2.3.50.1.2.3.1.3.1"
SYS_OBJECT_ID = "1.3.6.1.2.1.1.2.0"
FAX_LINE = "1.3.6.1.4.1.99473.2.3.17.1"

# Contact columns: u = UCS-2 text, t = text as sent, i = integer.
CONTACT_KINDS = {3: "u", 4: "t", 6: "t", 7: "t", 5: "i", 10: "u", 11: "u", 9: "u", 29: "u",
                 30: "u", 12: "t", 22: "t", 31: "u", 13: "t", 14: "t", 15: "i", 18: "i",
                 20: "i", 21: "i", 23: "i", 16: "i", 17: "i", 27: "i", 24: "i", 25: "i",
                 26: "i", 34: "u", 35: "t", 33: "t", 8: "i", 37: "i"}
GROUP_KINDS = {2: "i", 3: "u", 4: "u", 5: "i", 6: "t", 7: "t", 8: "i", 9: "i", 10: "i"}

CONTACTS = [
    {3: "Jos\u00e9 M\u00fcller", 4: "0311112222", 6: "12", 7: "34", 5: 2, 10: "M\u00fcller",
     11: "Jos\u00e9", 9: "MULLER", 29: "Acme", 30: "Sales", 12: "", 22: "jose@example.com",
     31: "VIP /*/ client", 13: "", 14: "secret", 15: 1, 18: 0, 20: 1, 21: 0, 23: 1, 16: 0,
     17: 2, 27: 1, 24: 2, 25: 3, 26: 140, 34: "Owner", 35: "pw2", 33: "0900", 8: 11, 37: 12},
    {3: "\u5c71\u7530 \u592a\u90ce", 4: "0333334444", 6: "", 7: "", 5: 1, 10: "\u5c71\u7530",
     11: "\u592a\u90ce", 9: "\u30e4\u30de\u30c0", 29: "\u682a\u5f0f\u4f1a\u793e",
     30: "\u55b6\u696d", 12: "0355556666", 22: "taro@example.jp", 31: "line1\nline2",
     13: "9", 14: "", 15: 0, 18: 1, 20: -1, 21: 1, 23: 0, 16: 1, 17: 0, 27: 2, 24: 1,
     25: 1, 26: 30, 34: "", 35: "", 33: "", 8: 12, 37: 7},
    {3: "", 4: "0377778888", 6: "", 7: "", 5: 0, 10: "", 11: "", 9: "", 29: "", 30: "",
     12: "", 22: "", 31: "", 13: "", 14: "", 15: 0, 18: 0, 20: 0, 21: 0, 23: 0, 16: 0, 17: 0,
     27: 0, 24: 0, 25: 0, 26: 0, 34: "", 35: "", 33: "", 8: 13, 37: 0},
]
GROUPS = [
    {2: 1, 3: "Team", 4: "TEAM", 5: 0, 6: "team@example.com", 7: "0300", 8: 11, 9: 1, 10: 7},
    {2: 1, 3: "Team", 4: "TEAM", 5: 0, 6: "team@example.com", 7: "0300", 8: 12, 9: 2, 10: 7},
    {2: 2, 3: "\u55b6\u696d", 4: "\u30a8\u30a4\u30ae\u30e7\u30a6", 5: 1, 6: "", 7: "",
     8: 13, 9: 1, 10: 8},
]


def value(kind, v):
    if kind == "i":
        return "2|%d" % v
    if kind == "u":
        return "4x|" + v.encode("utf-16-le").hex()
    return "4x|" + v.encode("ascii").hex()


def book(contacts=True, groups=True, skip_columns=(), variations=None):
    records = {}
    if contacts:
        records[P + ".1.1.2.1.1"] = "2|%d" % len(CONTACTS)
        for r, row in enumerate(CONTACTS, 1):
            for col, kind in CONTACT_KINDS.items():
                if col not in skip_columns:
                    records["%s.1.1.%d.1.%d" % (P, col, r)] = value(kind, row[col])
    if groups:
        records[P + ".2.1.11.1.1"] = "2|%d" % len(GROUPS)
        for r, row in enumerate(GROUPS, 1):
            for col, kind in GROUP_KINDS.items():
                records["%s.2.1.%d.1.%d" % (P, col, r)] = value(kind, row[col])
    for oid, record in (variations or {}).items():
        records[oid] = record
    return records


def device(name, records, sys_object_id=FAX_LINE):
    records = dict(records)
    records[SYS_OBJECT_ID] = "6|" + sys_object_id
    records["1.3.6.1.2.1.1.5.0"] = "4|" + name
    os.makedirs(name, exist_ok=True)
    key = lambda oid: [int(arc) for arc in oid.split(".")]
    with open(os.path.join(name, "public.snmprec"), "w") as f:
        for oid in sorted(records, key=key):
            f.write("%s|%s\n" % (oid, records[oid]))


def cell(col, row):
    return "%s.1.1.%d.1.%d" % (P, col, row)


device("fax_book", book())
device("fax_book_no_email_column", book(skip_columns=(22,)))
device("fax_book_no_groups", book(groups=False))
device("fax_book_no_contacts", book(contacts=False))
device("fax_book_no_lists", book(contacts=False, groups=False))
device("fax_book_arc_170", book(), "1.3.6.1.4.1.99473.2.3.170.1")
device("other_line", book(), "1.3.6.1.4.1.99473.2.3.15.3")
device("other_line_identity", dict(book(), **{IDENTITY: "4|XJ"}))
# Row 1's last cell takes 3 s, time for a Cancel while row 1 is being read.
device("fax_book_slow_row", book(variations={
    cell(37, 1): "2:delay|value=12,wait=3000"}))
# Row 2's first cell takes 3 s, time for a Cancel once row 1 has been read.
device("fax_book_slow_second_row", book(variations={
    cell(3, 2): "4:delay|hexvalue=%s,wait=3000" % "\u5c71".encode("utf-16-le").hex()}))
# The first cell of row 2 holds the (single-threaded) simulator for a
# minute: from there on the device answers nothing.
device("fax_book_stalls", book(variations={
    cell(3, 2): "4:delay|hexvalue=%s,wait=60000" % "\u5c71".encode("utf-16-le").hex()}))
device("fax_book_count_stalls", book(variations={
    P + ".1.1.2.1.1": "2:delay|value=3,wait=3000"}))
