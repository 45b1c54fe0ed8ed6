-- One row per cattle purchase order and species with weighing lines: what was
-- bought from whom, slaughtered when, and what it cost.
--
-- Only the weighing lines on the order's pricing basis count (carcass lines
-- 'M' when PESO_MORTO = 1, live lines 'V' otherwise), so every head is counted
-- once. All lots of the order count, settled or not.
--
--   DATA_ABATE          the order's slaughter date
--   CODIGO_PECUARISTA, PECUARISTA   the rancher (a talvo_mat.FORNECEDOR)
--   CIDADE, UF          as typed on the rancher's record
--   CODIGO_CIDADE       the municipality of the rancher's postal code (null
--                       when the postal code leads to none)
--   DESCRICAO_PRODUTO   the species' description
--   RASTREADO           'S' for traceable cattle, else 'N'
--   QUANTIDADE, PESO    heads and weight (kg) on the pricing basis
--   VALOR_COMPRA_BRUTO  sum of weight in purchase units (arrobas of 15 kg when
--                       the company buys by '@', else kilograms) times the
--                       line's price, rounded to cents
--   VALOR_UNITARIO      VALOR_COMPRA_BRUTO per purchase unit
--   VALOR_COMPRA        what the purchase cost as settled: the totals of the
--                       order's settlements that are not cancelled, shared
--                       among its species by gross value; the gross value
--                       while the order has no settlement
--   VALOR_ICMS          ALIQUOTA_ICMS percent of the gross value
--   VALOR_FRETE         the order's freight shared among its species by heads
--   KM_NEGOCIADO        distance agreed for the freight (the order's, on each row)
--   ASSESSOR, COMISSAO  the broker's name and commission per head times heads
--   PRAZO               payment term in whole days: the average over the
--                       payment entries of the order's settlements that are
--                       not cancelled of due date as first agreed minus issue
--                       date of the entry's payable, or the days of its payment
--                       form when it has no payable; else the average days of
--                       the order's planned payment forms that are not
--                       immediate; else 0
--   TOTAL               VALOR_COMPRA + VALOR_FRETE + COMISSAO (the cost)
--   VALOR_CABECA, VALOR_ARROBA, VALOR_KG   TOTAL per head, per arroba of
--                       PESO and per kilogram of PESO, rounded to cents, 0
--                       when the divisor is 0
--
-- Amounts multiply before they divide: the weight times the price is summed
-- first and divided by the unit (15 for arrobas) once, and ratios of two
-- amounts of an order use those sums, where the unit cancels. A decimal
-- division is finite; dividing first turns an amount that ends in exactly
-- half a cent into one just below it, which ROUND then takes down.
--
-- SEGUNDOS_ENTRE(a, b) is replaced by each database's whole seconds a - b.
-- The term averages seconds and divides by a day once: an average of exactly
-- k + 1/2 days stays exact and ROUND takes it up.
SELECT X.CODIGO_EMPRESA,
       X.ID_ORDEM_COMPRA_GADO,
       X.DATA_ABATE,
       X.CODIGO_PECUARISTA,
       X.PECUARISTA,
       X.CODIGO_CIDADE,
       X.CIDADE,
       X.UF,
       X.ID_ESPECIE_GADO,
       X.SEXO,
       X.DESCRICAO_PRODUTO,
       X.RASTREADO,
       X.QUANTIDADE,
       X.PESO,
       X.VALOR_UNITARIO,
       X.VALOR_COMPRA_BRUTO,
       X.VALOR_COMPRA,
       X.VALOR_ICMS,
       X.VALOR_FRETE,
       X.KM_NEGOCIADO,
       X.ASSESSOR,
       X.COMISSAO,
       X.PRAZO,
       X.VALOR_COMPRA + X.VALOR_FRETE + X.COMISSAO AS TOTAL,
       CASE WHEN X.QUANTIDADE = 0 THEN 0
            ELSE ROUND((X.VALOR_COMPRA + X.VALOR_FRETE + X.COMISSAO) / X.QUANTIDADE, 2) END AS VALOR_CABECA,
       CASE WHEN X.PESO = 0 THEN 0
            ELSE ROUND((X.VALOR_COMPRA + X.VALOR_FRETE + X.COMISSAO) * 15 / X.PESO, 2) END AS VALOR_ARROBA,
       CASE WHEN X.PESO = 0 THEN 0
            ELSE ROUND((X.VALOR_COMPRA + X.VALOR_FRETE + X.COMISSAO) / X.PESO, 2) END AS VALOR_KG
  FROM (SELECT OC.CODIGO_EMPRESA,
               OC.ID_ORDEM_COMPRA_GADO,
               L.DATA_ABATE,
               OC.CODIGO_PECUARISTA,
               F.RAZAO_SOCIAL AS PECUARISTA,
               CID.CODIGO AS CODIGO_CIDADE,
               F.CIDADE,
               F.UF,
               E.ID_ESPECIE_GADO,
               E.SEXO,
               E.DESCRICAO AS DESCRICAO_PRODUTO,
               CASE WHEN OC.RASTREADO = 1 THEN 'S' ELSE 'N' END AS RASTREADO,
               L.QUANTIDADE,
               L.PESO,
               CASE WHEN L.PESO = 0 THEN 0
                    ELSE ROUND(L.VALOR_PESO / L.PESO, 2) END AS VALOR_UNITARIO,
               ROUND(L.VALOR_PESO / L.UNIDADE, 2) AS VALOR_COMPRA_BRUTO,
               CASE WHEN L.VALOR_ACERTADO IS NULL THEN ROUND(L.VALOR_PESO / L.UNIDADE, 2)
                    WHEN L.VALOR_PESO_ORDEM = 0 THEN 0
                    ELSE ROUND(L.VALOR_ACERTADO * L.VALOR_PESO / L.VALOR_PESO_ORDEM, 2) END AS VALOR_COMPRA,
               ROUND(L.VALOR_PESO * OC.ALIQUOTA_ICMS / (100.0 * L.UNIDADE), 2) AS VALOR_ICMS,
               CASE WHEN L.QUANTIDADE_ORDEM = 0 THEN 0
                    ELSE ROUND(OC.VALOR_FRETE * L.QUANTIDADE / L.QUANTIDADE_ORDEM, 2) END AS VALOR_FRETE,
               OC.KM_NEGOCIADO,
               ASS.NOME AS ASSESSOR,
               ROUND(L.QUANTIDADE * OC.VALOR_COMISSAO_CABECA, 2) AS COMISSAO,
               ROUND(COALESCE(
                   (SELECT AVG(COALESCE(SEGUNDOS_ENTRE(TP.DATA_VENCIMENTO_ORIGINAL, TP.DATA_EMISSAO), FP.DIAS * 86400)) / 86400
                      FROM talvo_pec.ACERTO A
                      JOIN talvo_pec.ACERTO_FORMA_PAGAMENTO AFP
                        ON AFP.ID_ACERTO = A.ID_ACERTO
                      LEFT JOIN talvo_fin.TITULO_PAGAR TP
                        ON TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR
                      LEFT JOIN talvo_mat.FORMA_PAGAMENTO FP
                        ON FP.CODIGO_FORMA_PAGAMENTO = AFP.CODIGO_FORMA_PAGAMENTO
                     WHERE A.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
                       AND A.CANCELADO = 0),
                   (SELECT AVG(FP.DIAS)
                      FROM talvo_pec.FORMA_PAGAMENTO_ORDEM_COMPRA PO
                      JOIN talvo_mat.FORMA_PAGAMENTO FP
                        ON FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO
                     WHERE PO.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
                       AND FP.DIAS <> 0),
                   0)) AS PRAZO
          FROM (SELECT B.ID_ORDEM_COMPRA_GADO,
                       B.DATA_ABATE,
                       B.ID_ESPECIE_GADO,
                       B.QUANTIDADE,
                       B.PESO,
                       B.VALOR_PESO,
                       B.UNIDADE,
                       SUM(B.QUANTIDADE) OVER (PARTITION BY B.ID_ORDEM_COMPRA_GADO, B.DATA_ABATE) AS QUANTIDADE_ORDEM,
                       SUM(B.VALOR_PESO) OVER (PARTITION BY B.ID_ORDEM_COMPRA_GADO, B.DATA_ABATE) AS VALOR_PESO_ORDEM,
                       (SELECT SUM(AC.VALOR_TOTAL)
                          FROM talvo_pec.ACERTO AC
                         WHERE AC.ID_ORDEM_COMPRA_GADO = B.ID_ORDEM_COMPRA_GADO
                           AND AC.CANCELADO = 0) AS VALOR_ACERTADO
                  FROM (SELECT LA.ID_ORDEM_COMPRA_GADO,
                               OCB.DATA_ABATE,
                               CA.ID_ESPECIE_GADO,
                               SUM(LO.QUANTIDADE) AS QUANTIDADE,
                               SUM(LO.PESO) AS PESO,
                               SUM(LO.PESO * LO.VALOR_UNITARIO) AS VALOR_PESO,
                               CASE WHEN UC.UNIDADE_COMPRA = '@' THEN 15 ELSE 1 END AS UNIDADE
                          FROM talvo_pec.LOTE_ABATE_PRECO LO
                          JOIN talvo_pec.LOTE_ABATE LA
                            ON LA.ID_LOTE_ABATE = LO.ID_LOTE_ABATE
                          JOIN talvo_pec.ORDEM_COMPRA_GADO OCB
                            ON OCB.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
                          JOIN talvo_pec.CLASSIFICACAO_PESAGEM CA
                            ON CA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM
                          LEFT JOIN talvo_pec.PARAM_ORDEM_COMPRA_GADO UC
                            ON UC.CODIGO_EMPRESA = OCB.CODIGO_EMPRESA
                         WHERE LO.TIPO_PESO = CASE WHEN OCB.PESO_MORTO = 1 THEN 'M' ELSE 'V' END
                         GROUP BY LA.ID_ORDEM_COMPRA_GADO, OCB.DATA_ABATE, CA.ID_ESPECIE_GADO, UC.UNIDADE_COMPRA) B) L
          JOIN talvo_pec.ORDEM_COMPRA_GADO OC
            ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN talvo_pec.ESPECIE_GADO E
            ON E.ID_ESPECIE_GADO = L.ID_ESPECIE_GADO
          JOIN talvo_mat.FORNECEDOR F
            ON F.CODIGO_FORNECEDOR = OC.CODIGO_PECUARISTA
          LEFT JOIN talvo_fin.CEP CEP
            ON CEP.CEP = F.CEP
          LEFT JOIN talvo_fin.CIDADE CID
            ON CID.CODIGO = CEP.CODIGO_CIDADE
          LEFT JOIN talvo_pec.ASSESSOR ASS
            ON ASS.ID_ASSESSOR = OC.ID_ASSESSOR) X
