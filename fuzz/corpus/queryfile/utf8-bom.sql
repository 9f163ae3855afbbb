SELECT N'ä€' AS x
GO
