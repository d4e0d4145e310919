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
 VALUES ('A', 'Gateway', 19) ;
---
INSERT INTO 
gruppi_permessi (nome, charperm, id )
 VALUES ('¿', '¿', 65536) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context, auth, host, port, progressinband )
 VALUES ('server00F11234', 'server00F11234', 'server00F11234', 'server00F11234', 'Serverkey00F11234', 'server00F11234', 'external', NULL, '127.0.0.5', 0, 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context, progressinband )
 VALUES ('server00F00000', 'server00F00000', 'server00F00000', 'server00F00000', 'Serverkey00F00000', 'server00F00000', 'external', 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00200000001', '00200000001', '00200000001', '00200000001', '86c3390dc20da9fb552335eb55c1bc66', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00400800018', '00400800018', '00400800018', '00400800018', 'fe65d99095a23e9ecfc541ba37a7485d', NULL) ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, transport, progressinband )
 VALUES ('00700100005', '00700100005', '00700100005', '00700100005', '20377a8b6c0ac8eff7fd05acaa44af1b', 'tcp,udp', 'never') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00500000007', '00500000007', '00500000007', '00500000007', 'cf0c5963f9e264fd41b1de7b48007d11', 'yes') ;
---
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00800000001', '00800000001', '00800000001', '00800000001', '374c318af9393f8c568e4b8a54edb550', NULL) ;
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
 VALUES ('00600100010', '00600100010', '00600100010', '00600100010', '19b3ab5d7c875da42ded265868a8c050', 'yes') ;
---
INSERT INTO 
targhe (descrizione, addr, id, tipo, sipaccount_id )
 select 'Gate', '0001', 16, 1, s.id from sip_buddies s where s.username = '00800000001' ;
---
INSERT INTO 
targhe (descrizione, addr, id, trunk_id, tipo )
 VALUES ('Camera', '0002', 22, 19, 0) ;
---
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, username, sipaccount_id, videotype, sn, app_remote_commands )
 select 'Flat 1', '0012', 13, 1, 0, NULL, s.id, 'low', NULL, 1 from sip_buddies s where s.username = '00400800018' ;
---
INSERT INTO 
utenti (descrizione, addr, id, enabled, gruppi_permessi_id, sipaccount_id, videotype, sn, app_remote_commands )
 select 'Phone ''x''', '0005', 14, 0, 0, s.id, 'low', NULL, 1 from sip_buddies s where s.username = '00700100005' ;
---
INSERT INTO 
utenti (descrizione, addr, id, trunk_id, enabled, callcode, videotype, sn, app_remote_commands )
 VALUES ('Marlo ''Gateway''', '0001', 21, 19, 1, '0001', 'low', NULL, 1) ;
---
INSERT INTO 
portieri (descrizione, id, username, password, gruppi_permessi_id, sipaccount_id )
 select 'Porter', 10, 'desk1', NULL, 0, s.id from sip_buddies s where s.accountcode = '00200000001' ;
---
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 select 28, 'Kestro', s.id, '127.0.0.5', 0 from sip_buddies s where s.username = 'server00F11234' ;
---
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 select 6, 'Server', s.id, '127.0.0.1', 1 from sip_buddies s where s.username = 'server00F00000' ;
---
INSERT INTO 
queue (description, name, strategy, id, server_id, call_mode )
 VALUES ('Desk', '00300100001', 'ringall', 8, 6, 0) ;
---
INSERT INTO 
queue_member (queue_name, interface, penalty )
 VALUES ('00300100001', 'Local/00200000001@queues', '1') ;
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
folder (descrizione, id )
 VALUES ('Plant Tarn', 1) ;
---
INSERT INTO 
folder (descrizione, id )
 VALUES ('Block A', 11) ;
---
INSERT INTO 
gruppi_attuatori (descrizione, id, targa_id )
 VALUES ('Gate', 16, 16) ;
---
INSERT INTO 
contacts (id, descrizione, tipo, addr, gruppi_attuatori_id )
 VALUES (18, 'Door', 0, 0, 16) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 1, 32, 1) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 2, 19, 6) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, queue_id )
 VALUES ('¿', 3, 6, 8) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, portiere_id )
 VALUES ('¿', 4, 5, 10) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 7, 18, 11) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 8, 9, 13) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 10, 11, 14) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwvoip_id )
 VALUES ('¿', 12, 13, 15) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 14, 17, 16) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, contacts_id )
 VALUES ('¿', 15, 16, 18) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, troncone_id )
 VALUES ('¿', 20, 29, 19) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 21, 22, 21) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 23, 24, 22) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwvoip_id )
 VALUES ('¿', 25, 28, 23) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, gwexten_id )
 VALUES ('¿', 26, 27, 27) ;
---
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 30, 31, 28) ;
---
INSERT INTO 
aux_tree (lft, rght, folder_id )
 VALUES (1, 6, 1) ;
---
INSERT INTO 
aux_tree (lft, rght, gruppiattuatori_id )
 VALUES (2, 5, 16) ;
---
INSERT INTO 
aux_tree (lft, rght, contacts_id )
 VALUES (3, 4, 18) ;
---
INSERT INTO 
gwvoip (id, descrizione, sipaccount_id )
 select 15, 'Ata', s.id from sip_buddies s where s.username = '00500000007' ;
---
INSERT INTO 
gwvoip (id, descrizione, sipaccount_id )
 select 23, 'Pabx', s.id from sip_buddies s where s.username = '00600000010' ;
---
INSERT INTO 
gwextension (id, descrizione, label, gwvoip_id, callcode )
 VALUES (27, 'Ext \\ 1', '00600100010', 23, NULL) ;
---
INSERT INTO 
phone_book (description, short_number, trunknum, addr, sipaccount )
 VALUES ('Marlo ''Gateway''', '0001', 'A', '0001', '00101000000') ;
---
INSERT INTO 
extension (exten )
 VALUES ('0001') ;
---
update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;
