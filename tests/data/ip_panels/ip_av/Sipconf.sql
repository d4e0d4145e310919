DELETE FROM proxy_x;
---
DELETE FROM auth_info_x;
---
INSERT INTO 
proxy_x (__quor__id, reg_proxy, reg_identity, reg_expires, reg_sendregister, __quor__proxytype, __quor__accountname )
 VALUES (0, 'sip:127.0.0.1', '"Side gate "<sip:00800000001@127.0.0.1>', 120, 1, 0, NULL) ;
---
INSERT INTO 
auth_info_x (__quor__id, username, passwd, userid )
 VALUES (0, '00800000001', NULL, '00800000001') ;
---
UPDATE video SET capture = 1, device = 'Pexo264Dual: Camera';