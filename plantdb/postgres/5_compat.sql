-- Statements the modules need inside a transaction that Qt's PostgreSQL
-- driver cannot send as they stand: it prepares every query, and PREPARE
-- takes no LOCK. A function call is a SELECT and prepares.

-- Keeps other writers of the table waiting until the caller's transaction
-- ends; plain SELECTs go on. Outside a transaction the lock would end with the
-- statement, so the call refuses to run there. The caller needs a write
-- privilege on the table, as LOCK itself asks (the function runs with the
-- caller's rights).
CREATE FUNCTION talvo.lock_table_exclusive(p_table regclass) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF transaction_timestamp() = statement_timestamp() THEN
        RAISE EXCEPTION 'lock_table_exclusive(%) needs an open transaction', p_table;
    END IF;
    EXECUTE format('LOCK TABLE %s IN EXCLUSIVE MODE', p_table);
END
$$;

GRANT EXECUTE ON FUNCTION talvo.lock_table_exclusive(regclass) TO talvo_user;
