DELETE FROM plant_tree;
---
DELETE FROM extension;
---
DELETE FROM phone_book;
---
DELETE FROM l3addr_to_sipaccount;
---
DELETE FROM aux_tree;
---
DELETE FROM folder;
---
DELETE FROM r_tronconi_sipaccount;
---
DELETE FROM r_portieri_targhe;
---
DELETE FROM preferiti;
---
DELETE FROM preferiti_utenti;
---
DELETE FROM queue_member_attivi;
---
DELETE FROM queue_member;
---
DELETE FROM queue;
---
DELETE FROM portieri;
---
DELETE FROM utenti;
---
DELETE FROM gwextension;
---
DELETE FROM gwvoip;
---
DELETE FROM server;
---
DELETE FROM r_l3netmask_targhe;
---
DELETE FROM gruppi_permessi;
---
DELETE FROM comandiaux;
---
DELETE FROM contacts;
---
DELETE FROM gruppi_attuatori;
---
DELETE FROM targhe;
---
DELETE FROM sip_buddies;
---
DELETE FROM tronconi;
---
DELETE FROM l3netmask;
---
INSERT INTO 
tronconi (numero, descrizione, id )
 VALUES ('A', 'Gateway 1', 6) ;
---
INSERT INTO 
tronconi (numero, descrizione, id )
 VALUES ('B', 'Gateway 2', 15) ;
---
INSERT INTO 
gruppi_permessi (nome, charperm, id )
 VALUES ('¿', '¿', 65536) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00101000000', '00101000000', '00101000000', '00101000000', '65540fb311b8b696ea10c866060a2c49', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00001000000', '00001000000', '00001000000', '00001000000', '897075ce06048f15f9bc2cac34e53d2d', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, allow, progressinband )
 VALUES ('00600000010', '00600000010', '00600000010', '00600000010', 'alaw;ulaw', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00600100010', '00600100010', '00600100010', '00600100010', '9a1c2a4cfb675cf0c5727415030a2876', 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00101100000', '00101100000', '00101100000', '00101100000', 'a2664d1fb7c26f9f6e3f02e9d77b2503', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00001100000', '00001100000', '00001100000', '00001100000', 'f203b59741fcbf65b39e72960b0e12d4', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, allow, progressinband )
 VALUES ('00600000011', '00600000011', '00600000011', '00600000011', 'alaw;ulaw', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00600100011', '00600100011', '00600100011', '00600100011', '89ecc42f4e8393f3c67efbe3ddbb6ca4', 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00800000002', '00800000002', '00800000002', '00800000002', 'cfc28bf981ec4f14a2d2f83315fe0d59', NULL) ;
---
INSERT INTO 
targhe (descrizione, addr, id, trunk_id, tipo )
 VALUES ('Camera', '0002', 9, 6, 0) ;
---
INSERT INTO 
targhe (descrizione, addr, id, trunk_id, tipo )
 VALUES ('Camera', '0002', 18, 15, 0) ;
---
INSERT INTO 
targhe (descrizione, addr, id, trunk_id, tipo, sipaccount_id )
 select 'Gate', '0002', 24, 6, 1, s.id from sip_buddies s where s.username = '00800000002' ;
---
INSERT INTO 
utenti (descrizione, addr, id, trunk_id, enabled, callcode, videotype, sn, app_remote_commands )
 VALUES ('Marlo ''Gateway 1''', '0001', 8, 6, 1, '0001', 'low', NULL, 1) ;
---
INSERT INTO 
utenti (descrizione, addr, id, trunk_id, enabled, callcode, videotype, sn, app_remote_commands )
 VALUES ('Marlo ''Gateway 2''', '0001', 17, 15, 1, '0001', 'low', NULL, 1) ;
---
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'A' and s.accountcode = '00101000000' ;
---
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'A' and s.accountcode = '00001000000' ;
---
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'B' and s.accountcode = '00101100000' ;
---
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'B' and s.accountcode = '00001100000' ;
---
INSERT INTO 
folder (descrizione, id )
 VALUES ('Plant Tarn', 1) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 1, 24, 1) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, troncone_id )
 VALUES ('¿', 2, 13, 6) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 3, 4, 8) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 5, 6, 9) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwvoip_id )
 VALUES ('¿', 7, 10, 10) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwexten_id )
 VALUES ('¿', 8, 9, 14) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 11, 12, 24) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, troncone_id )
 VALUES ('¿', 14, 23, 15) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 15, 16, 17) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 17, 18, 18) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwvoip_id )
 VALUES ('¿', 19, 22, 19) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwexten_id )
 VALUES ('¿', 20, 21, 23) ;
---
INSERT INTO 
gwvoip (id, descrizione, sipaccount_id )
 select 10, 'Pabx', s.id from sip_buddies s where s.username = '00600000010' ;
---
INSERT INTO 
gwvoip (id, descrizione, sipaccount_id )
 select 19, 'Pabx', s.id from sip_buddies s where s.username = '00600000011' ;
---
INSERT INTO 
gwextension (id, descrizione, label, gwvoip_id, callcode )
 VALUES (14, 'Ext \\ 1', '00600100010', 10, NULL) ;
---
INSERT INTO 
gwextension (id, descrizione, label, gwvoip_id, callcode )
 VALUES (23, 'Ext \\ 1', '00600100011', 19, NULL) ;
---
INSERT INTO 
phone_book (description, short_number, trunknum, addr, sipaccount )
 VALUES ('Marlo ''Gateway 1''', '0001', 'A', '0001', '00101000000') ;
---
INSERT INTO 
phone_book (description, short_number, trunknum, addr, sipaccount )
 VALUES ('Marlo ''Gateway 2''', '0001', 'B', '0001', '00101100000') ;
---
INSERT INTO 
extension (exten )
 VALUES ('0001') ;
---
INSERT INTO 
extension (exten )
 VALUES ('0001') ;
---
