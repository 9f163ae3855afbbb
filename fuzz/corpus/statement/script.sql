create table t (id int)
GO
insert t values (1)
  go  
select * from t
GO
-- after the last GO
