-- Schema talvo_ven: the product register (sales and purchases share it).

-- CODIGO_PRODUTO is the code users type: a string of digits without leading
-- zeros, so that it also reads as a number. TIPO_PRODUTO: 'MP' raw material,
-- 'PA' finished product, 'IN' supplies.
CREATE TABLE PRODUTO (
    SEQUENCIAL_PRODUTO INTEGER PRIMARY KEY,
    CODIGO_PRODUTO     TEXT NOT NULL UNIQUE CHECK (CODIGO_PRODUTO GLOB '[1-9]*' AND CODIGO_PRODUTO NOT GLOB '*[^0-9]*'),
    DESCRICAO          TEXT NOT NULL,
    UNIDADE            TEXT NOT NULL DEFAULT 'KG',
    TIPO_PRODUTO       TEXT NOT NULL CHECK (TIPO_PRODUTO IN ('MP', 'PA', 'IN')),
    ATIVO              INTEGER NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))
) STRICT;
