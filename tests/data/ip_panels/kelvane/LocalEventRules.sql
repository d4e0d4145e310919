DELETE FROM codes;
---
DELETE FROM event_rules;
---
INSERT INTO 
codes (code, code_type, input_addr )
 VALUES ('856cf12f08fb5df6a3fc3e6afb50db0d', 2, 1) ;
---
INSERT INTO 
codes (code, code_type, input_addr )
 VALUES ('81dc9bdb52d04dc20036dbd8313ed055', 0, 2) ;
---
