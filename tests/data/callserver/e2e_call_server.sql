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
sip_buddies (name, accountcode, defaultuser, username, secret, fromuser, context )
 VALUES ('server00F00000', 'server00F00000', 'server00F00000', 'server00F00000', 'Serverkey00F00000', 'server00F00000', 'external') ;
INSERT INTO 
server (id, descrizione, sipaccount_id, ipaddress, active )
 (select 32, 'Server', s.id, '127.0.0.1', True from sip_buddies s where s.username = 'server00F00000') ;
INSERT INTO 
folder (descrizione, id )
 VALUES ('Zefra Multi server', 1) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, folder_id )
 VALUES ('¿', 1, 4, 1) ;
INSERT INTO 
plant_tree (bitmask, lft, rght, server_id )
 VALUES ('¿', 2, 3, 32) ;
update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;
