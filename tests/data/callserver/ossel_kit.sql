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
tronconi (numero, descrizione, id )
 VALUES ('C', 'Kit gateway', 6) ;
INSERT INTO 
gruppi_permessi (nome, charperm, id )
 VALUES ('¿', '¿', 65536) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00101200000', '00101200000', '00101200000', '00101200000', '106457f6cd1339dc64a3b335fdc164c9', NULL) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00001200000', '00001200000', '00001200000', '00001200000', '0f8f433404cf6e646cd7d01841ecbfa6', NULL) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, allow, progressinband )
 VALUES ('00600000012', '00600000012', '00600000012', '00600000012', 'alaw;ulaw', NULL) ;
INSERT INTO 
sip_buddies (name, accountcode, defaultuser, username, md5secret, progressinband )
 VALUES ('00600100012', '00600100012', '00600100012', '00600100012', 'f5e9e0952819725f196df814a82de49a', 'yes') ;
INSERT INTO 
targhe (descrizione, addr, id, trunk_id, tipo )
 VALUES ('Camera', '0002', 9, 6, 0) ;
INSERT INTO 
utenti (descrizione, addr, id, trunk_id, enabled, callcode, videotype, sn, app_remote_commands )
 VALUES ('Marlo ''Kit gateway''', '0001', 8, 6, True, '0001', 'low', NULL, True) ;
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 (select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'C' and s.accountcode = '00101200000') ;
INSERT INTO 
r_tronconi_sipaccount (tronconi_id, sipaccount_id )
 (select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'C' and s.accountcode = '00001200000') ;
INSERT INTO 
folder (descrizione, id )
 VALUES ('Plant Tarn', 1) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 1, 12, 1) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, troncone_id )
 VALUES ('¿', 2, 11, 6) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, utente_id )
 VALUES ('¿', 3, 4, 8) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, targa_id )
 VALUES ('¿', 5, 6, 9) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, gwvoip_id )
 VALUES ('¿', 7, 10, 10) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, gwexten_id )
 VALUES ('¿', 8, 9, 14) ;
INSERT INTO 
gwvoip (id, descrizione, sipaccount_id )
 (select 10, 'Pabx', s.id from sip_buddies s where s.username = '00600000012') ;
INSERT INTO 
gwextension (id, descrizione, label, gwvoip_id, callcode )
 VALUES (14, 'Ext \\ 1', '00600100012', 10, NULL) ;
INSERT INTO 
phone_book (description, short_number, trunknum, addr, sipaccount )
 VALUES ('Marlo ''Kit gateway''', '0001', 'C', '0001', '00101200000') ;
INSERT INTO 
extension (exten )
 VALUES ('0001') ;
