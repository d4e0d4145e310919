DELETE FROM contact;
---
DELETE FROM extension;
---
DELETE FROM keypad_button;
---
DELETE FROM shortnumber;
---
INSERT INTO 
contact (id, description, type )
 VALUES (66, 'Flat 3', 0) ;
---
INSERT INTO 
contact (id, description, type )
 VALUES (27, 'Side gate', 1) ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 1, 0, 'Flat 3', '00100000000', '00000103', '103', c.id from contact c where c.id = 66 ;
---
INSERT INTO 
extension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )
 select 2, 0, 'Side gate', '00800000001', '00E00001', NULL, c.id from contact c where c.id = 27 ;
---
INSERT INTO 
keypad_button (id, number, extension_id )
 VALUES (1, 259, 1) ;
---
update setting_call_mode set callmode = 1 where id = 1;update setting_pilka_timeout set ringing_timeout=30, conversation_timeout=60;