-- Schema talvo: session support of the host application.

-- Parameter rows the host leaves for the modules it loads. Rows meant for a
-- module carry the marker "*BDE*" in name; n_value orders them.
CREATE TABLE talvo_session (
    name    TEXT NOT NULL,
    c_value TEXT,
    n_value REAL,
    d_value TEXT
) STRICT;
CREATE INDEX ix_talvo_session_name ON talvo_session (name);

-- Installation settings read by the server routines. SYSDATE_OFFSET_SECONDS
-- (whole seconds, may be negative) shifts the server clock.
CREATE TABLE talvo_config (
    nome  TEXT PRIMARY KEY,
    valor TEXT
) STRICT;

-- Translation of raw database errors into messages for the user: the first
-- rule by ordem whose LIKE pattern matches the raw text wins.
CREATE TABLE erro_regra (
    ordem    INTEGER PRIMARY KEY,
    padrao   TEXT NOT NULL,
    mensagem TEXT NOT NULL
) STRICT;
