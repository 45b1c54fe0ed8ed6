-- Schema talvo_fis: companies and fiscal bookkeeping.

CREATE TABLE EMPRESA (
    CODIGO_EMPRESA     INTEGER PRIMARY KEY,
    RAZAO_SOCIAL       TEXT NOT NULL,
    NOME_FANTASIA      TEXT,
    CNPJ               TEXT,
    INSCRICAO_ESTADUAL TEXT,
    CEP                TEXT,
    UF                 TEXT,
    -- the bytes of a BMP file
    LOGOTIPO           BLOB
) STRICT;

-- Inconsistencies found while posting to the accounts online. The posting
-- routines leave them in INCONSISTENCIA_PENDENTE; grava_inconsistencia copies
-- them here for review (SELECT * into the other table: keep both column lists
-- identical and in the same order).
CREATE TABLE INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA INTEGER,
    DATA           TEXT CHECK (DATA IS datetime(DATA, '+0 seconds')),
    CHAVE          INTEGER,
    ESPECIE        TEXT,
    DOCUMENTO      TEXT,
    DESCRICAO_ERRO TEXT
) STRICT;

CREATE TABLE INCONSISTENCIA_PENDENTE (
    CODIGO_EMPRESA INTEGER,
    DATA           TEXT CHECK (DATA IS datetime(DATA, '+0 seconds')),
    CHAVE          INTEGER,
    ESPECIE        TEXT,
    DOCUMENTO      TEXT,
    DESCRICAO_ERRO TEXT
) STRICT;
