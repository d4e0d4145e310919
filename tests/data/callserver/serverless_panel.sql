DELETE FROM plant_tree;
DELETE FROM extension;
DELETE FROM phone_book;
DELETE FROM l3addr_to_sipaccount;
DELETE FROM aux_tree;
DELETE FROM folder;
DELETE FROM r_tronconi_sipaccount;
DELETE FROM r_portieri_targhe;
DELETE FROM preferiti;
DELETE FROM preferiti_utenti;
DELETE FROM queue_member_attivi;
DELETE FROM queue_member;
DELETE FROM queue;
DELETE FROM portieri;
DELETE FROM utenti;
DELETE FROM gwextension;
DELETE FROM gwvoip;
DELETE FROM server;
DELETE FROM r_l3netmask_targhe;
DELETE FROM gruppi_permessi;
DELETE FROM comandiaux;
DELETE FROM contacts;
DELETE FROM gruppi_attuatori;
DELETE FROM targhe;
DELETE FROM sip_buddies;
DELETE FROM tronconi;
DELETE FROM l3netmask;
INSERT INTO 
gruppi_permessi (nome, charperm, id )
 VALUES ('¿', '¿', 65536) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context, progressinband )
 VALUES ('server00F01000', 'server00F01000', 'server00F01000', 'server00F01000', 'Serverkey00F01000', 'server00F01000', 'external', 'yes') ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00800000001', '00800000001', '00800000001', '00800000001', '374c318af9393f8c568e4b8a54edb550', NULL) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00400800001', '00400800001', '00400800001', '00400800001', '5a52d25ca4b3d12daef05327d947c312', NULL) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00700000001', '00700000001', '00700000001', '00700000001', '1d3c516ed50ac3ea4ebb009f7442586d', 'yes') ;
INSERT INTO 
targhe (descrizione, addr, id, tipo, sipaccount_id )
 (select 'Gate', '0001', 6, 1, s.id from sip_buddies s where s.username = '00800000001') ;
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, username, sipaccount_id, videotype, sn, app_remote_commands )
 (select 'Flat 1', '0001', 9, True, 0, NULL, s.id, 'low', NULL, True from sip_buddies s where s.username = '00400800001') ;
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, sipaccount_id, videotype, sn, app_remote_commands )
 (select 'Phone', '0001', 10, False, 0, s.id, 'low', NULL, True from sip_buddies s where s.username = '00700000001') ;
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 (select 1, 'Plant Tarn', s.id, '127.0.0.9', True from sip_buddies s where s.username = 'server00F01000') ;
INSERT INTO 
folder (descrizione, id )
 VALUES ('Block A', 7) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 1, 10, 1) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 2, 3, 6) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 4, 9, 7) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 5, 6, 9) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 7, 8, 10) ;
