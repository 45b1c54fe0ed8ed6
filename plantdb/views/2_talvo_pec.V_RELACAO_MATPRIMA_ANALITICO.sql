-- The rows of V_RELACAO_MATERIAPRIMA with the values the analytical report
-- prints per item:
--
--   VALOR_TOTAL   invoiced value of the item (price per kilogram times weight)
--   VALOR_ICMS    ICMS of the item as invoiced
--   FRETE         the item's share of the invoice's freight
--
-- SEGUNDOS_ENTRE(a, b) is replaced by each database's whole seconds a - b.
-- The term averages seconds and divides by a day once: an average of exactly
-- k + 1/2 days stays exact and ROUND takes it up.
SELECT N.CODIGO_EMPRESA,
       N.CODIGO_FORNECEDOR,
       N.SEQUENCIAL_NOTA_ENTRADA,
       N.NUMERO_NOTA_ENTRADA,
       N.DATA_EMISSAO,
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
       I.VALOR_ICMS,
       I.VALOR_FRETE AS FRETE,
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
