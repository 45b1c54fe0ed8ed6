-- One row per received raw-material invoice item: the entry invoice item
-- (talvo_mat.NOTA_ENTRADA_ITEM) with its reception at the plant
-- (talvo_pcp.RECEPCAO_MATERIA_PRIMA; items not received yet are left out).
--
--   QTDE_NOTA, PESO_NOTA           quantity and weight as invoiced
--   QTDE_RECEPCAO, PESO_RECEPCAO   quantity and weight as received
--   VALOR_UNITARIO                 invoiced price per kilogram
--   PRAZO_MEDIO                    payment term in whole days: the average of
--                                  due date as first agreed minus issue date
--                                  over the invoice's payables, else the days
--                                  of the invoice's payment form, else null
--
-- SEGUNDOS_ENTRE(a, b) is replaced by each database's whole seconds a - b.
-- The term averages seconds and divides by a day once: an average of exactly
-- k + 1/2 days stays exact and ROUND takes it up.
SELECT N.CODIGO_EMPRESA,
       N.SEQUENCIAL_NOTA_ENTRADA,
       N.NUMERO_NOTA_ENTRADA,
       N.CODIGO_FORNECEDOR,
       N.DATA_ENTRADA,
       R.SEQUENCIAL_RECEPCAO,
       R.TIPO_RECEPCAO,
       R.DATA_RECEPCAO,
       P.SEQUENCIAL_PRODUTO,
       P.CODIGO_PRODUTO,
       P.DESCRICAO AS DESCRICAO_PRODUTO,
       I.QUANTIDADE AS QTDE_NOTA,
       I.PESO AS PESO_NOTA,
       R.QUANTIDADE AS QTDE_RECEPCAO,
       R.PESO AS PESO_RECEPCAO,
       I.VALOR_UNITARIO,
       I.VALOR_TOTAL,
       ROUND(COALESCE((SELECT AVG(SEGUNDOS_ENTRE(TP.DATA_VENCIMENTO_ORIGINAL, TP.DATA_EMISSAO)) / 86400
                         FROM talvo_fin.TITULO_PAGAR TP
                        WHERE TP.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA),
                      FP.DIAS)) AS PRAZO_MEDIO
  FROM talvo_pcp.RECEPCAO_MATERIA_PRIMA R
  JOIN talvo_mat.NOTA_ENTRADA_ITEM I
    ON I.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA
   AND I.SEQUENCIAL_ITEM = R.SEQUENCIAL_ITEM
  JOIN talvo_mat.NOTA_ENTRADA N
    ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
  JOIN talvo_ven.PRODUTO P
    ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN talvo_mat.FORMA_PAGAMENTO FP
    ON FP.CODIGO_FORMA_PAGAMENTO = N.CODIGO_FORMA_PAGAMENTO
