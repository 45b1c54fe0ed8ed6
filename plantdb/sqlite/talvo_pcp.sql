-- Schema talvo_pcp: production. Raw-material receptions and the quartering
-- of slaughtered carcasses.

-- Reception of one entry-invoice item at the plant (at most one per item).
-- TIPO_RECEPCAO: 'R' received as invoiced, 'C' received after a count that
-- corrected quantity or weight, 'M' received by hand without the scale,
-- 'X' reception cancelled, 'D' goods refused and sent back.
CREATE TABLE RECEPCAO_MATERIA_PRIMA (
    SEQUENCIAL_RECEPCAO     INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_ENTRADA INTEGER NOT NULL,
    SEQUENCIAL_ITEM         INTEGER NOT NULL,
    TIPO_RECEPCAO           TEXT NOT NULL,
    DATA_RECEPCAO           TEXT NOT NULL CHECK (DATA_RECEPCAO IS datetime(DATA_RECEPCAO, '+0 seconds')),
    QUANTIDADE              REAL NOT NULL,
    PESO                    REAL NOT NULL,
    UNIQUE (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM)
) STRICT;
CREATE INDEX IX_RECEPCAO_MP_DATA ON RECEPCAO_MATERIA_PRIMA (DATA_RECEPCAO);

-- Cold weight of the cuts of a slaughter registration (talvo_pec.REGISTRO_ABATE),
-- weighed when they leave the cold chamber.
CREATE TABLE QUARTEIO (
    ID_QUARTEIO       INTEGER PRIMARY KEY,
    ID_REGISTRO_ABATE INTEGER NOT NULL,
    TIPO_PECA         TEXT NOT NULL,
    PESO              REAL NOT NULL,
    DATA              TEXT NOT NULL CHECK (DATA IS datetime(DATA, '+0 seconds'))
) STRICT;
CREATE INDEX IX_QUARTEIO_REGISTRO ON QUARTEIO (ID_REGISTRO_ABATE);
