SELECT TOP (5) i.id, [Name] AS name
FROM [Shop].dbo.[Items] AS i -- all
WHERE i.id IN (SELECT id FROM Other)
ORDER BY i.id;
