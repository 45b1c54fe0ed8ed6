-- Schema talvo_fin: municipalities, postal codes and payables.

-- CODIGO is the municipality code users type and look up; ID_CIDADE is the
-- record's key. The plant keeps them equal, but nothing forces it.
CREATE TABLE CIDADE (
    ID_CIDADE   INTEGER PRIMARY KEY,
    CODIGO      INTEGER NOT NULL UNIQUE,
    DESCRICAO   TEXT NOT NULL,
    UF          TEXT NOT NULL
);
CREATE INDEX IX_CIDADE_UF ON CIDADE (UF);

-- CODIGO_CIDADE is null for postal codes not yet assigned to a municipality.
CREATE TABLE CEP (
    CEP           TEXT PRIMARY KEY,
    CODIGO_CIDADE INTEGER REFERENCES CIDADE (CODIGO),
    LOGRADOURO    TEXT,
    BAIRRO        TEXT
);
CREATE INDEX IX_CEP_CIDADE ON CEP (CODIGO_CIDADE);

-- A payable instalment. DATA_VENCIMENTO_ORIGINAL is the due date as first
-- agreed; DATA_VENCIMENTO follows later extensions. Payables of an entry
-- invoice carry its SEQUENCIAL_NOTA_ENTRADA; those of a cattle settlement are
-- reached from talvo_pec.ACERTO_FORMA_PAGAMENTO.
CREATE TABLE TITULO_PAGAR (
    SEQUENCIAL_TITULO_PAGAR  INTEGER PRIMARY KEY,
    CODIGO_EMPRESA           INTEGER NOT NULL,
    CODIGO_FORNECEDOR        INTEGER NOT NULL,
    NUMERO_DOCUMENTO         TEXT NOT NULL,
    PARCELA                  INTEGER NOT NULL DEFAULT 1,
    ORIGEM                   TEXT NOT NULL CHECK (ORIGEM IN ('ACERTO', 'NOTA', 'AVULSO')),
    SEQUENCIAL_NOTA_ENTRADA  INTEGER,
    DATA_EMISSAO             TEXT NOT NULL,
    DATA_VENCIMENTO_ORIGINAL TEXT NOT NULL,
    DATA_VENCIMENTO          TEXT NOT NULL,
    VALOR                    REAL NOT NULL,
    DATA_PAGAMENTO           TEXT,
    VALOR_PAGO               REAL
);
CREATE INDEX IX_TITULO_PAGAR_NOTA ON TITULO_PAGAR (SEQUENCIAL_NOTA_ENTRADA);
CREATE INDEX IX_TITULO_PAGAR_EMPRESA_VENCIMENTO ON TITULO_PAGAR (CODIGO_EMPRESA, DATA_VENCIMENTO);
