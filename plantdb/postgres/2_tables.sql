-- Tables of the plant database on PostgreSQL. The same tables and columns as
-- the SQLite files (see plantdb/sqlite/*.sql for what each holds); here the
-- keys also cross schemas. Dates are timestamp(0), amounts numeric, flags
-- integer 0/1. Unquoted names fold to lower case.

-- talvo -----------------------------------------------------------------

CREATE TABLE talvo.talvo_session (
    name    varchar(200) NOT NULL,
    c_value varchar(4000),
    n_value numeric,
    d_value timestamp(0),
    -- The client connection that wrote the row: the key its transactions
    -- carry in talvo.sessao, else the server session's.
    sessao  varchar(100) NOT NULL
            DEFAULT coalesce(nullif(current_setting('talvo.sessao', true), ''), 'pid ' || pg_backend_pid())
);
CREATE INDEX ix_talvo_session_name ON talvo.talvo_session (name);

-- The rows of the connection that reads: the modules read and consume the
-- host's parameter rows through it, so two hosts that start at once never
-- take each other's rows, also through a pooler. Rows inserted through it
-- get the connection's key.
CREATE VIEW talvo.talvo_session_conexao AS
SELECT name, c_value, n_value, d_value
  FROM talvo.talvo_session
 WHERE sessao = coalesce(nullif(current_setting('talvo.sessao', true), ''), 'pid ' || pg_backend_pid());

CREATE TABLE talvo.talvo_config (
    nome  varchar(100) PRIMARY KEY,
    valor varchar(4000)
);

CREATE TABLE talvo.erro_regra (
    ordem    integer PRIMARY KEY,
    padrao   varchar(400) NOT NULL,
    mensagem varchar(2000) NOT NULL
);

-- talvo_fis -------------------------------------------------------------

CREATE TABLE talvo_fis.EMPRESA (
    CODIGO_EMPRESA     integer PRIMARY KEY,
    RAZAO_SOCIAL       varchar(100) NOT NULL,
    NOME_FANTASIA      varchar(60),
    CNPJ               varchar(18),
    INSCRICAO_ESTADUAL varchar(20),
    CEP                varchar(8),
    UF                 varchar(2),
    LOGOTIPO           bytea
);

CREATE TABLE talvo_fis.INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA integer,
    DATA           timestamp(0),
    CHAVE          integer,
    ESPECIE        varchar(60),
    DOCUMENTO      varchar(60),
    DESCRICAO_ERRO varchar(4000)
);

CREATE TABLE talvo_fis.INCONSISTENCIA_PENDENTE (
    CODIGO_EMPRESA integer,
    DATA           timestamp(0),
    CHAVE          integer,
    ESPECIE        varchar(60),
    DOCUMENTO      varchar(60),
    DESCRICAO_ERRO varchar(4000)
);

-- talvo_mat -------------------------------------------------------------

CREATE TABLE talvo_mat.ESTADO (
    UF        varchar(2) PRIMARY KEY,
    DESCRICAO varchar(60) NOT NULL
);

CREATE TABLE talvo_mat.FORNECEDOR (
    CODIGO_FORNECEDOR integer PRIMARY KEY,
    RAZAO_SOCIAL      varchar(100) NOT NULL,
    NOME_FANTASIA     varchar(60),
    TIPO_PESSOA       varchar(1) NOT NULL DEFAULT 'J' CHECK (TIPO_PESSOA IN ('F', 'J')),
    CPF_CNPJ          varchar(18),
    ENDERECO          varchar(100),
    CEP               varchar(8),
    CIDADE            varchar(60),
    UF                varchar(2),
    PECUARISTA        integer NOT NULL DEFAULT 0 CHECK (PECUARISTA IN (0, 1)),
    ATIVO             integer NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))
);
CREATE INDEX ix_fornecedor_cep ON talvo_mat.FORNECEDOR (CEP);
CREATE INDEX ix_fornecedor_razao_social ON talvo_mat.FORNECEDOR (RAZAO_SOCIAL);

CREATE TABLE talvo_mat.FORMA_PAGAMENTO (
    CODIGO_FORMA_PAGAMENTO integer PRIMARY KEY,
    DESCRICAO              varchar(60) NOT NULL,
    DIAS                   integer NOT NULL DEFAULT 0 CHECK (DIAS >= 0)
);

-- talvo_fin -------------------------------------------------------------

CREATE TABLE talvo_fin.CIDADE (
    ID_CIDADE integer PRIMARY KEY,
    CODIGO    integer NOT NULL UNIQUE,
    DESCRICAO varchar(60) NOT NULL,
    UF        varchar(2) NOT NULL REFERENCES talvo_mat.ESTADO (UF)
);
CREATE INDEX ix_cidade_uf ON talvo_fin.CIDADE (UF);

CREATE TABLE talvo_fin.CEP (
    CEP           varchar(8) PRIMARY KEY,
    CODIGO_CIDADE integer REFERENCES talvo_fin.CIDADE (CODIGO),
    LOGRADOURO    varchar(100),
    BAIRRO        varchar(60)
);
CREATE INDEX ix_cep_cidade ON talvo_fin.CEP (CODIGO_CIDADE);

-- talvo_ven -------------------------------------------------------------

CREATE TABLE talvo_ven.PRODUTO (
    SEQUENCIAL_PRODUTO integer PRIMARY KEY,
    CODIGO_PRODUTO     varchar(20) NOT NULL UNIQUE CHECK (CODIGO_PRODUTO ~ '^[1-9][0-9]*$'),
    DESCRICAO          varchar(100) NOT NULL,
    UNIDADE            varchar(3) NOT NULL DEFAULT 'KG',
    TIPO_PRODUTO       varchar(2) NOT NULL CHECK (TIPO_PRODUTO IN ('MP', 'PA', 'IN')),
    ATIVO              integer NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))
);

-- talvo_mat: entry invoices ---------------------------------------------

CREATE TABLE talvo_mat.NOTA_ENTRADA (
    SEQUENCIAL_NOTA_ENTRADA integer PRIMARY KEY,
    CODIGO_EMPRESA          integer NOT NULL REFERENCES talvo_fis.EMPRESA (CODIGO_EMPRESA),
    CODIGO_FORNECEDOR       integer NOT NULL REFERENCES talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR),
    NUMERO_NOTA_ENTRADA     integer NOT NULL,
    SERIE                   varchar(3) NOT NULL DEFAULT '1',
    DATA_EMISSAO            timestamp(0) NOT NULL,
    DATA_ENTRADA            timestamp(0) NOT NULL,
    CODIGO_FORMA_PAGAMENTO  integer REFERENCES talvo_mat.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO),
    VALOR_PRODUTOS          numeric NOT NULL DEFAULT 0,
    VALOR_FRETE             numeric NOT NULL DEFAULT 0,
    VALOR_ICMS              numeric NOT NULL DEFAULT 0,
    VALOR_TOTAL             numeric NOT NULL DEFAULT 0,
    UNIQUE (CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, SERIE)
);
CREATE INDEX ix_nota_entrada_empresa_data ON talvo_mat.NOTA_ENTRADA (CODIGO_EMPRESA, DATA_ENTRADA);
CREATE INDEX ix_nota_entrada_fornecedor ON talvo_mat.NOTA_ENTRADA (CODIGO_FORNECEDOR);

CREATE TABLE talvo_mat.NOTA_ENTRADA_ITEM (
    SEQUENCIAL_NOTA_ENTRADA integer NOT NULL REFERENCES talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA),
    SEQUENCIAL_ITEM         integer NOT NULL,
    SEQUENCIAL_PRODUTO      integer NOT NULL REFERENCES talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO),
    QUANTIDADE              numeric NOT NULL,
    PESO                    numeric NOT NULL,
    VALOR_UNITARIO          numeric NOT NULL,
    VALOR_TOTAL             numeric NOT NULL,
    VALOR_ICMS              numeric NOT NULL DEFAULT 0,
    VALOR_FRETE             numeric NOT NULL DEFAULT 0,
    PRIMARY KEY (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM)
);
CREATE INDEX ix_nota_entrada_item_produto ON talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_PRODUTO);

-- talvo_fin: payables ---------------------------------------------------

CREATE TABLE talvo_fin.TITULO_PAGAR (
    SEQUENCIAL_TITULO_PAGAR  integer PRIMARY KEY,
    CODIGO_EMPRESA           integer NOT NULL REFERENCES talvo_fis.EMPRESA (CODIGO_EMPRESA),
    CODIGO_FORNECEDOR        integer NOT NULL REFERENCES talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR),
    NUMERO_DOCUMENTO         varchar(30) NOT NULL,
    PARCELA                  integer NOT NULL DEFAULT 1,
    ORIGEM                   varchar(10) NOT NULL CHECK (ORIGEM IN ('ACERTO', 'NOTA', 'AVULSO')),
    SEQUENCIAL_NOTA_ENTRADA  integer REFERENCES talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA),
    DATA_EMISSAO             timestamp(0) NOT NULL,
    DATA_VENCIMENTO_ORIGINAL timestamp(0) NOT NULL,
    DATA_VENCIMENTO          timestamp(0) NOT NULL,
    VALOR                    numeric NOT NULL,
    DATA_PAGAMENTO           timestamp(0),
    VALOR_PAGO               numeric
);
CREATE INDEX ix_titulo_pagar_nota ON talvo_fin.TITULO_PAGAR (SEQUENCIAL_NOTA_ENTRADA);
CREATE INDEX ix_titulo_pagar_empresa_vencimento ON talvo_fin.TITULO_PAGAR (CODIGO_EMPRESA, DATA_VENCIMENTO);

-- talvo_pec -------------------------------------------------------------

CREATE TABLE talvo_pec.GRUPO_ESPECIE (
    ID_GRUPO_ESPECIE integer PRIMARY KEY,
    DESCRICAO        varchar(60) NOT NULL
);

CREATE TABLE talvo_pec.GENERO (
    ID_GENERO integer PRIMARY KEY,
    DESCRICAO varchar(60) NOT NULL
);

CREATE TABLE talvo_pec.ESPECIE_GADO (
    ID_ESPECIE_GADO  integer PRIMARY KEY,
    DESCRICAO        varchar(60) NOT NULL,
    SEXO             varchar(1),
    ID_GENERO        integer NOT NULL REFERENCES talvo_pec.GENERO (ID_GENERO),
    ID_GRUPO_ESPECIE integer NOT NULL REFERENCES talvo_pec.GRUPO_ESPECIE (ID_GRUPO_ESPECIE),
    ATIVO            integer NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))
);

CREATE TABLE talvo_pec.CLASSIFICACAO_PESAGEM (
    ID_CLASSIFICACAO_PESAGEM integer PRIMARY KEY,
    ID_ESPECIE_GADO          integer NOT NULL REFERENCES talvo_pec.ESPECIE_GADO (ID_ESPECIE_GADO),
    DESCRICAO                varchar(60) NOT NULL,
    PESO_MINIMO              numeric,
    PESO_MAXIMO              numeric
);
CREATE INDEX ix_classificacao_especie ON talvo_pec.CLASSIFICACAO_PESAGEM (ID_ESPECIE_GADO);

CREATE TABLE talvo_pec.ASSESSOR (
    ID_ASSESSOR           integer PRIMARY KEY,
    NOME                  varchar(60) NOT NULL,
    VALOR_COMISSAO_CABECA numeric NOT NULL DEFAULT 0,
    ATIVO                 integer NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))
);

CREATE TABLE talvo_pec.PARAM_ORDEM_COMPRA_GADO (
    CODIGO_EMPRESA integer PRIMARY KEY REFERENCES talvo_fis.EMPRESA (CODIGO_EMPRESA),
    UNIDADE_COMPRA varchar(2) NOT NULL CHECK (UNIDADE_COMPRA IN ('@', 'KG'))
);

CREATE TABLE talvo_pec.ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO  integer PRIMARY KEY,
    CODIGO_EMPRESA        integer NOT NULL REFERENCES talvo_fis.EMPRESA (CODIGO_EMPRESA),
    NUMERO_ORDEM          integer NOT NULL,
    CODIGO_PECUARISTA     integer NOT NULL REFERENCES talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR),
    DATA                  timestamp(0) NOT NULL,
    DATA_ABATE            timestamp(0),
    PESO_MORTO            integer NOT NULL DEFAULT 1 CHECK (PESO_MORTO IN (0, 1)),
    RASTREADO             integer NOT NULL DEFAULT 0 CHECK (RASTREADO IN (0, 1)),
    QUANTIDADE_PREVISTA   integer,
    ID_ASSESSOR           integer REFERENCES talvo_pec.ASSESSOR (ID_ASSESSOR),
    VALOR_COMISSAO_CABECA numeric NOT NULL DEFAULT 0,
    KM_NEGOCIADO          numeric NOT NULL DEFAULT 0,
    VALOR_FRETE           numeric NOT NULL DEFAULT 0,
    ALIQUOTA_ICMS         numeric NOT NULL DEFAULT 0,
    UNIQUE (CODIGO_EMPRESA, NUMERO_ORDEM)
);
CREATE INDEX ix_ordem_compra_gado_empresa_abate ON talvo_pec.ORDEM_COMPRA_GADO (CODIGO_EMPRESA, DATA_ABATE);
CREATE INDEX ix_ordem_compra_gado_data_abate ON talvo_pec.ORDEM_COMPRA_GADO (DATA_ABATE);
CREATE INDEX ix_ordem_compra_gado_pecuarista ON talvo_pec.ORDEM_COMPRA_GADO (CODIGO_PECUARISTA);

CREATE TABLE talvo_pec.FORMA_PAGAMENTO_ORDEM_COMPRA (
    ID_ORDEM_COMPRA_GADO   integer NOT NULL REFERENCES talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),
    CODIGO_FORMA_PAGAMENTO integer NOT NULL REFERENCES talvo_mat.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO),
    PERCENTUAL             numeric NOT NULL,
    PRIMARY KEY (ID_ORDEM_COMPRA_GADO, CODIGO_FORMA_PAGAMENTO)
);

CREATE TABLE talvo_pec.LOTE_ABATE (
    ID_LOTE_ABATE        integer PRIMARY KEY,
    ID_ORDEM_COMPRA_GADO integer NOT NULL REFERENCES talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),
    NUMERO_LOTE          integer NOT NULL,
    DATA                 timestamp(0) NOT NULL,
    QUANTIDADE           integer NOT NULL DEFAULT 0
);
CREATE INDEX ix_lote_abate_ordem ON talvo_pec.LOTE_ABATE (ID_ORDEM_COMPRA_GADO);
CREATE INDEX ix_lote_abate_data ON talvo_pec.LOTE_ABATE (DATA);

CREATE TABLE talvo_pec.LOTE_ABATE_PRECO (
    ID_LOTE_ABATE_PRECO      integer PRIMARY KEY,
    ID_LOTE_ABATE            integer NOT NULL REFERENCES talvo_pec.LOTE_ABATE (ID_LOTE_ABATE),
    ID_CLASSIFICACAO_PESAGEM integer NOT NULL REFERENCES talvo_pec.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM),
    TIPO_PESO                varchar(1) NOT NULL CHECK (TIPO_PESO IN ('V', 'M')),
    QUANTIDADE               numeric NOT NULL,
    PESO                     numeric NOT NULL,
    VALOR_UNITARIO           numeric NOT NULL DEFAULT 0
);
CREATE INDEX ix_lote_abate_preco_lote ON talvo_pec.LOTE_ABATE_PRECO (ID_LOTE_ABATE);
CREATE INDEX ix_lote_abate_preco_classificacao ON talvo_pec.LOTE_ABATE_PRECO (ID_CLASSIFICACAO_PESAGEM);

CREATE TABLE talvo_pec.ACERTO (
    ID_ACERTO            integer PRIMARY KEY,
    ID_ORDEM_COMPRA_GADO integer NOT NULL REFERENCES talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),
    CODIGO_EMPRESA       integer NOT NULL REFERENCES talvo_fis.EMPRESA (CODIGO_EMPRESA),
    DATA                 timestamp(0) NOT NULL,
    VALOR_BRUTO          numeric NOT NULL DEFAULT 0,
    VALOR_ACRESCIMO      numeric NOT NULL DEFAULT 0,
    VALOR_DESCONTO       numeric NOT NULL DEFAULT 0,
    VALOR_TOTAL          numeric NOT NULL DEFAULT 0,
    CANCELADO            integer NOT NULL DEFAULT 0 CHECK (CANCELADO IN (0, 1)),
    DATA_CANCELAMENTO    timestamp(0)
);
CREATE INDEX ix_acerto_ordem ON talvo_pec.ACERTO (ID_ORDEM_COMPRA_GADO);

CREATE TABLE talvo_pec.ACERTO_LOTE (
    ID_ACERTO     integer NOT NULL REFERENCES talvo_pec.ACERTO (ID_ACERTO),
    ID_LOTE_ABATE integer NOT NULL REFERENCES talvo_pec.LOTE_ABATE (ID_LOTE_ABATE),
    PRIMARY KEY (ID_ACERTO, ID_LOTE_ABATE)
);
CREATE INDEX ix_acerto_lote_lote ON talvo_pec.ACERTO_LOTE (ID_LOTE_ABATE);

CREATE TABLE talvo_pec.ACERTO_FORMA_PAGAMENTO (
    ID_ACERTO_FORMA_PAGAMENTO integer PRIMARY KEY,
    ID_ACERTO                 integer NOT NULL REFERENCES talvo_pec.ACERTO (ID_ACERTO),
    CODIGO_FORMA_PAGAMENTO    integer NOT NULL REFERENCES talvo_mat.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO),
    VALOR                     numeric NOT NULL,
    SEQUENCIAL_TITULO_PAGAR   integer REFERENCES talvo_fin.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR)
);
CREATE INDEX ix_acerto_forma_pagamento_acerto ON talvo_pec.ACERTO_FORMA_PAGAMENTO (ID_ACERTO);

CREATE TABLE talvo_pec.REGISTRO_ABATE (
    ID_REGISTRO_ABATE        integer PRIMARY KEY,
    ID_LOTE_ABATE            integer NOT NULL REFERENCES talvo_pec.LOTE_ABATE (ID_LOTE_ABATE),
    ID_CLASSIFICACAO_PESAGEM integer REFERENCES talvo_pec.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM),
    DATA                     timestamp(0) NOT NULL,
    QUANTIDADE               integer NOT NULL,
    PESO_QUENTE              numeric NOT NULL
);
CREATE INDEX ix_registro_abate_lote ON talvo_pec.REGISTRO_ABATE (ID_LOTE_ABATE);

-- The description is refused above 30 characters by a named check, so the
-- error names the rule (see talvo.erro_regra) rather than a type.
CREATE TABLE talvo_pec.PARAM_REPORTING_MATERIAPRIMA (
    DESCRICAO     text CONSTRAINT ck_param_reporting_mp_descricao CHECK (char_length(DESCRICAO) <= 30),
    VALOR_INICIAL numeric,
    VALOR_FINAL   numeric
);

-- talvo_pcp -------------------------------------------------------------

CREATE TABLE talvo_pcp.RECEPCAO_MATERIA_PRIMA (
    SEQUENCIAL_RECEPCAO     integer PRIMARY KEY,
    SEQUENCIAL_NOTA_ENTRADA integer NOT NULL,
    SEQUENCIAL_ITEM         integer NOT NULL,
    TIPO_RECEPCAO           varchar(1) NOT NULL,
    DATA_RECEPCAO           timestamp(0) NOT NULL,
    QUANTIDADE              numeric NOT NULL,
    PESO                    numeric NOT NULL,
    UNIQUE (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM),
    FOREIGN KEY (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM)
        REFERENCES talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM)
);
CREATE INDEX ix_recepcao_mp_data ON talvo_pcp.RECEPCAO_MATERIA_PRIMA (DATA_RECEPCAO);

CREATE TABLE talvo_pcp.QUARTEIO (
    ID_QUARTEIO       integer PRIMARY KEY,
    ID_REGISTRO_ABATE integer NOT NULL REFERENCES talvo_pec.REGISTRO_ABATE (ID_REGISTRO_ABATE),
    TIPO_PECA         varchar(30) NOT NULL,
    PESO              numeric NOT NULL,
    DATA              timestamp(0) NOT NULL
);
CREATE INDEX ix_quarteio_registro ON talvo_pcp.QUARTEIO (ID_REGISTRO_ABATE);
