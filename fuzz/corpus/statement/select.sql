	 SELECT name
  FROM sys.tables -- GO
 WHERE name <> 'GO'
