SELECT 1
;
--x
INSERT INTO t VALUES ('a;b')
