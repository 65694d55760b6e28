-- Kopf
SELECT 1;;SELECT 2
  -- x
)
;
SELECT * FROM t; -- alle
