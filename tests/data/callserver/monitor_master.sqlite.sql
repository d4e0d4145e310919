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
gruppi_permessi (nome, charperm, id )
 VALUES ('¿', '¿', 65536) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context, auth, host, port, progressinband )
 VALUES ('server00F40001', 'server00F40001', 'server00F40001', 'server00F40001', 'Serverkey00F40001', 'server00F40001', 'external', NULL, '127.0.0.5', 0, 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context, auth, host, port, progressinband )
 VALUES ('server00F30001', 'server00F30001', 'server00F30001', 'server00F30001', 'Serverkey00F30001', 'server00F30001', 'external', NULL, '127.0.0.6', 0, 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00401200001', '00401200001', '00401200001', '00401200001', 'f1a855cf520bf9146a82ed870aa27e64', 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00401200002', '00401200002', '00401200002', '00401200002', 'f10ae5261a6c99492c82c1bb2eda9c41', 'never') ;
---
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, username, sipaccount_id, videotype, sn, app_remote_commands )
 select 'Master', '0001', 6, 1, 0, NULL, s.id, 'high', NULL, 1 from sip_buddies s where s.username = '00401200001' ;
---
INSERT INTO 
utenti (descrizione, addr, id, enabled, videotype, sn, app_remote_commands )
 VALUES ('Flat', '0001', 8, 1, 'low', NULL, 1) ;
---
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, username, sipaccount_id, videotype, sn, app_remote_commands )
 select 'Slave', '0002', 10, 1, 0, NULL, s.id, 'low', NULL, 1 from sip_buddies s where s.username = '00401200002' ;
---
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 select 6, 'Master', s.id, '127.0.0.5', 1 from sip_buddies s where s.username = 'server00F40001' ;
---
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 select 11, 'Voskel', s.id, '127.0.0.6', 0 from sip_buddies s where s.username = 'server00F30001' ;
---
INSERT INTO 
queue_member_attivi (queue_name, interface, penalty )
 VALUES ('00100500000', 'Local/00401200001@queues', '1') ;
---
INSERT INTO 
queue_member_attivi (queue_name, interface, penalty )
 VALUES ('00100500000', 'Local/00401200002@queues', '1') ;
---
INSERT INTO 
folder (descrizione, id )
 VALUES ('Plant Tarn', 1) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 1, 12, 1) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 2, 9, 6) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 3, 8, 8) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 4, 5, 10) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 6, 7, 6) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 10, 11, 11) ;
---
