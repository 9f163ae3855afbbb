# SPDX-License-Identifier: GPL-3.0-or-later
"""The sample databases Shop and VORN, created by --sample when missing; same content every time.

They are built with T-SQL through the engine itself, so the sample also shows what the server
understands. Pictures are small valid files: BMP and PNG are written here, the GIF and the JFIF
JPEG are kept as constants made once with ImageMagick, and the Exif JPEG is the JFIF one with its
APP0 segment replaced by a minimal Exif APP1 segment.
"""
from __future__ import annotations

import base64
import struct
import zlib

W, H = 32, 24

GIF = base64.b64decode(
    "R0lGODlhIAAYAPMAAHd9bLpbd5BwcKljdNNPe+hEfzSeYU2RZWaFafBAgAAAAAAAAAAAAAAAAAAAAAAAACH5BAAAAAAALAAA"
    "AAAgABgAAAS90MhJq70463xm/8YheiEJemKahmrrvnAst8hR23at5zvi8zifcEgsGnk/H8DILC6HS4BUiphaq9dpFau1er9g"
    "qcA7BgjO5vR5zC6j3+T2+j2v2+/4vH4+EPT9fYFnA3+BgoCDgISLjI2Oj5ABj5KLlI2WhAGam5ydnZmcA56aoqSbpZKaBKOe"
    "qwEEq7CusK+ur7e0sriyvL2+v7HAwsPCBcbHsMfIBMrNxszMztLT1MYJCdbX2tna2wXX3NoRADs=")
JFIF_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAoHBwgHBgoICAgLCgoLDhgQDg0NDh0VFhEYIx8lJCIfIiEmKzcvJik0KSEiMEEx"
    "NDk7Pj4+JS5ESUM8SDc9Pjv/2wBDAQoLCw4NDhwQEBw7KCIoOzs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7"
    "Ozs7Ozs7Ozs7Ozs7Ozv/wAARCAAYACADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAX/xAAWEAEBAQAAAAAAAAAA"
    "AAAAAAAAFGH/xAAXAQEBAQEAAAAAAAAAAAAAAAAABAUG/8QAGxEAAgEFAAAAAAAAAAAAAAAAABMCAxQVUWH/2gAMAwEAAhED"
    "EQA/AJ8mEmLcmEmK8l0ntSJJhJi3JhJhkui1LkmEmA4N9TZvriJMJMAfU2FxP//Z")


def _pixel(x: int, y: int) -> tuple[int, int, int]:
    return (40 + 200 * x // (W - 1), 60 + 160 * y // (H - 1), 160)


def bmp() -> bytes:
    row_size = (W * 3 + 3) // 4 * 4
    rows = []
    for y in range(H - 1, -1, -1):                      # bottom-up
        row = b"".join(bytes((b, g, r)) for r, g, b in (_pixel(x, y) for x in range(W)))
        rows.append(row + b"\0" * (row_size - len(row)))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 54) + header + data


def png() -> bytes:
    raw = b"".join(b"\0" + b"".join(bytes(_pixel(x, y)) for x in range(W)) for y in range(H))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def exif_jpeg() -> bytes:
    tiff = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", 0) + struct.pack("<I", 0)
    payload = b"Exif\0\0" + tiff
    app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    app0_len = struct.unpack(">H", JFIF_JPEG[4:6])[0]
    return JFIF_JPEG[:2] + app1 + JFIF_JPEG[4 + app0_len:]


def _hex(b: bytes) -> str:
    return "0x" + b.hex().upper()


_FIRST = ["Anna", "Ben", "Clara", "David", "Elif", "Farid", "Greta", "Hugo", "Ines", "Jonas",
          "Karin", "Luis", "Mona", "Nils", "Olga", "Pavel", "Quinn", "Rosa", "Sven", "Tara"]
_LAST = ["Novak", "Meyer", "Rossi", "García", "Dubois", "Kowalski", "Jensen", "Silva", "Müller",
         "O'Neill", "Lindqvist", "Horvat", "Costa", "Berg", "Walsh"]
_CITIES = ["Lyon", "Porto", "Graz", "Turku", "Gdańsk", "Cork", "Bergen", "Ghent", "Brno",
           "Malmö", "Bologna", "Zürich"]

SHOP_SCHEMA = """
CREATE TABLE dbo.Customers (
    CustomerID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name nvarchar(100) NOT NULL,
    City nvarchar(50) NULL,
    Email varchar(100) NULL,
    CreditLimit money NULL,
    CreatedAt datetime NOT NULL DEFAULT GETDATE()
);
CREATE TABLE dbo.Orders (
    OrderID int IDENTITY(1000,1) NOT NULL PRIMARY KEY,
    CustomerID int NOT NULL REFERENCES dbo.Customers (CustomerID),
    OrderDate datetime NOT NULL,
    Amount decimal(10,2) NOT NULL,
    Shipped bit NOT NULL DEFAULT 0,
    Notes nvarchar(max) NULL
);
CREATE TABLE dbo.Products (
    ProductID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name nvarchar(50) NOT NULL,
    Price money NOT NULL,
    PictureKind varchar(20) NULL,
    Picture varbinary(max) NULL
);
CREATE TABLE dbo.Members (
    ID int NOT NULL PRIMARY KEY,
    Name nvarchar(50) NOT NULL,
    Joined datetime NOT NULL
);
CREATE TABLE dbo.AllTypes (
    id int NOT NULL PRIMARY KEY,
    c_bit bit, c_tinyint tinyint, c_smallint smallint, c_int int, c_bigint bigint,
    c_real real, c_float float, c_decimal decimal(18,4), c_numeric numeric(28,8),
    c_money money, c_smallmoney smallmoney, c_date date, c_time time(7), c_datetime datetime,
    c_smalldatetime smalldatetime, c_datetime2 datetime2(7), c_datetimeoffset datetimeoffset(7),
    c_char char(10), c_varchar varchar(50), c_varcharmax varchar(max), c_text text,
    c_nchar nchar(10), c_nvarchar nvarchar(50), c_nvarcharmax nvarchar(max), c_ntext ntext,
    c_xml xml, c_binary binary(4), c_varbinary varbinary(50), c_varbinarymax varbinary(max),
    c_image image, c_uniqueidentifier uniqueidentifier
);
CREATE TABLE dbo.[a.b] (id int NOT NULL PRIMARY KEY, [x.y] nvarchar(20) NULL);
CREATE TABLE dbo.NoKey (Name nvarchar(20) NULL, Qty int NULL, Note varchar(30) NULL);
CREATE SCHEMA sales;
CREATE TABLE sales.Regions (RegionID int NOT NULL PRIMARY KEY, Name nvarchar(50) NOT NULL,
                            Manager nvarchar(50) NULL);
"""

SHOP_DATA = """
INSERT INTO dbo.Members (ID, Name, Joined) VALUES
    (1, N'O''Brien, Pat', '2021-03-05 14:30:00'), (2, N'José', '2020-12-31 00:00:00');
INSERT INTO dbo.AllTypes VALUES (1, 1, 200, -1234, 123456789, 9007199254740993, 1.5,
    3.14159265358979, 12345.6789, 1234.56789012, 922337203685.4775, 214748.3647, '2024-02-29',
    '13:45:30.1234567', '2024-02-29 13:45:30.123', '2024-02-29 13:45:00',
    '2024-02-29 13:45:30.1234567', '2024-02-29 13:45:30.1234567+02:00', 'char', 'varchar',
    'varchar(max) text', 'text value', N'nchar', N'nvarchar ☃', N'nvarchar(max) ☃', N'ntext ☃',
    N'<root><item>1</item></root>', 0x01020304, 0xCAFE, 0x000102030405, 0x4749463839,
    '6F9619FF-8B86-D011-B42D-00C04FC964FF');
INSERT INTO dbo.AllTypes (id) VALUES (2);
INSERT INTO dbo.[a.b] (id, [x.y]) VALUES (1, N'one'), (2, N'two');
INSERT INTO dbo.NoKey (Name, Qty, Note) VALUES (N'apple', 1, 'dup'), (N'apple', 1, 'dup'),
    (N'pear', 2, 'single'), (NULL, 3, NULL);
INSERT INTO sales.Regions VALUES (1, N'North', N'Ada'), (2, N'South', N'Bo'), (3, N'East', NULL);
CREATE VIEW dbo.CustomerOrders AS
    SELECT c.CustomerID, c.Name, c.City, o.OrderID, o.OrderDate, o.Amount
    FROM dbo.Customers AS c JOIN dbo.Orders AS o ON o.CustomerID = c.CustomerID;
"""

PROCEDURES = [
    """CREATE PROCEDURE dbo.CustomersByCity @City nvarchar(50) = N'Lyon'
AS
SELECT CustomerID, Name, City FROM dbo.Customers WHERE City = @City ORDER BY CustomerID""",
    """CREATE PROCEDURE dbo.TopCustomers @Count int = 5
AS
SELECT TOP (@Count) c.CustomerID, c.Name, SUM(o.Amount) AS Total
FROM dbo.Customers c JOIN dbo.Orders o ON o.CustomerID = c.CustomerID
GROUP BY c.CustomerID, c.Name ORDER BY Total DESC, c.CustomerID""",
]

USERS = [(5, "clerk", "db_datareader", "clerk", "dbo", b"\x01\x05\x00\x00\x00\x00\x00\x05"),
         (6, "manager", "db_owner", "manager", "dbo", b"\x01\x05\x00\x00\x00\x00\x00\x06")]

VORN = """
CREATE TABLE dbo.Parts (PartNo varchar(10) NOT NULL PRIMARY KEY, Description nvarchar(100) NULL,
                        Qty int NOT NULL DEFAULT 0);
INSERT INTO dbo.Parts VALUES ('P-100', N'Bolt', 120), ('P-200', N'Nut', 300),
    ('P-300', N'Washer', 75), ('P-400', N'Bracket', 12), ('P-500', N'Hinge', 0);
"""


def _run(session, sql: str) -> None:
    from results import Error
    for item in session.execute(sql):
        if isinstance(item, Error):
            raise RuntimeError("sample database: %s" % item.message)
        rows = getattr(item, "rows", None)
        if rows is not None:
            list(rows)


def _customers() -> str:
    values = []
    for i in range(300):
        first = _FIRST[i % len(_FIRST)]
        last = _LAST[(i * 7) % len(_LAST)]
        city = _CITIES[(i * 5) % len(_CITIES)]
        name = ("%s %s" % (first, last)).replace("'", "''")
        email = "%s.%s%d@example.com" % (first.lower(), "x" if "'" in last else "c", i + 1)
        limit = "NULL" if i % 10 == 9 else "%d.%02d" % (500 + (i * 37) % 5000, i % 100)
        created = "2023-%02d-%02d %02d:%02d:00" % (1 + i % 12, 1 + i % 28, 8 + i % 10, i % 60)
        values.append("(N'%s', N'%s', '%s', %s, '%s')" % (name, city, email, limit, created))
    return "INSERT INTO dbo.Customers (Name, City, Email, CreditLimit, CreatedAt) VALUES " + \
        ",\n".join(values)


def _orders() -> str:
    values = []
    for i in range(500):
        customer = 1 + (i * 13) % 300
        date = "2024-%02d-%02d %02d:00:00" % (1 + i % 12, 1 + (i * 3) % 28, 9 + i % 8)
        amount = "%d.%02d" % (10 + (i * 53) % 990, (i * 17) % 100)
        note = "NULL" if i % 4 else "N'Order note %d'" % i
        values.append("(%d, '%s', %s, %d, %s)" % (customer, date, amount, i % 3 == 0, note))
    return "INSERT INTO dbo.Orders (CustomerID, OrderDate, Amount, Shipped, Notes) VALUES " + \
        ",\n".join(values)


def _products() -> str:
    rows = [("Bitmap Lamp", "19.99", "bmp", bmp()), ("Portable Nest", "249.00", "png", png()),
            ("Gif Wrap", "4.50", "gif", GIF), ("Jiffy Jar", "7.25", "jpeg-jfif", JFIF_JPEG),
            ("Exif Camera", "399.95", "jpeg-exif", exif_jpeg()),
            ("Plain Blob", "1.00", "text", "Not a picture, just some bytes.\r\n".encode()),
            ("No Picture", "0.99", None, None)]
    values = ["(N'%s', %s, %s, %s)" % (n, p, "'%s'" % k if k else "NULL",
                                        _hex(b) if b is not None else "NULL")
              for n, p, k, b in rows]
    return "INSERT INTO dbo.Products (Name, Price, PictureKind, Picture) VALUES " + \
        ",\n".join(values)


def create_shop(engine) -> None:
    engine.create_database("Shop")
    s = engine.login("sa", engine.sa_password, "Shop")
    try:
        _run(s, "SET NOCOUNT ON")
        _run(s, SHOP_SCHEMA)
        _run(s, SHOP_DATA)
        _run(s, _customers())
        _run(s, _orders())
        _run(s, _products())
        for proc in PROCEDURES:
            _run(s, proc)
        cat = s.catalog("Shop")
        s.con.executemany("INSERT INTO %s VALUES (?, ?, ?, ?, ?, ?)" % cat.q("__tw_users"), USERS)
    finally:
        s.close()


def create_vorn(engine) -> None:
    engine.create_database("VORN")
    s = engine.login("sa", engine.sa_password, "VORN")
    try:
        _run(s, VORN)
    finally:
        s.close()


def create_missing(engine) -> None:
    if engine.find_database("Shop") is None:
        create_shop(engine)
    if engine.find_database("VORN") is None:
        create_vorn(engine)
