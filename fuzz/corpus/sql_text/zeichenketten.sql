SELECT 'a;b', "c;d"; SELECT [x;y] -- ;
, `e;f`;
;
SELECT 'offen;
