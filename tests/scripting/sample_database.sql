-- SPDX-License-Identifier: GPL-3.0-or-later
-- A small trading database written the way published sample install scripts are: quoted names
-- with spaces, a table that refers to itself, named CHECK and DEFAULT constraints, keys checked
-- off while rows go in, and the old sysobjects view to drop what is there.
SET QUOTED_IDENTIFIER ON
GO
if exists (select * from sysobjects where id = object_id('dbo.Sales by Region') and sysstat & 0xf = 4)
	drop procedure "dbo"."Sales by Region"
GO
if exists (select * from sysobjects where id = object_id('dbo.Order Totals') and sysstat & 0xf = 2)
	drop view "dbo"."Order Totals"
GO
if exists (select * from sysobjects where id = object_id('dbo.Order Lines') and sysstat & 0xf = 3)
	drop table "dbo"."Order Lines"
GO
CREATE TABLE "Staff" (
	"StaffID" "int" IDENTITY (1, 1) NOT NULL ,
	"LastName" nvarchar (20) NOT NULL ,
	"FirstName" nvarchar (10) NOT NULL ,
	"HireDate" "datetime" NULL ,
	"ReportsTo" "int" NULL ,
	"Notes" "ntext" NULL ,
	CONSTRAINT "PK_Staff" PRIMARY KEY  CLUSTERED ("StaffID"),
	CONSTRAINT "FK_Staff_Staff" FOREIGN KEY ("ReportsTo") REFERENCES "dbo"."Staff" ("StaffID"),
	CONSTRAINT "CK_HireDate" CHECK (HireDate < getdate())
)
GO
CREATE INDEX "LastName" ON "dbo"."Staff"("LastName")
GO
CREATE TABLE "Customer Groups" (
	"GroupID" "int" IDENTITY (1, 1) NOT NULL ,
	"Group Name" nvarchar (15) NOT NULL ,
	"Description" nvarchar (200) NULL ,
	CONSTRAINT "PK_Customer_Groups" PRIMARY KEY  CLUSTERED ("GroupID")
)
GO
CREATE UNIQUE INDEX "Group Name" ON "dbo"."Customer Groups"("Group Name")
GO
CREATE TABLE "Customers" (
	"CustomerID" nchar (5) NOT NULL ,
	"CompanyName" nvarchar (40) NOT NULL ,
	"GroupID" "int" NULL ,
	"Region" nvarchar (15) NULL ,
	"Credit" "money" NULL CONSTRAINT "DF_Customers_Credit" DEFAULT (0),
	CONSTRAINT "PK_Customers" PRIMARY KEY  CLUSTERED ("CustomerID"),
	CONSTRAINT "FK_Customers_Groups" FOREIGN KEY ("GroupID") REFERENCES "dbo"."Customer Groups" ("GroupID"),
	CONSTRAINT "CK_Credit" CHECK (Credit >= 0)
)
GO
CREATE TABLE "Orders" (
	"OrderID" "int" IDENTITY (10248, 1) NOT NULL ,
	"CustomerID" nchar (5) NULL ,
	"StaffID" "int" NULL ,
	"OrderDate" "datetime" NULL ,
	"Freight" "money" NULL CONSTRAINT "DF_Orders_Freight" DEFAULT (0),
	"Ship Name" nvarchar (40) NULL ,
	CONSTRAINT "PK_Orders" PRIMARY KEY  CLUSTERED ("OrderID"),
	CONSTRAINT "FK_Orders_Customers" FOREIGN KEY ("CustomerID") REFERENCES "dbo"."Customers" ("CustomerID"),
	CONSTRAINT "FK_Orders_Staff" FOREIGN KEY ("StaffID") REFERENCES "dbo"."Staff" ("StaffID")
)
GO
CREATE INDEX "OrderDate" ON "dbo"."Orders"("OrderDate")
GO
CREATE TABLE "Order Lines" (
	"OrderID" "int" NOT NULL ,
	"Product" nvarchar (40) NOT NULL ,
	"UnitPrice" "money" NOT NULL CONSTRAINT "DF_Order_Lines_UnitPrice" DEFAULT (0),
	"Quantity" "smallint" NOT NULL CONSTRAINT "DF_Order_Lines_Quantity" DEFAULT (1),
	"Discount" "real" NOT NULL CONSTRAINT "DF_Order_Lines_Discount" DEFAULT (0),
	CONSTRAINT "PK_Order_Lines" PRIMARY KEY  CLUSTERED ("OrderID", "Product"),
	CONSTRAINT "FK_Order_Lines_Orders" FOREIGN KEY ("OrderID") REFERENCES "dbo"."Orders" ("OrderID"),
	CONSTRAINT "CK_Discount" CHECK (Discount >= 0 and (Discount <= 1)),
	CONSTRAINT "CK_Quantity" CHECK (Quantity > 0),
	CONSTRAINT "CK_UnitPrice" CHECK (UnitPrice >= 0)
)
GO
ALTER TABLE "Staff" NOCHECK CONSTRAINT ALL
GO
ALTER TABLE "Orders" NOCHECK CONSTRAINT ALL
GO
SET IDENTITY_INSERT "Staff" ON
GO
INSERT "Staff"("StaffID","LastName","FirstName","HireDate","ReportsTo") VALUES(1,'Reyes','Ana','2019-05-01',2)
INSERT "Staff"("StaffID","LastName","FirstName","HireDate","ReportsTo") VALUES(2,'Okafor','Ben','2018-03-12',NULL)
INSERT "Staff"("StaffID","LastName","FirstName","HireDate","ReportsTo") VALUES(3,'Lind','Cora','2020-11-30',2)
GO
SET IDENTITY_INSERT "Staff" OFF
GO
INSERT "Customer Groups"("Group Name","Description") VALUES('Retail','Shops and stalls')
INSERT "Customer Groups"("Group Name","Description") VALUES('Trade','Resellers')
GO
INSERT "Customers" VALUES('ALPHA','Alpha Goods',1,'North',100)
INSERT "Customers" VALUES('BETA','Beta Traders',2,NULL,0)
GO
INSERT "Orders"("CustomerID","StaffID","OrderDate","Freight","Ship Name") VALUES('ALPHA',1,'2021-02-03',12.5,'Alpha Goods')
INSERT "Orders"("CustomerID","StaffID","OrderDate","Freight","Ship Name") VALUES('BETA',3,'2021-02-04',7,'Beta Traders')
GO
INSERT "Order Lines" VALUES(10248,'Tea',4.5,10,0)
INSERT "Order Lines" VALUES(10248,'Rice',2,3,0.1)
INSERT "Order Lines" VALUES(10249,'Tea',4.5,1,0)
GO
ALTER TABLE "Staff" CHECK CONSTRAINT ALL
GO
ALTER TABLE "Orders" CHECK CONSTRAINT ALL
GO
create view "Order Totals" AS
SELECT "Order Lines".OrderID, SUM("Order Lines".UnitPrice * "Order Lines".Quantity) AS Total
FROM "Order Lines"
GROUP BY "Order Lines".OrderID
GO
create view "Customers by Group" AS
SELECT c.CompanyName, g."Group Name"
FROM Customers c INNER JOIN "Customer Groups" g ON g.GroupID = c.GroupID
GO
create procedure "Sales by Region"
	@Region nvarchar(15), @Count int OUTPUT
AS
SELECT @Count = COUNT(*) FROM Customers WHERE Region = @Region
SELECT CompanyName FROM Customers WHERE Region = @Region
GO
create procedure "Staff Orders" @StaffID int AS
SELECT OrderID, OrderDate FROM Orders WHERE StaffID = @StaffID ORDER BY OrderID
GO
create function "dbo"."Line Total" (@Price money, @Quantity smallint)
RETURNS money
AS
BEGIN
	RETURN @Price * @Quantity
END
GO
