-- call-server database of the test plant
update CONFIGURAZIONE_GENERALE set pilka_call_timeout=30, pilka_fallback_timeout=20;
