with x as (select 1 a)select a from x
Go

exec sp_helpuser
