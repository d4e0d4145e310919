DELETE FROM contact;
---
DELETE FROM extension;
---
DELETE FROM keypad_button;
---
DELETE FROM contact_member;
---
DELETE FROM homepage_layout;
---
DELETE FROM homepage_functions;
---
DELETE FROM homepage_search_button_layout;
---
DELETE FROM homepage_search_group;
---
DELETE FROM homepage_search_group_contact;
---
DELETE FROM language;
---
DELETE FROM shortnumber;
---
INSERT INTO 
contact (id, description, type )
 VALUES (58, 'Flat 1', 0) ;
---
INSERT INTO 
contact (id, description, type )
 VALUES (59, 'Flat 2', 0) ;
---
INSERT INTO 
contact (id, description, type )
 VALUES (63, 'Flat 4', 0) ;
---
INSERT INTO 
contact (id, description, type )
 VALUES (3, 'Entrance', 1) ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 1, 0, 'Flat 1', '00100000000', '00000101', '101', c.id from contact c where c.id = 58 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 2, 1, 'Flat 1 phone', '00700000001', '00E60001', NULL, c.id from contact c where c.id = 58 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 4, 0, 'Flat 2', '00100000000', '00000102', '102', c.id from contact c where c.id = 59 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 5, 0, 'Flat 4', NULL, '00D20001', '104', c.id from contact c where c.id = 63 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 6, 4294967295, 'Flat 4 phone', '00700000004', '00E60004', NULL, c.id from contact c where c.id = 63 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 7, 0, 'Entrance', '00800000000', '00E00000', NULL, c.id from contact c where c.id = 3 ;
---
INSERT INTO 
keypad_button (id, number, extension_id )
 VALUES (1, 257, 1) ;
---
INSERT INTO 
keypad_button (id, number, extension_id )
 VALUES (2, 258, 4) ;
---
INSERT INTO 
keypad_button (id, number, extension_id )
 VALUES (3, 13762561, 5) ;
---
INSERT INTO 
contact_member (id, description, contact_id )
 select 3, 'Flat 1 family', c.id from contact c where c.id = 58 ;
---
INSERT INTO 
homepage_layout (func )
 VALUES ('1-3') ;
---
INSERT INTO 
homepage_functions (pos, type, rawdata )
 VALUES (1, 0, NULL) ;
---
INSERT INTO 
homepage_functions (pos, type, rawdata )
 VALUES (3, 6, NULL) ;
---
INSERT INTO 
homepage_functions (pos, type, rawdata )
 VALUES (4, 5, NULL) ;
---
INSERT INTO 
homepage_functions (pos, type, rawdata )
 VALUES (5, 4, NULL) ;
---
INSERT INTO 
language (id, code )
 VALUES (1, 'en') ;
---
update setting_call_mode set callmode = 1 where id = 1;update setting_pilka_timeout set ringing_timeout=30, conversation_timeout=60;